/*
 * Settles WebKit's permission requests for camera, microphone, screen and device names. A request
 * is first tied to the origin that asks, then held against the remembered answers; one they leave
 * open joins a queue whose front entry is put to the user in a dialog. The user's answer settles
 * that entry, closes the dialog and moves on down the queue, so one dialog at most is open at a
 * time. In a window's own view, messages from the web process keep the list of asking origins that
 * a request is matched with, and a request with no known asker is refused.
 */
#include "media_prompts.h"

#include <algorithm>

#include "page_extension/page_channel_protocol.h"

namespace shell::gtk {

namespace {

// A display request sets the screen flag alone. For a device request both other flags are read, as
// one request may want camera and microphone together.
MediaRequest media_of(WebKitUserMediaPermissionRequest* request) {
  MediaRequest media;
  if (webkit_user_media_permission_is_for_display_device(request)) {
    media.screen = true;
  } else {
    media.camera = webkit_user_media_permission_is_for_video_device(request);
    media.microphone = webkit_user_media_permission_is_for_audio_device(request);
  }
  return media;
}

GtkWidget* button(const char* label, const char* css_class) {
  GtkWidget* b = gtk_button_new_with_label(label);
  gtk_widget_add_css_class(b, css_class);
  gtk_widget_set_hexpand(b, TRUE);
  return b;
}

}  // namespace

MediaPrompts::MediaPrompts(GtkWindow* window, WebKitWebView* view, RememberedFile& remembered,
                           const Context& context, bool own_page)
    : window_(window),
      view_(view),
      remembered_(remembered),
      context_(context),
      own_page_(own_page) {
  // Other views get no message handler, so their asking_ stays empty and asker() goes by the
  // view's address.
  if (own_page_) {
    words_ = connect(
        view, "user-message-received",
        +[](WebKitWebView*, WebKitUserMessage* message, gpointer self) -> gboolean {
          return static_cast<MediaPrompts*>(self)->on_message(message);
        },
        this);
  }
  request_ = connect(
      view, "permission-request",
      +[](WebKitWebView*, WebKitPermissionRequest* request, gpointer self) -> gboolean {
        return static_cast<MediaPrompts*>(self)->on_request(request);
      },
      this);
}

// The entry on screen stays in waiting_ until it is answered, so the loop refuses that one too.
MediaPrompts::~MediaPrompts() {
  close_dialog();
  for (auto& w : waiting_) webkit_permission_request_deny(w.request.get());
}

// True tells WebKit that the request is taken care of, now or later: it may have been allowed,
// refused or only queued for the dialog.
bool MediaPrompts::on_request(WebKitPermissionRequest* request) {
  const bool media = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool device_names = WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request);
  if (!media && !device_names) return false;  // another kind of request: someone else's

  const auto found = asker();
  if (!found) {
    if (own_page_)
      g_printerr(
          "A request for camera, microphone or screen was refused: no frame says it asked.\n");
    webkit_permission_request_deny(request);
    return true;
  }
  const std::string* origin = &found->origin;
  const Remembered& remembered = remembered_.state();
  // Device names never raise a dialog: what is remembered for the origin decides at once.
  if (device_names) {
    device_names_granted(remembered, *origin) ? webkit_permission_request_allow(request)
                                              : webkit_permission_request_deny(request);
    return true;
  }
  const MediaRequest asked = media_of(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
  switch (decide_media(remembered, *origin, asked)) {
    case MediaVerdict::allow:
      webkit_permission_request_allow(request);
      return true;
    case MediaVerdict::deny:
      webkit_permission_request_deny(request);
      return true;
    case MediaVerdict::ask:
      break;
  }
  // The user answers after this handler has returned, so the entry needs a reference of its own to
  // the request.
  waiting_.push_back(
      {Ref<WebKitPermissionRequest>::share(request), *origin, found->embedded, asked});
  // With a dialog up, the request just waits: answer() calls ask_next() when that dialog ends.
  if (!dialog_) ask_next();
  return true;
}

// Keeps asking_ in step with the frames: a start adds the origin, an end takes one entry out. An
// origin with two requests under way is listed twice, so the end of one leaves the other: [a, a]
// becomes [a].
bool MediaPrompts::on_message(WebKitUserMessage* message) {
  const char* name = webkit_user_message_get_name(message);
  const bool starting = g_strcmp0(name, page_channel::kMediaFromMessage) == 0;
  if (!starting && g_strcmp0(name, page_channel::kMediaOverMessage) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // g_variant_get needs the exact type. A message with one of the two names but other contents is
  // swallowed and asking_ stays as it was.
  if (!parameters ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_channel::kMediaWordType)))
    return true;
  const char* origin = nullptr;
  // "&s" borrows the string from the message's parameters, so there is nothing to free here;
  // asking_ stores a copy.
  g_variant_get(parameters, "(&s)", &origin);
  if (starting) {
    asking_.emplace_back(origin);
  } else if (auto at = std::ranges::find(asking_, origin); at != asking_.end()) {
    // One entry goes for one end message. An end whose start is no longer listed, as after
    // frame_left(), changes nothing.
    asking_.erase(at);
  }
  return true;
}

