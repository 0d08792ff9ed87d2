// The web process's side of the page API: a module that WebKit loads into every web process. It
// installs the page scripts in the top frame of the pages that are a window's own, and nowhere
// else, and sends their calls as messages to the page's own view.
//
// Which pages are a window's own is the UI process's word, by page id: handed over as the process
// starts, and told again for a window that opens while it runs. A popup or the sign-in window is
// another page with another id; a page that moves to a new process (a COOP answer, a navigation to
// another site) gets a new id there, which is in no list: whatever its document does, its pages
// get nothing. Frames below the top never get the scripts, and one of another origin cannot reach
// the top document's objects. There is no script-message channel at all: `send` lives only in the
// page API's closure. Every frame of such a page, of any origin, gets dialogs and media requests
// that tell the view who asks, and nothing else.

#include <webkit/webkit-web-process-extension.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "page_channel_protocol.h"
#include "shell/glib/handles.h"
#include "shell/invocation.h"
#include "shell/rules/page_call_limit.h"

namespace {

using shell::glib::GCharPtr;
using shell::glib::Ref;
namespace protocol = shell::gtk::page_channel;

struct OwnPage {
  std::string page_api;
  std::vector<std::string> scripts;
};

// The process's pages that get the page API, by id; the module lives as long as the process.
std::map<guint64, OwnPage>& own_pages() {
  static std::map<guint64, OwnPage> pages;
  return pages;
}

void add_own_page(GVariant* entry) {
  guint64 id = 0;
  const char* page_api = nullptr;
  GVariantIter* scripts = nullptr;
  g_variant_get(entry, "(t&sas)", &id, &page_api, &scripts);
  OwnPage page{page_api, {}};
  const char* script = nullptr;
  while (g_variant_iter_next(scripts, "&s", &script)) page.scripts.emplace_back(script);
  g_variant_iter_free(scripts);
  own_pages().insert_or_assign(id, std::move(page));
}

// The page a send function sends for, held weakly: a script may keep the function after the page
// has gone.
struct Sender {
  explicit Sender(WebKitWebPage* page) { g_weak_ref_init(&page_, page); }
  ~Sender() { g_weak_ref_clear(&page_); }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  Ref<WebKitWebPage> page() {
    return Ref<WebKitWebPage>::adopt(WEBKIT_WEB_PAGE(g_weak_ref_get(&page_)));
  }
  GWeakRef page_;
};

// A call on its way: the promise's own settling functions, and nothing the page could reach.
struct Pending {
  Ref<JSCValue> resolve;
  Ref<JSCValue> reject;
};

void settle(JSCValue* with, JSCValue* value) {
  Ref<JSCValue>::adopt(jsc_value_function_call(with, JSC_TYPE_VALUE, value, G_TYPE_NONE));
}

void reject_with_text(const Pending& pending, const char* text) {
  JSCContext* context = jsc_value_get_context(pending.reject.get());
  auto value = Ref<JSCValue>::adopt(jsc_value_new_string(context, text));
  settle(pending.reject.get(), value.get());
}

void on_answer(GObject* page, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* raw = nullptr;
  auto answer = Ref<WebKitUserMessage>::adopt(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &raw));
  shell::glib::ErrorPtr error(raw);
  GVariant* parameters = answer ? webkit_user_message_get_parameters(answer.get()) : nullptr;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kAnswerType))) {
    reject_with_text(*pending, std::string(shell::kCallDropped).c_str());
    return;
  }
  gboolean ok = FALSE;
  const char* json = nullptr;
  g_variant_get(parameters, "(b&s)", &ok, &json);
  // Made from the JSON here, not by the page's JSON.parse, which its scripts may have replaced.
  JSCContext* context = jsc_value_get_context(pending->resolve.get());
  auto value = Ref<JSCValue>::adopt(jsc_value_new_from_json(context, json));
  if (!value) {
    jsc_context_clear_exception(context);
    reject_with_text(*pending, std::string(shell::kCallDropped).c_str());
    return;
  }
  settle(ok ? pending->resolve.get() : pending->reject.get(), value.get());
}

Ref<WebKitUserMessage> new_message(const char* name, GVariant* parameters) {
  return Ref<WebKitUserMessage>::adopt(
      WEBKIT_USER_MESSAGE(g_object_ref_sink(webkit_user_message_new(name, parameters))));
}

// Throws `text` into the calling script, which rejects the call's promise.
void refuse(JSCContext* context, const char* text) {
  jsc_context_throw(context, text);
}

