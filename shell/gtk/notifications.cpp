#include "notifications.h"

#include <memory>
#include <vector>

#include "shell/rules/notification_rule.h"

namespace shell::gtk {

Notifications::Notifications(DesktopNotifier& notifier, const Context& context)
    : notifier_(notifier),
      origins_(notifying_origins(context.page_origins)),
      alive_(std::make_shared<Notifications*>(this)) {
  // WebKit asks once per web process which origins hold the permission; every other origin's
  // request is refused (watch()).
  initialize_ = connect(
      webkit_web_context_get_default(), "initialize-notification-permissions",
      +[](WebKitWebContext*, gpointer self) { static_cast<Notifications*>(self)->grant(); }, this);
}

void Notifications::grant() const {
  GList* allowed = nullptr;
  for (const auto& origin : origins_) {
    allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(webkit_web_context_get_default(), allowed,
                                                         nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

Notifications::~Notifications() {
  *alive_ = nullptr;
  while (!shown_.empty()) withdraw(shown_.begin()->first);
}

void Notifications::watch(WebKitWebView* view, GtkWindow* window) {
  // A view that has gone has taken its handlers with it.
  std::erase_if(watched_, [](const auto& w) { return !w->show.connected(); });
  auto& watched = *watched_.emplace_back(std::make_unique<Watched>(Watched{this, window, {}, {}}));
  watched.show = connect(
      view, "show-notification",
      +[](WebKitWebView*, WebKitNotification* notification, gpointer data) -> gboolean {
        auto* watched = static_cast<Watched*>(data);
        return watched->self->show(notification, watched->window);
      },
      &watched);
  // The content origins hold the permission from the start and are never asked, so a request
  // that arrives comes from some other origin.
  watched.permission = connect(
      view, "permission-request",
      +[](WebKitWebView*, WebKitPermissionRequest* request, gpointer self) -> gboolean {
        if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
        webkit_permission_request_deny(request);
        // WebKit files a frame's refusal under the window's top origin, which is the remote
        // application's own: the content origins are granted again, so that a widget's request
        // costs the application nothing.
        static_cast<const Notifications*>(self)->grant();
        return TRUE;
      },
      this);
}

std::string Notifications::desktop_id(std::uint64_t id) {
  return "web-notification-" + std::to_string(id);
}

bool Notifications::show(WebKitNotification* web, GtkWindow* window) {
  // Over the bound the notification is closed at once, so the page learns it is gone; left
  // unhandled, WebKit would show it by itself.
  if (auto admitted = shows_.admit(); !admitted) {
    webkit_notification_close(web);
    return true;
  }
  const std::uint64_t id = webkit_notification_get_id(web);
  Shown& shown = shown_[id];
  shown.notification = Ref<WebKitNotification>::share(web);
  shown.window = Ref<GtkWindow>::share(window);
  struct Closed {
    Notifications* self;
    std::uint64_t id;
  };
  shown.closed = SignalConnection(
      web,
      g_signal_connect_data(
          web, "closed", G_CALLBACK(+[](WebKitNotification*, gpointer data) {
            // GLib keeps the notification and this handler's data for the rest of the
            // emission, so the record that holds both can go now.
            const Closed closed = *static_cast<Closed*>(data);
            closed.self->withdraw(closed.id);
          }),
          std::make_unique<Closed>(Closed{this, id}).release(),
          [](gpointer data, GClosure*) { std::unique_ptr<Closed>(static_cast<Closed*>(data)); },
          GConnectFlags(0)));
  const char* body = webkit_notification_get_body(web);
  // The desktop's answer may come after this has gone.
  notifier_.show(desktop_id(id), webkit_notification_get_title(web), body ? body : "",
                 [alive = std::weak_ptr<Notifications*>(alive_), id] {
                   auto self = alive.lock();
                   if (self && *self) (*self)->clicked(id);
                 });
  return true;
}

void Notifications::clicked(std::uint64_t id) {
  auto found = shown_.find(id);
  if (found == shown_.end()) return;
  // The window first, so that the page's click handler runs in a window the user sees.
  gtk_window_present(found->second.window.get());
  webkit_notification_clicked(found->second.notification.get());
  // The desktop has taken it away; a later close() from the page finds nothing to withdraw.
  shown_.erase(found);
}

void Notifications::withdraw(std::uint64_t id) {
  auto found = shown_.find(id);
  if (found == shown_.end()) return;
  notifier_.withdraw(desktop_id(id));
  shown_.erase(found);
}

}  // namespace shell::gtk
