#include "sign_in_window.h"

#include <utility>

#include "main_loop.h"
#include "open_items_menu.h"
#include "policy_dispatch.h"
#include "shell/rules/popup_rule.h"
#include "shell/rules/sign_in_rule.h"

namespace shell::gtk {

SignInWindow::SignInWindow(GtkWindow* parent, WebKitWebView* main_view, Popups& popups,
                           const NavigationSink& sink, const std::string& url,
                           std::string app_origin, Ended ended)
    : popups_(popups),
      window_sink_(sink),
      sink_([this](const NavigationRequest& request) { return decide(request); }),
      app_origin_(std::move(app_origin)),
      ended_(std::move(ended)),
      self_(std::make_shared<SignInWindow*>(this)) {
  // Not a related view: WebKit would give it the main view's page scripts, the page API among
  // them. The network session alone is shared, and the main view's settings are copied: this
  // view zooms its text alone.
  view_ = Ref<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "network-session", webkit_web_view_get_network_session(main_view),
      "settings", text_zoom_settings(main_view).get(), nullptr))));
  WebKitWebView* view = view_.get();
  text_scale_ = std::make_unique<TextScale>(view, popups.zoom_hotkeys());
  connections_.push_back(dispatch_policy(view, sink_, ViewRole::sign_in));
  connections_.push_back(route_open_items(view, popups_.token()));
  connections_.push_back(connect(
      view, "create",
      +[](WebKitWebView* view, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
        return static_cast<SignInWindow*>(self)->popups_.create(view, action, true);
      },
      this));
  connections_.push_back(connect(
      view, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        static_cast<SignInWindow*>(self)->load_changed(event);
      },
      this));
  // A load that a refusal ended (a redirect to plain http) leaves the page where it was, with no
  // error page in its place.
  connections_.push_back(connect(
      view, "load-failed",
      +[](WebKitWebView*, WebKitLoadEvent, const char*, GError*, gpointer self) -> gboolean {
        auto& sign_in = *static_cast<SignInWindow*>(self);
        return std::exchange(sign_in.refused_in_load_, false);
      },
      this));
  // window.close() from the provider's page, before it came back: the sign-in is over.
  connections_.push_back(connect(
      view, "close",
      +[](WebKitWebView*, gpointer self) { static_cast<SignInWindow*>(self)->end(std::nullopt); },
      this));

  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_window_new()));
  GtkWindow* w = window_.get();
  gtk_window_set_decorated(w, TRUE);
  gtk_window_set_resizable(w, TRUE);
  gtk_window_set_default_size(w, kPopupDefaultSize.width, kPopupDefaultSize.height);
  // Transient for the window: the window manager centres it over that window and keeps it above.
  gtk_window_set_transient_for(w, parent);
  gtk_window_set_destroy_with_parent(w, TRUE);
  header_ = std::make_unique<SiteHeader>(w, view);
  // The user closes it: it goes when this does. GTK 4 emits no `destroy` for a window that is
  // still referenced (this holds it), so the request is what tells.
  connections_.push_back(connect(
      w, "close-request",
      +[](GtkWindow*, gpointer self) -> gboolean {
        static_cast<SignInWindow*>(self)->end(std::nullopt);
        return TRUE;
      },
      this));
  gtk_window_set_child(w, GTK_WIDGET(view));
  editing_ = std::make_unique<EditingKeys>(w, view);
  webkit_web_view_load_uri(view, url.c_str());
  gtk_window_present(w);
}

SignInWindow::~SignInWindow() {
  *self_ = nullptr;
  connections_.clear();
  header_.reset();
  editing_.reset();
  text_scale_.reset();
  if (window_) gtk_window_destroy(window_.get());
}

void SignInWindow::load_changed(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_REDIRECTED) refused_in_load_ = false;
  const char* uri = webkit_web_view_get_uri(view_.get());
  if (event == WEBKIT_LOAD_COMMITTED) {
    back_ = uri && sign_in_came_back(app_origin_, uri);
  } else if (event == WEBKIT_LOAD_FINISHED && back_ && uri) {
    // The application's page has loaded at the top, first party, and set its session there.
    end(std::string(uri));
  }
}

NavigationVerdict SignInWindow::decide(const NavigationRequest& request) {
  switch (decide_sign_in_navigation(request)) {
    case SignInStep::go:
      return NavigationVerdict::stay;
    case SignInStep::refuse:
      if (header_) header_->refused(request.target);
      refused_in_load_ = true;
      return NavigationVerdict::drop;
    case SignInStep::window_rule:
      break;
  }
  return window_sink_ ? window_sink_(request) : NavigationVerdict::drop;
}

void SignInWindow::end(std::optional<std::string> came_back_to) {
  if (ending_) return;
  ending_ = true;
  // Posted: the view's or the window's own handlers are on the stack, and the owner destroys
  // this in answer.
  post_to_loop(
      [weak = std::weak_ptr<SignInWindow*>(self_), came_back_to = std::move(came_back_to)] {
        auto self = weak.lock();
        if (!self || !*self) return;
        SignInWindow& sign_in = **self;
        auto ended = std::move(sign_in.ended_);
        if (ended) ended(came_back_to);
      });
}

}  // namespace shell::gtk
