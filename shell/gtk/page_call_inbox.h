#pragma once
// Where a window's page calls wait their turn when the page sends them faster than they are
// answered. The web view hands over each message at a priority above GTK's redraw, so a page that
// floods the channel would keep the window from drawing until the last call is answered. Calls
// are handled at once until the loop has been busy with them for a slice of time without coming
// down to the redraw's priority; then the rest wait in order and are handled a slice at a time
// just below that priority, so the window draws between slices.

#include <gdk/gdk.h>
#include <glib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace shell::gtk {

class PageCallInbox {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSlice{50};

  PageCallInbox() = default;
  ~PageCallInbox();
  PageCallInbox(const PageCallInbox&) = delete;
  PageCallInbox& operator=(const PageCallInbox&) = delete;

  // Handles the call now, or after the ones still waiting.
  void arrived(std::function<void()> handle);

 private:
  static gboolean slice(gpointer self);

  std::deque<std::function<void()>> waiting_;
  std::optional<Clock::time_point> busy_since_;  // the loop last came down to the slices' priority
  guint source_ = 0;
};

}  // namespace shell::gtk
