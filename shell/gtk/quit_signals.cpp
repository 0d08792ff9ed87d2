/*
 * Turns three Unix signals into calls of one callback on the GLib main loop, for as long as the
 * object lives.
 */
#include "quit_signals.h"

#include <glib-unix.h>
#include <signal.h>

#include "shell/guarded.h"

namespace shell::gtk {

QuitSignals::QuitSignals(std::function<void()> quit_requested)
    : quit_requested_(std::move(quit_requested)) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sources_.push_back(g_unix_signal_add(
        signal,
        +[](gpointer self) -> gboolean {
          guarded("cannot quit", static_cast<QuitSignals*>(self)->quit_requested_);
          return G_SOURCE_CONTINUE;  // a second signal while closing asks again, harmlessly
        },
        this));
  }
}

QuitSignals::~QuitSignals() {
  // Each source carries a raw pointer to this object, so none may outlive it.
  for (guint source : sources_) g_source_remove(source);
}

}  // namespace shell::gtk
