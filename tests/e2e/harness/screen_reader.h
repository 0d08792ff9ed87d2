#pragma once
// Debian's screen reader, orca, on a test's desktop, and what it says. Its debug log holds every
// utterance whether or not a voice speaks it (screen_reader.py starts it so). It hears the
// program over the desktop's accessibility bus, as it would a user's.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "desktop.h"

namespace quillmoor::test {

class ScreenReader {
 public:
  // Once it has said that it is on, so that it hears every window from then on; nothing when it
  // does not start.
  static std::unique_ptr<ScreenReader> start(const Desktop& desktop);
  ScreenReader() = default;  // use start()
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Everything it has said, one utterance each, oldest first.
  std::vector<std::string> said() const;
  // Waits for an utterance after the first `after` that `text` is part of; its index.
  std::optional<std::size_t> hears(const std::string& text, std::size_t after = 0,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // What it said after the first `after`, one per line, for a failure's message.
  std::string transcript(std::size_t after = 0) const;

 private:
  TempDir dir_;
  std::optional<ChildProcess> orca_;
};

}  // namespace quillmoor::test
