#pragma once
// The requests of a view for one URL (the frame URL), reported as they go: started, the
// response's status, a failure in plain terms, finished. `resource-load-started` sees every
// request of the view, the frames' documents among them; the load events of the view itself tell
// only of the top-level document.
//
// The web view ends a request whose connection closed half way through the body as it ends a
// whole one, so a finished request is reported with what the frame's document itself recorded of
// its body, held against the length that its response declared.
//
// A request that the web view cancels before any response is reported once a second look
// (document_probe.h) has found out why: the web view says the same of a refusal to be framed and
// of a redirect to plain http.

#include <webkit/webkit.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document_probe.h"
#include "gobject_ref.h"
#include "shell/context.h"
#include "shell/frame_requests.h"

namespace shell::gtk {

class FrameRequests {
 public:
  using Sink = std::function<void(const FrameRequestReport&)>;
  // `trusted`: the certificate the view's session pins, which the second look pins as well.
  FrameRequests(WebKitWebView* view, std::string url, Sink sink,
                std::optional<TrustedCertificate> trusted = std::nullopt);
  ~FrameRequests();
  FrameRequests(const FrameRequests&) = delete;
  FrameRequests& operator=(const FrameRequests&) = delete;

  // Watches the requests for `url` as well, until the next call: where a sign-in came back to,
  // which the frame loads next.
  void also_watch(std::string url);

 private:
  struct Watched {
    FrameRequests* owner = nullptr;
    std::uint64_t number = 0;
    int redirects = 0;
    std::string at;  // the URL it is on now, after its redirects
    Ref<WebKitWebResource> resource;
    std::vector<SignalConnection> connections;
  };
  void started(WebKitWebResource* resource, WebKitURIRequest* request);
  void report(const Watched& watched, FrameRequestReport report) const;
  void report_finished(std::uint64_t number, WebKitWebResource* resource);
  void finished(std::uint64_t number, bool cut_off) const;
  void forget(const Watched* watched);
  void failed(const Watched& watched, WebKitWebResource* resource, const GError* error);

  WebKitWebView* view_;  // owns this
  std::string url_;
  std::string also_;
  Sink sink_;
  std::optional<TrustedCertificate> trusted_;
  std::list<std::unique_ptr<DocumentProbe>> probes_;
  Ref<GCancellable> cancel_ = Ref<GCancellable>::adopt(g_cancellable_new());
  std::uint64_t next_ = 1;
  std::list<Watched> watched_;  // stable addresses: the signal handlers hold them
  SignalConnection started_;
};

// A failed request's error, in plain terms.
LoadError load_error(const GError* error);
LoadError certificate_error(GTlsCertificateFlags flags);

}  // namespace shell::gtk
