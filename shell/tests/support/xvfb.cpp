#include "xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

namespace shell::testing {

std::optional<std::string> start_xvfb(std::optional<ChildProcess>& xvfb,
                                      const std::string& screen) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  ChildProcess::Options xvfb_options;
  xvfb_options.pass_fd = fds[1];
  // Ended by SIGTERM, Xvfb removes its lock file and socket; SIGKILL would leave them behind.
  xvfb_options.parent_death_signal = SIGTERM;
  xvfb = ChildProcess::start(
      {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
      xvfb_options);
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!xvfb || number.empty()) return std::nullopt;
  return ":" + number;
}

XvfbDisplay::XvfbDisplay() {
  auto name = start_xvfb(xvfb_);
  if (!name) return;
  name_ = *name;
  setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  if (!xvfb_) return;
  xvfb_->kill(SIGTERM);
  xvfb_->wait(std::chrono::seconds(5));
}

}  // namespace shell::testing
