#include "page_call_inbox.h"

#include <utility>

namespace shell::gtk {

PageCallInbox::~PageCallInbox() {
  if (source_) g_source_remove(source_);
}

void PageCallInbox::arrived(std::function<void()> handle) {
  const auto now = Clock::now();
  if (!busy_since_) busy_since_ = now;
  if (waiting_.empty() && now - *busy_since_ < kSlice) {
    handle();
  } else {
    waiting_.push_back(std::move(handle));
  }
  // Its running at all says that nothing of a higher priority, a redraw among them, was waiting.
  if (!source_) source_ = g_idle_add_full(GDK_PRIORITY_REDRAW + 1, slice, this, nullptr);
}

gboolean PageCallInbox::slice(gpointer data) {
  auto* self = static_cast<PageCallInbox*>(data);
  const auto start = Clock::now();
  self->busy_since_ = start;
  while (!self->waiting_.empty() && Clock::now() - start < kSlice) {
    // Taken off first: a call may lead to another arriving.
    std::function<void()> handle = std::move(self->waiting_.front());
    self->waiting_.pop_front();
    handle();
  }
  if (!self->waiting_.empty()) return G_SOURCE_CONTINUE;
  self->busy_since_.reset();
  self->source_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace shell::gtk
