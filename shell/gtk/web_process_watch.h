#pragma once
// A window's web process, watched: when it dies (`web-process-terminated`) the view loads what
// the core says; when it stops answering (`notify::is-web-process-responsive`) for the core's
// limit, it is ended (`webkit_web_view_terminate_web_process`), which reports its death the same
// way.

#include <webkit/webkit.h>

#include <functional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/rules/web_process_deaths.h"

namespace shell::gtk {

class WebProcessWatch {
 public:
  // `load` loads a URL in the view as the window loads its content.
  WebProcessWatch(WebKitWebView* view, std::function<std::string()> on_gone,
                  std::function<void(const std::string&)> load);
  ~WebProcessWatch();
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

 private:
  void terminated();
  void responsiveness_changed();
  void carry_out(HangStep step);
  void stop_timer();

  WebKitWebView* view_;  // outlives this: the window owns both and drops this first
  std::function<std::string()> on_gone_;
  std::function<void(const std::string&)> load_;
  guint timer_ = 0;  // removed by the destructor, so it never fires on a watch that has gone
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
