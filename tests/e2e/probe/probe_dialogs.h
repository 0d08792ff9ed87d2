#pragma once
// The program's dialog windows (those shown over another window), as the user sees them, and the
// user's answer to one.

#include <nlohmann/json.hpp>

namespace quillmoor::test {

// [{"title": ..., "texts": {"<widget name>": text of each named label and entry},
//   "buttons": [label, ...]}, ...]
nlohmann::json dialog_windows();

// In the shown dialog that has a button labelled `button`: types `text` into its entry when one
// is given, then clicks the button. False when no dialog has that button (or no entry for text).
bool answer_dialog(const std::string& button, const nlohmann::json& text);

}  // namespace quillmoor::test
