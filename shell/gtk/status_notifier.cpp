/*
 * Puts one tray item on the session bus: it exports the item's object and its menu, answers the
 * host's property reads from the stored state, and registers with the watcher. Registration starts
 * when the watcher's name appears; a refusal may lead to a timed retry, and the watcher's going
 * cancels it. An update replaces the stored state first and then signals what differs, so a host
 * that reads back gets the new values. Asynchronous answers and posted clicks reach the item
 * through a shared pointer cell that the destructor empties, while bus handlers and the timer hold
 * the bare pointer and are removed there.
 */
#include "status_notifier.h"

#include <unistd.h>

#include "main_loop.h"
#include "shell/rules/tray_registration.h"

namespace shell::gtk {

namespace {

// Signals are emitted under this name, so it must equal the interface name in the XML below.
constexpr const char* kInterface = "org.kde.StatusNotifierItem";
// Serves both as the watcher's bus name and as the interface its registration method is called on.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// A watcher that has the bus name answers at once; this only bounds one that hangs.
constexpr int kHostQueryTimeoutMs = 1000;

// The types here bind on_get_property: a value it returns must have the type declared for that
// property. The properties are all read-only, and the methods have no out arguments, which is why
// an empty reply suits each of them.
constexpr const char* kXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i"/><arg name="y" type="i"/></method>
    <method name="Activate"><arg name="x" type="i"/><arg name="y" type="i"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i"/><arg name="y" type="i"/></method>
    <method name="Scroll"><arg name="delta" type="i"/><arg name="orientation" type="s"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Parsed on the first call and kept for the life of the process, so that all items share one
// description.
GDBusInterfaceInfo* interface_info() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  return node->interfaces[0];
}

// The protocol's pixmaps are ARGB32 words in network byte order.
GVariant* pixmaps(const std::optional<Pixmap>& pixmap) {
  // An absent pixmap, a side that is not positive or a buffer of the wrong length gives an empty
  // array, which still has the declared type. A 2 by 3 image must bring 2 * 3 * 4 = 24 bytes; the
  // width is widened first so that the product is not computed in int.
  GVariantBuilder out;
  g_variant_builder_init(&out, G_VARIANT_TYPE("a(iiay)"));
  if (pixmap && pixmap->width > 0 && pixmap->height > 0 &&
      pixmap->rgba.size() == static_cast<std::size_t>(pixmap->width) * pixmap->height * 4) {
    Bytes argb(pixmap->rgba.size());
    // Alpha moves from the end of each pixel to its front: the RGBA bytes 10 20 30 255 become 255
    // 10 20 30. Writing single bytes gives network order whatever the machine's own order is.
    for (std::size_t i = 0; i < argb.size(); i += 4) {
      argb[i] = pixmap->rgba[i + 3];
      argb[i + 1] = pixmap->rgba[i];
      argb[i + 2] = pixmap->rgba[i + 1];
      argb[i + 3] = pixmap->rgba[i + 2];
    }
    // The variant copies the bytes, so the local buffer may go when this block ends.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&out, "(ii@ay)", pixmap->width, pixmap->height, bytes);
  }
  return g_variant_builder_end(&out);
}

// Being hidden wins over wanting attention: an item with visible false and needs_attention true is
// still "Passive".
const char* status_of(const TrayState& state) {
  // Hosts hide a passive item: the protocol has no other way to take one off the tray.
  if (!state.visible) return "Passive";
  return state.needs_attention ? "NeedsAttention" : "Active";
}

}  // namespace

bool tray_host_registered(GDBusConnection* bus) {
  if (!bus) return false;
  GError* raw = nullptr;
  using Variant = Owned<GVariant, g_variant_unref>;
  // The flag keeps the question from starting a watcher that is not running.
  const Variant reply(g_dbus_connection_call_sync(
      bus, kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kHostQueryTimeoutMs, nullptr, &raw));
  const ErrorPtr error(raw);
  if (!reply) return false;
  // The reply is a tuple holding a boxed value, "(v)": the child is the box, and the value inside
  // it is taken out next. The type is tested before the boolean is read, since the box may hold
  // anything.
  const Variant value(g_variant_get_child_value(reply.get(), 0));
  const Variant inner(g_variant_get_variant(value.get()));
  return g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_BOOLEAN) &&
         g_variant_get_boolean(inner.get());
}