// The arguments as a message, or nothing with an exception thrown. Read here rather than by the
// page API script, so that no script of the page sees them on the way.
Ref<WebKitUserMessage> call_message(JSCContext* context, const char* name, JSCValue* args) {
  const gsize name_size = strlen(name);
  if (jsc_value_is_array_buffer(args) || jsc_value_is_typed_array(args)) {
    gsize size = 0;
    const void* data = nullptr;
    if (jsc_value_is_array_buffer(args)) {
      data = jsc_value_array_buffer_get_data(args, &size);
    } else {
      data = jsc_value_typed_array_get_data(args, nullptr);
      size = jsc_value_typed_array_get_size(args);
    }
    if (name_size + size > shell::kPageCallLimit) {
      refuse(context, "the call is too large");
      return {};
    }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, size, 1);
    return new_message(protocol::kBytesCallMessage, g_variant_new("(s@ay)", name, bytes));
  }
  GCharPtr json(jsc_value_is_undefined(args) ? g_strdup("{}") : jsc_value_to_json(args, 0));
  if (!json) {
    // JSON cannot carry them (a cycle, a BigInt): the page sees the conversion's own error.
    if (JSCException* exception = jsc_context_get_exception(context)) {
      auto held = Ref<JSCException>::share(exception);
      jsc_context_clear_exception(context);
      jsc_context_throw_exception(context, held.get());
    } else {
      refuse(context, "the arguments cannot be sent as JSON");
    }
    return {};
  }
  if (name_size + strlen(json.get()) > shell::kPageCallLimit) {
    refuse(context, "the call is too large");
    return {};
  }
  return new_message(protocol::kCallMessage, g_variant_new("(ss)", name, json.get()));
}

// send(name, args, resolve, reject): the page API's one way to the native side.
void send_call(JSCValue* name, JSCValue* args, JSCValue* resolve, JSCValue* reject,
               Sender* sender) {
  JSCContext* context = jsc_value_get_context(name);
  auto page = sender->page();
  if (!page) {
    refuse(context, std::string(shell::kCallDropped).c_str());
    return;
  }
  GCharPtr name_text(jsc_value_to_string(name));
  if (!name_text) return;  // its conversion threw, and the exception goes on to the caller
  auto message = call_message(context, name_text.get(), args);
  if (!message) return;
  auto pending = std::make_unique<Pending>(
      Pending{Ref<JSCValue>::share(resolve), Ref<JSCValue>::share(reject)});
  webkit_web_page_send_message_to_view(page.get(), message.get(), nullptr, on_answer,
                                       pending.release());
}

void evaluate(JSCContext* context, const std::string& script) {
  auto value = Ref<JSCValue>::adopt(
      jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size())));
  // A script of ours that throws is a fault of ours; the page goes on without what it would add.
  if (JSCException* exception = jsc_context_get_exception(context)) {
    GCharPtr report(jsc_exception_report(exception));
    g_warning("a page script failed: %s", report.get());
    jsc_context_clear_exception(context);
  }
}

// Says which document a frame just below the top of a window's own page has started. Read in a
// world of this module's, where `window`, `parent` and `top` are the browser's own whatever the
// frame's page has done; sent to the page's own view, so no other view's frames can speak for it.
void report_frame_document(WebKitWebPage* page, WebKitFrame* frame) {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("shell-frame-documents");
  auto context = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  static constexpr const char kBelowTop[] = "window.parent === window.top";
  auto below_top = Ref<JSCValue>::adopt(jsc_context_evaluate(context.get(), kBelowTop, -1));
  jsc_context_clear_exception(context.get());
  if (!below_top || !jsc_value_to_boolean(below_top.get())) return;
  const char* uri = webkit_frame_get_uri(frame);
  auto message = new_message(protocol::kFrameDocumentMessage, g_variant_new("(s)", uri ? uri : ""));
  webkit_web_page_send_message_to_view(page, message.get(), nullptr, nullptr, nullptr);
}

// Each frame's alert, confirm and prompt, and its requests for camera, microphone, screen and
// device names, say which frame asks, as WebKit's dialogs and permission requests carry no origin
// and no frame. They take the place of the browser's before any script of the frame runs, and stay
// (neither writable nor configurable; the media ones on the prototype, which every MediaDevices
// of the frame shares): each tells the page's view the frame's origin, then calls the browser's
// own, which it holds in a closure no page script reaches. A dialog says when it is over; a media
// request when its promise settles, through the browser's own `then`. A closure, not a native
// function that keeps the browser's: a JSCValue kept in native data is a root of the collector,
// and the frame's window, which holds the function, would never go.
constexpr const char kAskerWords[] = R"((function (sayDialog, sayMedia) {
  'use strict';
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const then = Promise.prototype.then;
  const stay = (target, name, value) =>
    define(target, name, {value, writable: false, enumerable: true, configurable: false});
  for (const name of ['alert', 'confirm', 'prompt']) {
    const original = window[name];
    if (typeof original !== 'function') continue;
    stay(window, name, {
      [name](...args) {
        sayDialog(true);
        try {
          return apply(original, window, args);
        } finally {
          sayDialog(false);
        }
      },
    }[name]);
  }
  const devices = typeof MediaDevices === 'function' ? MediaDevices.prototype : null;
  if (!devices) return;
  for (const name of ['getUserMedia', 'getDisplayMedia', 'enumerateDevices']) {
    const original = devices[name];
    if (typeof original !== 'function') continue;
    stay(devices, name, {
      [name](...args) {
        sayMedia(true);
        let result;
        try {
          result = apply(original, this, args);
        } catch (error) {
          sayMedia(false);
          throw error;
        }
        const over = () => sayMedia(false);
        try {
          apply(then, result, [over, over]);
        } catch (error) {
          over();  // not a promise: nothing is under way
        }
        return result;
      },
    }[name]);
  }
}))";

