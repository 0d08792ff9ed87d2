#pragma once
// A private X display for one test process: Xvfb on a free display number, ended with the test.

#include <sys/types.h>

#include <string>

namespace shell::testing {

class XvfbDisplay {
 public:
  XvfbDisplay();  // sets DISPLAY for this process once the server is ready
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ready() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace shell::testing
