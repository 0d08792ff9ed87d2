#include "frame_requests.h"

#include <libsoup/soup.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace shell::gtk {

namespace {
constexpr int kRedirectLimit = 20;
// A second look goes to the same server that has just answered the frame; one that takes longer
// than this leaves the failure as the web view's words make it.
constexpr std::chrono::milliseconds kSecondLookBound{5000};

// Run in a world of its own in the window's page, which shares the frame's origin; `url` is the
// document's address after its redirects, `length` the body's length that its response declared.
// Answers whether the document's own record of its body falls short of that, or null when the
// document cannot be told (another origin, replaced, or keeping no record).
constexpr std::string_view kCutOffCheck = R"js(
const same = (a, b) => a.split("#")[0] === b.split("#")[0];
const frame = Array.from(document.querySelectorAll("iframe")).find((f) => {
  try {
    return f.contentDocument !== null && same(f.contentDocument.URL, url);
  } catch (e) {
    return false;
  }
});
if (!frame) return null;
const win = frame.contentWindow;
// The record is added as the body ends, which can be a moment after the request's end is told.
const entry = await new Promise((resolve) => {
  const now = win.performance.getEntriesByType("navigation")[0];
  if (now) return resolve(now);
  const observer = new win.PerformanceObserver((list) => {
    observer.disconnect();
    resolve(list.getEntries()[0]);
  });
  observer.observe({ type: "navigation", buffered: true });
  win.addEventListener("pagehide", () => resolve(null), { once: true });
  setTimeout(() => resolve(null), 5000);
});
return entry ? entry.encodedBodySize < length : null;
)js";
constexpr const char* kCheckWorld = "quillmoor-frame-check";

// Run in the same world: what the frame's document at `url` shows of its progress, its parsing
// state and its length so far, or null when it cannot be told (not begun yet, another origin).
constexpr std::string_view kProgressCheck = R"js(
const same = (a, b) => a.split("#")[0] === b.split("#")[0];
for (const frame of document.querySelectorAll("iframe")) {
  try {
    const doc = frame.contentDocument;
    if (doc === null || !same(doc.URL, url)) continue;
    const root = doc.documentElement;
    return doc.readyState + " " + (root ? root.outerHTML.length : 0);
  } catch (e) {
    // Another origin's document: nothing to see.
  }
}
return null;
)js";
constexpr std::chrono::seconds kLookEvery{1};

// Runs a check script in its world of the window's page with `args` (a floating dictionary, which
// the call takes) and hands `answer` what it gave back: nothing for a script that failed. Once
// `cancel` is cancelled, which its owner does as it goes, `answer` is never called.
void check_in_page(WebKitWebView* view, std::string_view script, GVariant* args,
                   GCancellable* cancel, std::function<void(JSCValue*)> answer) {
  using Answer = std::function<void(JSCValue*)>;
  webkit_web_view_call_async_javascript_function(
      view, script.data(), static_cast<gssize>(script.size()), args, kCheckWorld, nullptr, cancel,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        GError* raw = nullptr;
        auto value = Ref<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &raw));
        ErrorPtr error(raw);
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        (*answer)(value.get());
      },
      std::make_unique<Answer>(std::move(answer)).release());
}
// Frames' document requests kept after their end, for the web process's word on them: enough for
// a page that loads a few frames at once, and no more, since a frame inside the application may
// load as many as it likes.
constexpr std::size_t kEndedKept = 8;

bool same_document(std::string_view a, std::string_view b) {
  return a.substr(0, a.find('#')) == b.substr(0, b.find('#'));
}

// The web view's mark of a request for a frame's document; a page's own requests cannot carry
// it, as scripts may not set Sec- headers.
bool for_frame_document(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* dest = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
  return dest &&
         (g_ascii_strcasecmp(dest, "iframe") == 0 || g_ascii_strcasecmp(dest, "frame") == 0);
}