struct Asker {
  Asker(WebKitWebPage* page, std::string frame_origin)
      : sender(page), origin(std::move(frame_origin)) {}
  Sender sender;
  std::string origin;
};

void say(Asker* asker, const char* starting_name, const char* over_name, gboolean starting) {
  auto page = asker->sender.page();
  if (!page) return;
  auto message = new_message(starting ? starting_name : over_name,
                             g_variant_new("(s)", asker->origin.c_str()));
  webkit_web_page_send_message_to_view(page.get(), message.get(), nullptr, nullptr, nullptr);
}

void say_dialog(gboolean starting, Asker* asker) {
  say(asker, protocol::kDialogFromMessage, protocol::kDialogOverMessage, starting);
}

void say_media(gboolean starting, Asker* asker) {
  say(asker, protocol::kMediaFromMessage, protocol::kMediaOverMessage, starting);
}

Ref<JSCValue> asker_function(JSCContext* context, GCallback callback, WebKitWebPage* page,
                             const char* origin) {
  return Ref<JSCValue>::adopt(jsc_value_new_function(
      context, nullptr, callback, std::make_unique<Asker>(page, origin).release(),
      +[](gpointer asker) { std::unique_ptr<Asker>(static_cast<Asker*>(asker)); }, G_TYPE_NONE, 1,
      G_TYPE_BOOLEAN));
}

void install_asker_words(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame) {
  // The frame's origin, read in a world of this module's: an about:blank frame's is its maker's,
  // a sandboxed frame's "null".
  static WebKitScriptWorld* own_world = webkit_script_world_new_with_name("shell-dialog-askers");
  auto own = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, own_world));
  auto origin = Ref<JSCValue>::adopt(jsc_context_evaluate(own.get(), "self.origin", -1));
  jsc_context_clear_exception(own.get());
  GCharPtr origin_text(origin && jsc_value_is_string(origin.get())
                           ? jsc_value_to_string(origin.get())
                           : g_strdup("null"));
  auto context = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto install = Ref<JSCValue>::adopt(jsc_context_evaluate(context.get(), kAskerWords, -1));
  if (!install || !jsc_value_is_function(install.get())) {
    g_warning("the asker script is not a function");
    jsc_context_clear_exception(context.get());
    return;
  }
  auto dialog = asker_function(context.get(), G_CALLBACK(say_dialog), page, origin_text.get());
  auto media = asker_function(context.get(), G_CALLBACK(say_media), page, origin_text.get());
  Ref<JSCValue>::adopt(jsc_value_function_call(install.get(), JSC_TYPE_VALUE, dialog.get(),
                                               JSC_TYPE_VALUE, media.get(), G_TYPE_NONE));
  jsc_context_clear_exception(context.get());
}

// At the start of each document, before any of its scripts: the page API and the page scripts,
// in the top frame of a window's own page only.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  auto found = own_pages().find(webkit_web_page_get_id(page));
  if (found == own_pages().end()) return;
  install_asker_words(world, page, frame);
  if (!webkit_frame_is_main_frame(frame)) {
    report_frame_document(page, frame);
    return;
  }
  const OwnPage& own = found->second;
  auto context = Ref<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto api = Ref<JSCValue>::adopt(jsc_context_evaluate(context.get(), own.page_api.data(),
                                                       static_cast<gssize>(own.page_api.size())));
  if (!api || !jsc_value_is_function(api.get())) {
    g_warning("the page API script is not a function");
    jsc_context_clear_exception(context.get());
    return;
  }
  auto send = Ref<JSCValue>::adopt(jsc_value_new_function(
      context.get(), nullptr, G_CALLBACK(send_call), std::make_unique<Sender>(page).release(),
      +[](gpointer sender) { std::unique_ptr<Sender>(static_cast<Sender*>(sender)); }, G_TYPE_NONE,
      4, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  Ref<JSCValue>::adopt(jsc_value_function_call(api.get(), JSC_TYPE_VALUE, send.get(), G_TYPE_NONE));
  jsc_context_clear_exception(context.get());
  for (const auto& script : own.scripts) evaluate(context.get(), script);
}

gboolean on_ui_message(WebKitWebProcessExtension*, WebKitUserMessage* message, gpointer) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(webkit_user_message_get_name(message), protocol::kOwnPageMessage) != 0 ||
      !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kOwnPageType))) {
    return FALSE;
  }
  add_own_page(parameters);
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  auto* pages = const_cast<GVariant*>(data);
  if (pages && g_variant_is_of_type(pages, G_VARIANT_TYPE(protocol::kOwnPagesType))) {
    GVariantIter iter;
    g_variant_iter_init(&iter, pages);
    while (GVariant* entry = g_variant_iter_next_value(&iter)) {
      add_own_page(entry);
      g_variant_unref(entry);
    }
  }
  // The process lives as long as these: the handlers are never taken off.
  g_signal_connect(extension, "user-message-received", G_CALLBACK(on_ui_message), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
