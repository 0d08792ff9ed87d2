#pragma once
// The web view of a GTK window: a WebKitWebView with what its pages may ask and what it tells the
// core of its documents. Its window (native_window.h) owns it and holds its widget.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessibility_registration.h"
#include "editing_keys.h"
#include "frame_keys.h"
#include "frame_requests.h"
#include "gobject_ref.h"
#include "media_prompts.h"
#include "navigation_policy.h"
#include "own_pages.h"
#include "popup_window.h"
#include "script_dialogs.h"
#include "shell/seam/backend.h"
#include "shell/seam/test_probe.h"
#include "shell/seam/view.h"
#include "shell/window_settings.h"
#include "web_process_watch.h"
#include "zoom.h"

namespace shell::gtk {

class GtkBackend;

class NativeView final : public ViewBackend, public TestProbe {
 public:
  // Builds the view inside `toplevel`, which owns this and outlives it, and loads nothing yet.
  NativeView(GtkBackend& backend, const WindowSettings& settings, const WindowWiring& wiring,
             WindowDelegate& delegate, GtkWindow* toplevel);
  ~NativeView() override;

  WebKitWebView* web_view() const { return view_; }
  // What the window holds as its child: the view, with the find bar over it.
  GtkWidget* widget() const { return overlay_; }
  // Every load of the view's page: an own page from its bytes under its URL, anything else from
  // the network.
  void load(const std::string& url);
  // A press of the mouse's back or forward button, taken for the frame's history.
  bool frame_button(GdkEvent* event) { return frame_keys_ && frame_keys_->button(event); }
  // What a sign-in window opened over this view shares with it; no popups once it is closing.
  Popups* popups() const { return popups_.get(); }
  const NavigationSink& navigation_sink() const { return ask_; }
  // The frame loads `url` next: its requests are the frame's document as well.
  void also_watch(const std::string& url) {
    if (frame_requests_) frame_requests_->also_watch(url);
  }
  // The window is being destroyed: what the view's pages opened and asked goes first.
  void closing();
  // Before the window destroys it with the program: nothing the view says reaches this after.
  void stop_listening() { connections_.clear(); }

  void evaluate_for_result(std::string body,
                           std::function<void(bool ok, std::string json)> done) override;

 private:
  void evaluate_script_impl(const std::string& script) override;
  void toggle_inspector_impl() override;
  void frame_phase_impl(FramePhase phase, const std::string& reason) override;
  // The window's accessible name and description, from the frame's state and its page's title.
  void speak_state();
  // The focus and the state once more, for a screen reader that missed the first report.
  void say_again();
  bool on_message(WebKitUserMessage* message);

  GtkBackend& backend_;
  WindowDelegate& delegate_;
  // The delegate's answer, kept here: the view's dispatchers hold on to it.
  NavigationSink ask_;
  GtkWindow* toplevel_;            // the window's, which owns this
  std::string title_;              // the window's, which its accessible name leads with
  WebKitWebView* view_ = nullptr;  // owned by the window, through overlay_
  GtkWidget* overlay_ = nullptr;
  Ref<WebKitUserContentManager> content_;
  std::unique_ptr<OwnPages::Entry> own_page_;  // none for a view without the page API
  PageGuard page_guard_;
  std::vector<SignalConnection> connections_;
  std::unique_ptr<Popups> popups_;  // closed with the window
  std::unique_ptr<WebProcessWatch> web_process_;
  std::unique_ptr<FrameRequests> frame_requests_;
  std::unique_ptr<MediaPrompts> media_;     // with its dialog, gone before the window
  std::unique_ptr<ScriptDialogs> dialogs_;  // likewise; none for a view without the page API
  std::unique_ptr<WindowZoom> zoom_;        // none when the settings leave zoom to the page
  std::unique_ptr<EditingKeys> editing_;
  std::unique_ptr<FrameKeys> frame_keys_;                    // none for a view without the page API
  std::unique_ptr<AccessibilityRegistration> registration_;  // until the registry lists us
  FramePhase phase_ = FramePhase::loading;
  std::string reason_;
};

}  // namespace shell::gtk
