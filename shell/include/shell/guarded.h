#pragma once
// Work called from the event loop or the web view must not let an exception out: it would unwind
// through C frames, which ends the process. guarded() runs the work and turns an escaping
// exception into one line on standard error.

#include <exception>
#include <string_view>
#include <utility>

namespace shell {

// Writes "<program>: <what>: <detail>" as one line, in one write; line breaks in `detail` become
// spaces. Allocates nothing, so it can report running out of memory.
void report_failure(std::string_view what, std::string_view detail) noexcept;

// The program's name for those lines, as its Platform gives it (Platform::program_name): the
// backend sets it as it makes the platform, before anything can fail. Until then the lines begin
// with "shell"; a name longer than a line's beginning should be is cut.
void set_report_name(std::string_view program) noexcept;

// Whether the work ran to its end.
template <class Work>
bool guarded(std::string_view what, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception& error) {
    report_failure(what, error.what());
  } catch (...) {
    report_failure(what, "an exception of an unknown type");
  }
  return false;
}

}  // namespace shell
