/*
 * Exports a menu tree as a D-Bus object and hands clicks on its items to a callback. set() builds
 * a new tree, compares it with the old one in serialized form and, if they differ, raises the
 * revision and signals the change. Incoming calls reach one static dispatcher, which looks items
 * up by ID in the current tree and has the helper functions turn them into GVariants. Clicks are
 * passed on from the main loop after the call is answered, whereas the opening callback runs
 * inside the call, so that a set() made there shows in the answer.
 */
#include "dbus_menu.h"

#include <gtk/gtk.h>

#include <memory>

#include "main_loop.h"

namespace shell::gtk {

using linux_desktop::menu_layout;
using linux_desktop::MenuLayoutNode;
using linux_desktop::MenuProperty;

namespace {

// GDBus checks incoming calls against this description before they reach on_call(), which
// therefore unpacks arguments without checking types. A signature changed here must be changed in
// the matching g_variant_get() and reply formats too.
constexpr const char* kXml = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
  // Parsed once and kept for the process: every menu shares it.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  // Index 0 is valid because the XML declares exactly one interface. The parse error is not
  // collected, so an edit that breaks the XML would leave node null here.
  return node->interfaces[0];
}

// The result is a floating reference, which the container or reply it is put into takes over.
GVariant* value_of(const MenuProperty& property) {
  struct Visitor {
    GVariant* operator()(const std::string& s) const { return g_variant_new_string(s.c_str()); }
    GVariant* operator()(bool b) const { return g_variant_new_boolean(b); }
    GVariant* operator()(std::int32_t i) const { return g_variant_new_int32(i); }
    GVariant* operator()(const std::vector<std::vector<std::string>>& shortcuts) const {
      GVariantBuilder outer;
      // The type is given outright so that an empty list is still a valid "aas". One shortcut of
      // Control and q becomes [['Control', 'q']].
      g_variant_builder_init(&outer, G_VARIANT_TYPE("aas"));
      for (const auto& keys : shortcuts) {
        GVariantBuilder inner;
        g_variant_builder_init(&inner, G_VARIANT_TYPE("as"));
        for (const auto& key : keys) g_variant_builder_add(&inner, "s", key.c_str());
        g_variant_builder_add_value(&outer, g_variant_builder_end(&inner));
      }
      return g_variant_builder_end(&outer);
    }
    GVariant* operator()(const Pixmap& pixmap) const { return png_bytes(pixmap); }
  };
  return std::visit(Visitor{}, property);
}

bool wanted(GVariant* names, const std::string& name) {
  // A missing or empty list of names means every property, as the protocol has it.
  if (!names || g_variant_n_children(names) == 0) return true;
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const char* each = nullptr;
  while (g_variant_iter_next(&iter, "&s", &each)) {
    if (name == each) return true;
  }
  return false;
}

GVariant* properties_of(const MenuLayoutNode& node, GVariant* names) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [name, value] : node.properties) {
    // The filter comes first, so a picture is encoded to PNG only when its property was asked for.
    if (wanted(names, name)) g_variant_builder_add(&props, "{sv}", name.c_str(), value_of(value));
  }
  return g_variant_builder_end(&props);
}

// Serializes a node and its children down to the given depth. Depth 0 gives the node alone and 1
// adds its direct children, which are called with 0. A depth of -1 counts away from zero and so
// takes in the whole tree.
GVariant* node_variant(const MenuLayoutNode& node, int depth, GVariant* names) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (depth != 0) {
    for (const auto& child : node.children) {
      // The "v" wraps each child in a variant of its own, because D-Bus signatures cannot describe
      // a recursive type.
      g_variant_builder_add(&children, "v", node_variant(child, depth - 1, names));
    }
  }
  // The "@" takes the finished dictionary as it is, while the plain "av" takes the builder and
  // ends it.
  return g_variant_new("(i@a{sv}av)", node.id, properties_of(node, names), &children);
}

// Searches depth first, parent before children, so the first match in that order wins if an ID
// occurs twice.
const MenuLayoutNode* find_in(const MenuLayoutNode& node, std::int32_t id) {
  if (node.id == id) return &node;
  for (const auto& child : node.children) {
    if (auto found = find_in(child, id)) return found;
  }
  return nullptr;
}

