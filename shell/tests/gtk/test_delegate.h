#pragma once
// A window's delegate for the backend's own tests: a view with no application behind it, which
// goes wherever it is sent and has no own pages. A test overrides what it watches.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/seam/backend.h"

namespace shell::testing {

class TestDelegate : public WindowDelegate {
 public:
  // What the test hears of the window's page: its calls, and each new document.
  std::function<void(PageMessage)> message = [](PageMessage) {};
  std::function<void()> document = [] {};

  std::optional<LocalResponse> own_page(std::string_view) override { return std::nullopt; }
  void on_message(PageMessage m) override { message(std::move(m)); }
  void on_closed() override {}
  NavigationVerdict on_navigation(const NavigationRequest&) override {
    return NavigationVerdict::stay;
  }
  std::string on_web_process_gone() override { return "about:blank"; }
  void on_document(const std::string&) override { document(); }
  void on_frame_request(const FrameRequestReport&) override {}
  void on_frame_document(const std::string&) override {}
  void on_focused() override {}
};

}  // namespace shell::testing
