// The path module: the user's well-known folders, and path arithmetic on strings.

#include <unistd.h>

#include <array>
#include <climits>

#include "command_table.h"
#include "core_modules.h"
#include "path_arithmetic.h"
#include "user_folders.h"

namespace shell {

namespace {

// The base that `resolve` puts relative paths on. getcwd fails when the folder has been deleted or
// its path does not fit the buffer; "/" then takes its place, so the base is still absolute.
std::string current_folder() {
  std::array<char, PATH_MAX> buffer{};
  return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string("/");
}

// A path asked for inside a folder stays inside it: a page that may learn where the cache is
// has not been told anything about the folders around it.
bool stays_inside(std::string_view path) {
  if (paths::is_absolute(path)) return false;
  std::size_t start = 0;
  // Whole segments are compared, so "a/../b" is refused at its second segment while "a..b" and
  // "..." pass. An empty path is one empty segment and passes too.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// The commands that take one `path`.
template <auto f>
Expected<Json> one_path(CoreModules&, Invocation&, const CallArgs& args) {
  // `f` is a template argument, so each row gets its own plain function with nothing captured; its
  // string or bool result becomes the JSON answer.
  auto path = args.string("path");
  if (!path) return path.error();
  return Json(f(path.value()));
}

constexpr std::string_view kPath = "core:path:default";

}  // namespace

// The rows are static, built on the first call, so the span stays valid after the return.
std::span<const CommandSpec> CoreModules::path_commands() {
  static const CommandSpec rows[] = {
      {"path",
       "resolve_directory",
       {kPath},
       "{directory: string, path?: string}",
       "string",
       [](CoreModules& self, Invocation&, const CallArgs& args) -> Expected<Json> {
         const std::string& identifier = self.services_.context.identity.identifier;
         auto directory = args.string("directory");
         if (!directory) return directory.error();
         auto path = args.optional_string("path");
         if (!path) return path.error();
         // Checked on the page's text before the folder is looked up: joining first would let
         // normalising fold a ".." away unseen.
         if (path.value() && !stays_inside(*path.value())) {
           return args.invalid("path", "a relative path without `..`");
         }
         // Read afresh each time: the environment and the user's folder file may change.
         auto folder = user_folder(directory.value(), identifier, self.services_.platform);
         if (!folder) return folder.error();
         if (!path.value()) return Json(folder.value());
         // With "/home/u/.cache" and "a/./b/" the answer is "/home/u/.cache/a/b/": the page's
         // trailing slash stays. An empty `path` is skipped by `join` and gives the folder itself.
         const std::array<std::string, 2> parts{folder.value(), *path.value()};
         return Json(paths::join(parts));
       }},
      {"path",
       "resolve",
       {kPath},
       "{paths: string[]}",
       "string",
       [](CoreModules&, Invocation&, const CallArgs& args) -> Expected<Json> {
         auto parts = args.strings("paths");
         if (!parts) return parts.error();
         // Parts are taken from the right until one is absolute: "a", "/b", "c" give "/b/c" and
         // the working folder is not used. With no parts the answer is the working folder.
         return Json(paths::resolve(parts.value(), current_folder()));
       }},
      {"path",
       "join",
       {kPath},
       "{paths: string[]}",
       "string",
       [](CoreModules&, Invocation&, const CallArgs& args) -> Expected<Json> {
         auto parts = args.strings("paths");
         if (!parts) return parts.error();
         return Json(paths::join(parts.value()));
       }},
      {"path",
       "normalize",
       {kPath},
       "{path: string}",
       "string",
       one_path<[](const std::string& p) { return paths::normalize(p); }>},
      {"path",
       "dirname",
       {kPath},
       "{path: string}",
       "string",
       one_path<[](const std::string& p) { return paths::dirname(p); }>},
      {"path",
       "extname",
       {kPath},
       "{path: string}",
       "string",
       one_path<[](const std::string& p) { return paths::extname(p); }>},
      {"path",
       "is_absolute",
       {kPath},
       "{path: string}",
       "boolean",
       one_path<[](const std::string& p) { return paths::is_absolute(p); }>},
      {"path",
       "basename",
       {kPath},
       "{path: string, ext?: string}",
       "string",
       [](CoreModules&, Invocation&, const CallArgs& args) -> Expected<Json> {
         auto path = args.string("path");
         if (!path) return path.error();
         auto ext = args.optional_string("ext");
         if (!ext) return ext.error();
         // "notes.txt" with ".txt" gives "notes", but ".txt" with ".txt" stays whole, as the name
         // must be longer than `ext`. A missing `ext` counts as "", which cuts nothing.
         return Json(paths::basename(path.value(), ext.value().value_or("")));
       }},
  };
  return rows;
}

}  // namespace shell
