#pragma once
// The shell's GLib handles and main-loop helpers for the round-trip benchmark's GLib code.

#include <glib-object.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "shell/glib/handles.h"

namespace bench {

using shell::glib::ErrorPtr;
using shell::glib::GCharPtr;
using shell::glib::Ref;
using shell::glib::SignalConnection;

// C callbacks must not let an exception through; one that escapes here ends the run instead.
template <typename F>
void guarded(F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_command_round_trip: %s\n", e.what());
    std::fflush(stderr);
    std::_Exit(1);
  } catch (...) {
    std::fprintf(stderr, "bench_command_round_trip: unknown failure\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
}

// Runs `work` once, `delay_ms` from now, on the main loop.
inline void after(unsigned delay_ms, std::function<void()> work) {
  using Work = std::function<void()>;
  auto owned = std::make_unique<Work>(std::move(work));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, delay_ms,
      [](gpointer data) -> gboolean {
        guarded([data] { (*static_cast<Work*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

}  // namespace bench
