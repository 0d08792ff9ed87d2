// Reads the server's commands (sample_server.h), one a line, from stdin without blocking the
// main loop; the loop is quit at the end of the input.
#pragma once

#include <gio/gio.h>

#include "sample_http.h"
#include "sample_server.h"

namespace sample_app {

class CommandReader {
 public:
  CommandReader(Server* app, GMainLoop* loop);
  CommandReader(const CommandReader&) = delete;
  CommandReader& operator=(const CommandReader&) = delete;
  ~CommandReader() { g_cancellable_cancel(cancel_.get()); }

 private:
  void read_next();
  static void on_line_cb(GObject* source, GAsyncResult* result, gpointer self);

  Server* app_;
  GMainLoop* loop_;
  ObjectPtr<GInputStream> input_;
  ObjectPtr<GDataInputStream> stream_;
  ObjectPtr<GCancellable> cancel_;
};

}  // namespace sample_app
