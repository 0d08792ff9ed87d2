#pragma once
// A handle to a window of the shell. It does not keep the window alive: an operation on a window
// that is gone is dropped and reported as such.

#include <functional>
#include <memory>
#include <string>

namespace shell {

enum class WindowOp { done, window_gone };

// What a backend provides for one window. Every call happens on the main thread.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual const std::string& label() const = 0;
  // Posted to the event loop: the caller's answer goes out before the window closes.
  virtual void request_close() = 0;
  virtual void minimize() = 0;  // nothing when already minimised
  virtual void show() = 0;      // visible, to the front, key window
  // A move that follows the mouse, from the last press the window's web view received.
  virtual void start_drag() = 0;
  // Held until the first top-level document has committed, then run in order.
  virtual void evaluate_script(std::string script) = 0;
  // Runs `body` as an async function in the current top-level document; `done` gets the JSON of
  // its result, or the error's text with ok = false.
  virtual void evaluate_for_result(std::string body,
                                   std::function<void(bool ok, std::string json)> done) = 0;
};

class Window {
 public:
  Window() = default;
  explicit Window(std::weak_ptr<WindowBackend> backend) : backend_(std::move(backend)) {}

  bool exists() const { return !backend_.expired(); }
  std::string label() const;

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
    return with([&](WindowBackend& w) { w.evaluate_script(std::move(script)); });
  }
  WindowOp evaluate_for_result(std::string body,
                               std::function<void(bool ok, std::string json)> done) const {
    return with([&](WindowBackend& w) { w.evaluate_for_result(std::move(body), std::move(done)); });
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
