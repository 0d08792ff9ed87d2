#pragma once
// A private X display: Xvfb on a display number that it picks itself, so that tests side by side
// never meet on one. It ends with the test process, even one that aborts.

#include <optional>
#include <string>

#include "child_process.h"

namespace shell::testing {

// The virtual X screen a display has unless a test asks for another: Xvfb's WIDTHxHEIGHTxDEPTH.
inline constexpr const char* kScreen = "1280x800x24";

// Starts a virtual X display in `xvfb`; its name (":N"), or nothing.
std::optional<std::string> start_xvfb(std::optional<ChildProcess>& xvfb,
                                      const std::string& screen = kScreen);

// A display for the test process itself: DISPLAY is set once the server accepts connections.
class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ready() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  pid_t pid() const { return xvfb_ ? xvfb_->pid() : -1; }

 private:
  std::optional<ChildProcess> xvfb_;
  std::string name_;
};

}  // namespace shell::testing
