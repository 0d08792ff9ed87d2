#pragma once
// The seam between the shell's portable core and one platform. A backend folder (picked by the
// SHELL_BACKEND build setting) defines make_backend(), the class it returns, a WindowBackend for
// its windows, a Desktop and a Platform. The core decides; a backend only carries out and reports.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/assets.h"
#include "shell/context.h"
#include "shell/expected.h"
#include "shell/plugin.h"
#include "shell/rules/quiet_start.h"
#include "shell/seam/desktop.h"
#include "shell/seam/frame_requests.h"
#include "shell/seam/navigation.h"
#include "shell/seam/platform.h"
#include "shell/seam/window.h"
#include "shell/window_settings.h"

namespace shell {

// What the core hands the platform once, before any window exists.
struct PlatformSetup {
  const Context& context;  // identity (application id, data folders), local scheme, certificate
  // Answers every request on the local origin: the body, or nothing for "not found".
  std::function<std::optional<LocalResponse>(std::string_view path)> serve_local;
  // The default menu's Quit, or the system asking the program to end (a signal on Unix).
  std::function<void()> quit_requested;
};

// A call that the page API of a window's own page sent: the command's name, its arguments as the
// JSON text the page's values made or the bytes of a buffer, the URI of the page that holds the
// sending view at that moment, and the one way back to the page's promise (a JSON value, or the
// JSON of the rejection).
struct PageMessage {
  std::string name;
  std::variant<std::string, Bytes> args;
  std::string page_uri;
  std::function<void(bool ok, std::string json)> answer;
};

// How the core wants one window set up.
struct WindowWiring {
  std::string content_url;  // absolute; loaded once the window exists
  // The page API: a script whose value is a function of the one function that sends a call to
  // the native side; the backend runs it, then `page_scripts` in order, at the start of every
  // document of the window's own view, in its top frame only. Empty: the window has no page API.
  std::string page_api;
  std::vector<std::string> page_scripts;
  // The requests for this URL (the frame URL, exactly) are reported to on_frame_request as they
  // go; empty: none are.
  std::string watched_frame_url;
  // How a window that its settings show comes up first (shell/rules/quiet_start.h).
  FirstShow first_show = FirstShow::as_set;
};

// What one window reports to the core and asks it. The core gives each window its own, which
// outlives the window; every call happens on the main thread.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  // The body of an own page (the application's, shown on a page origin), for every load of the
  // window's page: shown under that URL without asking the network. Nothing for any other URL,
  // which the network serves.
  virtual std::optional<LocalResponse> own_page(std::string_view url) = 0;
  virtual void on_message(PageMessage message) = 0;
  virtual void on_closed() = 0;  // the window is gone, whoever closed it
  // Asked before the view goes anywhere (its own page, a frame, a new window); the backend
  // carries out the verdict.
  virtual NavigationVerdict on_navigation(const NavigationRequest& request) = 0;
  // The view's web process died or was ended for not answering: the URL to load in its place.
  virtual std::string on_web_process_gone() = 0;
  // A new top-level document (at `uri`) has replaced the last: what the old one asked for is
  // void.
  virtual void on_document(const std::string& uri) = 0;
  // A request for the watched frame URL, as it goes.
  virtual void on_frame_request(const FrameRequestReport& report) = 0;
  // A frame of the window's page (not one inside it) began a document at `url`.
  virtual void on_frame_document(const std::string& url) = 0;
  virtual void on_focused() = 0;  // the window got the keyboard focus
};

// What the loop reports to the core.
struct LoopEvents {
  std::function<void()> ready;  // once, at the loop's first event
  // The user started the application again while it runs, with these arguments (after the
  // program's name).
  std::function<void(std::vector<std::string> arguments)> reopen;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Sets the platform up (display, application id, web data, local origin, default menu).
  Expected<Ok> prepare(const PlatformSetup& setup) { return prepare_impl(setup); }
  // Creates the window from its settings, starts loading its content and shows it as they say;
  // it reports to `delegate`, which outlives it.
  Expected<std::shared_ptr<WindowBackend>> open_window(const WindowSettings& settings,
                                                       WindowWiring wiring,
                                                       WindowDelegate& delegate) {
    return open_window_impl(settings, std::move(wiring), delegate);
  }
  // Enters the event loop and returns its exit code when it ends.
  int run(LoopEvents events) { return run_impl(std::move(events)); }
  void quit() { quit_impl(); }
  // The desktop's tray and launcher; lives as long as the backend, usable once it is prepared.
  Desktop& desktop() { return desktop_impl(); }
  // The loop, random source, file manager and user folders; lives as long as the backend, usable
  // before it is prepared.
  Platform& platform() { return platform_impl(); }
  // The WindowSettings fields (by member name) this platform cannot carry out. A window that asks
  // one of them for more than its default is refused before any window opens.
  std::span<const std::string_view> unsupported_window_settings() const {
    return unsupported_window_settings_impl();
  }

 private:
  virtual Expected<Ok> prepare_impl(const PlatformSetup& setup) = 0;
  virtual Expected<std::shared_ptr<WindowBackend>> open_window_impl(const WindowSettings& settings,
                                                                    WindowWiring wiring,
                                                                    WindowDelegate& delegate) = 0;
  virtual int run_impl(LoopEvents events) = 0;
  virtual void quit_impl() = 0;
  virtual Desktop& desktop_impl() = 0;
  virtual Platform& platform_impl() = 0;
  virtual std::span<const std::string_view> unsupported_window_settings_impl() const = 0;
};

// The backend this build was made with.
std::unique_ptr<Backend> make_backend();

}  // namespace shell
