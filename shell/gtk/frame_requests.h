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
//
// While the body of a request for the frame URL arrives, the frame's document is looked at once a
// second (from a world of its own in the window's page, which shares its origin): each time it
// has grown, or its parsing has moved on, that is reported as a sign that it is still moving. The
// web view reports no bytes per resource.
//
// Later documents of the frame: every request of the view for a frame's document (the web view
// marks it "Sec-Fetch-Dest: iframe", which no script can set) is followed to its end, but those
// are the documents of every frame, the frames inside the application among them. Which one is
// the application's frame's own is told by the web process: it reports each document that a
// frame just below the window's page begins (frame_document()), from a world that the framed
// page cannot reach. A refused one is begun empty at the address its request had got to, so a
// request cancelled before any response at that address, the latest for it, is the frame's, and
// is reported as `refused`.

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
#include "shell/seam/frame_requests.h"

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
  // The frame just below the window's page began a document at `url`.
  void frame_document(const std::string& url);

 private:
  struct SourceDeleter {
    void operator()(GSource* source) const {
      g_source_destroy(source);
      g_source_unref(source);
    }
  };
  struct Watched {
    FrameRequests* owner = nullptr;
    std::uint64_t number = 0;
    bool frame_url = false;  // for the frame URL: reported; any other is a frame's document
    int redirects = 0;
    std::string at;  // the URL it is on now, after its redirects
    Ref<WebKitWebResource> resource;
    std::vector<SignalConnection> connections;
    std::unique_ptr<GSource, SourceDeleter> looks;  // at its document, while its body arrives
    std::string seen;                               // what the last look saw of it
  };
  // How a frame's document request ended, kept for the web process's word on which frame it was.
  struct Ended {
    std::uint64_t number = 0;
    std::string at;
    bool redirected = false;
    bool refused = false;  // cancelled before any response
  };
  void track_document(const Watched& watched);
  void ended(const Watched& watched, bool refused);
  void look_at_document(std::uint64_t number);
  void looked(std::uint64_t number, const std::string& seen);
  Watched* find(std::uint64_t number);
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
  std::uint64_t latest_ = 0;    // the latest request for the frame URL
  std::list<Watched> watched_;  // stable addresses: the signal handlers hold them
  std::list<Ended> ended_;      // the latest few, newest last
  // A document the frame began before its request had ended: matched when it ends.
  std::optional<std::string> awaited_;
  SignalConnection started_;
};

// A failed request's error, in plain terms.
LoadError load_error(const GError* error);
LoadError certificate_error(GTlsCertificateFlags flags);

}  // namespace shell::gtk
