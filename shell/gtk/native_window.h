#pragma once
// One window of the GTK backend: a GtkWindow holding its web view (native_view.h).

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "input_order.h"
#include "native_view.h"
#include "owned_actions.h"
#include "popup_menu.h"
#include "shell/seam/backend.h"
#include "shell/seam/window.h"
#include "shell/window_settings.h"
#include "sign_in_window.h"
#include "strip_presses.h"
#include "text_scale.h"
#include "window_background.h"

namespace shell::gtk {

class GtkBackend;

class NativeWindow final : public WindowBackend, public std::enable_shared_from_this<NativeWindow> {
 public:
  // Builds the window and its view, starts loading the content, then shows the window.
  static std::shared_ptr<NativeWindow> create(GtkBackend& backend, const WindowSettings& settings,
                                              WindowWiring wiring, WindowDelegate& delegate);
  struct Token {};  // only create() constructs, so that every window is owned by a shared_ptr
  NativeWindow(Token, GtkBackend& backend, const WindowSettings& settings, WindowWiring wiring,
               WindowDelegate& delegate);
  ~NativeWindow() override;

  GtkWindow* gtk_window() const { return window_.get(); }

 private:
  void request_close_impl() override;
  void minimize_impl() override;
  void show_impl() override;
  void start_drag_impl() override;
  void hide_impl() override;
  bool focused() const;
  void focus_changed();
  void set_urgent_impl(bool urgent) override;
  void popup_menu_impl(const std::vector<MenuEntry>& menu, std::optional<MenuPoint> at,
                       std::function<void(std::optional<std::int32_t>)> chosen) override;
  void open_sign_in_impl(const std::string& url, const std::string& app_origin,
                         std::function<void(std::optional<std::string>)> ended) override;
  // What the window shows now: native_window_queries.cpp.
  WindowState state_impl() const override;
  WindowGeometry geometry_impl() const override;
  ScreenFacts screen_impl() const override;
  void maximize_impl() override;
  void unmaximize_impl() override;
  Expected<Pixmap> decode_image_impl(const Bytes& encoded) const override;
  Expected<Pixmap> read_image_impl(const std::string& path) const override;
  ViewBackend& view_impl() override { return *view_; }

  void build(const WindowSettings& settings);
  bool minimized() const;
  void add_window_actions();
  void record_presses();

  // The last press, while its button is down and no move has used it; no device otherwise.
  struct Press {
    Ref<GdkDevice> device;
    int button = 1;
    double x = 0, y = 0;
    guint32 time = GDK_CURRENT_TIME;
  };

  GtkBackend& backend_;
  WindowWiring wiring_;
  WindowDelegate& delegate_;
  bool focused_ = false;                 // mapped and active, as last reported
  std::optional<gint64> focus_lost_at_;  // monotonic microseconds
  Ref<GtkWindow> window_;
  std::unique_ptr<WindowBackground> background_;  // off the display before the window goes
  std::unique_ptr<NativeView> view_;              // its widget is the window's child
  Press last_press_;
  std::vector<SignalConnection> connections_;
  std::unique_ptr<SignInWindow> sign_in_;  // closed with the window, before the view's popups
  std::optional<OpenWindows::Slot> sign_in_slot_;  // its place among the program's windows
  std::unique_ptr<PopupMenu> popup_menu_;
  std::unique_ptr<StripPresses> strip_;  // none for a window without a drag strip
  std::unique_ptr<InputOrder> input_order_;
  std::unique_ptr<WindowScale> text_scale_;
  OwnedActions actions_;
  bool urgent_ = false;
  bool maximizable_ = true;  // GTK has no such property: the settings' word is kept here
};

}  // namespace shell::gtk