using VariantPtr = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;

}  // namespace

// Returns a floating "ay" variant. The pixels must be RGBA with straight alpha, four bytes each
// and rows without padding, so a picture 16 wide has rows of 64 bytes and rgba must hold 64 times
// its height.
GVariant* png_bytes(const Pixmap& pixmap) {
  const BytesPtr bytes(g_bytes_new(pixmap.rgba.data(), pixmap.rgba.size()));
  auto texture = Ref<GdkTexture>::adopt(
      gdk_memory_texture_new(pixmap.width, pixmap.height, GDK_MEMORY_R8G8B8A8, bytes.get(),
                             static_cast<gsize>(pixmap.width) * 4));
  const BytesPtr png(gdk_texture_save_to_png_bytes(texture.get()));
  // TRUE skips the check of the data's form, which a byte array does not need: any sequence of
  // bytes is a valid "ay".
  return g_variant_new_from_bytes(G_VARIANT_TYPE("ay"), png.get(), TRUE);
}

DbusMenu::DbusMenu(Ref<GDBusConnection> bus, std::string path, Events events)
    : bus_(std::move(bus)), path_(std::move(path)), events_(std::move(events)) {
  // Gives the object a tree from an empty menu before it is registered, so a host that calls
  // before the first set() gets an answer.
  root_ = menu_layout({});
  static const GDBusInterfaceVTable kVtable = {on_call, on_get_property, nullptr, {}};
  // GDBus keeps this as a plain pointer, so the object must stay at its address until it is
  // unregistered. A result of 0 means the registration failed, which the destructor checks for.
  registration_ = g_dbus_connection_register_object(bus_.get(), path_.c_str(), interface_info(),
                                                    &kVtable, this, nullptr, nullptr);
}

DbusMenu::~DbusMenu() {
  if (registration_) g_dbus_connection_unregister_object(bus_.get(), registration_);
}

void DbusMenu::set(const std::vector<MenuEntry>& menu) {
  MenuLayoutNode next = menu_layout(menu);
  // The old tree must be serialized before root_ is replaced below. Sinking the floating
  // references gives both variants an owner that frees them on either way out.
  VariantPtr before(g_variant_ref_sink(node_variant(root_, -1, nullptr)), g_variant_unref);
  VariantPtr after(g_variant_ref_sink(node_variant(next, -1, nullptr)), g_variant_unref);
  root_ = std::move(next);
  // Equal layouts keep their revision, so hosts have no reason to fetch the menu again.
  if (g_variant_equal(before.get(), after.get())) return;
  // Raised before the signal, so the signal and any later GetLayout carry the same number. The
  // first change goes out as revision 2. Parent 0 is the root, meaning the whole layout.
  ++revision_;
  g_dbus_connection_emit_signal(bus_.get(), nullptr, path_.c_str(), "com.canonical.dbusmenu",
                                "LayoutUpdated", g_variant_new("(ui)", revision_, 0), nullptr);
}

// The pointer leads into root_ and is valid only until the next set().
const MenuLayoutNode* DbusMenu::find(std::int32_t id) const {
  return find_in(root_, id);
}

GVariant* DbusMenu::layout(std::int32_t parent, int depth, GVariant* names) const {
  const MenuLayoutNode* node = find(parent);
  // An unknown parent is answered with a default node instead of an error.
  static const MenuLayoutNode kEmpty;
  return g_variant_new("(u@(ia{sv}av))", revision_,
                       node_variant(node ? *node : kEmpty, depth, names));
}