// The length of the body as it travels, when the response says it and the document's record can
// be held against it; 0 otherwise. A compressed body is recorded as it arrived or as it was
// unpacked depending on the web view's network stack, so it is not held against anything.
std::uint64_t declared_length(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return 0;
  const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
  if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return 0;
  return webkit_uri_response_get_content_length(response);
}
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

FrameRequests::FrameRequests(WebKitWebView* view, std::string url, Sink sink,
                             std::optional<TrustedCertificate> trusted)
    : view_(view), url_(std::move(url)), sink_(std::move(sink)), trusted_(std::move(trusted)) {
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
  g_cancellable_cancel(cancel_.get());
  started_ = {};
  watched_.clear();
  ended_.clear();
  probes_.clear();
}

void FrameRequests::report(const Watched& watched, FrameRequestReport report) const {
  report.request = watched.number;
  sink_(report);
}

void FrameRequests::finished(std::uint64_t number, bool cut_off) const {
  FrameRequestReport report{FrameRequestReport::Kind::finished};
  report.request = number;
  report.cut_off = cut_off;
  sink_(report);
}

void FrameRequests::report_finished(std::uint64_t number, WebKitWebResource* resource) {
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  const std::uint64_t length = response ? declared_length(response) : 0;
  if (length == 0) {
    finished(number, false);
    return;
  }
  const char* uri = webkit_web_resource_get_uri(resource);
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "url", "s", uri ? uri : url_.c_str());
  g_variant_dict_insert(&args, "length", "d", static_cast<double>(length));
  check_in_page(view_, kCutOffCheck, g_variant_dict_end(&args), cancel_.get(),
                [this, number](JSCValue* value) {
                  // A document that cannot be told is taken as its request's end says.
                  finished(number,
                           value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value));
                });
}

void FrameRequests::forget(const Watched* watched) {
  watched_.remove_if([watched](const Watched& w) { return &w == watched; });
}

void FrameRequests::failed(const Watched& watched, WebKitWebResource* resource,
                           const GError* error) {
  // The web view gives up after 20 redirects with an error of no domain of its own.
  const LoadError kind =
      watched.redirects >= kRedirectLimit ? LoadError::too_many_redirects : load_error(error);
  ended(watched, kind == LoadError::cancelled && !webkit_web_resource_get_response(resource));
  if (!watched.frame_url) return;
  FrameRequestReport failure{FrameRequestReport::Kind::failed,
                             watched.number,
                             0,
                             kind,
                             error ? error->message : "",
                             watched.at,
                             watched.redirects > 0};
  // Only the latest request is looked at again: an older one was cancelled by the page's next
  // try, and nothing is judged of it.
  const bool latest = watched.number == latest_;
  if (kind != LoadError::cancelled || webkit_web_resource_get_response(resource) || !latest) {
    sink_(failure);
    return;
  }
  const auto slot = probes_.emplace(probes_.end());
  *slot = std::make_unique<DocumentProbe>(
      view_, watched.at, trusted_, kSecondLookBound,
      [this, slot, failure](const SecondLook& look) mutable {
        failure.second_look = look;
        probes_.erase(slot);  // the probe has let go of this callback: it runs on
        sink_(failure);
      });
}

FrameRequests::Watched* FrameRequests::find(std::uint64_t number) {
  for (auto& watched : watched_) {
    if (watched.number == number) return &watched;
  }
  return nullptr;
}

void FrameRequests::ended(const Watched& watched, bool refused) {
  for (const auto& e : ended_) {
    if (e.number == watched.number) return;  // its failure came first, then its end
  }
  ended_.push_back({watched.number, watched.at, watched.redirects > 0, refused});
  if (ended_.size() > kEndedKept) ended_.pop_front();
  if (awaited_ && same_document(*awaited_, watched.at)) {
    const std::string url = *std::exchange(awaited_, std::nullopt);
    frame_document(url);
  }
}

