/*
 * Turns window keys and the mouse's side buttons into frame commands, asks the page what it shows,
 * and acts on the answer. Both inputs meet in command(), whose script call returns at once; its
 * callback later hands the page's word to carry_out(), where decide_frame_command() picks the
 * step. History steps go to the web view, while reload, retry and print go back to the page as
 * scripts.
 */
#include "frame_keys.h"

#include <optional>

namespace shell::gtk {

namespace {

// Lowercasing happens twice: the keyval first, so that Shift or Caps Lock does not change a
// letter, then the name, since GDK spells some with capitals. Alt+Left thus becomes "left" with
// only alt set.
std::optional<FrameCommand> command_for_key(guint keyval, GdkModifierType state) {
  const char* name = gdk_keyval_name(gdk_keyval_to_lower(keyval));
  if (!name) return std::nullopt;
  const GCharPtr lower(g_ascii_strdown(name, -1));
  return frame_command_for_key(KeyChord{lower.get(), (state & GDK_CONTROL_MASK) != 0,
                                        (state & GDK_SHIFT_MASK) != 0, (state & GDK_ALT_MASK) != 0,
                                        (state & GDK_SUPER_MASK) != 0});
}

// The body of an async function, so it may return directly. String() keeps the answer a string,
// and a page without the hook answers with an empty one.
constexpr const char* kScreen =
    "const frame = window.shellFrame;"
    "return frame && typeof frame.screen === 'function' ? String(frame.screen()) : '';";

}  // namespace

FrameKeys::FrameKeys(GtkWindow* window, GtkOverlay* overlay, WebKitWebView* view)
    : view_(view),
      history_(view),
      find_(overlay, view),
      cancel_(Ref<GCancellable>::adopt(g_cancellable_new())),
      self_(std::make_shared<FrameKeys*>(this)) {
  // Twice: on the way in for the keys the window takes first, after the page for the others.
  for (const bool first : {true, false}) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, first ? GTK_PHASE_CAPTURE : GTK_PHASE_BUBBLE);
    pressed_.push_back(connect(keys, "key-pressed",
                               first ? &FrameKeys::on_key<true> : &FrameKeys::on_key<false>, this));
    // The window owns the controller; this drops the handler first.
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
  }
}

template <bool kFirst>
gboolean FrameKeys::on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                           gpointer self) {
  const auto command = command_for_key(keyval, state);
  // Both handlers can meet the same press, and each command belongs to just one phase. A
  // bubble-phase command gets FALSE during capture, so the page sees the key first.
  if (!command || taken_before_the_page(*command) != kFirst) return FALSE;
  static_cast<FrameKeys*>(self)->command(*command);
  return TRUE;
}

FrameKeys::~FrameKeys() {
  *self_ = nullptr;
  // A cancelled call still completes and frees its Asked; the cleared pointer stops that callback
  // from touching this object.
  g_cancellable_cancel(cancel_.get());
}

bool FrameKeys::button(GdkEvent* event) {
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE) return false;
  const auto command =
      frame_command_for_button(static_cast<int>(gdk_button_event_get_button(event)));
  if (!command) return false;
  // The release is swallowed too but runs nothing, so one click makes one step.
  if (type == GDK_BUTTON_PRESS) this->command(*command);
  return true;
}

void FrameKeys::command(FrameCommand command) {
  // The find bar takes the keyboard at once, before the page's answer: what is typed right
  // after the key is the search's, not the page's. The page keeps the key from here while its
  // loader or failure screen shows, so the answer takes the bar away again only in a race.
  if (command == FrameCommand::find) find_.open();
  using Asked = std::pair<std::weak_ptr<FrameKeys*>, FrameCommand>;
  auto asked = std::make_unique<Asked>(self_, command);
  // The null world name means the main world, where the page defines shellFrame. The callback
  // takes over the released Asked.
  webkit_web_view_call_async_javascript_function(
      view_, kScreen, -1, nullptr, nullptr, nullptr, cancel_.get(),
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
        GError* raw = nullptr;
        auto value = Ref<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &raw));
        ErrorPtr error(raw);
        auto self = asked->first.lock();
        if (!self || !*self) return;
        // A failed script or a non-string answer still goes on, as an empty word.
        GCharPtr word(value && jsc_value_is_string(value.get()) ? jsc_value_to_string(value.get())
                                                                : nullptr);
        (*self)->carry_out(asked->second, page_screen_from(word ? word.get() : ""));
      },
      asked.release());
}

void FrameKeys::carry_out(FrameCommand command, PageScreen screen) {
  FrameCommandFacts facts{command, screen, false};
  // Asked only now, so it reflects the history at the answer, not at the key press.
  if (command == FrameCommand::back) facts.step_stays_in_page = history_.back_stays();
  if (command == FrameCommand::forward) facts.step_stays_in_page = history_.forward_stays();
  const FrameVerdict verdict = decide_frame_command(facts);
  if (command == FrameCommand::find && verdict != FrameVerdict::find) find_.close();
  switch (verdict) {
    case FrameVerdict::nothing:
      return;
    case FrameVerdict::go_back:
      webkit_web_view_go_back(view_);
      return;
    case FrameVerdict::go_forward:
      webkit_web_view_go_forward(view_);
      return;
    case FrameVerdict::reload_frame:
      call_page("window.shellFrame.reload();");
      return;
    case FrameVerdict::try_again:
      call_page("window.shellFrame.tryAgain();");
      return;
    case FrameVerdict::find:
      return;  // open already
    case FrameVerdict::print_frame:
      call_page("window.shellFrame.print();");
      return;
  }
}

void FrameKeys::call_page(const char* body) {
  // Without a callback, the script's result and errors are dropped.
  webkit_web_view_call_async_javascript_function(view_, body, -1, nullptr, nullptr, nullptr,
                                                 cancel_.get(), nullptr, nullptr);
}

}  // namespace shell::gtk
