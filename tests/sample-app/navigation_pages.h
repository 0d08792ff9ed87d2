// The sample application's pages for links, popups and navigations that leave it:
//   /links   a page with a target="_blank" link, a link within the application, a link to a
//            second loopback origin (https://localhost:<same port>) and one to it with
//            target="_top", a button that opens a sign-in popup (and one with noopener), one
//            that opens a plain new window, and one that sets top.location to the second origin
//   /signin  the sign-in popup: it reports what it can reach, posts "signed-in" to its opener,
//            and closes itself when the opener posts "close"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

// The page's own head and body, without the shared script; nothing for other paths.
inline std::optional<std::string> navigation_page(std::string_view path) {
  if (path == "/links") {
    return R"(<body>
<main>
<h1>Links</h1>
<p id="status" role="status">loading</p>
<p><a id="blank-link" href="https://example.org/new-window" target="_blank">New window</a></p>
<p><a id="same-link" href="/page2">Second page</a></p>
<p><a id="foreign-link" href="/">Another site</a></p>
<p><a id="top-link" href="/" target="_top">Another site, in the whole window</a></p>
<div class="actions">
<button id="signin" type="button">Sign in</button>
<button id="signin-noopener" type="button">Sign in without an opener</button>
<button id="open-plain" type="button">Open plain window</button>
<button id="top-nav" type="button">Take over the window</button>
</div>
<dl><dt>Last message</dt><dd id="last-message">none</dd></dl>
</main>
<script>
"use strict";
(() => {
  const foreign = "https://localhost:" + location.port + "/page2";
  document.getElementById("foreign-link").href = foreign;
  document.getElementById("top-link").href = foreign + "?top";
  window.foreignUrl = foreign;
  document.getElementById("signin").addEventListener("click", () => {
    window.signinPopup = window.open("/signin", "login", "width=500,height=600");
  });
  document.getElementById("signin-noopener").addEventListener("click", () => {
    window.open("/signin?noopener", "login", "noopener,width=500,height=600");
  });
  document.getElementById("open-plain").addEventListener("click", () => {
    window.open("https://example.org/plain-window");
  });
  document.getElementById("top-nav").addEventListener("click", () => {
    top.location = foreign + "?clicked";
  });
})();
</script>
)";
  }
  if (path == "/signin") {
    return R"(<body>
<main><h1>Sign in</h1><p id="status">signing in</p></main>
<script>
"use strict";
(() => {
  const reach = "api=" + typeof window.quillmoor + " bridge=" + typeof window.openUrl +
      " opener=" + (window.opener ? "yes" : "no");
  fetch("/__control/log", {method: "POST", body: "signin " + reach, keepalive: true});
  window.addEventListener("message", (event) => {
    if (event.data === "close") window.close();
  });
  if (window.opener) window.opener.postMessage({type: "signed-in"}, location.origin);
})();
</script>
)";
  }
  return std::nullopt;
}

}  // namespace sample_app