void FrameRequests::frame_document(const std::string& url) {
  // A request for it still on its way is the latest for it: its end will tell.
  for (const auto& watched : watched_) {
    if (same_document(watched.at, url) && watched.resource) {
      bool over = false;
      for (const auto& e : ended_) over = over || e.number == watched.number;
      if (!over) {
        awaited_ = url;
        return;
      }
    }
  }
  for (auto e = ended_.rbegin(); e != ended_.rend(); ++e) {
    if (!same_document(e->at, url)) continue;
    if (e->refused) {
      FrameRequestReport refused{FrameRequestReport::Kind::refused, e->number};
      refused.url = e->at;
      refused.redirected = e->redirected;
      ended_.erase(std::next(e).base());
      sink_(refused);
    }
    return;
  }
}

void FrameRequests::look_at_document(std::uint64_t number) {
  const Watched* watched = find(number);
  if (!watched) return;
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "url", "s", watched->at.c_str());
  check_in_page(
      view_, kProgressCheck, g_variant_dict_end(&args), cancel_.get(),
      [this, number](JSCValue* value) {
        GCharPtr text(value && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
        looked(number, text ? text.get() : "");
      });
}

void FrameRequests::looked(std::uint64_t number, const std::string& seen) {
  Watched* watched = find(number);
  if (!watched || seen.empty() || seen == watched->seen) return;
  watched->seen = seen;
  report(*watched, {FrameRequestReport::Kind::moved});
}

void FrameRequests::started(WebKitWebResource* resource, WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri) return;
  const bool frame_url = url_ == uri || also_ == uri;
  if (!frame_url && !for_frame_document(request)) return;
  Watched& watched = watched_.emplace_back();
  watched.owner = this;
  watched.frame_url = frame_url;
  watched.at = uri;
  watched.number = next_++;
  if (frame_url) latest_ = watched.number;
  watched.resource = Ref<WebKitWebResource>::share(resource);
  using Kind = FrameRequestReport::Kind;
  watched.connections.push_back(connect(
      resource, "notify::response",
      +[](WebKitWebResource* r, GParamSpec*, gpointer data) {
        auto& w = *static_cast<Watched*>(data);
        WebKitURIResponse* response = webkit_web_resource_get_response(r);
        if (!response || !w.frame_url) return;
        w.owner->report(w, {Kind::response, 0,
                            static_cast<int>(webkit_uri_response_get_status_code(response))});
        if (w.looks) return;
        struct Key {
          FrameRequests* owner;
          std::uint64_t number;
        };
        w.looks.reset(g_timeout_source_new_seconds(static_cast<guint>(kLookEvery.count())));
        g_source_set_callback(
            w.looks.get(),
            +[](gpointer key) -> gboolean {
              const auto* k = static_cast<const Key*>(key);
              k->owner->look_at_document(k->number);
              return G_SOURCE_CONTINUE;
            },
            new Key{w.owner, w.number}, +[](gpointer key) { delete static_cast<Key*>(key); });
        g_source_attach(w.looks.get(), nullptr);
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
        if (w->frame_url) w->owner->report(*w, {Kind::moved});
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "failed",
      +[](WebKitWebResource* resource, GError* error, gpointer data) {
        const auto& w = *static_cast<const Watched*>(data);
        w.owner->failed(w, resource, error);
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "failed-with-tls-errors",
      +[](WebKitWebResource*, GTlsCertificate*, GTlsCertificateFlags flags, gpointer data) {
        const auto& w = *static_cast<const Watched*>(data);
        w.owner->ended(w, false);
        if (!w.frame_url) return;
        w.owner->report(w, {Kind::failed, 0, 0, certificate_error(flags),
                            "TLS certificate flags " + std::to_string(static_cast<int>(flags)),
                            w.at, w.redirects > 0});
      },
      &watched));
  watched.connections.push_back(connect(
      resource, "finished",
      +[](WebKitWebResource* resource, gpointer data) {
        auto* w = static_cast<Watched*>(data);
        FrameRequests* owner = w->owner;
        owner->ended(*w, false);
        if (w->frame_url) owner->report_finished(w->number, resource);
        owner->forget(w);  // its handlers go with it, this one's after it returns
      },
      &watched));
  if (frame_url) report(watched, {Kind::started});
}

}  // namespace shell::gtk
