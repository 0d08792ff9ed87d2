#include "popup_window.h"

#include <cstdio>

#include "policy_dispatch.h"
#include "shell/backend/popup_rule.h"
#include "shell/main_loop.h"

namespace shell::gtk {

Popups::Popups(GtkWindow* parent, WebKitWebView* opener, const NavigationSink& sink,
               UserGestures& gestures, OpenWindows& windows, bool zoom_hotkeys)
    : parent_(parent),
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
  auto& popup = open_.emplace_back(std::make_unique<PopupWindow>(*this, opener, parent_, sink_,
                                                                 uri ? uri : "", std::move(*slot)));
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
                         const NavigationSink& sink, std::string target, OpenWindows::Slot slot)
    : owner_(owner),
      slot_(std::move(slot)),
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
  text_scale_ = std::make_unique<TextScale>(view, owner_.zoom_hotkeys());
  connections_.push_back(dispatch_policy(view, sink_, ViewRole::popup));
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
        return static_cast<PopupWindow*>(self)->owner_.create(view, action, true);
      },
      this));
}

PopupWindow::~PopupWindow() {
  g_cancellable_cancel(cancel_.get());
  connections_.clear();
  header_.reset();
  editing_.reset();
  text_scale_.reset();
  if (window_ && !window_destroyed_) gtk_window_destroy(window_.get());
}

void PopupWindow::ready_to_show() {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                        &geometry);
  const NavigationRequest request = window_open_request(target_, {geometry.width, geometry.height},
                                                        {opener_width_, opener_height_});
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
        self->sink_(noopener_request(self->target_));
        self->owner_.remove(self);
      },
      this);
}

void PopupWindow::show(const GdkRectangle& geometry) {
  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_window_new()));
  GtkWindow* w = window_.get();
  gtk_window_set_decorated(w, TRUE);
  gtk_window_set_resizable(w, TRUE);
  const ViewSize size = popup_window_size({geometry.width, geometry.height});
  gtk_window_set_default_size(w, size.width, size.height);
  // Transient for the window: the window manager centres it over that window and keeps it above.
  gtk_window_set_transient_for(w, parent_);
  gtk_window_set_destroy_with_parent(w, TRUE);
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
