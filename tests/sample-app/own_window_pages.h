// The sample application's pages for the new windows it opens of its own origin and of another:
//   /own/opener  a page of the application (it runs the control channel's scripts) with a
//                target="_blank" link to /own/page, one to the same page on the second loopback
//                origin (https://localhost:<same port>), and buttons that open /own/page with
//                window.open(url), with window.open('') and its location set a moment later (on
//                this origin or the other), and with window.open('') left on no address; and
//                plain links to /own/page on both origins, for the context menu
//   /own/page    the page those open, titled "Own page <via>" by its `via` query: it reports
//                "own-window {via, signedIn, api, webkit}" to the control log, where signedIn
//                says whether its request carried the sign-in cookie, api and webkit what
//                `typeof` finds of the page API and of WebKit's message channels there
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

// The page's own body, without the shared script; nothing for other paths. `signed_in`: the
// request for it carried the sign-in cookie.
inline std::optional<std::string> own_window_page(std::string_view path, bool signed_in) {
  if (path == "/own/opener") {
    return R"(<body>
<main>
<h1>New windows</h1>
<p id="status" role="status">loading</p>
<p><a id="own-blank" href="/own/page?via=blank" target="_blank">Own page, new window</a></p>
<p><a id="foreign-blank" target="_blank">Another site, new window</a></p>
<p><a id="menu-own" href="/own/page?via=menu">Own page</a></p>
<p><a id="menu-foreign">Another site</a></p>
<div class="actions">
<button id="new-open-url" type="button">window.open(url)</button>
<button id="new-open-later" type="button">window.open(''), then its location</button>
<button id="new-open-later-foreign" type="button">window.open(''), then another site</button>
<button id="new-open-nowhere" type="button">window.open(''), and nothing</button>
</div>
</main>
<script>
"use strict";
(() => {
  const foreign = "https://localhost:" + location.port + "/own/page?via=";
  window.foreignPage = foreign;
  document.getElementById("foreign-blank").href = foreign + "foreign-blank";
  document.getElementById("menu-foreign").href = foreign + "menu-foreign";
  const later = (address) => {
    const opened = window.open("", "_blank");
    setTimeout(() => { opened.location = address; }, 300);
  };
  const on = (id, act) => document.getElementById(id).addEventListener("click", act);
  on("new-open-url", () => window.open("/own/page?via=open-url"));
  on("new-open-later", () => later("/own/page?via=open-later"));
  on("new-open-later-foreign", () => later(foreign + "open-later-foreign"));
  on("new-open-nowhere", () => { window.nowhere = window.open("", "_blank"); });
})();
</script>
)";
  }
  if (path == "/own/page") {
    std::string out = R"(<body>
<main><h1 id="heading">Own page</h1></main>
<script>
"use strict";
(() => {
  const via = new URLSearchParams(location.search).get("via") || "";
  document.title = "Own page " + via;
  const report = {via, signedIn: )";
    out += signed_in ? "true" : "false";
    out += R"(, api: typeof window.quillmoor, webkit: typeof window.webkit};
  fetch("/__control/log", {method: "POST", body: "own-window " + JSON.stringify(report),
      keepalive: true});
})();
</script>
)";
    return out;
  }
  return std::nullopt;
}

}  // namespace sample_app
