#pragma once
// What a screen reader hears of a window that frames the remote application: its accessible name,
// which follows the frame's state. The page's own markup says the same inside the web view, but
// GTK 4.8 does not attach the web view's accessible tree under the window, so the window itself
// has to say it.

#include <string>
#include <string_view>

namespace shell {

enum class FramePhase { loading, failed, loaded };

struct AccessibleWindowFacts {
  std::string_view product_name;  // "Quillmoor"
  FramePhase phase = FramePhase::loading;
  std::string_view reason;  // why it failed, when it did
  std::string_view title;   // the application's document title, once loaded; may be empty
};

struct AccessibleWindowText {
  // "Quillmoor — loading", "Quillmoor — connection failed: <reason>", "Quillmoor — Inbox"
  std::string name;
  std::string description;  // empty: what a screen reader would repeat after the name
  bool operator==(const AccessibleWindowText&) const = default;
};

AccessibleWindowText accessible_window_text(const AccessibleWindowFacts& facts);

}  // namespace shell
