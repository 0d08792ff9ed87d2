#include "frame_requests.h"

#include <libsoup/soup.h>

namespace shell::gtk {

namespace {
constexpr int kRedirectLimit = 20;
}  // namespace

LoadError load_error(const GError* error) {
  if (!error) return LoadError::other;
  if (error->domain == G_RESOLVER_ERROR) return LoadError::unreachable;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_NOT_FOUND:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_PROXY_FAILED:
        return LoadError::unreachable;
      default:
        return LoadError::other;
    }
  }
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
    return LoadError::cancelled;
  }
  if (error->domain == SOUP_SESSION_ERROR && error->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS) {
    return LoadError::too_many_redirects;
  }
  return LoadError::other;
}

LoadError certificate_error(GTlsCertificateFlags flags) {
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) return LoadError::certificate_name;
  if (flags & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED)) {
    return LoadError::certificate_expired;
  }
  return LoadError::certificate_untrusted;
}

FrameRequests::FrameRequests(WebKitWebView* view, std::string url, Sink sink)
    : url_(std::move(url)), sink_(std::move(sink)) {
  started_ = connect(
      view, "resource-load-started",
      +[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request, gpointer self) {
        static_cast<FrameRequests*>(self)->started(resource, request);
      },
      this);
}

void FrameRequests::also_watch(std::string url) {
  also_ = std::move(url);
}

FrameRequests::~FrameRequests() {
  started_ = {};
  watched_.clear();
}

void FrameRequests::report(const Watched& watched, FrameRequestReport report) const {
  report.request = watched.number;
  sink_(report);
}

void FrameRequests::forget(const Watched* watched) {
  watched_.remove_if([watched](const Watched& w) { return &w == watched; });
}

void FrameRequests::started(WebKitWebResource* resource, WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri || (url_ != uri && also_ != uri)) return;
  Watched& watched = watched_.emplace_back();
  watched.owner = this;
  watched.at = uri;
  watched.number = next_++;
  watched.resource = Ref<WebKitWebResource>::share(resource);
  using Kind = FrameRequestReport::Kind;
  watched.connections.push_back(connect(
      resource, "notify::response",
      +[](WebKitWebResource* r, GParamSpec*, gpointer data) {
        const auto& w = *static_cast<const Watched*>(data);
        WebKitURIResponse* response = webkit_web_resource_get_response(r);
        if (!response) return;
        w.owner->report(w, {Kind::response, 0,
                            static_cast<int>(webkit_uri_response_get_status_code(response))});
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "sent-request",
      +[](WebKitWebResource*, WebKitURIRequest* request, WebKitURIResponse* redirected,
          gpointer data) {
        if (!redirected) return;
        auto* w = static_cast<Watched*>(data);
        ++w->redirects;
        const char* to = webkit_uri_request_get_uri(request);
        w->at = to ? to : "";
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "failed",
      +[](WebKitWebResource*, GError* error, gpointer data) {
        const auto& w = *static_cast<const Watched*>(data);
        // The web view gives up after 20 redirects with an error of no domain of its own.
        const LoadError kind =
            w.redirects >= kRedirectLimit ? LoadError::too_many_redirects : load_error(error);
        w.owner->report(
            w, {Kind::failed, 0, 0, kind, error ? error->message : "", w.at, w.redirects > 0});
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "failed-with-tls-errors",
      +[](WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags flags, gpointer data) {
        const auto& w = *static_cast<const Watched*>(data);
        w.owner->report(w, {Kind::failed, 0, 0, certificate_error(flags),
                            "TLS certificate flags " + std::to_string(static_cast<int>(flags)),
                            w.at, w.redirects > 0});
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "finished",
      +[](WebKitWebResource*, gpointer data) {
        auto* w = static_cast<Watched*>(data);
        FrameRequests* owner = w->owner;
        owner->report(*w, {Kind::finished});
        owner->forget(w);  // its handlers go with it, this one's after it returns
      },
      &watched));
  report(watched, {Kind::started});
}

}  // namespace shell::gtk
