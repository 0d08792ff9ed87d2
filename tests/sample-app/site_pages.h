// Pages of some site that the program shows in a window of its own or in the frame, for what the
// program says of where the user is:
//   /where/sign-in    redirects to /where/provider on https://localhost:<same port>: as the
//                     application's home (`home /where/sign-in`), a sign-in through a provider
//   /where/provider   a page that refuses to be framed, as a provider's does
//   /where/framing    a page that frames the address in its `frame` query
//   /where/<other>    a page that any site may frame
// Each is titled by its `title` query (document.title) and knows the server's plain-http origin
// as `window.plainOrigin` (the plain-http port is opened for the first of them). The provider
// and /where/controlled... run the scripts that the control channel queues, as the
// application's pages do: only while no other page of the server does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

struct SitePage {
  std::string redirect;  // answered with a redirect there when not empty
  std::string body;      // the page's body and script, without the head or the control script
  bool refuses_frames = false;
  bool controlled = false;  // with the control script
};

inline std::optional<SitePage> site_page(std::string_view path, int https_port, int http_port) {
  if (!path.starts_with("/where/")) return std::nullopt;
  if (path == "/where/sign-in") {
    return SitePage{"https://localhost:" + std::to_string(https_port) +
                        "/where/provider?title=" + "Quillmoor%20-%20Sign%20in",
                    "", false, false};
  }
  SitePage page;
  page.refuses_frames = path == "/where/provider";
  page.controlled = page.refuses_frames || path.starts_with("/where/controlled");
  page.body = R"(<body>
<main><h1 id="heading">Sign in</h1><p id="status" role="status">loading</p>
<form><label>Password <input id="password" type="password"></label></form></main>
<script>
"use strict";
(() => {
  const title = new URLSearchParams(location.search).get("title");
  if (title !== null) document.title = title;
  const inner = new URLSearchParams(location.search).get("frame");
  if (location.pathname === "/where/framing" && inner !== null) {
    const frame = document.createElement("iframe");
    frame.src = inner;
    document.body.appendChild(frame);
  }
  window.addEventListener("load", () => fetch("/__control/log", {method: "POST",
      body: "where loaded " + location.pathname, keepalive: true}));
  window.plainOrigin = "http://localhost:)";
  page.body += std::to_string(http_port);
  page.body += R"(";
})();
</script>
)";
  return page;
}

}  // namespace sample_app
