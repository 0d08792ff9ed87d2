#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/child_process.h"

namespace shell {
namespace {

// The exit status of `sh -c script`, started as the shell starts the user's programs.
int status_of(const std::string& script) {
  const std::vector<std::string> args{"-c", script};
  auto pid = spawn_with_null_stdio("/bin/sh", args);
  if (!pid) return -1;
  int status = 0;
  if (waitpid(pid.value(), &status, 0) != pid.value() || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(SpawnWithNullStdio, AWithheldVariableStaysHereAndReachesNoChildWhileTheRestDo) {
  ::setenv("QUILLMOOR_TEST_WITHHELD", "ours", 1);
  ::setenv("QUILLMOOR_TEST_KEPT", "theirs", 1);
  ::setenv("QUILLMOOR_TEST_WITHHELD_NOT", "a longer name", 1);
  ASSERT_EQ(status_of("[ \"$QUILLMOOR_TEST_WITHHELD\" = ours ]"), 0);

  withhold_from_children("QUILLMOOR_TEST_WITHHELD");
  withhold_from_children("QUILLMOOR_TEST_WITHHELD");  // twice is once
  EXPECT_EQ(status_of("[ -z \"${QUILLMOOR_TEST_WITHHELD+set}\" ]"), 0);
  EXPECT_EQ(status_of("[ \"$QUILLMOOR_TEST_KEPT\" = theirs ]"), 0);
  // The whole name must match, not its start.
  EXPECT_EQ(status_of("[ \"$QUILLMOOR_TEST_WITHHELD_NOT\" = 'a longer name' ]"), 0);
  EXPECT_STREQ(std::getenv("QUILLMOOR_TEST_WITHHELD"), "ours");
}

}  // namespace
}  // namespace shell
