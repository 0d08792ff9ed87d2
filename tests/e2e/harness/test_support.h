#pragma once
// The shared test support (shell/tests/support), by the names the end-to-end tests use.

#include "child_process.h"
#include "deadline.h"
#include "sandbox.h"
#include "temp_dir.h"
#include "xvfb.h"

namespace quillmoor::test {

using shell::testing::ChildProcess;
using shell::testing::eventually;
using shell::testing::ExitStatus;
using shell::testing::read_file;
using shell::testing::run_command;
using shell::testing::start_xvfb;
using shell::testing::TempDir;

}  // namespace quillmoor::test
