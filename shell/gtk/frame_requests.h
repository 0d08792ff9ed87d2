#pragma once
// The requests of a view for one URL (the frame URL), reported as they go: started, the
// response's status, a failure in plain terms, finished. `resource-load-started` sees every
// request of the view, the frames' documents among them; the load events of the view itself tell
// only of the top-level document.
//
// The web view ends a request whose connection closed half way through the body as it ends a
// whole one, so a finished request is reported with what the frame's document itself recorded of
// its body, held against the length that its response declared.

#include <webkit/webkit.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/frame_requests.h"

namespace shell::gtk {

class FrameRequests {
 public:
  using Sink = std::function<void(const FrameRequestReport&)>;
  FrameRequests(WebKitWebView* view, std::string url, Sink sink);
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

  WebKitWebView* view_;  // owns this
  std::string url_;
  std::string also_;
  Sink sink_;
  Ref<GCancellable> cancel_ = Ref<GCancellable>::adopt(g_cancellable_new());
  std::uint64_t next_ = 1;
  std::list<Watched> watched_;  // stable addresses: the signal handlers hold them
  SignalConnection started_;
};

// A failed request's error, in plain terms.
LoadError load_error(const GError* error);
LoadError certificate_error(GTlsCertificateFlags flags);

}  // namespace shell::gtk
