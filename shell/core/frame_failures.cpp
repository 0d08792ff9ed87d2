/*
 * Keeps the fixed texts and traits of each frame failure in one table and answers every question
 * about a failure from its row. The accessors all go through failure_row, which uses the
 * enumerator's value as the index, so the table must follow the order of the enumeration.
 */
#include "frame_failures.h"

#include <cstddef>
#include <iterator>

namespace shell {

namespace {
using enum FrameFailure;
using enum FailureCause;

// A "#" in a reason is a placeholder that failure_reason fills in, so a text must not use it for
// anything else.
constexpr FailureRow kFailures[] = {
    {unreachable, "unreachable", "The server could not be reached.", true, network},
    {certificate_name, "certificate-name",
     "The server's certificate is not valid for this address.", false, network},
    {certificate_expired, "certificate-expired", "The server's certificate has expired.", false,
     network},
    {certificate_untrusted, "certificate-untrusted", "The server's certificate is not trusted.",
     false, network},
    {http_error, "http-error", "The server answered with an error (HTTP #).", true, server},
    {cut_off, "cut-off", "The connection ended before the page had arrived.", true, network},
    {redirect_loop, "redirect-loop", "The server sent the page round in a loop.", true, server},
    {framing_refused, "framing-refused", "The application does not allow itself to be shown here.",
     false, server},
    {insecure_redirect, "insecure-redirect",
     "The server sent the application to an address that is not secure.", false, server},
    {other, "other", "The page could not be loaded.", true, network},
    {no_answer, "no-answer", "No answer within # seconds.", true, network},
    {crashed, "crashed", "The application stopped working.", true, server},
    {sign_in_left, "sign-in-left", "Sign-in was not completed.", false, user},
    {sign_in_loop, "sign-in-loop", "The sign-in kept going round in a loop.", false, server},
};

// In the enumeration's order, so that a failure is its own row's index.
constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(kFailures); ++i) {
    if (static_cast<std::size_t>(kFailures[i].failure) != i) return false;
  }
  return true;
}
// Swapping two rows or adding an enumerator in the middle without its row stops the build here,
// instead of showing one failure's text for another.
static_assert(in_order());
}  // namespace

std::span<const FailureRow> failure_table() {
  return kFailures;
}

const FailureRow& failure_row(FrameFailure failure) {
  const auto index = static_cast<std::size_t>(failure);
  // A value beyond the table takes the row of other, so the index never runs past the end.
  return index < std::size(kFailures) ? kFailures[index]
                                      : kFailures[static_cast<std::size_t>(other)];
}

std::string failure_reason(FrameFailure failure, int number) {
  std::string reason = failure_row(failure).reason;
  // Only the first "#" is replaced: http_error with 404 ends in "(HTTP 404).". A reason without
  // one ignores the number.
  if (const auto at = reason.find('#'); at != std::string::npos) {
    reason.replace(at, 1, std::to_string(number));
  }
  return reason;
}

std::string failure_name(FrameFailure failure) {
  return failure_row(failure).name;
}

bool heals_by_itself(FrameFailure failure) {
  return failure_row(failure).heals;
}

std::string failure_advice(FrameFailure failure) {
  switch (failure_row(failure).cause) {
    case network:
      return "Please check your internet connection.";
    case server:
      return "The application's server could not show it.";
    case user:
      return "Sign in to go on.";
  }
  // Reached only by a cause outside the enumeration.
  return "Please check your internet connection.";
}

}  // namespace shell
