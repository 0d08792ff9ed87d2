/*
 * Answers questions about running processes from /proc: who descends from whom, which children are
 * zombies, and what a process holds open or in memory. The tree questions work on a list gathered
 * afresh for each call, so processes may come or go before the caller uses the result.
 */
#include "process_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmoor::test {

namespace {

struct Stat {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';
};

// /proc/<pid>/stat: "pid (comm) state ppid ..."; comm may hold spaces and parentheses.
bool read_stat(pid_t pid, Stat& out) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching from the end copes with a ")" in the name: "12 (a) b) S 3" leaves " S 3", so state S
  // and parent 3.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 1));
  out.pid = pid;
  return static_cast<bool>(rest >> out.state >> out.parent);
}

std::vector<Stat> all_processes() {
  std::vector<Stat> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    Stat stat;
    // A process that exits between the listing and this read is left out.
    if (read_stat(static_cast<pid_t>(std::atoi(name.c_str())), stat)) found.push_back(stat);
  }
  return found;
}

}  // namespace

std::vector<pid_t> descendants(pid_t pid) {
  const auto processes = all_processes();
  std::vector<pid_t> found{pid};
  // The list grows while it is walked, hence the index. If 10 has children 11 and 12, and 11 has
  // 13, the result is 11, 12, 13, without 10 itself.
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& p : processes) {
      if (p.parent == found[i] && p.state != 'Z') found.push_back(p.pid);
    }
  }
  found.erase(found.begin());
  return found;
}

std::vector<pid_t> zombie_children(pid_t pid) {
  std::vector<pid_t> found;
  for (const auto& p : all_processes()) {
    if (p.parent == pid && p.state == 'Z') found.push_back(p.pid);
  }
  return found;
}

// A zombie still has its entry in /proc but has already exited, so it counts as gone.
bool alive(pid_t pid) {
  Stat stat;
  return read_stat(pid, stat) && stat.state != 'Z' && stat.state != 'X';
}

int open_fds(pid_t pid) {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(it->path(), unreadable).string();
    // A descriptor whose link can't be read has an empty target and is still counted.
    if (!target.starts_with("/proc/") && !target.starts_with("/sys/")) ++count;
  }
  return error ? -1 : count;
}

}  // namespace quillmoor::test

namespace quillmoor::test {

long resident_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The number follows the six characters of the label, and atol skips the blanks before it. A
    // zombie has no such line and gives -1, as does a process that is gone.
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace quillmoor::test