std::optional<MediaAsker> MediaPrompts::asker() const {
  if (own_page_) return media_asker(asking_, context_.local_scheme, context_.page_origins);
  // No frame reports itself in such a view, so the address it shows now stands for the asker,
  // which is never marked as embedded.
  const char* uri = webkit_web_view_get_uri(view_);
  auto origin = media_origin(uri ? uri : "", context_.local_scheme, context_.page_origins);
  if (!origin) return std::nullopt;
  return MediaAsker{std::move(*origin), false};
}

void MediaPrompts::ask_next() {
  // An earlier answer may already settle what waits behind it.
  while (!waiting_.empty()) {
    Waiting& next = waiting_.front();
    const MediaVerdict verdict = decide_media(remembered_.state(), next.origin, next.media);
    // The entry stays at the front while the user is asked: answer() takes it from there.
    if (verdict == MediaVerdict::ask) break;
    verdict == MediaVerdict::allow ? webkit_permission_request_allow(next.request.get())
                                   : webkit_permission_request_deny(next.request.get());
    waiting_.pop_front();
  }
  if (waiting_.empty()) return;

  GtkWidget* dialog = gtk_window_new();
  // GTK itself owns a new toplevel window, so dialog_ shares a reference and does not adopt one.
  dialog_ = Ref<GtkWindow>::share(GTK_WINDOW(dialog));
  GtkWindow* d = dialog_.get();
  gtk_window_set_title(d, "Permission request");
  gtk_window_set_transient_for(d, window_);
  gtk_window_set_modal(d, TRUE);
  gtk_window_set_resizable(d, FALSE);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_margin_top(box, 24);
  gtk_widget_set_margin_bottom(box, 18);
  gtk_widget_set_margin_start(box, 24);
  gtk_widget_set_margin_end(box, 24);
  const Waiting& front = waiting_.front();
  // The question's text is a temporary that lasts until the label has copied it.
  GtkWidget* question = gtk_label_new(
      front.media.question(front.embedded ? front.origin : std::string_view()).c_str());
  gtk_widget_set_name(question, "permission-question");
  gtk_label_set_wrap(GTK_LABEL(question), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(question), 40);
  gtk_box_append(GTK_BOX(box), question);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* deny = button("Don't Allow", "deny");
  GtkWidget* allow = button("Allow", "suggested-action");
  gtk_box_append(GTK_BOX(buttons), deny);
  gtk_box_append(GTK_BOX(buttons), allow);
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(d, box);

  dialog_signals_.push_back(connect(
      deny, "clicked",
      +[](GtkButton*, gpointer self) {
        static_cast<MediaPrompts*>(self)->answer(MediaAnswer::deny);
      },
      this));
  dialog_signals_.push_back(connect(
      allow, "clicked",
      +[](GtkButton*, gpointer self) {
        static_cast<MediaPrompts*>(self)->answer(MediaAnswer::allow);
      },
      this));
  dialog_signals_.push_back(connect(
      d, "close-request",
      +[](GtkWindow*, gpointer self) -> gboolean {
        static_cast<MediaPrompts*>(self)->answer(MediaAnswer::dismissed);
        // TRUE keeps GTK from destroying the window as well: answer() has already done so through
        // close_dialog().
        return TRUE;
      },
      this));
  GtkWidget* preferred = kMediaDefaultAnswer == MediaAnswer::allow ? allow : deny;
  // Default and focus go to the same button, so Enter and Space give the same answer until the
  // user moves the focus.
  gtk_window_set_default_widget(d, preferred);
  gtk_widget_grab_focus(preferred);
  gtk_window_present(d);
}

// The order matters. The entry leaves the queue first, so that ask_next() starts at the one behind
// it; the answer is settled before ask_next() decides the rest from the same remembered state; and
// the old dialog is closed before ask_next() puts a new one in dialog_.
void MediaPrompts::answer(MediaAnswer answer) {
  if (waiting_.empty()) return;
  Waiting answered = std::move(waiting_.front());
  waiting_.pop_front();
  const MediaSettled settled =
      settle_media(remembered_.state(), answered.origin, answered.media, answer);
  if (settled.remembered) remembered_.save();
  settled.allowed ? webkit_permission_request_allow(answered.request.get())
                  : webkit_permission_request_deny(answered.request.get());
  close_dialog();
  ask_next();
}

// The handlers hold a plain pointer to this object, so they go before the window does. Emptying
// dialog_ is what tells on_request() that nothing is on screen. Without a dialog the call changes
// nothing, so the destructor makes it unconditionally.
void MediaPrompts::close_dialog() {
  dialog_signals_.clear();
  if (dialog_) gtk_window_destroy(dialog_.get());
  dialog_ = {};
}

}  // namespace shell::gtk
