#include "popup_window.h"

#include "shell/main_loop.h"

namespace shell::gtk {

namespace {

// In a popup only what would open yet another window is decided (it goes to the browser); the
// popup's own page goes wherever its sign-in takes it.
gboolean on_popup_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  const auto& sink = *static_cast<const NavigationSink*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  NavigationRequest request =
      navigation_request(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
  if (request.kind != NavigationKind::blank_target &&
      request.kind != NavigationKind::link_new_tab) {
    return FALSE;
  }
  if (!sink || sink(request) != NavigationVerdict::stay) webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

Popups::Popups(GtkWindow* parent, WebKitWebView* opener, const NavigationSink& sink)
    : parent_(parent), sink_(sink), self_(std::make_shared<Popups*>(this)) {
  create_ = connect(
      opener, "create",
      +[](WebKitWebView* view, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
        return static_cast<Popups*>(self)->create(view, action);
      },
      this);
}

Popups::~Popups() {
  *self_ = nullptr;
  open_.clear();
}

GtkWidget* Popups::create(WebKitWebView* opener, WebKitNavigationAction* action) {
  // Without a user's gesture nothing opens, as in a browser's popup blocker. Whether the page
  // asked for a popup is only known once WebKit has set the new view's window properties, at
  // `ready-to-show`; until then the view waits unseen.
  if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto& popup = open_.emplace_back(
      std::make_unique<PopupWindow>(*this, opener, parent_, sink_, uri ? uri : ""));
  return GTK_WIDGET(popup->view());
}

void Popups::remove(PopupWindow* popup) {
  post_to_loop([weak = std::weak_ptr<Popups*>(self_), popup] {
    auto self = weak.lock();
    if (!self || !*self) return;
    (*self)->open_.remove_if([popup](const auto& p) { return p.get() == popup; });
  });
}

PopupWindow::PopupWindow(Popups& owner, WebKitWebView* opener, GtkWindow* parent,
                         const NavigationSink& sink, std::string target)
    : owner_(owner),
      parent_(parent),
      sink_(sink),
      target_(std::move(target)),
      opener_width_(gtk_widget_get_width(GTK_WIDGET(opener))),
      opener_height_(gtk_widget_get_height(GTK_WIDGET(opener))) {
  // Related: the same web process and network session, so window.opener and cookies work. A
  // user content manager of its own (WebKit makes an empty one): none of the window's scripts.
  view_ = Ref<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                     webkit_web_view_get_settings(opener), nullptr))));
  WebKitWebView* view = view_.get();
  connections_.push_back(
      connect(view, "decide-policy", on_popup_decide_policy, const_cast<NavigationSink*>(&sink_)));
  connections_.push_back(connect(
      view, "ready-to-show",
      +[](WebKitWebView*, gpointer self) { static_cast<PopupWindow*>(self)->ready_to_show(); },
      this));
  // window.close() from the popup's page.
  connections_.push_back(connect(
      view, "close",
      +[](WebKitWebView*, gpointer self) {
        auto* popup = static_cast<PopupWindow*>(self);
        popup->owner_.remove(popup);
      },
      this));
  // A popup of the popup is not offered: sign-in flows do not need one.
  connections_.push_back(connect(
      view, "create",
      +[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; },
      nullptr));
}

PopupWindow::~PopupWindow() {
  g_cancellable_cancel(cancel_.get());
  connections_.clear();
  if (window_ && !window_destroyed_) gtk_window_destroy(window_.get());
}

void PopupWindow::ready_to_show() {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                        &geometry);
  // WebKit gives every new window a geometry, and its bars look the same with and without
  // features: a window.open() that asked for no size gets the opener's size. So a popup (one
  // that asked for a size) is told by a size other than that; one that asks for exactly the
  // opener's size goes to the browser as a plain new window would.
  const bool popup = geometry.width > 0 && geometry.height > 0 &&
                     (geometry.width != opener_width_ || geometry.height != opener_height_);
  NavigationRequest request{popup ? NavigationKind::window_open_popup : NavigationKind::window_open,
                            NavigationFrame::frame, target_, true};
  if (!sink_ || sink_(request) != NavigationVerdict::popup) {
    owner_.remove(this);
    return;
  }
  // WebKit gives a related view the window's page scripts, and the page API leaves out only
  // documents that have an opener. A popup opened with "noopener" has none: it could not answer
  // a sign-in anyway, so it goes to the browser. Asked of its first, empty document, before any
  // script of its own has run.
  geometry_ = geometry;
  webkit_web_view_evaluate_javascript(
      view_.get(), "window.opener !== null", -1, nullptr, nullptr, cancel_.get(),
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        GError* raw = nullptr;
        auto value = Ref<JSCValue>::adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
        ErrorPtr error(raw);
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        auto* self = static_cast<PopupWindow*>(data);
        if (value && jsc_value_to_boolean(value.get())) {
          self->show(self->geometry_);
          return;
        }
        self->sink_(NavigationRequest{NavigationKind::window_open, NavigationFrame::frame,
                                      self->target_, true});
        self->owner_.remove(self);
      },
      this);
}

void PopupWindow::show(const GdkRectangle& geometry) {
  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_window_new()));
  GtkWindow* w = window_.get();
  gtk_window_set_decorated(w, TRUE);
  gtk_window_set_resizable(w, TRUE);
  gtk_window_set_default_size(w, geometry.width > 0 ? geometry.width : 500,
                              geometry.height > 0 ? geometry.height : 600);
  // Transient for the window: the window manager centres it over that window and keeps it above.
  gtk_window_set_transient_for(w, parent_);
  gtk_window_set_destroy_with_parent(w, TRUE);
  const char* title = webkit_web_view_get_title(view_.get());
  gtk_window_set_title(w, title ? title : "");
  connections_.push_back(connect(
      view_.get(), "notify::title",
      +[](WebKitWebView* view, GParamSpec*, gpointer window) {
        const char* title = webkit_web_view_get_title(view);
        gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
      },
      w));
  connections_.push_back(connect(
      w, "destroy",
      +[](GtkWidget*, gpointer self) {
        auto* popup = static_cast<PopupWindow*>(self);
        popup->window_destroyed_ = true;
        popup->owner_.remove(popup);
      },
      this));
  gtk_window_set_child(w, GTK_WIDGET(view_.get()));
  gtk_window_present(w);
}

}  // namespace shell::gtk
