#pragma once
// A second look at a document that the web view cancelled before any response: one GET of its
// own to the same address, with the view's cookies and user agent, that follows no redirect and
// reads the status and headers only (the body is never read). The web view ends such a request in
// the same words whether the response forbade the frame or sent it on to plain http, and shows the
// program neither the response nor the redirect.
//
// TLS is verified as the view's network session verifies it: the system's trust, and a pinned
// certificate only for the hosts it is pinned for. The look is bounded in time and cancelled with
// this object; `done` is called once, unless this goes first.

#include <webkit/webkit.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "shell/context.h"
#include "shell/seam/frame_requests.h"

namespace shell::gtk {

class DocumentProbe {
 public:
  using Done = std::function<void(const SecondLook&)>;
  DocumentProbe(WebKitWebView* view, std::string url,
                const std::optional<TrustedCertificate>& trusted, std::chrono::milliseconds bound,
                Done done);
  ~DocumentProbe();
  DocumentProbe(const DocumentProbe&) = delete;
  DocumentProbe& operator=(const DocumentProbe&) = delete;

 private:
  struct SourceDeleter {
    void operator()(GSource* source) const {
      g_source_destroy(source);
      g_source_unref(source);
    }
  };
  void send(const char* cookies);
  void answered(SoupMessage* message, bool ok);
  void end(const SecondLook& look);
  bool accepts(GTlsCertificate* peer) const;

  std::string url_;
  std::string user_agent_;
  Ref<GTlsCertificate> pinned_;
  std::vector<std::string> pinned_hosts_;
  Done done_;
  Ref<GCancellable> cancel_ = Ref<GCancellable>::adopt(g_cancellable_new());
  Ref<SoupSession> session_;
  Ref<SoupMessage> message_;
  SignalConnection accept_;
  std::unique_ptr<GSource, SourceDeleter> deadline_;
  // Cleared when this goes: the async answers come after a cancel and must not reach it.
  std::shared_ptr<DocumentProbe*> alive_ = std::make_shared<DocumentProbe*>(this);
};

}  // namespace shell::gtk
