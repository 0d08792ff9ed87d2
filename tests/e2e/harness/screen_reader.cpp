/*
 * Runs orca in a child process and reads what it says out of its debug log. Starting it waits for
 * its opening announcement, so a caller gets back a reader that is already speaking. The log is
 * the only state: each query reads and parses the whole file again, so an utterance's index stays
 * the same as more are appended.
 */
#include "screen_reader.h"

#include <filesystem>
#include <sstream>

namespace quillmoor::test {

namespace {

// "12:00:00.000000 - SPEECH OUTPUT: 'Quillmoor frame.'{'established': False}", with " voice=.."
// before the brace for another voice than the default.
std::optional<std::string> utterance(const std::string& line) {
  static constexpr std::string_view kMark = "SPEECH OUTPUT: '";
  const auto start = line.find(kMark);
  if (start == std::string::npos) return std::nullopt;
  const auto from = start + kMark.size();
  const auto voice = line.find("' voice=", from);
  // A voice suffix ends the text where it is present. Otherwise the last quote and brace do, so
  // for 'a '{b'{'established': False} the text is a '{b.
  const auto end = voice != std::string::npos ? voice : line.rfind("'{");
  if (end == std::string::npos || end < from) return std::nullopt;
  return line.substr(from, end - from);
}

}  // namespace

std::unique_ptr<ScreenReader> ScreenReader::start(const Desktop& desktop) {
  using namespace std::chrono_literals;
  auto reader = std::make_unique<ScreenReader>();
  const std::string& dir = reader->dir_.path();
  std::filesystem::create_directories(dir + "/preferences");
  ChildProcess::Options options;
  options.env = desktop.env();
  // Set after the desktop's environment is copied, so these replace its values and orca's files
  // stay in the temporary directory.
  options.env["HOME"] = dir;
  options.env["XDG_CONFIG_HOME"] = dir + "/config";
  options.env["XDG_DATA_HOME"] = dir + "/data";
  options.env["XDG_CACHE_HOME"] = dir + "/cache";
  options.stderr_path = dir + "/stderr";
  // The system's Python, which has orca's modules, whatever python3 comes first on the path.
  reader->orca_ = ChildProcess::start(
      {"/usr/bin/python3", QUILLMOOR_SCREEN_READER_SCRIPT, dir + "/orca.log", dir + "/preferences"},
      options);
  if (!reader->orca_ || !reader->hears("Screen reader on.", 0, 30s)) return nullptr;
  return reader;
}

std::vector<std::string> ScreenReader::said() const {
  std::vector<std::string> all;
  std::istringstream log(read_file(dir_.file("orca.log")));
  for (std::string line; std::getline(log, line);) {
    if (auto text = utterance(line)) all.push_back(std::move(*text));
  }
  return all;
}

// Each poll scans again from the same index, so a match already in the log counts at once. To wait
// for a further utterance, pass the returned index plus one.
std::optional<std::size_t> ScreenReader::hears(const std::string& text, std::size_t after,
                                               std::chrono::milliseconds timeout) {
  std::optional<std::size_t> found;
  eventually(
      [&] {
        const auto all = said();
        for (std::size_t i = after; i < all.size(); ++i) {
          if (all[i].find(text) != std::string::npos) {
            found = i;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

std::string ScreenReader::transcript(std::size_t after) const {
  std::string text;
  const auto all = said();
  for (std::size_t i = after; i < all.size(); ++i) text += "  \"" + all[i] + "\"\n";
  return text;
}

}  // namespace quillmoor::test
