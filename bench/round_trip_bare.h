#pragma once
// The baseline: the bench page in a plain WebKit web view of its own web context, with a
// script-message-with-reply handler that answers every message at once. Nothing of the shell.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

#include "round_trip_glib.h"
#include "round_trip_stats.h"

namespace bench {

// The channel the bare page posts on.
inline constexpr const char* kBareChannel = "bare";
// What the shell answers for a command that resolves to null, so both channels carry as much.
inline constexpr const char* kBareReply = R"({"ok":true,"value":null})";

class BareChannel {
 public:
  using Done = std::function<void(bool ok, std::string json)>;

  BareChannel() = default;
  BareChannel(const BareChannel&) = delete;
  BareChannel& operator=(const BareChannel&) = delete;

  // Opens the window and loads the page; `loaded` runs once, when the page has loaded.
  void open(std::function<void()> loaded);
  // Runs `body` as an async function in the page; `done` gets its result as JSON, or the error.
  void evaluate(const std::string& body, Done done);
  // Every message that arrives from now on is stamped on `clock` (which must outlive the stamps).
  void stamp_on(ArrivalClock* clock) { clock_ = clock; }

 private:
  struct WindowDestroy {
    void operator()(GtkWindow* window) const { gtk_window_destroy(window); }
  };

  void answer(JSCValue* message, WebKitScriptMessageReply* reply);

  Ref<WebKitWebContext> context_;
  Ref<WebKitNetworkSession> session_;
  Ref<WebKitUserContentManager> content_;
  SignalConnection message_;
  // A top-level GtkWindow is owned by GTK's window list; destroying it is how it is let go.
  std::unique_ptr<GtkWindow, WindowDestroy> window_;
  WebKitWebView* view_ = nullptr;  // owned by window_
  SignalConnection load_;
  std::function<void()> loaded_;
  ArrivalClock* clock_ = nullptr;
};

}  // namespace bench
