// The running program as Linux tells it, and what its place says about its install.

#include "shell/linux/program_file.h"

#include <gtest/gtest.h>

#include <utility>

namespace shell::linux_desktop {
namespace {

TEST(ProgramFile, IsThisTestProgramUnderTheNameItWasStartedWith) {
  EXPECT_EQ(program_name(), "shell_linux_tests");
  auto executable = running_executable();
  ASSERT_TRUE(executable) << executable.error().text;
  EXPECT_TRUE(executable.value().starts_with("/")) << executable.value();
  EXPECT_TRUE(executable.value().ends_with("/shell_linux_tests")) << executable.value();
  // It runs from the build folder, never from the system's.
  EXPECT_EQ(bundle_type(executable.value()), "unpackaged");
}

TEST(ProgramFile, BundleTypeByWhereTheProgramLives) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/quillmoor", "deb"},
      {"/usr/lib/x/quillmoor", "deb"},
      {"/usrlocal/bin/quillmoor", "unpackaged"},
      {"/home/u/build/quillmoor", "unpackaged"},
      {"", "unpackaged"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(bundle_type(path), want) << path;
}

}  // namespace
}  // namespace shell::linux_desktop
