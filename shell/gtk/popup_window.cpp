#include "popup_window.h"

#include <cstdio>
#include <utility>

#include "main_loop.h"
#include "open_items_menu.h"
#include "policy_dispatch.h"
#include "shell/rules/popup_rule.h"

namespace shell::gtk {

Popups::Popups(GtkWindow* parent, WebKitWebView* opener, const NavigationSink& sink,
               UserGestures& gestures, OpenWindows& windows, bool zoom_hotkeys)
    : parent_(parent),
      main_view_(opener),
      sink_(sink),
      gestures_(gestures),
      windows_(windows),
      zoom_hotkeys_(zoom_hotkeys),
      self_(std::make_shared<Popups*>(this)) {
  create_ = connect(
      opener, "create",
      +[](WebKitWebView* view, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
        return static_cast<Popups*>(self)->create(view, action, false);
      },
      this);
}

Popups::~Popups() {
  *self_ = nullptr;
  open_.clear();
}

GtkWidget* Popups::create(WebKitWebView* opener, WebKitNavigationAction* action, bool from_popup) {
  // Whether the page asked for a popup is only known once WebKit has set the new view's window
  // properties, at `ready-to-show`; until then the view waits unseen.
  if (!window_open_gets_view(webkit_navigation_action_is_user_gesture(action), from_popup,
                             gestures_, UserGestures::Clock::now())) {
    return nullptr;
  }
  // A view waiting unseen counts as well: a page could make as many of those.
  auto slot = windows_.take();
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!slot) {
    std::fprintf(stderr, "a popup for %s is not opened: %d windows are open\n", uri ? uri : "",
                 OpenWindows::kLimit);
    return nullptr;
  }
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  const NewViewSource source =
      type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED
          ? NewViewSource::link
          : NewViewSource::window_open;
  auto& popup = open_.emplace_back(std::make_unique<PopupWindow>(
      *this, opener, parent_, sink_, uri ? uri : "", source, std::move(*slot)));
  return GTK_WIDGET(popup->view());
}

void Popups::open_from_menu(const std::string& url) {
  const NavigationRequest request{NavigationKind::context_menu, NavigationFrame::frame, url, true};
  // The core hands any other site to the browser itself.
  if (sink_ && sink_(request) == NavigationVerdict::app_window) open_app_window(url);
}

void Popups::open_app_window(const std::string& url) {
  auto slot = windows_.take();
  if (!slot) {
    std::fprintf(stderr, "a window for %s is not opened: %d windows are open\n", url.c_str(),
                 OpenWindows::kLimit);
    return;
  }
  auto& window = open_.emplace_back(std::make_unique<PopupWindow>(
      *this, main_view_, parent_, sink_, url, NewViewSource::link, std::move(*slot)));
  window->open_as_app_window(url);
}

void Popups::remove(PopupWindow* popup) {
  post_to_loop([weak = std::weak_ptr<Popups*>(self_), popup] {
    auto self = weak.lock();
    if (!self || !*self) return;
    (*self)->open_.remove_if([popup](const auto& p) { return p.get() == popup; });
  });
}

PopupWindow::PopupWindow(Popups& owner, WebKitWebView* opener, GtkWindow* parent,
                         const NavigationSink& sink, std::string target, NewViewSource source,
                         OpenWindows::Slot slot)
    : owner_(owner),
      slot_(std::move(slot)),
      parent_(parent),
      sink_(sink),
      target_(std::move(target)),
      source_(source),
      opener_width_(gtk_widget_get_width(GTK_WIDGET(opener))),
      opener_height_(gtk_widget_get_height(GTK_WIDGET(opener))) {
  // Related: the same web process and network session, so window.opener and cookies work. A
  // user content manager of its own (WebKit makes an empty one): none of the window's scripts.
  // The opener's settings, copied: the popup zooms its text alone, the opener its whole page.
  view_ = Ref<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                     text_zoom_settings(opener).get(), nullptr))));
  WebKitWebView* view = view_.get();
  text_scale_ = std::make_unique<TextScale>(view, owner_.zoom_hotkeys());
  decide_as(ViewRole::popup);
  connections_.push_back(route_open_items(view, owner_.token()));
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
  connections_.push_back(connect(
      view, "create",
      +[](WebKitWebView* view, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
        // The application's own window opens new windows as the window does; a popup does not.
        auto* popup = static_cast<PopupWindow*>(self);
        return popup->owner_.create(view, action, !popup->app_window_);
      },
      this));
}

PopupWindow::~PopupWindow() {
  g_cancellable_cancel(cancel_.get());
  cancel_timer(held_timer_);
  policy_ = SignalConnection();
  connections_.clear();
  header_.reset();
  editing_.reset();
  text_scale_.reset();
  if (window_ && !window_destroyed_) gtk_window_destroy(window_.get());
}

