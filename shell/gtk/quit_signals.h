#pragma once
// SIGTERM, SIGINT and SIGHUP, the ways a session, a terminal or a service manager asks a program
// to end, reported on the main loop as a request to quit; the core decides what that means. Their
// default action would end the program at once, with the windows' state unsaved.

#include <glib.h>

#include <functional>
#include <vector>

namespace shell::gtk {

class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> quit_requested);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  std::function<void()> quit_requested_;
  std::vector<guint> sources_;
};

}  // namespace shell::gtk
