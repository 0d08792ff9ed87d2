#pragma once
// The configuration is built on a thread of its own with an 8 MiB stack; the main thread waits
// for it and takes the result.

#include <pthread.h>

#include <functional>

#include "shell/context.h"
#include "shell/expected.h"

namespace quillmoor {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "build-gen-ctx";

// The system's thread calls; tests swap them to reach the failure paths.
struct ThreadCalls {
  int (*create)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) = pthread_create;
  int (*join)(pthread_t, void**) = pthread_join;
};

// Every failure here is fatal: the message names the thread, the place and the system's error.
shell::Context build_context_on_thread(std::function<shell::Expected<shell::Context>()> build,
                                       ThreadCalls calls = {});

}  // namespace quillmoor
