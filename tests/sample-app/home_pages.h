// The sample application's own pages:
//   /        the start page (buttons that post to the window, links to a new window and to
//            /page2, the session cookie and the visit counter); it sets the session cookie
//   /page2   a second page with a link back
//   /widget  a page for a frame of another origin inside the application (an advertisement, a
//            widget): it runs each script that its parent posts it
#pragma once

#include <string>
#include <string_view>

#include "page_chrome.h"

namespace sample_app {

// A page for a frame of another origin inside the application (an advertisement, a widget): it
// runs each script that its parent posts it ({run, id}) and posts back {widget: {id, ok, value}}.
inline constexpr std::string_view kWidgetPage = R"(<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Widget</title></head>
<body>
<script>
"use strict";
(() => {
  const AsyncFunction = (async () => {}).constructor;
  window.addEventListener("message", async (event) => {
    const data = event.data;
    if (event.source !== parent || !data || typeof data.run !== "string") return;
    let ok = true;
    let value;
    try {
      value = await new AsyncFunction(data.run)();
    } catch (e) {
      ok = false;
      value = String(e);
    }
    parent.postMessage({widget: {id: data.id, ok, value: value === undefined ? null : value}}, "*");
  });
  parent.postMessage({widget: "ready"}, "*");
})();
</script>
</body>
</html>
)";

inline std::string main_page(bool has_cookie) {
  std::string out = page_head("Sample remote application");
  out += R"(<body>
<main>
<h1>Sample remote application</h1>
<p id="status" role="status">loading</p>
<div class="actions">
<button id="minimize" type="button">Minimize</button>
<button id="close" type="button">Close</button>
<button id="open-url" type="button">Open URL</button>
</div>
<p><a id="blank-link" href="https://example.org/new-window" target="_blank">Open in a new window</a>
&middot; <a id="page2-link" href="/page2">Second page</a></p>
<dl>
<dt>Session cookie</dt><dd id="cookie">)";
  out += has_cookie ? "present" : "absent";
  out += R"(</dd>
<dt>Visits</dt><dd id="storage">unknown</dd>
<dt>Last message</dt><dd id="last-message">none</dd>
</dl>
</main>
)";
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}

inline std::string second_page() {
  std::string out = page_head("Sample remote application: second page");
  out += R"(<body>
<main>
<h1>Second page</h1>
<p id="status" role="status">loading</p>
<p><a id="home-link" href="/">Back to the start</a></p>
<dl><dt>Last message</dt><dd id="last-message">none</dd></dl>
</main>
)";
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace sample_app
