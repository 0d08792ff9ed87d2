/*
 * Checks how the context is built on a thread of its own and what the program writes when that
 * fails. The death tests swap one thread call, or the builder, for a failing one and match the
 * abort message in a child process; the normal case records from inside the builder which thread
 * it ran on. The remaining tests cover the parts around this: the text of a fatal message, the
 * name given for the current thread, and the identity constants.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <source_location>
#include <string>
#include <thread>

#include "context_thread.h"
#include "identity.h"
#include "shell/fatal.h"

namespace quillmoor {
namespace {

// What fatal() writes for a failure in context_thread.cpp on `thread`; the path is relative
// because the build maps the source folder away.
std::string fatal_pattern(const std::string& thread, const std::string& text) {
  // This is a regular expression, so the dot in the file name is escaped, and line and column
  // match any digits so that edits to the source don't break the tests. The thread name and text
  // go in unescaped and must hold no special characters.
  return "thread '" + thread + "' failed at app/src/context_thread\\.cpp:[0-9]+:[0-9]+:\n" + text +
         "\n";
}

shell::Context small_context() {
  shell::Context context;
  context.identity = {
      .product_name = "quillmoor", .version = "2.1.0", .identifier = "com.norvane.quillmoor"};
  shell::WindowSettings window;
  window.label = "main";
  window.title = "Quillmoor";
  context.windows.push_back(window);
  context.local_scheme = "quillmoor";
  return context;
}

// gtest runs suites whose names end in DeathTest before the others, so the suffix has an effect
// and should stay.
class ContextThreadDeathTest : public testing::Test {
 protected:
  // The event loop tests leave GLib's worker thread behind; a forked child must not rely on it.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ContextThreadDeathTest, ThreadThatCannotBeCreated) {
  ThreadCalls calls;
  // pthread functions return the error number instead of setting errno, so returning EAGAIN is
  // enough to play a failure; its system text ends the expected message. No thread is started, and
  // the failure is reported from "main".
  calls.create = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  EXPECT_EXIT(build_context_on_thread(small_context, calls), testing::KilledBySignal(SIGABRT),
              fatal_pattern("main",
                            "unable to create thread with 8MiB stack: Resource "
                            "temporarily unavailable"));
}

TEST_F(ContextThreadDeathTest, ThreadThatCannotBeJoined) {
  ThreadCalls calls;
  // Waits for the thread, so nothing runs on while the process aborts, then reports a failure.
  calls.join = [](pthread_t thread, void** result) {
    pthread_join(thread, result);
    return ESRCH;
  };
  EXPECT_EXIT(build_context_on_thread(small_context, calls), testing::KilledBySignal(SIGABRT),
              fatal_pattern("main", "failed to join thread: No such process"));
}

TEST_F(ContextThreadDeathTest, BuildThatFailsAbortsOnItsOwnThread) {
  // Uses the real thread calls, so the builder's error is the only failure. The message names
  // build-gen-ctx, not main, which shows that the abort comes from the thread that ran the
  // builder.
  const auto failing = []() -> shell::Expected<shell::Context> {
    return shell::Error{"window main: content_url is empty"};
  };
  EXPECT_EXIT(build_context_on_thread(failing), testing::KilledBySignal(SIGABRT),
              fatal_pattern("build-gen-ctx", "window main: content_url is empty"));
}

TEST(ContextThread, BuildsOnANamedThreadWithABigStack) {
  // Taken before the call, since inside the builder pthread_self() would name the new thread.
  const pthread_t caller = pthread_self();
  bool ran = false;
  bool on_other_thread = false;
  std::string name;
  std::size_t stack_size = 0;

  const shell::Context context = build_context_on_thread([&]() -> shell::Expected<shell::Context> {
    ran = true;
    on_other_thread = !pthread_equal(pthread_self(), caller);
    char buffer[32] = {};
    // Linux limits a thread name to 15 characters and a terminator, so 32 bytes are ample.
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) == 0) name = buffer;
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size is the one really in force. The
    // filled attr must be destroyed afterwards.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack_size);
      pthread_attr_destroy(&attr);
    }
    return small_context();
  });

  // If the builder never ran, the values below would still be the initial ones and their failures
  // would mislead.
  ASSERT_TRUE(ran);
  EXPECT_TRUE(on_other_thread);
  EXPECT_EQ(name, "build-gen-ctx");
  // At least 8388608 bytes; a larger stack is accepted too.
  EXPECT_GE(stack_size, std::size_t{8} * 1024 * 1024);

  const shell::Context expected = small_context();
  EXPECT_EQ(context.identity.product_name, expected.identity.product_name);
  EXPECT_EQ(context.identity.version, expected.identity.version);
  EXPECT_EQ(context.identity.identifier, expected.identity.identifier);
  ASSERT_EQ(context.windows.size(), 1u);
  EXPECT_EQ(context.windows[0].label, "main");
  EXPECT_EQ(context.windows[0].title, "Quillmoor");
  EXPECT_EQ(context.local_scheme, "quillmoor");
}

TEST(FatalMessage, NamesThreadPlaceAndText) {
  // Captured once, so the expected place and the one passed to fatal_message have the same line
  // and column.
  const auto here = std::source_location::current();
  const std::string place = "tests/unit/startup_failures_test.cpp:" + std::to_string(here.line()) +
                            ":" + std::to_string(here.column());

  // The text is copied as it is and then ended with a newline: "two\nlines" keeps its inner break,
  // and an empty text leaves a blank line after the colon.
  const struct {
    std::string thread, text, expected;
  } cases[] = {
      {"main", "failed to join thread: No such process",
       "thread 'main' failed at " + place + ":\nfailed to join thread: No such process\n"},
      {"build-gen-ctx", "two\nlines",
       "thread 'build-gen-ctx' failed at " + place + ":\ntwo\nlines\n"},
      {"<unnamed>", "", "thread '<unnamed>' failed at " + place + ":\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thread);
    EXPECT_EQ(shell::fatal_message(c.thread, here, c.text), c.expected);
  }
}

TEST(CurrentThreadName, IsMainOnTheFirstThreadAndTheGivenNameElsewhere) {
  EXPECT_EQ(shell::current_thread_name(), "main");

  std::string seen;
  std::thread worker([&] {
    // The thread names itself before asking, so the lookup cannot run ahead of the naming. join()
    // below then makes reading seen free of a race.
    pthread_setname_np(pthread_self(), "worker-7");
    seen = shell::current_thread_name();
  });
  worker.join();
  EXPECT_EQ(seen, "worker-7");
}

TEST(Identity, IsTheApplicationsOwn) {
  const Identity identity = make_identity();

  EXPECT_EQ(identity.product_name, "quillmoor");
  EXPECT_EQ(identity.window_title, "Quillmoor");
  EXPECT_EQ(identity.identifier, "com.norvane.quillmoor");
  EXPECT_EQ(identity.package.name, identity.product_name);
  EXPECT_EQ(identity.package.version_text, "2.1.0");
  EXPECT_EQ(identity.package.version, (Version{2, 1, 0}));
  // Only the length is compared, so the description is printed on failure to show what was there.
  EXPECT_EQ(identity.package.description.size(), 11u) << identity.package.description;
}

}  // namespace
}  // namespace quillmoor