void PopupWindow::decide_as(ViewRole role) {
  // Also from inside the dispatcher's own handler: GLib keeps a handler that is being run alive
  // until it returns.
  policy_ = dispatch_policy(view_.get(), role == ViewRole::held ? held_sink_ : sink_, role);
}

void PopupWindow::ready_to_show() {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                        &geometry);
  geometry_ = geometry;
  const NavigationRequest request = window_open_request(
      target_, source_, {geometry.width, geometry.height}, {opener_width_, opener_height_});
  switch (sink_ ? sink_(request) : NavigationVerdict::drop) {
    case NavigationVerdict::popup:
      break;
    case NavigationVerdict::app_window:
      show_app_window();
      return;
    case NavigationVerdict::hold:
      hold();
      return;
    case NavigationVerdict::stay:
    case NavigationVerdict::to_browser:
    case NavigationVerdict::drop:
      owner_.remove(this);
      return;
  }
  // WebKit gives a related view the window's page scripts, and the page API leaves out only
  // documents that have an opener. A popup opened with "noopener" has none: it could not answer
  // a sign-in anyway, so it goes where a plain new window of its address would. Asked of its
  // first, empty document, before any script of its own has run.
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
          self->show_popup();
          return;
        }
        // Other sites have gone to the browser; the application's own opens as its window.
        if (self->sink_(noopener_request(self->target_)) == NavigationVerdict::app_window) {
          self->show_app_window();
          return;
        }
        self->owner_.remove(self);
      },
      this);
}

void PopupWindow::hold() {
  held_ = true;
  held_sink_ = [this](const NavigationRequest& request) { return decide_held(request); };
  decide_as(ViewRole::held);
  held_timer_ = start_timer(kHeldWindowWait, [this] {
    held_timer_ = 0;
    if (held_) owner_.remove(this);
  });
}

NavigationVerdict PopupWindow::decide_held(const NavigationRequest& request) {
  // What would open yet another window is asked as anywhere else.
  if (request.kind != NavigationKind::script && request.kind != NavigationKind::link) {
    return sink_ ? sink_(request) : NavigationVerdict::drop;
  }
  switch (sink_ ? sink_(held_window_request(request.target)) : NavigationVerdict::drop) {
    case NavigationVerdict::app_window:
      show_app_window();
      return NavigationVerdict::stay;
    case NavigationVerdict::hold:
      return NavigationVerdict::stay;  // on its blank page still
    case NavigationVerdict::stay:
    case NavigationVerdict::popup:
    case NavigationVerdict::to_browser:  // the core has handed it to the browser
    case NavigationVerdict::drop:
      break;
  }
  held_ = false;
  owner_.remove(this);
  return NavigationVerdict::drop;
}

void PopupWindow::open_as_app_window(const std::string& url) {
  webkit_web_view_load_uri(view_.get(), url.c_str());
  show_app_window();
}

void PopupWindow::show_popup() {
  present(popup_window_size({geometry_.width, geometry_.height}), true);
}

void PopupWindow::show_app_window() {
  if (held_) {
    held_ = false;
    cancel_timer(std::exchange(held_timer_, 0));
    decide_as(ViewRole::popup);
  }
  app_window_ = true;
  // As large as the window it came from: it shows the same application.
  present({opener_width_ > 0 ? opener_width_ : kPopupDefaultSize.width,
           opener_height_ > 0 ? opener_height_ : kPopupDefaultSize.height},
          false);
}

void PopupWindow::present(ViewSize size, bool over_parent) {
  if (window_) return;
  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_window_new()));
  GtkWindow* w = window_.get();
  gtk_window_set_decorated(w, TRUE);
  gtk_window_set_resizable(w, TRUE);
  gtk_window_set_default_size(w, size.width, size.height);
  if (over_parent) {
    // Transient for the window: the window manager centres it over that window and keeps it
    // above. A window of the application's own stands beside it instead, as a browser's would.
    gtk_window_set_transient_for(w, parent_);
    gtk_window_set_destroy_with_parent(w, TRUE);
  }
  // The page is another site's, or may become one: the header says whose.
  header_ = std::make_unique<SiteHeader>(w, view_.get());
  connections_.push_back(connect(
      w, "destroy",
      +[](GtkWidget*, gpointer self) {
        auto* popup = static_cast<PopupWindow*>(self);
        popup->window_destroyed_ = true;
        popup->owner_.remove(popup);
      },
      this));
  // The user closes it through the window manager. GTK then destroys the window, but emits no
  // `destroy` while this still holds it, so the popup and its page would live on unseen.
  connections_.push_back(connect(
      w, "close-request",
      +[](GtkWindow*, gpointer self) -> gboolean {
        auto* popup = static_cast<PopupWindow*>(self);
        popup->window_destroyed_ = true;
        popup->owner_.remove(popup);
        return FALSE;
      },
      this));
  gtk_window_set_child(w, GTK_WIDGET(view_.get()));
  editing_ = std::make_unique<EditingKeys>(w, view_.get());
  gtk_window_present(w);
}

}  // namespace shell::gtk
