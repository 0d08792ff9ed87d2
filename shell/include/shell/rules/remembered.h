#pragma once
// What the shell remembers between runs (the zoom level, a user's answers to permission
// requests), and the text of the file that holds it. Reading and writing the file is the
// backend's; this only turns text into values and back.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/expected.h"

namespace shell {

class Remembered {
 public:
  // The state a file's text holds, or what is wrong with it (not JSON, not our format, values of
  // the wrong type). Empty text is a file that was never written: nothing remembered.
  static Expected<Remembered> parse(std::string_view text);
  std::string text() const;

  std::optional<double> zoom() const { return zoom_; }
  void set_zoom(double level) { zoom_ = level; }

  // A user's answer for one kind of request ("camera", "microphone", "notifications", ...)
  // from one origin; nothing when never asked.
  std::optional<bool> permission(std::string_view origin, std::string_view kind) const;
  void set_permission(std::string_view origin, std::string_view kind, bool allowed);

 private:
  std::optional<double> zoom_;
  std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>> permissions_;
};

}  // namespace shell
