#include "opener_arguments.h"

#include <filesystem>

namespace shell::opener {

Expected<std::string> string_argument(const Payload& args, std::string_view name,
                                      std::string_view command) {
  const Json* json = std::get_if<Json>(&args);
  if (json && json->is_object()) {
    auto value = json->find(name);
    if (value != json->end() && value->is_string()) return value->get<std::string>();
  }
  return Error{"invalid args `" + std::string(name) + "` for command `" + std::string(command) +
               "`"};
}

Expected<Ok> no_chosen_program(const Payload& args) {
  const Json* json = std::get_if<Json>(&args);
  if (json && json->is_object()) {
    auto with = json->find("with");
    if (with != json->end() && !with->is_null()) {
      return Error{"opening with a chosen program is not allowed"};
    }
  }
  return Ok{};
}

Expected<std::string> absolute_path(std::string path) {
  if (path.empty()) return Error{"the path is empty"};
  if (path.find('\0') != std::string::npos) return Error{"the path holds a NUL character"};
  if (path.front() != '/') return Error{"the path is not absolute: " + path};
  return path;
}

std::string parent_folder(std::string_view path) {
  // "/a/b/.." is "/a" and "/a/b/" is "/a/b": the item, then the folder that holds it.
  std::string item = std::filesystem::path(path).lexically_normal().string();
  while (item.size() > 1 && item.back() == '/') item.pop_back();
  std::string parent = std::filesystem::path(item).parent_path().string();
  return parent.empty() ? "/" : parent;
}

}  // namespace shell::opener
