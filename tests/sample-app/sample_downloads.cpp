/*
 * Builds the answer to a /download request from its query, so that a test can choose the name,
 * type, length and completeness of the file. answer_download() returns false for other paths and
 * leaves those messages untouched. A whole file is set as one response; a cut one gets half its
 * bytes and a timer, whose callback drop_connection() shuts the socket and frees the Cut that kept
 * the message alive.
 */
#include "sample_downloads.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "shell/glib/handles.h"

namespace sample {

namespace {

// The returned text belongs to the table and is valid only as long as that lives. A null table, as
// with no query, means every parameter is absent.
const char* param(GHashTable* params, const char* key) {
  return params ? static_cast<const char*>(g_hash_table_lookup(params, key)) : nullptr;
}

// A half-sent file: the rest of the body never comes, the connection is shut down under it.
struct Cut {
  SoupServerMessage* msg;  // one reference, dropped when the connection is gone
};

// Takes over the Cut, so it must run only once, which G_SOURCE_REMOVE ensures.
gboolean drop_connection(gpointer data) {
  std::unique_ptr<Cut> cut(static_cast<Cut*>(data));
  if (GSocket* socket = soup_server_message_get_socket(cut->msg)) {
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  }
  g_object_unref(cut->msg);
  return G_SOURCE_REMOVE;
}

}  // namespace

bool answer_download(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  if (std::string_view(g_uri_get_path(uri)) != "/download") return false;
  shell::glib::Owned<GHashTable, g_hash_table_unref> params;
  if (const char* query = g_uri_get_query(uri)) {
    params.reset(g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr));
  }
  std::size_t size = 2000;
  if (const char* text = param(params.get(), "size")) {
    // Text that does not start with a number, or one too large, leaves the default: "abc" keeps
    // 2000, while "12x" gives 12.
    std::from_chars(text, text + std::string_view(text).size(), size);
  }
  const char* type = param(params.get(), "type");
  const char* name = param(params.get(), "name");
  const char* disposition = param(params.get(), "disposition");
  const bool cut = param(params.get(), "cut") != nullptr;

  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (!disposition || std::string_view(disposition) != "none") {
    std::string value = "attachment";
    if (name) {
      // Every byte but the plainest escaped, so that a newline or a slash reaches the client as
      // the name it suggests, not as a broken header.
      shell::glib::GCharPtr escaped(g_uri_escape_string(name, nullptr, FALSE));
      value.append("; filename*=UTF-8''").append(escaped.get());
    }
    soup_message_headers_replace(headers, "Content-Disposition", value.c_str());
  }
  const std::string content = download_content(size);
  const char* content_type = type ? type : "application/octet-stream";
  if (!cut) {
    soup_server_message_set_response(msg, content_type, SOUP_MEMORY_COPY, content.data(),
                                     content.size());
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    return true;
  }
  soup_message_headers_replace(headers, "Content-Type", content_type);
  // With the default size 2000 bytes are announced and 1000 appended, so the client keeps
  // expecting more.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(content.size()));
  soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                           content.data(), content.size() / 2);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  // The delay gives the first half time to go out before the shutdown.
  g_timeout_add(800, drop_connection, new Cut{static_cast<SoupServerMessage*>(g_object_ref(msg))});
  return true;
}

}  // namespace sample
