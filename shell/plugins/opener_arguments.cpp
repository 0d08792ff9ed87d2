/*
 * Checks and resolves what a page passes to the opener commands. string_argument and absolute_path
 * vet the raw text; resolve_path then asks the file system, and plan_reveal turns that answer into
 * a plan or an error text. Only resolve_path touches the disk, so the other functions can be
 * exercised with made-up facts.
 */
#include "opener_arguments.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace shell::opener {

Expected<std::string> string_argument(const Payload& args, std::string_view name,
                                      std::string_view command) {
  const Json* json = std::get_if<Json>(&args);
  if (json && json->is_object()) {
    auto value = json->find(name);
    if (value != json->end() && value->is_string()) return value->get<std::string>();
  }
  // One text covers a payload that is not a JSON object, a missing name and a value that is not a
  // string.
  return Error{"invalid args `" + std::string(name) + "` for command `" + std::string(command) +
               "`"};
}

Expected<Ok> no_chosen_program(const Payload& args) {
  const Json* json = std::get_if<Json>(&args);
  if (json && json->is_object()) {
    auto with = json->find("with");
    // An explicit null counts as no choice, the same as leaving `with` out.
    if (with != json->end() && !with->is_null()) {
      return Error{"opening with a chosen program is not allowed"};
    }
  }
  return Ok{};
}

Expected<std::string> absolute_path(std::string path) {
  // Must come before front(), which is undefined on an empty string.
  if (path.empty()) return Error{"the path is empty"};
  // C calls stop at a NUL, so "/a\0b" would be acted on as "/a".
  if (path.find('\0') != std::string::npos) return Error{"the path holds a NUL character"};
  if (path.front() != '/') return Error{"the path is not absolute: " + path};
  return path;
}

std::string parent_folder(std::string_view path) {
  // "/a/b/.." is "/a" and "/a/b/" is "/a/b": the item, then the folder that holds it.
  std::string item = std::filesystem::path(path).lexically_normal().string();
  while (item.size() > 1 && item.back() == '/') item.pop_back();
  // For "/a/b/" the item is "/a/b" and the result "/a"; without the stripping above, parent_path
  // would give "/a/b".
  std::string parent = std::filesystem::path(item).parent_path().string();
  return parent.empty() ? "/" : parent;
}

PathFacts resolve_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
  const std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), free);
  if (!real) return {std::nullopt, errno};
  return {std::string(real.get()), 0};
}

Expected<RevealPlan> plan_reveal(std::string_view given, const PathFacts& facts) {
  if (!facts.real_path) {
    // ENOTDIR: a file taken for a folder, as in ".../file.desktop/x".
    if (facts.error == ENOENT || facts.error == ENOTDIR) {
      return Error{"the path does not exist: " + std::string(given)};
    }
    return Error{"the path cannot be reached: " + std::string(given) + " (" +
                 std::strerror(facts.error) + ")"};
  }
  // The folder comes from the resolved path: a link /home/u/f to /data/f yields /data, not
  // /home/u.
  return RevealPlan{*facts.real_path, parent_folder(*facts.real_path)};
}

}  // namespace shell::opener
