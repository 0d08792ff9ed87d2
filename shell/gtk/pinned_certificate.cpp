/*
 * Allows a certificate for a list of hosts on a WebKit network session and attaches a record of
 * both to the session object. A later question about a view reaches that record through the view's
 * session, so the answer is false until pinning has been done.
 */
#include "pinned_certificate.h"

#include <algorithm>
#include <memory>

#include "gobject_ref.h"

namespace shell::gtk {

namespace {

constexpr const char* kKey = "shell-pinned-certificate";

struct Pinned {
  Ref<GTlsCertificate> certificate;
  std::vector<std::string> hosts;
};

}  // namespace

void pin_certificate(WebKitNetworkSession* session, GTlsCertificate* certificate,
                     const std::vector<std::string>& hosts) {
  for (const auto& host : hosts) {
    webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
  }
  auto pinned = std::make_unique<Pinned>(Pinned{Ref<GTlsCertificate>::share(certificate), hosts});
  // The session owns the record from here and frees it; a second call replaces the record instead
  // of adding to it.
  g_object_set_data_full(G_OBJECT(session), kKey, pinned.release(), [](gpointer data) {
    std::unique_ptr<Pinned>(static_cast<Pinned*>(data));
  });
}

bool pinned_for(WebKitWebView* view, GTlsCertificate* certificate, const char* uri) {
  WebKitNetworkSession* session = webkit_web_view_get_network_session(view);
  const auto* pinned =
      session ? static_cast<const Pinned*>(g_object_get_data(G_OBJECT(session), kKey)) : nullptr;
  if (!pinned || !certificate || !uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  // Copied because the parsed URI owns the text and is released next. A port is not part of the
  // host, so it plays no role in the match.
  const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  g_uri_unref(parsed);
  return std::ranges::find(pinned->hosts, host) != pinned->hosts.end() &&
         g_tls_certificate_is_same(certificate, pinned->certificate.get());
}

}  // namespace shell::gtk
