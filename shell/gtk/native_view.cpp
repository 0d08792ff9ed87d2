#include "native_view.h"

#include "gtk_backend.h"
#include "heap_trim.h"
#include "navigation_policy.h"
#include "open_items_menu.h"
#include "page_call_message.h"
#include "page_extension/page_channel_protocol.h"
#include "shell/invocation.h"
#include "web_platform.h"

namespace shell::gtk {

namespace {

GdkRGBA to_gdk(const Rgba& c) {
  return GdkRGBA{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
}

}  // namespace

NativeView::NativeView(GtkBackend& backend, const WindowSettings& s, const WindowWiring& wiring,
                       WindowDelegate& delegate, GtkWindow* toplevel)
    : backend_(backend),
      delegate_(delegate),
      ask_([this](const NavigationRequest& request) { return delegate_.on_navigation(request); }),
      toplevel_(toplevel),
      title_(s.title) {
  GtkWindow* w = toplevel_;
  // No page scripts and no message channel here: a popup's view shares its opener's content
  // manager, so whatever it held, a popup would hold too.
  content_ = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  view_ = create_web_view(backend_.session(), s, content_.get(), backend_.renderer().web,
                          backend_.context().mock_capture_devices);
  // The page API reaches this view's own pages only, and their calls arrive on this view alone.
  if (!wiring.page_api.empty()) {
    own_page_ = backend_.own_pages().add(view_, wiring.page_api, wiring.page_scripts);
    connections_.push_back(connect(
        view_, "user-message-received",
        +[](WebKitWebView*, WebKitUserMessage* message, gpointer self) -> gboolean {
          return static_cast<NativeView*>(self)->on_message(message);
        },
        this));
    // Its alerts, confirms and prompts say which of its frames asks: the extension tells this
    // view alone.
    dialogs_ = std::make_unique<ScriptDialogs>(w, view_, backend_.context());
  }
  GtkWidget* view = GTK_WIDGET(view_);
  if (s.min_width || s.min_height) {
    gtk_widget_set_size_request(view, static_cast<int>(s.min_width.value_or(-1)),
                                static_cast<int>(s.min_height.value_or(-1)));
  }
  if (s.background_color) {
    GdkRGBA color = to_gdk(*s.background_color);
    webkit_web_view_set_background_color(view_, &color);
  }
  // The find bar lies over the view.
  overlay_ = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay_), view);
  zoom_ = enable_zoom(backend_.application(), w, view_, backend_.remembered(), s.zoom_hotkeys);
  editing_ = std::make_unique<EditingKeys>(w, view_);
  if (own_page_) frame_keys_ = std::make_unique<FrameKeys>(w, GTK_OVERLAY(overlay_), view_);
  backend_.notifications().watch(view_, w);
  media_ = std::make_unique<MediaPrompts>(w, view_, backend_.remembered(), backend_.context(),
                                          own_page_ != nullptr);

  // A page's fullscreen (a video, a shared screen) fills the window, which keeps its size: the
  // window is a fixed frame around the application, not a player.
  for (const char* signal : {"enter-fullscreen", "leave-fullscreen"}) {
    connections_.push_back(connect(
        view_, signal, +[](WebKitWebView*, gpointer) -> gboolean { return TRUE; }, nullptr));
  }