StatusNotifierItem::StatusNotifierItem(Ref<GDBusConnection> bus, int number, std::string app_id,
                                       const TrayState& state, TrayEvents events)
    : bus_(std::move(bus)),
      path_(number == 1 ? "/StatusNotifierItem" : "/StatusNotifierItem/" + std::to_string(number)),
      app_id_(std::move(app_id)),
      state_(state),
      events_(std::move(events)),
      alive_(std::make_shared<StatusNotifierItem*>(this)) {
  // Made and filled before the object is registered, because a read of the Menu property goes
  // through menu_. Item 1 has its menu at "/StatusNotifierItem/Menu", item 3 at
  // "/StatusNotifierItem/3/Menu".
  menu_ = std::make_unique<DbusMenu>(
      bus_, path_ + "/Menu",
      DbusMenu::Events{.clicked = events_.chosen, .opening = events_.menu_opening});
  menu_->set(state_.menu);
  // No setter is given, as the interface has no writable property.
  static const GDBusInterfaceVTable kVtable = {on_call, on_get_property, nullptr, {}};
  registration_ = g_dbus_connection_register_object(bus_.get(), path_.c_str(), interface_info(),
                                                    &kVtable, this, nullptr, nullptr);
  // In a process with id 4321 the first item owns "org.kde.StatusNotifierItem-4321-1". For the
  // others bus_name_ stays empty, which register_with_watcher takes as the sign to send the path.
  if (number == 1) {
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    name_owner_ =
        g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                     nullptr, nullptr, nullptr, nullptr);
  }
  // The watcher's appearance, at once when it is there already, and after each restart.
  watch_ = g_bus_watch_name_on_connection(
      bus_.get(), kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, gpointer self) {
        static_cast<StatusNotifierItem*>(self)->watcher_appeared();
      },
      +[](GDBusConnection*, const char*, gpointer self) {
        static_cast<StatusNotifierItem*>(self)->watcher_vanished();
      },
      this, nullptr);
}

// The cell is emptied for clicks already posted, which share it and may run after this. The timer,
// the name watch and the object carry the bare pointer, so they have to be removed before the
// members go.
StatusNotifierItem::~StatusNotifierItem() {
  *alive_ = nullptr;
  cancel_retry();
  if (watch_) g_bus_unwatch_name(watch_);
  if (name_owner_) g_bus_unown_name(name_owner_);
  if (registration_) g_dbus_connection_unregister_object(bus_.get(), registration_);
}

void StatusNotifierItem::watcher_appeared() {
  // A watcher that starts anew is asked afresh, with no wait left over from the one before.
  cancel_retry();
  failures_ = 0;
  // Raised before the call is sent, so that the call carries the new number and answers to earlier
  // ones no longer match.
  ++attempt_;
  register_with_watcher();
}

void StatusNotifierItem::watcher_vanished() {
  cancel_retry();
  ++attempt_;  // an answer still on its way speaks of the watcher that has gone
}

// Harmless when no retry is due: zero stands for no timer.
void StatusNotifierItem::cancel_retry() {
  if (retry_) g_source_remove(retry_);
  retry_ = 0;
}

