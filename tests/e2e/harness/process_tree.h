#pragma once
// What /proc says about a process and the processes it started.

#include <sys/types.h>

#include <vector>

namespace quillmoor::test {

// Every live process below `pid`: its children, theirs, and so on.
std::vector<pid_t> descendants(pid_t pid);
// Children of `pid` that have ended and were not reaped.
std::vector<pid_t> zombie_children(pid_t pid);
// Whether `pid` is there and has not ended (a zombie has).
bool alive(pid_t pid);
// How many file descriptors `pid` has open, leaving out those on /proc and /sys, which the web
// engine's memory monitor opens once, some seconds into the run; -1 when that cannot be read.
int open_fds(pid_t pid);

}  // namespace quillmoor::test

namespace quillmoor::test {

// The resident memory of `pid` in KiB (VmRSS), or -1.
long resident_kib(pid_t pid);

}  // namespace quillmoor::test
