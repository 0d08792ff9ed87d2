#pragma once
// What a program does with a failure it does not expect at start-up: one message on standard
// error naming the thread, the source location and the text, then abort() without unwinding.

#include <source_location>
#include <string>
#include <string_view>

namespace shell {

std::string fatal_message(std::string_view thread, const std::source_location& where,
                          std::string_view text);

// The calling thread's name as the system knows it.
std::string current_thread_name();

[[noreturn]] void fatal(std::string_view text,
                        const std::source_location& where = std::source_location::current());

}  // namespace shell