void StatusNotifierItem::register_with_watcher() {
  // A watcher that knows the item by our connection's name alone looks for it at the standard
  // path; the further items are named by their paths.
  const std::string& service = bus_name_.empty() ? path_ : bus_name_;
  // Travels with the call. The weak pointer does not prolong the cell's life, and the number ties
  // the answer to the watcher that was asked; retries with the same watcher keep the same number.
  struct Asked {
    std::weak_ptr<StatusNotifierItem*> item;
    unsigned attempt;
  };
  g_dbus_connection_call(
      bus_.get(), kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
      g_variant_new("(s)", service.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
      +[](GObject* bus, GAsyncResult* result, gpointer data) {
        // Takes the request back, so it is freed on every way out, including when the answer is
        // dropped.
        std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
        GError* raw = nullptr;
        Owned<GVariant, g_variant_unref> answer(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
        ErrorPtr error(raw);
        auto alive = asked->item.lock();
        // Both tests of the cell are needed: the lock fails once nobody holds it, but a posted
        // click may still keep it alive after the item has gone, and then it holds null.
        if (!alive || !*alive || (*alive)->attempt_ != asked->attempt) return;
        (*alive)->registration_answered(error.get());
      },
      new Asked{alive_, attempt_});
}

void StatusNotifierItem::registration_answered(const GError* error) {
  if (!error) {
    failures_ = 0;
    return;
  }
  // Nothing is printed: a desktop whose watcher never takes the item simply shows none.
  GCharPtr remote(g_dbus_error_get_remote_error(error));
  // Counted before asking, so the first refusal passes 1. An error that did not come from the
  // other side, such as a local timeout, has no remote name and passes an empty string.
  auto wait = tray_registration_retry(++failures_, remote ? remote.get() : "");
  // With no wait given, the item stays unregistered until a watcher appears again.
  if (!wait) return;
  retry_ = g_timeout_add_once(
      static_cast<guint>(wait->count()),
      +[](gpointer data) {
        auto& self = *static_cast<StatusNotifierItem*>(data);
        // Cleared first, because this source ends with the callback: a kept id would make
        // cancel_retry remove a timer that no longer exists.
        self.retry_ = 0;
        self.register_with_watcher();
      },
      this);
}

// Broadcast, with no single receiver. A floating `args` is consumed by the call, and null stands
// for a signal without arguments.
void StatusNotifierItem::emit(const char* signal, GVariant* args) {
  g_dbus_connection_emit_signal(bus_.get(), nullptr, path_.c_str(), kInterface, signal, args,
                                nullptr);
}

void StatusNotifierItem::update(const TrayState& state) {
  // The old state is kept only for the comparisons. state_ must be replaced before the first
  // signal, since hosts answer a signal by reading the property again.
  TrayState before = std::move(state_);
  state_ = state;
  if (before.title != state_.title) emit("NewTitle");
  if (before.icon_name != state_.icon_name || before.pixmap != state_.pixmap) {
    emit("NewIcon");
  }
  if (before.attention_icon_name != state_.attention_icon_name ||
      before.attention_pixmap != state_.attention_pixmap) {
    emit("NewAttentionIcon");
  }
  if (before.overlay != state_.overlay) emit("NewOverlayIcon");
  // The title counts here too, because the ToolTip property carries it as its heading.
  if (before.tooltip != state_.tooltip || before.title != state_.title) emit("NewToolTip");
  // Compared as text, since status_of returns C strings. A change of needs_attention on a hidden
  // item gives "Passive" both times and sends nothing.
  if (std::string(status_of(before)) != status_of(state_)) {
    emit("NewStatus", g_variant_new("(s)", status_of(state_)));
  }
  menu_->set(state_.menu);
}

void StatusNotifierItem::on_call(GDBusConnection*, const char*, const char*, const char*,
                                 const char* method, GVariant* args,
                                 GDBusMethodInvocation* invocation, gpointer data) {
  auto& self = *static_cast<StatusNotifierItem*>(data);
  const std::string name = method;
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (name != "Activate") return;  // the host shows the menu itself; scrolling means nothing here
  gint32 x = 0, y = 0;
  g_variant_get(args, "(ii)", &x, &y);
  // Posted: the click may hide or show the window, which is no business of a bus handler.
  post_to_loop([alive = self.alive_, x, y] {
    if (*alive && (*alive)->events_.activated) (*alive)->events_.activated(x, y);
  });
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const char*, const char*,
                                              const char*, const char* name, GError**,
                                              gpointer data) {
  const auto& self = *static_cast<StatusNotifierItem*>(data);
  const TrayState& s = self.state_;
  const std::string property = name;
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string(self.app_id_.c_str());
  if (property == "Title") return g_variant_new_string(s.title.c_str());
  if (property == "Status") return g_variant_new_string(status_of(s));
  if (property == "WindowId") return g_variant_new_int32(0);
  if (property == "IconName") return g_variant_new_string(s.icon_name.c_str());
  if (property == "IconPixmap") return pixmaps(s.pixmap);
  if (property == "ToolTip") {
    // Icon name, no pixmaps, heading, text: with the title "Mail" and the tooltip "3 new" the last
    // two are "Mail" and "3 new".
    return g_variant_new("(s@a(iiay)ss)", s.icon_name.c_str(), pixmaps(std::nullopt),
                         s.title.c_str(), s.tooltip.c_str());
  }
  if (property == "ItemIsMenu") return g_variant_new_boolean(s.menu_on_primary_click);
  if (property == "Menu") return g_variant_new_object_path(self.menu_->path().c_str());
  if (property == "OverlayIconPixmap") return pixmaps(s.overlay);
  if (property == "AttentionIconName") return g_variant_new_string(s.attention_icon_name.c_str());
  if (property == "AttentionIconPixmap") return pixmaps(s.attention_pixmap);
  // Fits only properties of type "s"; one of another type needs its own branch above.
  return g_variant_new_string("");  // the other names and the movie: none
}

}  // namespace shell::gtk
