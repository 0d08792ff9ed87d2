#pragma once
// What the program's windows show the user, read from their widget trees: each toplevel's title
// and the named labels of its title bar, and the renderer GTK draws it with.

#include <nlohmann/json.hpp>

namespace quillmoor::test {

// [{"title": ..., "decorated": bool,
//   "header": {"<label name>": {"text": ..., "visible": bool}, ...},
//   "renderer": "<the GSK renderer's type name>",
//    "accessible": {"name": ..., "description": ...}}, ...]
nlohmann::json toplevel_windows();

}  // namespace quillmoor::test
