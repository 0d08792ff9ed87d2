/*
 * Shows desktop notifications over the session bus and runs a callback when one is clicked. Two
 * maps tie a caller's key to the service's numeric id: one gives the id to replace or close, the
 * other leads from a signal's id back to the key and callback. Both are filled only once the
 * service's reply brings the id. That reply comes later, so it reaches the object through a weak
 * pointer.
 */
#include "desktop_notifier.h"

#include <cstdio>
#include <memory>

namespace shell::gtk {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

}  // namespace

DesktopNotifier::DesktopNotifier(std::string app_name, std::string icon)
    : app_name_(std::move(app_name)),
      icon_(std::move(icon)),
      alive_(std::make_shared<DesktopNotifier*>(this)) {
  GError* raw = nullptr;
  bus_ = Ref<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  ErrorPtr error(raw);
  // Without a session bus the object stays inert: show() and withdraw() return early, and the
  // destructor has no subscriptions to drop.
  if (!bus_) return;
  action_subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kService, kService, "ActionInvoked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, const char*, const char*,
          GVariant* parameters, gpointer self) {
        guint32 id = 0;
        const char* action = nullptr;
        // The & borrows the string from parameters, so action needs no freeing.
        g_variant_get(parameters, "(u&s)", &id, &action);
        auto& notifier = *static_cast<DesktopNotifier*>(self);
        auto found = notifier.shown_.find(id);
        if (found == notifier.shown_.end() || g_strcmp0(action, "default") != 0) return;
        // Copied, because the callback may withdraw this notification and so erase the entry while
        // it runs.
        auto on_click = found->second.second;
        if (on_click) on_click();
      },
      this, nullptr);
  closed_subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kService, kService, "NotificationClosed", kPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, const char*, const char*,
          GVariant* parameters, gpointer self) {
        guint32 id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        static_cast<DesktopNotifier*>(self)->forget(id);
      },
      this, nullptr);
}

DesktopNotifier::~DesktopNotifier() {
  *alive_ = nullptr;
  if (!bus_) return;
  g_dbus_connection_signal_unsubscribe(bus_.get(), action_subscription_);
  g_dbus_connection_signal_unsubscribe(bus_.get(), closed_subscription_);
}

void DesktopNotifier::show(const std::string& key, const std::string& title,
                           const std::string& body, std::function<void()> on_click) {
  if (!bus_) return;
  const auto previous = ids_.find(key);
  // Zero asks for a new notification. If the first one for a key is answered with id 7, the next
  // show() for that key sends 7.
  const guint32 replaces = previous == ids_.end() ? 0 : previous->second;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // "default" is the click on the notification itself.
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(icon_.c_str()));
  // This uses up both builders, and the call below takes over the floating result, so nothing is
  // freed here. The last -1 leaves the expiry time to the service.
  GVariant* arguments = g_variant_new("(susssasa{sv}i)", app_name_.c_str(), replaces, icon_.c_str(),
                                      title.c_str(), body.c_str(), &actions, &hints, -1);
  struct Pending {
    std::weak_ptr<DesktopNotifier*> notifier;
    std::string key;
    std::function<void()> on_click;
  };
  auto pending = std::make_unique<Pending>(Pending{alive_, key, std::move(on_click)});
  g_dbus_connection_call(
      bus_.get(), kService, kPath, kService, "Notify", arguments, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back what release() gave up at the call, so each return frees the request.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* raw = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
        ErrorPtr error(raw);
        if (!reply) {
          std::fprintf(stderr, "cannot show a notification: %s\n", error->message);
          return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        auto alive = pending->notifier.lock();
        if (alive && *alive) (*alive)->shown(pending->key, id, std::move(pending->on_click));
      },
      pending.release());
}

void DesktopNotifier::shown(const std::string& key, std::uint32_t id,
                            std::function<void()> on_click) {
  ids_[key] = id;
  shown_[id] = {key, std::move(on_click)};
}

void DesktopNotifier::withdraw(const std::string& key) {
  const auto found = ids_.find(key);
  if (found == ids_.end() || !bus_) return;
  g_dbus_connection_call(bus_.get(), kService, kPath, kService, "CloseNotification",
                         g_variant_new("(u)", found->second), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
  // Done without waiting for the service: a NotificationClosed that follows finds no entry and
  // changes nothing.
  forget(found->second);
}

void DesktopNotifier::forget(std::uint32_t id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) return;
  // This erase goes first, as its key lives inside the shown_ entry that the next line destroys.
  ids_.erase(found->second.first);
  shown_.erase(found);
}

}  // namespace shell::gtk
