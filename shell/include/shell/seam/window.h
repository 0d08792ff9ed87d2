#pragma once
// A window of the shell, as the core sees it, and the handle that pages' calls carry.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/expected.h"
#include "shell/seam/desktop.h"
#include "shell/seam/view.h"
#include "shell/seam/window_facts.h"

namespace shell {

enum class WindowOp { done, window_gone };

struct MenuPoint {
  double x = 0, y = 0;  // in the window's own coordinates
};

// One window: the toplevel that holds a web view (view()). The public calls are the same on every
// platform and hold what is decided once for all of them; a backend implements the `*_impl` hooks.
// Every call happens on the main thread.
class WindowBackend {
 public:
  explicit WindowBackend(std::string label) : label_(std::move(label)) {}
  virtual ~WindowBackend() = default;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  const std::string& label() const { return label_; }
  // Posted to the event loop by the backend: the caller's answer goes out before the window closes.
  void request_close() { request_close_impl(); }
  void minimize() { minimize_impl(); }  // nothing when already minimised
  void show() { show_impl(); }          // visible, to the front, focused
  void hide() { hide_impl(); }          // off the screen, not closed; show() brings it back
  // Asks for the user's attention the way the window system does (the urgency hint); the
  // platform clears it when the window gets the focus.
  void set_urgent(bool urgent) { set_urgent_impl(urgent); }
  // Shows `menu` over the window at `at`, or at the pointer; `chosen` gets the entry's id once,
  // or nothing when the menu closed without a choice.
  void popup_menu(const std::vector<MenuEntry>& menu, std::optional<MenuPoint> at,
                  std::function<void(std::optional<std::int32_t> chosen)> chosen) {
    popup_menu_impl(menu, at, std::move(chosen));
  }
  // Shows `url` (a page that refused to be framed) in a sign-in window over this one until its
  // top-level page has loaded on `app_origin`; `ended` gets that page's URL once, or nothing when
  // the user closed the window first. It closes with this window, and then calls nothing.
  void open_sign_in(const std::string& url, const std::string& app_origin,
                    std::function<void(std::optional<std::string> came_back_to)> ended) {
    open_sign_in_impl(url, app_origin, std::move(ended));
  }
  // A move that follows the mouse, from the last press the window's web view received.
  void start_drag() { start_drag_impl(); }

  // What the window and its view show now, and the screen around them: the one question for
  // where a window stands (shown, minimised, focused), whoever asks it.
  WindowState state() const { return state_impl(); }
  WindowGeometry geometry() const { return geometry_impl(); }
  ScreenFacts screen() const { return screen_impl(); }
  void maximize() { maximize_impl(); }
  void unmaximize() { unmaximize_impl(); }
  // Pictures as pixels: from an encoded file's bytes (PNG, JPEG or TIFF), or from a file. The
  // error is the decoder's own reason.
  Expected<Pixmap> decode_image(const Bytes& encoded) const { return decode_image_impl(encoded); }
  Expected<Pixmap> read_image(const std::string& path) const { return read_image_impl(path); }
  // The window's web view, which lives as long as the window.
  ViewBackend& view() { return view_impl(); }

 private:
  virtual void request_close_impl() = 0;
  virtual void minimize_impl() = 0;
  virtual void show_impl() = 0;
  virtual void start_drag_impl() = 0;
  virtual void hide_impl() = 0;
  virtual void set_urgent_impl(bool urgent) = 0;
  virtual void popup_menu_impl(const std::vector<MenuEntry>& menu, std::optional<MenuPoint> at,
                               std::function<void(std::optional<std::int32_t>)> chosen) = 0;
  virtual void open_sign_in_impl(
      const std::string& url, const std::string& app_origin,
      std::function<void(std::optional<std::string> came_back_to)> ended) = 0;
  virtual WindowState state_impl() const = 0;
  virtual WindowGeometry geometry_impl() const = 0;
  virtual ScreenFacts screen_impl() const = 0;
  virtual void maximize_impl() = 0;
  virtual void unmaximize_impl() = 0;
  virtual Expected<Pixmap> decode_image_impl(const Bytes& encoded) const = 0;
  virtual Expected<Pixmap> read_image_impl(const std::string& path) const = 0;
  virtual ViewBackend& view_impl() = 0;

  std::string label_;
};

// A handle to a window. It does not keep the window alive: an operation on a window that is gone
// is dropped and reported as such.
class Window {
 public:
  Window() = default;
  explicit Window(std::weak_ptr<WindowBackend> backend) : backend_(std::move(backend)) {}

  bool exists() const { return !backend_.expired(); }
  std::string label() const;
  // The window itself while it exists, for a query or an operation; hold it no longer than the
  // call at hand.
  std::shared_ptr<WindowBackend> lock() const { return backend_.lock(); }

  WindowOp request_close() const {
    return with([](WindowBackend& w) { w.request_close(); });
  }
  WindowOp minimize() const {
    return with([](WindowBackend& w) { w.minimize(); });
  }
  WindowOp show() const {
    return with([](WindowBackend& w) { w.show(); });
  }
  WindowOp start_drag() const {
    return with([](WindowBackend& w) { w.start_drag(); });
  }
  WindowOp evaluate_script(std::string script) const {
    return with([&](WindowBackend& w) { w.view().evaluate_script(std::move(script)); });
  }

 private:
  template <typename F>
  WindowOp with(F&& op) const {
    auto backend = backend_.lock();
    if (!backend) return WindowOp::window_gone;
    op(*backend);
    return WindowOp::done;
  }

  std::weak_ptr<WindowBackend> backend_;
};

}  // namespace shell
