/*
 * Feeds stdin to the server as a chain of single asynchronous reads: each completed line is handed
 * over, then the next read starts, so no two are pending at once. A null line, from the end of
 * input or a read error, breaks the chain and quits the main loop.
 */
#include "command_reader.h"

#include <gio/gunixinputstream.h>

#include <exception>
#include <string>

#include "sample_events.h"

namespace sample_app {

using namespace std::string_literals;
using shell::glib::ErrorPtr;
using CharsPtr = shell::glib::GCharPtr;

CommandReader::CommandReader(Server* app, GMainLoop* loop)
    : app_(app),
      loop_(loop),
      input_(g_unix_input_stream_new(0, FALSE)),
      stream_(g_data_input_stream_new(input_.get())),
      cancel_(g_cancellable_new()) {
  read_next();
}

void CommandReader::read_next() {
  g_data_input_stream_read_line_async(stream_.get(), G_PRIORITY_DEFAULT, cancel_.get(),
                                      &CommandReader::on_line_cb, this);
}

void CommandReader::on_line_cb(GObject* source, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  CharsPtr line(
      g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, &raw));
  ErrorPtr error(raw);
  // The destructor cancels the pending read, but this callback still runs later, so it must return
  // before touching self, which may be gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* reader = static_cast<CommandReader*>(self);
  if (!line) {
    if (error) emit("error stdin: "s.append(error->message));
    g_main_loop_quit(reader->loop_);
    return;
  }
  try {
    std::string_view text(line.get());
    if (text.ends_with('\r')) text.remove_suffix(1);
    reader->app_->on_command(text);
  } catch (const std::exception& e) {
    emit("error "s.append(e.what()));
  }
  reader->read_next();
}

}  // namespace sample_app
