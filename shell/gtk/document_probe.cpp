#include "document_probe.h"

#include <libsoup/soup.h>

#include <algorithm>

namespace shell::gtk {

namespace {
using Alive = std::weak_ptr<DocumentProbe*>;

std::string header(SoupMessageHeaders* headers, const char* name) {
  // Repeated headers come joined with commas, as a browser reads them.
  const char* joined = soup_message_headers_get_list(headers, name);
  return joined ? joined : "";
}

// The Cookie header the view's session would send, from the cookies it holds for the address.
std::string cookie_header(GList* cookies) {
  std::string text;
  for (GList* c = cookies; c; c = c->next) {
    auto* cookie = static_cast<SoupCookie*>(c->data);
    if (!text.empty()) text += "; ";
    text += std::string(soup_cookie_get_name(cookie)) + "=" + soup_cookie_get_value(cookie);
  }
  return text;
}
}  // namespace

DocumentProbe::DocumentProbe(WebKitWebView* view, std::string url,
                             const std::optional<TrustedCertificate>& trusted,
                             std::chrono::milliseconds bound, Done done)
    : url_(std::move(url)), done_(std::move(done)) {
  if (const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view))) {
    user_agent_ = agent;
  }
  if (trusted) {
    // Loaded once more from the same text as the session's pin; one that does not load pins
    // nothing here either.
    pinned_ = Ref<GTlsCertificate>::adopt(
        g_tls_certificate_new_from_pem(trusted->pem.c_str(), -1, nullptr));
    pinned_hosts_ = trusted->hosts;
  }

  deadline_.reset(g_timeout_source_new(static_cast<guint>(bound.count())));
  g_source_set_callback(
      deadline_.get(),
      +[](gpointer self) -> gboolean {
        auto* probe = static_cast<DocumentProbe*>(self);
        g_cancellable_cancel(probe->cancel_.get());
        probe->end({});  // may end the probe: nothing of it is touched after
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(deadline_.get(), nullptr);

  WebKitCookieManager* cookies =
      webkit_network_session_get_cookie_manager(webkit_web_view_get_network_session(view));
  webkit_cookie_manager_get_cookies(
      cookies, url_.c_str(), cancel_.get(),
      +[](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Alive> alive(static_cast<Alive*>(data));
        GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager),
                                                               result, nullptr);
        const std::string text = cookie_header(list);
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        const auto self = alive->lock();
        if (!self || !*self) return;
        (*self)->send(text.empty() ? nullptr : text.c_str());
      },
      new Alive(alive_));
}

DocumentProbe::~DocumentProbe() {
  *alive_ = nullptr;
  g_cancellable_cancel(cancel_.get());
  accept_ = {};
}

void DocumentProbe::send(const char* cookies) {
  if (g_cancellable_is_cancelled(cancel_.get())) return;
  message_ = Ref<SoupMessage>::adopt(soup_message_new("GET", url_.c_str()));
  if (!message_) {
    end({});
    return;
  }
  session_ = Ref<SoupSession>::adopt(soup_session_new());
  if (!user_agent_.empty()) soup_session_set_user_agent(session_.get(), user_agent_.c_str());
  soup_message_add_flags(message_.get(), SOUP_MESSAGE_NO_REDIRECT);
  if (cookies) {
    soup_message_headers_replace(soup_message_get_request_headers(message_.get()), "Cookie",
                                 cookies);
  }
  accept_ = connect(
      message_.get(), "accept-certificate",
      +[](SoupMessage*, GTlsCertificate* peer, GTlsCertificateFlags, gpointer self) -> gboolean {
        return static_cast<const DocumentProbe*>(self)->accepts(peer);
      },
      this);
  soup_session_send_async(
      session_.get(), message_.get(), G_PRIORITY_DEFAULT, cancel_.get(),
      +[](GObject* session, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Alive> alive(static_cast<Alive*>(data));
        GError* raw = nullptr;
        // The body is never read: the stream goes unread, and its connection with it.
        auto body =
            Ref<GInputStream>::adopt(soup_session_send_finish(SOUP_SESSION(session), result, &raw));
        ErrorPtr error(raw);
        const auto self = alive->lock();
        if (!self || !*self) return;
        DocumentProbe* probe = *self;
        probe->answered(probe->message_.get(), static_cast<bool>(body));
      },
      new Alive(alive_));
}

bool DocumentProbe::accepts(GTlsCertificate* peer) const {
  // The session's pin: that one leaf, for the hosts it was given for, and nothing it signs.
  if (!pinned_ || !peer || !message_) return false;
  const char* host = g_uri_get_host(soup_message_get_uri(message_.get()));
  if (!host) return false;
  const bool pinned_here =
      std::find(pinned_hosts_.begin(), pinned_hosts_.end(), host) != pinned_hosts_.end();
  return pinned_here && g_tls_certificate_is_same(peer, pinned_.get());
}

void DocumentProbe::answered(SoupMessage* message, bool ok) {
  if (!ok) {
    end({});
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_response_headers(message);
  SecondLook look;
  look.answered = true;
  look.status = static_cast<int>(soup_message_get_status(message));
  look.location = header(headers, "Location");
  look.x_frame_options = header(headers, "X-Frame-Options");
  look.content_security_policy = header(headers, "Content-Security-Policy");
  end(look);
}

void DocumentProbe::end(const SecondLook& look) {
  deadline_.reset();
  // Out of the member first: `done` may end this probe.
  Done done = std::exchange(done_, nullptr);
  if (done) done(look);
}

}  // namespace shell::gtk
