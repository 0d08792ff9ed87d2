#include "native_window.h"

#include <cmath>
#include <cstdio>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include "gtk_backend.h"
#include "main_loop.h"
#include "renderer_choice.h"

namespace shell::gtk {

namespace {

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
      maximizable_(settings.maximizable) {}

NativeWindow::~NativeWindow() {
  connections_.clear();
  if (view_) view_->stop_listening();
  // GTK keeps a toplevel, and its view, until it is destroyed: a window the program ends with
  // goes with it.
  if (window_) gtk_window_destroy(window_.get());
}

void NativeWindow::build(const WindowSettings& s) {
  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_application_window_new(backend_.application())));
  GtkWindow* w = window_.get();
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w), FALSE);
  gtk_window_set_title(w, s.title.c_str());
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

  view_ = std::make_unique<NativeView>(backend_, s, wiring_, delegate_, w);
  gtk_window_set_child(w, view_->widget());
  GtkWidget* view = GTK_WIDGET(view_->web_view());
  if (s.drag_strip) strip_ = std::make_unique<StripPresses>(w, view, *s.drag_strip);
  text_scale_ = std::make_unique<WindowScale>(
      w, view_->web_view(),
      LogicalSize{static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height))},
      s.zoom_hotkeys);
  record_presses();
  input_order_ = std::make_unique<InputOrder>(w, view_->web_view());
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
        window->view_->closing();
        window->popup_menu_.reset();
        window->strip_.reset();
        window->text_scale_.reset();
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
  view_->load(wiring_.content_url);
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
        if (window.view_->frame_button(event)) return TRUE;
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
  if (!view_->popups()) return;  // the window is on its way out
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
      window_.get(), view_->web_view(), *view_->popups(), view_->navigation_sink(), url, app_origin,
      [this, ended = std::move(ended)](std::optional<std::string> came_back_to) {
        if (came_back_to) view_->also_watch(*came_back_to);
        sign_in_.reset();
        sign_in_slot_.reset();
        if (ended) ended(std::move(came_back_to));
      });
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

void NativeWindow::popup_menu_impl(const std::vector<MenuEntry>& menu, std::optional<MenuPoint> at,
                                   std::function<void(std::optional<std::int32_t>)> chosen) {
  GtkWidget* parent = GTK_WIDGET(view_->web_view());
  if (!at) at = pointer_over(parent);
  popup_menu_.reset();  // the last one closes first
  popup_menu_ =
      std::make_unique<PopupMenu>(parent, menu, at.value_or(MenuPoint{}), std::move(chosen));
}

}  // namespace shell::gtk
