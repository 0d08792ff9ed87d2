#pragma once
// Fails the running test, for harness code that includes X11's headers, whose macros (Bool, None)
// break GoogleTest's.

#include <string>

namespace quillmoor::test {

void fail_test(const std::string& why);

}  // namespace quillmoor::test
