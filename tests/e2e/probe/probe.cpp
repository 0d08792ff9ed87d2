/*
 * Answers one-line JSON requests on a unix socket from inside the running program. on_incoming()
 * reads a line without blocking the main loop, handle() picks the request by the key it holds, and
 * answer() writes one line and closes, so a connection serves one request. A script's answer comes
 * later, from its callback; the other requests are answered before handle() returns.
 * probe_plugin() sets this up once the application is ready.
 */
#include "probe.h"
#include "probe_dialogs.h"
#include "probe_windows.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "shell/seam/test_probe.h"

namespace quillmoor::test {

namespace {

using Json = nlohmann::json;

// The socket callbacks hold a plain pointer to this, so the on_ready closure that owns it must
// live as long as requests can come in.
struct Probe {
  std::shared_ptr<const CommandCounts> counts;
  std::optional<shell::Window> main;
  GSocketService* service = nullptr;  // lives as long as the process
};

// The popups' web views, each watched from the moment it is ready to show with a weak reference:
// `alive` falls as each is finalised. For the process's whole life, as the views may outlive the
// application object in its last moments.
struct PopupViews {
  int made = 0;
  int alive = 0;
};
PopupViews popup_views;

// An emission hook hears the signal from every web view, so no popup has to be connected one by
// one; params[0] is the view that emitted it.
gboolean on_ready_to_show(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  GObject* view = G_OBJECT(g_value_get_object(&params[0]));
  ++popup_views.made;
  ++popup_views.alive;
  // A weak reference does not keep the view alive, so the count can fall: two popups with one
  // finalised read made 2, alive 1.
  g_object_weak_ref(
      view, [](gpointer, GObject*) { --popup_views.alive; }, nullptr);
  return TRUE;  // stays for the next
}

// Uses up the reference that on_incoming() took, so it must run exactly once for a connection.
void answer(GSocketConnection* connection, const std::string& line) {
  std::string text = line + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
}

// The first key that matches wins: a request with both "counts" and "eval" gets the counts and
// runs no script.
void handle(Probe& probe, GSocketConnection* connection, const std::string& request) {
  // With exceptions off, a malformed or empty line parses to a discarded value, which is no object
  // and ends as "bad request".
  Json parsed = Json::parse(request, nullptr, false);
  if (parsed.is_object() && parsed.contains("counts")) {
    answer(connection, Json{{"ok", true}, {"value", *probe.counts}}.dump());
    return;
  }
  if (parsed.is_object() && parsed.contains("popup_views")) {
    const Json value{{"made", popup_views.made}, {"alive", popup_views.alive}};
    answer(connection, Json{{"ok", true}, {"value", value}}.dump());
    return;
  }
  if (parsed.is_object() && parsed.contains("windows")) {
    answer(connection, Json{{"ok", true}, {"value", toplevel_windows()}}.dump());
    return;
  }
  if (parsed.is_object() && parsed.contains("dialogs")) {
    answer(connection, Json{{"ok", true}, {"value", dialog_windows()}}.dump());
    return;
  }
  if (parsed.is_object() && parsed.contains("answer_dialog") &&
      parsed["answer_dialog"].is_string()) {
    // A request without "text" passes null, which answer_dialog() takes as nothing to type.
    const bool done =
        answer_dialog(parsed["answer_dialog"].get<std::string>(), parsed.value("text", Json()));
    answer(connection, Json{{"ok", done}, {"value", done}}.dump());
    return;
  }
  if (!parsed.is_object() || !parsed.contains("eval") || !parsed["eval"].is_string()) {
    answer(connection, R"({"ok":false,"value":"bad request"})");
    return;
  }
  auto main = probe.main ? shell::test_probe(*probe.main) : nullptr;
  if (!main) {
    answer(connection, R"({"ok":false,"value":"no window main"})");
    return;
  }
  main->evaluate_for_result(parsed["eval"].get<std::string>(),
                            [connection](bool ok, std::string json) {
                              // A result is JSON text and is parsed, so that it nests as a value;
                              // an error's text is wrapped as a JSON string.
                              Json value = ok ? Json::parse(json, nullptr, false) : Json(json);
                              answer(connection, Json{{"ok", ok}, {"value", value}}.dump());
                            });
}

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  // The signal only lends the connection; this reference keeps it open after the return, until
  // answer() drops it.
  g_object_ref(connection);
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  GDataInputStream* lines = g_data_input_stream_new(in);
  struct Pending {
    Probe* probe;
    GSocketConnection* connection;
    GDataInputStream* lines;
  };
  // Owned here until release() hands it to the read, whose callback takes it back into a
  // unique_ptr.
  auto pending = std::make_unique<Pending>(Pending{static_cast<Probe*>(data), connection, lines});
  g_data_input_stream_read_line_async(
      lines, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer user) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(user));
        gsize length = 0;
        char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result,
                                                          &length, nullptr);
        // The line is null when the client closes without sending or the read fails; the empty
        // request is then still answered, which frees the connection.
        std::string request = line ? std::string(line, length) : std::string();
        g_free(line);
        g_object_unref(pending->lines);
        handle(*pending->probe, pending->connection, request);
      },
      pending.release());
  return TRUE;
}

}  // namespace

shell::Plugin probe_plugin(std::shared_ptr<const CommandCounts> counts) {
  auto probe = std::make_shared<Probe>();
  probe->counts = std::move(counts);
  shell::Plugin plugin;
  plugin.name = "probe";
  plugin.on_ready = [probe](shell::Application& app) {
    probe->main = app.window("main");
    // Hooked before the socket path is looked at, so popups are counted even when no socket is
    // opened.
    g_signal_add_emission_hook(g_signal_lookup("ready-to-show", WEBKIT_TYPE_WEB_VIEW), 0,
                               on_ready_to_show, nullptr, nullptr);
    const char* path = std::getenv("QUILLMOOR_PROBE_SOCKET");
    if (!path) return;
    probe->service = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(path);
    g_socket_listener_add_address(G_SOCKET_LISTENER(probe->service), address, G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(address);
    g_signal_connect(probe->service, "incoming", G_CALLBACK(on_incoming), probe.get());
    g_socket_service_start(probe->service);
  };
  return plugin;
}

}  // namespace quillmoor::test
