#include "shell/rules/autostart_entry.h"

#include <algorithm>

#include "shell/deep_link.h"

namespace shell {

namespace {

// Exec's quoting: the whole path in double quotes, with the four characters that are special
// inside them escaped by a backslash; then the string value's own escape of the backslash, and
// the field code's of the percent sign.
std::string exec_value(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '%') value += '%';
    value += c;
  }
  return value;
}

bool has_control(std::string_view text) {
  return std::ranges::any_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace

std::string autostart_path(std::string_view config_home, std::string_view identifier) {
  return std::string(config_home) + "/autostart/" + std::string(identifier) + ".desktop";
}

Expected<std::string> autostart_entry(std::string_view product_name, std::string_view identifier,
                                      std::string_view executable) {
  if (!executable.starts_with('/')) {
    return Error{"the program's path is not absolute: " + std::string(executable)};
  }
  if (has_control(executable) || has_control(product_name) || has_control(identifier)) {
    return Error{"the program's path or name holds a control character"};
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         std::string(product_name) +
         "\n"
         "Exec=" +
         exec_value(executable) + " " + std::string(kAutostartArgument) +
         "\n"
         "Icon=" +
         std::string(identifier) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace shell
