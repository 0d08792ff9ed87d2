/*
 * Sets up what a window's page needs from WebKit: a network session, an answer for the local
 * scheme, and the view itself. The session is settled first, on disk or in memory according to a
 * check of the data folder, and then gets the pinned certificate if the context has one. Requests
 * for the local scheme come back through a callback that asks the backend for the body and hands
 * it to WebKit without copying it. Views are created on a session the caller passes in.
 */
#include "web_platform.h"

#include <errno.h>

#include <cstdio>
#include <memory>

#include "gtk_backend.h"
#include "pinned_certificate.h"
#include "shell/rules/web_data_paths.h"
#include "web_data_folder.h"

namespace shell::gtk {

namespace {

void serve_local(WebKitURISchemeRequest* request, gpointer data) {
  // Every request is finished, with content or with an error, so no page load hangs.
  const auto& backend = *static_cast<const GtkBackend*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is looked up as the empty path, since a null pointer cannot become a
  // string.
  auto response = backend.serve_local(path ? path : "");
  if (!response) {
    ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // Read before the next statement moves the body away; afterwards the response no longer holds
  // it.
  auto size = static_cast<gint64>(response->body.size());
  const BytesPtr body = new_bytes(std::move(response->body));
  // The stream holds its own reference to the bytes, so `body` can go at return while WebKit is
  // still reading.
  auto stream = Ref<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body.get()));
  std::string type(response->content_type);
  webkit_uri_scheme_request_finish(request, stream.get(), size, type.c_str());
}

}  // namespace

// The vector moves to the heap and the GBytes points into its buffer. The free function gets the
// vector object, not the buffer, and deletes it when the last reference goes.
BytesPtr new_bytes(Bytes bytes) {
  auto owned = std::make_unique<Bytes>(std::move(bytes));
  // Pointer and size are taken before the call below, because its arguments are evaluated in no
  // fixed order and one of them gives up `owned`.
  auto* data = owned->data();
  auto size = owned->size();
  return BytesPtr(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { std::unique_ptr<Bytes>(static_cast<Bytes*>(p)); },
      owned.release()));
}

// Trouble with the folder or the cookie store only lowers what is kept; a certificate that does
// not load is the one error returned here.
Expected<Ref<WebKitNetworkSession>> make_network_session(const Context& context,
                                                         const Platform& platform) {
  const bool private_browsing = private_session(context);
  const WebDataPaths paths = web_data_paths(context.identity.identifier, platform);
  // Stays at on_disk for private browsing, which skips the check and so leaves the folder alone;
  // the choice of session must therefore test `private_browsing` as well.
  WebDataCheck check;
  if (!private_browsing) {
    check = check_web_data_folder(paths.data, paths.cookies);
    // The program still starts and shows the application; the user learns why the login will
    // not outlast this run.
    if (check.use != WebDataUse::on_disk) {
      std::fprintf(stderr, "%s: %s; cookies are kept for this run only\n",
                   platform.program_name().c_str(), check.problem.c_str());
    }
  }
  Ref<WebKitNetworkSession> session;
  // With cookies_in_memory the other branch is taken: the session still uses the data and cache
  // folders, and only the persistent cookie store is left out.
  if (private_browsing || check.use == WebDataUse::in_memory) {
    session = Ref<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
  } else {
    session = Ref<WebKitNetworkSession>::adopt(
        webkit_network_session_new(paths.data.c_str(), paths.cache.c_str()));
    // The session alone keeps cookies in memory only; a framed application's login must
    // survive a restart, so cookies go to the persistent store in the data folder.
    if (check.use == WebDataUse::on_disk) {
      WebKitCookieManager* manager = webkit_network_session_get_cookie_manager(session.get());
      webkit_cookie_manager_set_persistent_storage(manager, paths.cookies.c_str(),
                                                   WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
  }

  if (const auto& trusted = context.trusted_certificate) {
    GError* raw = nullptr;
    auto certificate =
        Ref<GTlsCertificate>::adopt(g_tls_certificate_new_from_pem(trusted->pem.c_str(), -1, &raw));
    // Takes ownership only after the call has filled `raw`; wrapped earlier, it would hold null
    // and the message would be lost.
    ErrorPtr error(raw);
    if (!certificate) {
      return Error{std::string("the trusted certificate does not load: ") +
                   (error ? error->message : "unknown error")};
    }
    pin_certificate(session.get(), certificate.get(), trusted->hosts);
  }
  return session;
}

// The backend is registered as a bare pointer with no destroy callback, so it must outlive every
// request for the scheme. An empty scheme registers nothing.
void register_local_scheme(GtkBackend& backend) {
  const std::string& scheme = backend.context().local_scheme;
  if (scheme.empty()) return;
  WebKitWebContext* web = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(web, scheme.c_str(), serve_local, &backend, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

WebKitWebView* create_web_view(WebKitNetworkSession* session, const WindowSettings& s,
                               WebKitUserContentManager* content, WebAcceleration acceleration,
                               bool mock_capture) {
  auto settings = Ref<WebKitSettings>::adopt(webkit_settings_new());
  // For platform_default the policy is not touched, so WebKit's own default stands.
  if (acceleration != WebAcceleration::platform_default) {
    webkit_settings_set_hardware_acceleration_policy(
        settings.get(), acceleration == WebAcceleration::always
                            ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_enable_javascript(settings.get(), !s.scripting_disabled);
  webkit_settings_set_enable_developer_extras(settings.get(), s.devtools.value_or(false));
  if (s.user_agent) webkit_settings_set_user_agent(settings.get(), s.user_agent->c_str());
  // Calls: each request is still the user's to grant (media_prompts.cpp).
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  webkit_settings_set_enable_webrtc(settings.get(), TRUE);
  webkit_settings_set_enable_mock_capture_devices(settings.get(), mock_capture);
  // The session and the content manager can be given only at construction, hence g_object_new. The
  // view comes back with a floating reference, which the container it is put in takes over.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                      "user-content-manager", content, "settings", settings.get(),
                                      nullptr));
}

}  // namespace shell::gtk
