#include "native_window.h"

#include <cmath>
#include <cstdio>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include "downloads.h"
#include "gtk_backend.h"
#include "heap_trim.h"
#include "main_loop.h"
#include "navigation_policy.h"
#include "open_items_menu.h"
#include "page_call_message.h"
#include "page_extension/page_channel_protocol.h"
#include "renderer_choice.h"
#include "shell/invocation.h"
#include "web_platform.h"
#include "zoom.h"

namespace shell::gtk {

namespace {

GdkRGBA to_gdk(const Rgba& c) {
  return GdkRGBA{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  auto surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  const BytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
  auto texture = Ref<GdkTexture>::adopt(gdk_memory_texture_new(
      icon.size, icon.size, GDK_MEMORY_R8G8B8A8, bytes.get(), static_cast<gsize>(icon.size) * 4));
  GList list{texture.get(), nullptr, nullptr};
  gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), &list);
}

}  // namespace

std::shared_ptr<NativeWindow> NativeWindow::create(GtkBackend& backend,
                                                   const WindowSettings& settings,
                                                   WindowWiring wiring, WindowDelegate& delegate) {
  auto window =
      std::make_shared<NativeWindow>(Token{}, backend, settings, std::move(wiring), delegate);
  window->build(settings);
  return window;
}

NativeWindow::NativeWindow(Token, GtkBackend& backend, const WindowSettings& settings,
                           WindowWiring wiring, WindowDelegate& delegate)
    : WindowBackend(settings.label),
      backend_(backend),
      wiring_(std::move(wiring)),
      delegate_(delegate),
      ask_([this](const NavigationRequest& request) { return delegate_.on_navigation(request); }),
      maximizable_(settings.maximizable) {}

NativeWindow::~NativeWindow() {
  connections_.clear();
  // GTK keeps a toplevel, and its view, until it is destroyed: a window the program ends with
  // goes with it.
  if (window_) gtk_window_destroy(window_.get());
}

