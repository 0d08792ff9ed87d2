#pragma once
// One window of the GTK backend: a GtkWindow holding one WebKitWebView.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessibility_registration.h"
#include "editing_keys.h"
#include "frame_keys.h"
#include "frame_requests.h"
#include "gobject_ref.h"
#include "input_order.h"
#include "media_prompts.h"
#include "own_pages.h"
#include "owned_actions.h"
#include "popup_menu.h"
#include "popup_window.h"
#include "script_dialogs.h"
#include "shell/backend.h"
#include "shell/test_probe.h"
#include "shell/window.h"
#include "shell/window_settings.h"
#include "sign_in_window.h"
#include "strip_presses.h"
#include "text_scale.h"
#include "web_process_watch.h"
#include "window_background.h"
#include "zoom.h"

namespace shell::gtk {

class GtkBackend;

class NativeWindow final : public WindowBackend,
                           public TestProbe,
                           public std::enable_shared_from_this<NativeWindow> {
 public:
  // Builds the window and its view, starts loading the content, then shows the window.
  static std::shared_ptr<NativeWindow> create(GtkBackend& backend, const WindowSettings& settings,
                                              WindowWiring wiring, WindowDelegate& delegate);
  struct Token {};  // only create() constructs, so that every window is owned by a shared_ptr
  NativeWindow(Token, GtkBackend& backend, const WindowSettings& settings, WindowWiring wiring,
               WindowDelegate& delegate);
  ~NativeWindow() override;

  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return view_; }

  void evaluate_for_result(std::string body,
                           std::function<void(bool ok, std::string json)> done) override;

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
  void evaluate_script_impl(const std::string& script) override;
  // What the window and its view show now: native_window_queries.cpp.
  WindowState state_impl() const override;
  WindowGeometry geometry_impl() const override;
  ScreenFacts screen_impl() const override;
  void maximize_impl() override;
  void unmaximize_impl() override;
  void toggle_inspector_impl() override;
  void frame_phase_impl(FramePhase phase, const std::string& reason) override;
  // The window's accessible name and description, from the frame's state and its page's title.
  void speak_state();
  // The focus and the state once more, for a screen reader that missed the first report.
  void say_again();
  Expected<Pixmap> decode_image_impl(const Bytes& encoded) const override;
  Expected<Pixmap> read_image_impl(const std::string& path) const override;

  void build(const WindowSettings& settings);
  // Every load of the window's page: an own page from its bytes under its URL, anything else
  // from the network.
  void load(const std::string& url);
  bool minimized() const;
  void add_window_actions();
  void record_presses();
  bool on_message(WebKitUserMessage* message);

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
  // The delegate's answer, kept here: the view's dispatchers hold on to it.
  NavigationSink ask_;
  bool focused_ = false;                 // mapped and active, as last reported
  std::optional<gint64> focus_lost_at_;  // monotonic microseconds
  Ref<GtkWindow> window_;
  std::unique_ptr<WindowBackground> background_;  // off the display before the window goes
  WebKitWebView* view_ = nullptr;                 // owned by the window
  Ref<WebKitUserContentManager> content_;
  std::unique_ptr<OwnPages::Entry> own_page_;  // none for a window without the page API
  Press last_press_;
  PageGuard page_guard_;
  std::vector<SignalConnection> connections_;
  std::unique_ptr<Popups> popups_;         // closed with the window
  std::unique_ptr<SignInWindow> sign_in_;  // likewise; before the popups, whose `create` it uses
  std::optional<OpenWindows::Slot> sign_in_slot_;  // its place among the program's windows
  std::unique_ptr<WebProcessWatch> web_process_;
  std::unique_ptr<FrameRequests> frame_requests_;
  std::unique_ptr<MediaPrompts> media_;     // with its dialog, gone before the window
  std::unique_ptr<ScriptDialogs> dialogs_;  // likewise; none for a window without the page API
  std::unique_ptr<PopupMenu> popup_menu_;
  std::unique_ptr<WindowZoom> zoom_;  // none when the settings leave zoom to the page
  std::unique_ptr<EditingKeys> editing_;
  std::unique_ptr<FrameKeys> frame_keys_;  // none for a window without the page API
  std::unique_ptr<StripPresses> strip_;    // none for a window without a drag strip
  std::unique_ptr<InputOrder> input_order_;
  std::unique_ptr<WindowScale> text_scale_;
  std::unique_ptr<AccessibilityRegistration> registration_;  // until the registry lists us
  OwnedActions actions_;
  bool urgent_ = false;
  std::string title_;  // the window's, which its accessible name leads with
  FramePhase phase_ = FramePhase::loading;
  std::string reason_;
  bool maximizable_ = true;  // GTK has no such property: the settings' word is kept here
};

}  // namespace shell::gtk
