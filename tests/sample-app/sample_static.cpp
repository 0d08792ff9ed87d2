/*
 * Answers a request with a file read whole into memory from beneath a root folder, or with a plain
 * 404. The path is checked for parent segments before it is joined to the root, and a folder
 * becomes its index.html. The buffer goes to libsoup with a type chosen from the name or content.
 */
#include "sample_static.h"

#include <string>
#include <string_view>

#include "shell/glib/handles.h"

namespace sample {

namespace {

using shell::glib::GCharPtr;

// Compares whole segments: "css/../x" is caught at its second one, while "a..b" passes.
bool has_parent_segment(std::string_view path) {
  while (!path.empty()) {
    const auto slash = path.find('/');
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return false;
}

void not_found(SoupServerMessage* msg) {
  // Static storage, because SOUP_MEMORY_STATIC makes libsoup keep the pointer and not copy.
  static constexpr std::string_view kBody = "not found\n";
  soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC,
                                   kBody.data(), kBody.size());
}

std::string content_type(const char* file, const char* data, gsize size) {
  // The guess by content alone is weak for text; what a static server sends by the name.
  if (g_str_has_suffix(file, ".html")) return "text/html; charset=utf-8";
  if (g_str_has_suffix(file, ".js")) return "text/javascript; charset=utf-8";
  if (g_str_has_suffix(file, ".css")) return "text/css; charset=utf-8";
  if (g_str_has_suffix(file, ".json")) return "application/json";
  GCharPtr guessed(
      g_content_type_guess(file, reinterpret_cast<const guchar*>(data), size, nullptr));
  // GLib's content types are platform-specific, so the guess is converted to a MIME type.
  GCharPtr mime(g_content_type_get_mime_type(guessed.get()));
  return mime ? mime.get() : "application/octet-stream";
}

}  // namespace

void answer_static(SoupServerMessage* msg, const std::string& root) {
  const std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
  if (!path.starts_with('/') || has_parent_segment(path.substr(1))) {
    not_found(msg);
    return;
  }
  GCharPtr file(g_build_filename(root.c_str(), std::string(path).c_str(), nullptr));
  if (g_file_test(file.get(), G_FILE_TEST_IS_DIR)) {
    file.reset(g_build_filename(file.get(), "index.html", nullptr));
  }
  gchar* raw = nullptr;
  gsize size = 0;
  if (!g_file_test(file.get(), G_FILE_TEST_IS_REGULAR) ||
      !g_file_get_contents(file.get(), &raw, &size, nullptr)) {
    not_found(msg);
    return;
  }
  const std::string type = content_type(file.get(), raw, size);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  // SOUP_MEMORY_TAKE passes on ownership of `raw`, so it is not freed here and the type had to be
  // worked out before.
  soup_server_message_set_response(msg, type.c_str(), SOUP_MEMORY_TAKE, raw, size);
}

}  // namespace sample