void NativeWindow::build(const WindowSettings& s) {
  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_application_window_new(backend_.application())));
  GtkWindow* w = window_.get();
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w), FALSE);
  gtk_window_set_title(w, s.title.c_str());
  title_ = s.title;
  gtk_window_set_default_size(w, static_cast<int>(std::lround(s.width)),
                              static_cast<int>(std::lround(s.height)));
  // GTK has no maximum size: a window that cannot be resized keeps its size, and X11 window
  // managers get minimum = maximum in its size hints.
  gtk_window_set_resizable(w, s.resizable);
  gtk_window_set_decorated(w, s.decorations);
  gtk_window_set_deletable(w, s.closable);
  if (s.background_color) background_ = std::make_unique<WindowBackground>(w, *s.background_color);
  // Not mapped here: traffic lights, tabbing, accept-first-mouse and the input accessory view are
  // macOS concepts; stacking, workspaces and the taskbar are the window manager's in GTK 4; the
  // shadow of an undecorated window is the compositor's.

  // No page scripts and no message channel here: a popup's view shares its opener's content
  // manager, so whatever it held, a popup would hold too.
  content_ = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  view_ = create_web_view(backend_.session(), s, content_.get(), backend_.renderer().web,
                          backend_.context().mock_capture_devices);
  // The page API reaches this view's own pages only, and their calls arrive on this view alone.
  if (!wiring_.page_api.empty()) {
    own_page_ = backend_.own_pages().add(view_, wiring_.page_api, wiring_.page_scripts);
    connections_.push_back(connect(
        view_, "user-message-received",
        +[](WebKitWebView*, WebKitUserMessage* message, gpointer self) -> gboolean {
          return static_cast<NativeWindow*>(self)->on_message(message);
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
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), view);
  gtk_window_set_child(w, overlay);
  zoom_ = enable_zoom(backend_.application(), w, view_, backend_.remembered(), s.zoom_hotkeys);
  editing_ = std::make_unique<EditingKeys>(w, view_);
  if (own_page_) frame_keys_ = std::make_unique<FrameKeys>(w, GTK_OVERLAY(overlay), view_);
  if (s.drag_strip) strip_ = std::make_unique<StripPresses>(w, view, *s.drag_strip);
  text_scale_ = std::make_unique<WindowScale>(
      w, view_,
      LogicalSize{static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height))},
      s.zoom_hotkeys);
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
        auto* window = static_cast<NativeWindow*>(self);
        const char* uri = webkit_web_view_get_uri(window->view_);
        window->delegate_.on_document(uri ? uri : "");
        window->document_committed();
      },
      this));

  popups_ = std::make_unique<Popups>(w, view_, ask_, backend_.gestures(), backend_.open_windows(),
                                     s.zoom_hotkeys);
  for (auto& c : guard_navigations(view_, ask_, page_guard_)) connections_.push_back(std::move(c));
  connections_.push_back(route_open_items(view_, popups_->token()));
  page_guard_.gestures = &backend_.gestures();
  if (!wiring_.watched_frame_url.empty()) {
    frame_requests_ = std::make_unique<FrameRequests>(
        view_, wiring_.watched_frame_url,
        [this](const FrameRequestReport& report) { delegate_.on_frame_request(report); },
        backend_.context().trusted_certificate);
  }
  // A window that frames the application says what became of it: its page mirrors the
  // application's title in its own.
  if (!wiring_.watched_frame_url.empty()) {
    connections_.push_back(connect(
        view_, "notify::title",
        +[](WebKitWebView*, GParamSpec*, gpointer self) {
          static_cast<NativeWindow*>(self)->speak_state();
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
  record_presses();
  input_order_ = std::make_unique<InputOrder>(w, view_);
  add_window_actions();

  connections_.push_back(connect(
      w, "realize", +[](GtkWidget*, gpointer) { forget_renderer_variable(); }, nullptr,
      G_CONNECT_AFTER));

  if (backend_.context().default_icon) {
    connections_.push_back(connect(
        w, "realize",
        +[](GtkWidget* widget, gpointer self) {
          set_icon(GTK_WINDOW(widget),
                   *static_cast<NativeWindow*>(self)->backend_.context().default_icon);
        },
        this, G_CONNECT_AFTER));
  }

  connections_.push_back(connect(
      w, "destroy",
      +[](GtkWidget*, gpointer self) {
        auto* window = static_cast<NativeWindow*>(self);
        window->sign_in_.reset();
        window->sign_in_slot_.reset();
        window->popups_.reset();
        window->frame_requests_.reset();
        window->popup_menu_.reset();
        window->web_process_.reset();
        window->media_.reset();
        window->dialogs_.reset();
        window->zoom_.reset();
        window->editing_.reset();
        window->frame_keys_.reset();
        window->strip_.reset();
        window->text_scale_.reset();
        window->registration_.reset();
        window->delegate_.on_closed();
      },
      this));

  // GTK keeps a window that is hidden while it has the focus "active", and so does not say so
  // again when it is shown and focused anew: the focus is judged together with the mapping.
  connections_.push_back(connect(
      w, "notify::is-active",
      +[](GtkWindow*, GParamSpec*, gpointer self) {
        static_cast<NativeWindow*>(self)->focus_changed();
      },
      this));
  // After the map has been handled, not inside it: the window's first frame comes first.
  connections_.push_back(connect(
      w, "map",
      +[](GtkWidget*, gpointer self) {
        post_to_loop([weak = static_cast<NativeWindow*>(self)->weak_from_this()] {
          if (auto native = weak.lock()) native->focus_changed();
        });
      },
      this));
  connections_.push_back(connect(
      w, "unmap",
      +[](GtkWidget*, gpointer self) { static_cast<NativeWindow*>(self)->focus_changed(); }, this));

  // The load starts before the window is shown: the first show maps the window and sets up its
  // renderer, which takes a while, and the page's request can travel meanwhile.
  load(wiring_.content_url);
  if (s.maximized) gtk_window_maximize(w);
  if (s.fullscreen) gtk_window_fullscreen(w);
  if (!s.visible) return;
  switch (wiring_.first_show) {
    case FirstShow::hidden:
      break;
    case FirstShow::minimized:
      // Minimised before it is mapped: X11 maps it iconic (WM_HINTS' initial state), so it never
      // appears in front nor takes the focus; presenting it would ask for both.
      gtk_window_minimize(w);
      gtk_widget_set_visible(GTK_WIDGET(w), TRUE);
      break;
    case FirstShow::as_set:
      if (s.focused) {
        gtk_window_present(w);
      } else {
        gtk_widget_set_visible(GTK_WIDGET(w), TRUE);
      }
      break;
  }
}

void NativeWindow::load(const std::string& url) {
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

// The page's call to start a drag arrives after its press event has gone, so the press is
// recorded on the way in (capture phase), without taking it from the web view, and so is its
// release: a move begun after the button is up would follow the pointer with no button held.
void NativeWindow::record_presses() {
  GtkEventController* presses = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
  // The window owns the controller and this drops the handler first.
  connections_.push_back(connect(
      presses, "event",
      +[](GtkEventControllerLegacy*, GdkEvent* event, gpointer self) -> gboolean {
        auto& window = *static_cast<NativeWindow*>(self);
        auto& press = window.last_press_;
        if (window.frame_keys_ && window.frame_keys_->button(event)) return TRUE;
        const auto strip = window.strip_ ? window.strip_->filter(event) : StripPresses::Seen::pass;
        if (strip == StripPresses::Seen::stop) return TRUE;
        const GdkEventType type = gdk_event_get_event_type(event);
        // The user's own press, as the display server delivered it (or as the strip put it back
        // once it was a click): what a page may do only on a gesture is allowed once for each.
        if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS) {
          window.backend_.gestures().pressed(UserGestures::Clock::now());
        }
        if (type == GDK_BUTTON_RELEASE &&
            static_cast<int>(gdk_button_event_get_button(event)) == press.button) {
          press.device = Ref<GdkDevice>();
        }
        // A click on the strip was not a drag: a page that asks for one on its press gets none.
        if (type != GDK_BUTTON_PRESS || strip == StripPresses::Seen::replayed) return FALSE;
        press.device = Ref<GdkDevice>::share(gdk_event_get_device(event));
        press.button = static_cast<int>(gdk_button_event_get_button(event));
        gdk_event_get_position(event, &press.x, &press.y);
        press.time = gdk_event_get_time(event);
        return FALSE;
      },
      this));
  gtk_widget_add_controller(GTK_WIDGET(window_.get()), presses);
}

// Close as a window action, for the default menu's accelerator. The window's map keeps it
// until the window is finalised, which may be after this has gone: it reaches this
// only through a weak reference.
void NativeWindow::add_window_actions() {
  std::weak_ptr<NativeWindow> weak = weak_from_this();
  actions_ = OwnedActions(G_ACTION_MAP(window_.get()), {{"close", [weak] {
                                                           if (auto self = weak.lock())
                                                             self->request_close();
                                                         }}});
}

void NativeWindow::open_sign_in_impl(const std::string& url, const std::string& app_origin,
                                     std::function<void(std::optional<std::string>)> ended) {
  if (!popups_) return;  // the window is on its way out
  sign_in_.reset();
  sign_in_slot_.reset();
  sign_in_slot_ = backend_.open_windows().take();
  if (!sign_in_slot_) {
    std::fprintf(stderr, "the sign-in window for %s is not opened: %d windows are open\n",
                 url.c_str(), OpenWindows::kLimit);
    // As if the user had closed it at once; answered in a later turn, as a window's end is.
    post_to_loop([ended = std::move(ended)] {
      if (ended) ended(std::nullopt);
    });
    return;
  }
  sign_in_ = std::make_unique<SignInWindow>(
      window_.get(), view_, *popups_, ask_, url, app_origin,
      [this, ended = std::move(ended)](std::optional<std::string> came_back_to) {
        // The frame loads that page next: its requests are the frame's document as well.
        if (came_back_to && frame_requests_) frame_requests_->also_watch(*came_back_to);
        sign_in_.reset();
        sign_in_slot_.reset();
        if (ended) ended(std::move(came_back_to));
      });
}

void NativeWindow::evaluate_script_impl(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void NativeWindow::evaluate_for_result(std::string body,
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

void NativeWindow::request_close_impl() {
  // Posted, so that the answer to the page goes out before the window is destroyed; a request
  // for a window that has closed meanwhile finds nothing and is dropped.
  post_to_loop([weak = weak_from_this()] {
    if (auto self = weak.lock()) gtk_window_close(self->window_.get());
  });
}

bool NativeWindow::minimized() const {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  return surface && GDK_IS_TOPLEVEL(surface) &&
         (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

void NativeWindow::minimize_impl() {
  if (minimized()) {
    return;
  }
  gtk_window_minimize(window_.get());
}

void NativeWindow::show_impl() {
  // Presenting a window that is already shown, not minimised and focused changes nothing but
  // costs a round trip to the window system.
  GtkWindow* w = window_.get();
  if (gtk_widget_get_mapped(GTK_WIDGET(w)) && gtk_window_is_active(w) && !minimized()) return;
  gtk_window_present(w);
}

// One move per press, and none once it is released: the drag strip and the bridge both ask for
// the same press, and on Wayland the compositor starts a move only for a press it still holds.
void NativeWindow::start_drag_impl() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  Ref<GdkDevice> device = std::move(last_press_.device);
  if (!device) return;
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), device.get(), last_press_.button, last_press_.x,
                          last_press_.y, last_press_.time);
}

bool NativeWindow::on_message(WebKitUserMessage* message) {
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

namespace shell::gtk {

void NativeWindow::hide_impl() {
  gtk_widget_set_visible(GTK_WIDGET(window_.get()), FALSE);
}

bool NativeWindow::focused() const {
  GtkWindow* w = window_.get();
  return gtk_widget_get_mapped(GTK_WIDGET(w)) && gtk_window_is_active(w);
}

void NativeWindow::focus_changed() {
  const bool now = focused();
  if (now == focused_) return;
  focused_ = now;
  if (!now) {
    focus_lost_at_ = g_get_monotonic_time();
  } else {
    delegate_.on_focused();
  }
}

// X11 has the urgency hint, which task bars show; GTK 4 no longer sets it, so it is set here.
// Wayland has no such request without an activation token, which only a launch hands out: there
// the launcher entry's urgency is what the desktop shows.
void NativeWindow::set_urgent_impl(bool urgent) {
  if (urgent_ == urgent) return;
  urgent_ = urgent;
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  const ::Window xid = gdk_x11_surface_get_xid(surface);
  XWMHints* hints = XGetWMHints(display, xid);
  if (!hints) hints = XAllocWMHints();
  if (!hints) return;
  if (urgent) {
    hints->flags |= XUrgencyHint;
  } else {
    hints->flags &= ~XUrgencyHint;
  }
  XSetWMHints(display, xid, hints);
  XFree(hints);
#endif
}

void NativeWindow::frame_phase_impl(FramePhase phase, const std::string& reason) {
  phase_ = phase;
  reason_ = reason;
  speak_state();
}

void NativeWindow::speak_state() {
  const char* title = webkit_web_view_get_title(view_);
  const AccessibleWindowText text =
      accessible_window_text({title_, phase_, reason_, title ? title : ""});
  gtk_accessible_update_property(GTK_ACCESSIBLE(window_.get()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 text.name.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 text.description.c_str(), -1);
}

// A screen reader takes the window for the active one from a focus report, and speaks its name
// when that changes: the name is cleared and set again, as a change.
void NativeWindow::say_again() {
  GtkWindow* w = window_.get();
  GtkWidget* focus = gtk_window_get_focus(w);
  if (!focus || !gtk_widget_get_mapped(GTK_WIDGET(w)) || !gtk_window_is_active(w)) return;
  gtk_window_set_focus(w, nullptr);
  gtk_widget_grab_focus(focus);
  gtk_accessible_update_property(GTK_ACCESSIBLE(w), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
  speak_state();
}

void NativeWindow::popup_menu_impl(const std::vector<MenuEntry>& menu, std::optional<MenuPoint> at,
                                   std::function<void(std::optional<std::int32_t>)> chosen) {
  GtkWidget* parent = GTK_WIDGET(view_);
  if (!at) at = pointer_over(parent);
  popup_menu_.reset();  // the last one closes first
  popup_menu_ =
      std::make_unique<PopupMenu>(parent, menu, at.value_or(MenuPoint{}), std::move(chosen));
}

}  // namespace shell::gtk
