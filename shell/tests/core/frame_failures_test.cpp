/*
 * Checks the table that describes the frame's failures: each row is found by its failure, no two
 * rows share a name, and the texts fit the failure. The names reach beyond the table, because the
 * watch sends them to the page under "failure".
 */
#include "frame_failures.h"

#include <gtest/gtest.h>

#include <set>

namespace shell {
namespace {

TEST(FrameFailures, EachHasARowOfItsOwnWithANameAndAReason) {
  std::set<std::string> names;
  for (const auto& row : failure_table()) {
    SCOPED_TRACE(row.name);
    // Compares addresses, not contents, so the lookup has to return this very row. Two rows for
    // one failure would fail here, as a lookup can return just one of them.
    EXPECT_EQ(&failure_row(row.failure), &row);
    EXPECT_TRUE(names.insert(row.name).second) << "a name two failures share";
    EXPECT_FALSE(failure_reason(row.failure, 0).empty());
  }
  EXPECT_EQ(failure_name(FrameFailure::sign_in_loop), "sign-in-loop");
}

TEST(FrameFailures, TheLineAboveTheReasonSaysWhoseFailureItIs) {
  constexpr const char* kNetwork = "Please check your internet connection.";
  constexpr const char* kServer = "The application's server could not show it.";
  const struct {
    FrameFailure failure;
    // The figure that goes into the reason: seconds for no_answer, the HTTP status for http_error.
    // The other failures pass 0 and their text shows no number.
    int number;
    const char* reason;
    const char* advice;
    // The failures marked false here are also among those for which FrameRecovery plans no retry
    // in its own tests.
    bool heals;
  } cases[] = {
      {FrameFailure::unreachable, 0, "The server could not be reached.", kNetwork, true},
      {FrameFailure::no_answer, 60, "No answer within 60 seconds.", kNetwork, true},
      {FrameFailure::cut_off, 0, "The connection ended before the page had arrived.", kNetwork,
       true},
      // A captive portal or a proxy that reads the traffic, far more often than the server.
      {FrameFailure::certificate_untrusted, 0, "The server's certificate is not trusted.", kNetwork,
       false},
      {FrameFailure::http_error, 503, "The server answered with an error (HTTP 503).", kServer,
       true},
      {FrameFailure::framing_refused, 0, "The application does not allow itself to be shown here.",
       kServer, false},
      {FrameFailure::redirect_loop, 0, "The server sent the page round in a loop.", kServer, true},
      {FrameFailure::crashed, 0, "The application stopped working.", kServer, true},
      {FrameFailure::insecure_redirect, 0,
       "The server sent the application to an address that is not secure.", kServer, false},
      {FrameFailure::sign_in_left, 0, "Sign-in was not completed.", "Sign in to go on.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(failure_name(c.failure));
    EXPECT_EQ(failure_reason(c.failure, c.number), c.reason);
    EXPECT_EQ(failure_advice(c.failure), c.advice);
    EXPECT_EQ(heals_by_itself(c.failure), c.heals);
  }
}

}  // namespace
}  // namespace shell
