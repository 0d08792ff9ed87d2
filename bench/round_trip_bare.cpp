/*
 * Serves the bench page to a WebKit view of its own and times the messages that the page posts
 * back. open() sets up the scheme, the message handler and the view, then starts the load, which
 * pulls the page through serve(). When the load finishes, the caller's callback runs; from then on
 * evaluate() can start script in the page, and the messages that script posts reach answer(),
 * which stamps and replies. evaluate() uses the view, so open() has to come first.
 */
#include "round_trip_bare.h"

#include <utility>

#include "shell/assets.h"

namespace bench::pages {
extern const shell::AssetTable table;
}

namespace bench {

namespace {

constexpr const char* kBareScheme = "bench-bare";

void serve(WebKitURISchemeRequest* request, gpointer) {
  guarded([request] {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path becomes an empty string, so the lookup is still handed valid text.
    auto response = shell::resolve_local_request(pages::table, path ? path : "");
    if (!response) {
      ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page"));
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    // The body moves to the heap because WebKit reads the stream after this function has returned.
    auto body = std::make_unique<shell::Bytes>(std::move(response->body));
    const auto size = static_cast<gint64>(body->size());
    // The GBytes points into the container's storage without copying it. Its free function gets
    // the container rather than the data pointer, so that the whole object is deleted.
    shell::glib::BytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer p) { std::unique_ptr<shell::Bytes>(static_cast<shell::Bytes*>(p)); },
        body.get()));
    body.release();  // now the GBytes' to free
    // The stream holds its own reference to the bytes, so the local handle may go at the end of
    // the scope.
    auto stream = Ref<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const std::string type(response->content_type);
    webkit_uri_scheme_request_finish(request, stream.get(), size, type.c_str());
  });
}

}  // namespace

void BareChannel::open(std::function<void()> loaded) {
  loaded_ = std::move(loaded);
  context_ = Ref<WebKitWebContext>::adopt(webkit_web_context_new());
  webkit_web_context_register_uri_scheme(context_.get(), kBareScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kBareScheme);
  webkit_security_manager_register_uri_scheme_as_local(security, kBareScheme);
  session_ = Ref<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());

  content_ = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(),
                                                                         kBareChannel, nullptr);
  // The detail after "::" limits the handler to this one channel. No view uses the content manager
  // yet, so no message can arrive before the handler is connected.
  const std::string signal = std::string("script-message-with-reply-received::") + kBareChannel;
  message_ = shell::glib::connect(
      content_.get(), signal.c_str(),
      +[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
          gpointer self) -> gboolean {
        static_cast<BareChannel*>(self)->answer(value, reply);
        // TRUE tells WebKit that the reply has been dealt with.
        return TRUE;
      },
      this);

  // These three properties can only be set at construction, so the context, session and content
  // manager have to exist by now.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                       "network-session", session_.get(), "user-content-manager",
                                       content_.get(), nullptr));
  window_.reset(GTK_WINDOW(gtk_window_new()));
  gtk_window_set_title(window_.get(), "Bare round trip");
  gtk_window_set_default_size(window_.get(), 1000, 600);
  // The window takes over the view's floating reference, which is why view_ is a plain pointer.
  gtk_window_set_child(window_.get(), GTK_WIDGET(view_));
  load_ = shell::glib::connect(
      view_, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        // The signal also fires for the earlier stages of a load.
        if (event != WEBKIT_LOAD_FINISHED) return;
        guarded([self] {
          auto& bare = *static_cast<BareChannel*>(self);
          // Emptying loaded_ before the call makes it run once, even if the page loads again.
          if (auto loaded = std::exchange(bare.loaded_, nullptr)) loaded();
        });
      },
      this);
  gtk_window_present(window_.get());
  const std::string url = std::string(kBareScheme) + "://localhost/index.html";
  webkit_web_view_load_uri(view_, url.c_str());
}

void BareChannel::answer(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Stamped before the reply is built, so that work does not delay this arrival's stamp.
  if (clock_) clock_->mark();
  // The answer takes the message's form: a string for a string, a value built from the JSON text
  // for an object, which is what a structured channel would hand back.
  JSCContext* context = jsc_value_get_context(message);
  auto answer = Ref<JSCValue>::adopt(jsc_value_is_string(message)
                                         ? jsc_value_new_string(context, kBareReply)
                                         : jsc_value_new_from_json(context, kBareReply));
  webkit_script_message_reply_return_value(reply, answer.get());
}

void BareChannel::evaluate(const std::string& body, Done done) {
  // The callback runs after this function has returned, so it travels through the C call as a heap
  // pointer.
  auto owned = std::make_unique<Done>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.data(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        guarded([&] {
          // Taking ownership back first frees the callback on every path out.
          std::unique_ptr<Done> done(static_cast<Done*>(data));
          GError* raw = nullptr;
          auto value = Ref<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(view), result, &raw));
          ErrorPtr error(raw);
          if (!value) return (*done)(false, error ? error->message : "no result");
          // A result with no JSON form, such as undefined, gives a null string and is reported as
          // "null".
          GCharPtr json(jsc_value_to_json(value.get(), 0));
          (*done)(true, json ? json.get() : "null");
        });
      },
      owned.release());
}

}  // namespace bench
