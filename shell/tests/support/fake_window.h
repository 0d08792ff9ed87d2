#pragma once
// A window that only notes what was asked of it, for tests of code that acts on the calling
// window. It is its own view, so that the window's and the view's calls are noted in one order.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/expected.h"
#include "shell/seam/desktop.h"
#include "shell/seam/view.h"
#include "shell/seam/window.h"

namespace shell::testing {

class FakeWindow final : public shell::WindowBackend, public shell::ViewBackend {
 public:
  explicit FakeWindow(std::string label = "main") : WindowBackend(std::move(label)) {}

  // As the platform reports a committed top-level document.
  void commit() { document_committed(); }

  // The operations in the order they reached the platform, by name.
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  const std::vector<std::string>& scripts() const { return scripts_; }
  // The last menu popped up, where, and how to answer it as the user would.
  std::vector<MenuEntry> popup;
  std::optional<MenuPoint> popup_at;
  std::function<void(std::optional<std::int32_t>)> popup_chosen;
  std::function<void(std::optional<std::string>)> sign_in_ended;

  // What the queries report; show(), hide(), maximize() and unmaximize() change it as a window
  // system would.
  WindowState window_state{.title = "Fake", .visible = true, .on_screen = true, .focused = true};
  // Where the window stands: shown (and on the screen), minimised, focused, and since when not.
  void place(bool shown, bool minimized, bool focused,
             std::optional<std::chrono::milliseconds> inactive_for = {}) {
    window_state.visible = window_state.on_screen = shown;
    window_state.minimized = minimized;
    window_state.focused = focused;
    window_state.inactive_for = inactive_for;
  }
  WindowGeometry window_geometry;
  ScreenFacts screen_facts;
  // What a picture decodes to, whatever its bytes or file, and what was asked to decode.
  Expected<Pixmap> decoded = Error{"unknown format"};
  mutable std::vector<Bytes> decoded_bytes;
  mutable std::vector<std::string> read_paths;

 private:
  void request_close_impl() override { calls_.emplace_back("request_close"); }
  void minimize_impl() override { calls_.emplace_back("minimize"); }
  void show_impl() override {
    calls_.emplace_back("show");
    place(true, false, true);
  }
  void hide_impl() override {
    calls_.emplace_back("hide");
    place(false, false, false);
  }
  void set_urgent_impl(bool urgent) override {
    calls_.emplace_back(urgent ? "urgent" : "not urgent");
  }
  void popup_menu_impl(const std::vector<MenuEntry>& menu, std::optional<MenuPoint> at,
                       std::function<void(std::optional<std::int32_t>)> chosen) override {
    calls_.emplace_back("popup_menu");
    popup = menu;
    popup_at = at;
    popup_chosen = std::move(chosen);
  }
  void open_sign_in_impl(const std::string& url, const std::string&,
                         std::function<void(std::optional<std::string>)> ended) override {
    calls_.emplace_back("open_sign_in " + url);
    sign_in_ended = std::move(ended);
  }
  void start_drag_impl() override { calls_.emplace_back("start_drag"); }
  void evaluate_script_impl(const std::string& script) override {
    calls_.emplace_back("evaluate_script");
    scripts_.push_back(script);
  }

  WindowState state_impl() const override { return window_state; }
  WindowGeometry geometry_impl() const override { return window_geometry; }
  ScreenFacts screen_impl() const override { return screen_facts; }
  void maximize_impl() override {
    calls_.emplace_back("maximize");
    window_state.maximized = true;
  }
  void unmaximize_impl() override {
    calls_.emplace_back("unmaximize");
    window_state.maximized = false;
  }
  void toggle_inspector_impl() override { calls_.emplace_back("toggle_inspector"); }
  ViewBackend& view_impl() override { return *this; }
  Expected<Pixmap> decode_image_impl(const Bytes& encoded) const override {
    decoded_bytes.push_back(encoded);
    return decoded;
  }
  Expected<Pixmap> read_image_impl(const std::string& path) const override {
    read_paths.push_back(path);
    return decoded;
  }

  std::vector<std::string> calls_;
  std::vector<std::string> scripts_;
};

}  // namespace shell::testing
