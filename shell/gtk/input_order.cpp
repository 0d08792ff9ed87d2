#include "input_order.h"

#include <algorithm>
#include <optional>

#include "shell/rules/input_order.h"

namespace shell::gtk {

namespace {

// The world of the script that answers for the keys: the page's own scripts cannot reach it, so
// they can neither answer for keys nor keep it from answering.
constexpr const char* kWorld = "shell-input-order";
constexpr const char* kHandler = "keyDispatched";

// Its listeners are the first of every document (they are added before any of the page's scripts
// run, on the window, in the capture phase), so no page can stop a key before they see it.
constexpr const char* kScript = R"((() => {
  const answer = () => window.webkit.messageHandlers.keyDispatched.postMessage(0);
  window.addEventListener("keydown", answer, true);
  window.addEventListener("keyup", answer, true);
})();)";

// Put-back events GDK merged away (motion is compressed on the queue) are never seen again: the
// oldest are forgotten past this many.
constexpr std::size_t kPutBackKept = 64;
// Keys come round again soon after they went by, if at all.
constexpr std::size_t kRecentKept = 16;

std::optional<InputEvent> input_event(GdkEventType type) {
  switch (type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return InputEvent::key;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      return InputEvent::button;
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return InputEvent::other;
    default:
      return std::nullopt;  // crossings, focus and the like are not the user's input
  }
}

bool is_key(GdkEvent* event) {
  const GdkEventType type = gdk_event_get_event_type(event);
  return type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE;
}

}  // namespace

InputOrder::InputOrder(GtkWindow* window, WebKitWebView* view)
    : window_(window),
      content_(
          Ref<WebKitUserContentManager>::share(webkit_web_view_get_user_content_manager(view))),
      script_(webkit_user_script_new_for_world(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld,
                                               nullptr, nullptr)) {
  webkit_user_content_manager_add_script(content_.get(), script_.get());
  webkit_user_content_manager_register_script_message_handler(content_.get(), kHandler, kWorld);
  connections_.push_back(connect(
      content_.get(), "script-message-received::keyDispatched",
      +[](WebKitUserContentManager*, JSCValue*, gpointer self) {
        static_cast<InputOrder*>(self)->on_answer();
      },
      this));

  // On the window, first of its capture-phase controllers (GTK runs the last added first), so
  // that what is held is seen by the others only as it is put back, once.
  GtkEventController* window_events = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(window_events, GTK_PHASE_CAPTURE);
  connections_.push_back(connect(
      window_events, "event",
      +[](GtkEventControllerLegacy*, GdkEvent* event, gpointer self) -> gboolean {
        return static_cast<InputOrder*>(self)->on_window_event(event);
      },
      this));
  gtk_widget_add_controller(GTK_WIDGET(window), window_events);

  // On the view: the keys that got past the window's own shortcuts, which the view hands on.
  GtkEventController* view_events = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(view_events, GTK_PHASE_CAPTURE);
  connections_.push_back(connect(
      view_events, "event",
      +[](GtkEventControllerLegacy*, GdkEvent* event, gpointer self) -> gboolean {
        static_cast<InputOrder*>(self)->on_view_event(event);
        return FALSE;
      },
      this));
  gtk_widget_add_controller(GTK_WIDGET(view), view_events);
}

InputOrder::~InputOrder() {
  if (bound_timer_) g_source_remove(bound_timer_);
  if (after_key_) g_source_remove(after_key_);
  connections_.clear();
  webkit_user_content_manager_unregister_script_message_handler(content_.get(), kHandler, kWorld);
  webkit_user_content_manager_remove_script(content_.get(), script_.get());
}

bool InputOrder::on_window_event(GdkEvent* event) {
  // GDK hands a put-back event in again as the same object.
  const auto mine =
      std::ranges::find_if(put_back_, [&](const EventPtr& e) { return e.get() == event; });
  if (mine != put_back_.end()) {
    put_back_.erase(mine);
    if (event == key_on_its_way_) {
      // Once this event's way through the window is done, the key has reached the view, or some
      // shortcut of the window took it.
      if (after_key_) g_source_remove(after_key_);
      after_key_ = g_idle_add_once(
          +[](gpointer self) {
            auto& order = *static_cast<InputOrder*>(self);
            order.after_key_ = 0;
            order.key_on_its_way_ = nullptr;
            order.go_on();
          },
          this);
    }
    return false;
  }
  const auto kind = input_event(gdk_event_get_event_type(event));
  if (!kind) return false;
  // A key the page left unhandled comes round again, as the same object, for the window's own
  // shortcuts: it is past the page already, and is neither held nor counted again.
  if (*kind == InputEvent::key && remember(passed_keys_, event)) return false;
  const InputFacts facts{*kind, !held_.empty(), handed_ - answered_};
  if (decide_input(facts) == InputVerdict::pass) return false;
  if (held_.empty()) {
    silent_since_ = Clock::now();
    wake_at_bound();
  }
  held_.emplace_back(gdk_event_ref(event));
  return true;
}

void InputOrder::on_view_event(GdkEvent* event) {
  if (!is_key(event) || remember(handed_keys_, event)) return;
  ++handed_;
  if (event == key_on_its_way_) key_on_its_way_ = nullptr;
}

bool InputOrder::remember(std::deque<EventPtr>& recent, GdkEvent* event) {
  if (std::ranges::any_of(recent, [&](const EventPtr& e) { return e.get() == event; })) {
    return true;
  }
  recent.emplace_back(gdk_event_ref(event));
  if (recent.size() > kRecentKept) recent.pop_front();
  return false;
}

void InputOrder::on_answer() {
  // A late word for keys already given up on, or one from a popup's page (a popup's view shares
  // this view's content manager), is not carried over to keys yet to come.
  answered_ = std::min(answered_ + 1, handed_);
  if (held_.empty()) return;
  silent_since_ = Clock::now();
  wake_at_bound();
  go_on();
}

void InputOrder::go_on(bool at_bound) {
  while (!held_.empty()) {
    auto silent_for =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - silent_since_);
    // The clock read here may fall a little short of the timer's.
    if (at_bound) silent_for = std::max(silent_for, kInputHoldBound);
    switch (held_step({handed_ - answered_, key_on_its_way_ != nullptr, silent_for})) {
      case HeldStep::wait:
        return;
      case HeldStep::give_up:
        answered_ = handed_;
        key_on_its_way_ = nullptr;
        while (!held_.empty()) {
          put_back(std::move(held_.front()));
          held_.pop_front();
        }
        break;
      case HeldStep::replay_next: {
        EventPtr next = std::move(held_.front());
        held_.pop_front();
        if (is_key(next.get())) key_on_its_way_ = next.get();
        put_back(std::move(next));
        break;
      }
    }
  }
  if (bound_timer_) g_source_remove(bound_timer_);
  bound_timer_ = 0;
}

void InputOrder::put_back(EventPtr event) {
  gdk_display_put_event(gdk_event_get_display(event.get()), event.get());
  put_back_.push_back(std::move(event));
  if (put_back_.size() > kPutBackKept) put_back_.pop_front();
}

void InputOrder::wake_at_bound() {
  if (bound_timer_) g_source_remove(bound_timer_);
  bound_timer_ = g_timeout_add_once(
      static_cast<guint>(kInputHoldBound.count()),
      +[](gpointer self) {
        auto& order = *static_cast<InputOrder*>(self);
        order.bound_timer_ = 0;
        order.go_on(true);
      },
      this);
}

}  // namespace shell::gtk
