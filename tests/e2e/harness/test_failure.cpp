/*
 * Records a GoogleTest failure that does not stop the calling function.
 */
#include "test_failure.h"

#include <gtest/gtest.h>

namespace quillmoor::test {

void fail_test(const std::string& why) {
  ADD_FAILURE() << why;
}

}  // namespace quillmoor::test