  connections_.push_back(connect(
      view_, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        // The page and its frame have loaded: what their load freed can go back.
        if (event == WEBKIT_LOAD_FINISHED) trim_heap_when_idle();
        if (event != WEBKIT_LOAD_COMMITTED) return;
        auto* native = static_cast<NativeView*>(self);
        const char* uri = webkit_web_view_get_uri(native->view_);
        native->delegate_.on_document(uri ? uri : "");
        native->document_committed();
      },
      this));

  popups_ = std::make_unique<Popups>(w, view_, ask_, backend_.gestures(), backend_.open_windows(),
                                     s.zoom_hotkeys);
  for (auto& c : guard_navigations(view_, ask_, page_guard_)) connections_.push_back(std::move(c));
  connections_.push_back(route_open_items(view_, popups_->token()));
  page_guard_.gestures = &backend_.gestures();
  if (!wiring.watched_frame_url.empty()) {
    frame_requests_ = std::make_unique<FrameRequests>(
        view_, wiring.watched_frame_url,
        [this](const FrameRequestReport& report) { delegate_.on_frame_request(report); },
        backend_.context().trusted_certificate);
  }
  // A view that frames the application says what became of it: its page mirrors the
  // application's title in its own.
  if (!wiring.watched_frame_url.empty()) {
    connections_.push_back(connect(
        view_, "notify::title",
        +[](WebKitWebView*, GParamSpec*, gpointer self) {
          static_cast<NativeView*>(self)->speak_state();
        },
        this));
    speak_state();
    // GTK 4.8 names a web view by its type, which is all a screen reader says of it there.
    gtk_accessible_update_property(GTK_ACCESSIBLE(view_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   title_.c_str(), -1);
    registration_ = std::make_unique<AccessibilityRegistration>([this] { say_again(); });
  }
  web_process_ = std::make_unique<WebProcessWatch>(
      view_, [this] { return delegate_.on_web_process_gone(); },
      [this](const std::string& url) { load(url); });
}

NativeView::~NativeView() {
  connections_.clear();
}

void NativeView::closing() {
  popups_.reset();
  frame_requests_.reset();
  web_process_.reset();
  media_.reset();
  dialogs_.reset();
  zoom_.reset();
  editing_.reset();
  frame_keys_.reset();
  registration_.reset();
}

void NativeView::load(const std::string& url) {
  page_guard_.native_load = true;
  auto page = delegate_.own_page(url);
  if (!page) {
    webkit_web_view_load_uri(view_, url.c_str());
    return;
  }
  // Shown under its own URL, so the page has that URL's origin; the network is never asked for it.
  // The load of that URL is asked for first and replaced by the page's bytes at once, before it
  // reaches the network: as it is asked for, WebKit opens a connection to the URL's server, while
  // the web process is still starting. The frame's request, which can only start once this page
  // has been parsed, then finds the connection open.
  const std::string type(page->content_type.substr(0, page->content_type.find(';')));
  const BytesPtr body = new_bytes(std::move(page->body));
  webkit_web_view_load_uri(view_, url.c_str());
  webkit_web_view_load_bytes(view_, body.get(), type.c_str(), "UTF-8", url.c_str());
}

void NativeView::evaluate_script_impl(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void NativeView::evaluate_for_result(std::string body,
                                     std::function<void(bool ok, std::string json)> done) {
  using Done = std::function<void(bool, std::string)>;
  auto owned = std::make_unique<Done>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.data(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* raw = nullptr;
        auto value = Ref<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &raw));
        ErrorPtr error(raw);
        if (!value) {
          (*done)(false, error ? error->message : "evaluation failed");
          return;
        }
        GCharPtr json(jsc_value_to_json(value.get(), 0));
        (*done)(true, json ? json.get() : "null");
      },
      owned.release());
}

void NativeView::toggle_inspector_impl() {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

bool NativeView::on_message(WebKitUserMessage* message) {
  if (auto document = read_frame_document(message)) {
    if (media_) media_->frame_left();
    if (frame_requests_) frame_requests_->frame_document(*document);
    delegate_.on_frame_document(*document);
    return TRUE;
  }
  auto held = Ref<WebKitUserMessage>::share(message);
  auto answer = [held](bool ok, const std::string& json) {
    webkit_user_message_send_reply(
        held.get(), webkit_user_message_new(page_channel::kAnswerMessage,
                                            g_variant_new("(bs)", ok, json.c_str())));
  };
  auto call = read_page_call(message);
  if (!call) return FALSE;  // not a page call: another part of the backend may know it
  if (!call->fits) {
    answer(false, Json(kNotAPageCall).dump());
    return TRUE;
  }
  // The view the call arrived on is the one whose page sent it: its page is the caller.
  const char* uri = webkit_web_view_get_uri(view_);
  delegate_.on_message(
      PageMessage{std::move(call->name), std::move(call->args), uri ? uri : "", std::move(answer)});
  return TRUE;
}

}  // namespace shell::gtk