// Answers every method of the interface. Each path must answer the invocation exactly once:
// without an answer the caller waits for its timeout, and a second one would use an invocation
// already given up.
void DbusMenu::on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* args, GDBusMethodInvocation* invocation, gpointer data) {
  auto& self = *static_cast<DbusMenu*>(data);
  const std::string name = method;
  if (name == "GetLayout") {
    gint32 parent = 0, depth = -1;
    GVariant* names = nullptr;
    g_variant_get(args, "(ii@as)", &parent, &depth, &names);
    // The "@as" format hands out a new reference, which this releases at the end of the branch.
    VariantPtr owned(names, g_variant_unref);
    g_dbus_method_invocation_return_value(invocation, self.layout(parent, depth, names));
  } else if (name == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(args, "(@ai@as)", &ids, &names);
    VariantPtr owned_ids(ids, g_variant_unref), owned_names(names, g_variant_unref);
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    GVariantIter iter;
    g_variant_iter_init(&iter, ids);
    gint32 id = 0;
    while (g_variant_iter_next(&iter, "i", &id)) {
      // IDs without an item are left out: asked for 1 and 99 when only 1 exists, the reply has one
      // entry.
      if (const MenuLayoutNode* node = self.find(id)) {
        g_variant_builder_add(&out, "(i@a{sv})", id, properties_of(*node, names));
      }
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
  } else if (name == "GetProperty") {
    gint32 id = 0;
    const char* property = nullptr;
    g_variant_get(args, "(i&s)", &id, &property);
    const MenuLayoutNode* node = self.find(id);
    if (node) {
      for (const auto& [key, value] : node->properties) {
        if (key == property) {
          g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value_of(value)));
          // Leaves the function, since the error below would be a second answer.
          return;
        }
      }
    }
    // Reached for an unknown item as well as for an item without that property.
    g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error",
                                               "no such item or property");
  } else if (name == "Event" || name == "EventGroup") {
    // Clicks are collected first, then the call is answered, and only then are they passed on.
    // Other event kinds are accepted and ignored.
    std::vector<std::int32_t> clicked;
    if (name == "Event") {
      gint32 id = 0;
      const char* event = nullptr;
      g_variant_get(args, "(i&svu)", &id, &event, nullptr, nullptr);
      if (std::string(event) == "clicked") clicked.push_back(id);
    } else {
      GVariantIter* events = nullptr;
      g_variant_get(args, "(a(isvu))", &events);
      gint32 id = 0;
      const char* event = nullptr;
      while (g_variant_iter_loop(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
        if (std::string(event) == "clicked") clicked.push_back(id);
      }
      g_variant_iter_free(events);
    }
    // Event has no output, so null makes an empty reply. The "@ai" gives the empty list a type,
    // which the parser could not infer.
    g_dbus_method_invocation_return_value(
        invocation, name == "Event" ? nullptr : g_variant_new_parsed("(@ai [],)"));
    // Posted: a choice may close the window or end the program, which is no business of a
    // handler of the bus.
    for (std::int32_t id : clicked) {
      // Drops a click on an item the current menu no longer has, and one on the root, which is not
      // a choice.
      if (!self.find(id) || id == 0) continue;
      // Copies the ID and the callback instead of capturing self, so the menu may be destroyed
      // before the loop runs this.
      post_to_loop([clicked_id = id, callback = self.events_.clicked] {
        if (callback) callback(clicked_id);
      });
    }
  } else if (name == "AboutToShow" || name == "AboutToShowGroup") {
    // The opening callback may call set(), which raises the revision only on a real change. Going
    // from 4 to 5 answers true; an identical menu stays at 4 and answers false.
    const std::uint32_t before = self.revision_;
    if (self.events_.opening) self.events_.opening();
    const bool changed = self.revision_ != before;
    if (name == "AboutToShow") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
    } else {
      // Names the root as the one item to update, whichever IDs were asked about, because the
      // revision covers the whole tree.
      g_dbus_method_invocation_return_value(invocation,
                                            changed ? g_variant_new_parsed("([0], @ai [])")
                                                    : g_variant_new_parsed("(@ai [], @ai [])"));
    }
  } else {
    // The branches above cover every method in the XML, so this answers for one declared there
    // without a branch here.
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown method");
  }
}

GVariant* DbusMenu::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                    const char* name, GError**, gpointer) {
  const std::string property = name;
  if (property == "Version") return g_variant_new_uint32(3);
  if (property == "TextDirection") return g_variant_new_string("ltr");
  if (property == "Status") return g_variant_new_string("normal");
  // Serves IconThemePath, the one declared property left, with an empty list of strings. A
  // property added to the XML needs its own branch, or it gets this type.
  return g_variant_new_strv(nullptr, 0);
}

}  // namespace shell::gtk
