/*
 * Runs a configuration builder on a second thread while the caller blocks, then returns the result
 * by value. Both threads use one Job on the caller's stack, so the caller must not read or leave
 * it before the join.
 */
#include "context_thread.h"

#include <cstring>
#include <optional>
#include <string>

#include "shell/fatal.h"

namespace quillmoor {

namespace {

struct Job {
  std::function<shell::Expected<shell::Context>()> build;
  std::optional<shell::Context> result;
};

void* run_job(void* data) {
  auto& job = *static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), kContextThreadName);
  auto context = job.build();
  // A failed build ends the process here, on the worker, so a completed join means that result
  // holds a value.
  if (!context) shell::fatal(context.error().text);
  job.result = std::move(context).value();
  return nullptr;
}

// Owns the attribute object on every path.
struct ThreadAttributes {
  pthread_attr_t attr;
  ThreadAttributes() { pthread_attr_init(&attr); }
  ~ThreadAttributes() { pthread_attr_destroy(&attr); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
};

}  // namespace

shell::Context build_context_on_thread(std::function<shell::Expected<shell::Context>()> build,
                                       ThreadCalls calls) {
  Job job{std::move(build), std::nullopt};
  ThreadAttributes attributes;
  int rc = pthread_attr_setstacksize(&attributes.attr, kContextThreadStack);
  pthread_t thread{};
  // The pthread calls return their error number instead of setting errno, so rc carries the first
  // failure to the one check below.
  if (rc == 0) rc = calls.create(&thread, &attributes.attr, run_job, &job);
  if (rc != 0) {
    shell::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  }
  rc = calls.join(thread, nullptr);
  if (rc != 0) shell::fatal(std::string("failed to join thread: ") + std::strerror(rc));
  return std::move(*job.result);
}

}  // namespace quillmoor
