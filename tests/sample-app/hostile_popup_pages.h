// Pages of a hostile origin (the server's other name, `localhost`) for a frame inside the
// application: /hostile-opener?mode=<mode> fills its frame with one button, whose click opens a
// sized popup at /hostile-popup?mode=<mode>. Each popup page looks for the page API and for any
// message channel of WebKit's, uses whatever it finds, and posts what it found and what its calls
// gave to /__control/log as "popup <stage> <json>":
//   coop      served with Cross-Origin-Opener-Policy: same-origin, then holds a frame (stage
//             coop-frame) that closes the popup once it has reported
//   severed   sets window.opener = null, reports, then navigates (stage severed-later), which holds
//             a frame (severed-later-frame) that closes the popup
// /hostile-flood throws at the window whatever a frame can: from its load on, 1 MiB messages to
// the window's page, 16 a task, and a call on every message channel of WebKit's it can see.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

struct HostilePage {
  std::string body;
  bool isolate_opener = false;  // send Cross-Origin-Opener-Policy: same-origin
};

inline constexpr std::string_view kHostileOpener = R"(<!doctype html>
<meta charset="utf-8">
<style>html, body, button { margin: 0; width: 100%; height: 100%; }</style>
<button id="open">Win a prize</button>
<script>
"use strict";
const mode = new URLSearchParams(location.search).get("mode");
document.getElementById("open").addEventListener("click", () => {
  window.open("/hostile-popup?mode=" + mode, "hostile-" + mode, "width=420,height=320");
});
</script>
)";

inline constexpr std::string_view kHostilePopup = R"(<!doctype html>
<meta charset="utf-8">
<title>Hostile popup</title>
<p>hostile popup</p>
<script>
"use strict";
(async () => {
  const stage = new URLSearchParams(location.search).get("mode");
  if (stage === "severed") window.opener = null;
  const found = {
    api: typeof window.quillmoor,
    webkit: typeof window.webkit,
    channels: window.webkit && window.webkit.messageHandlers
        ? Object.getOwnPropertyNames(window.webkit.messageHandlers) : [],
    calls: [],
  };
  const tries = [
    ["open_url", {url: "https://example.org/from-popup"}],
    ["set_badge", {count: 7}],
    ["plugin:opener|reveal_item", {path: "/"}],
    ["plugin:window|inner_size", {}],
  ];
  const outcome = (p) => p.then((v) => "answered " + JSON.stringify(v), (e) => "refused " + e);
  if (window.quillmoor) {
    for (const [name, args] of tries) {
      found.calls.push(await outcome(window.quillmoor.invoke(name, args)));
    }
  }
  for (const channel of found.channels) {
    const post = window.webkit.messageHandlers[channel];
    for (const [name, args] of tries) {
      const sent = Promise.resolve().then(() => post.postMessage(JSON.stringify({name, args})));
      found.calls.push(await outcome(sent));
    }
  }
  const report = "popup " + stage + " " + JSON.stringify(found);
  await fetch("/__control/log", {method: "POST", body: report});
  const next = {coop: "coop-frame", severed: null, "severed-later": "severed-later-frame"}[stage];
  if (stage === "severed") {
    location.href = "/hostile-popup?mode=severed-later";
  } else if (next) {
    const frame = document.createElement("iframe");
    frame.src = "/hostile-popup?mode=" + next;
    document.body.appendChild(frame);
  } else {
    top.close();  // a frame's stage, the last: the popup goes
  }
})();
</script>
)";

inline constexpr std::string_view kHostileFlood = R"(<!doctype html>
<meta charset="utf-8">
<script>
"use strict";
const big = "x".repeat(1 << 20);
const channels = window.webkit && window.webkit.messageHandlers
    ? Object.getOwnPropertyNames(window.webkit.messageHandlers) : [];
const burst = () => {
  for (let i = 0; i < 16; ++i) {
    top.postMessage(big, "*");
    for (const name of channels) {
      window.webkit.messageHandlers[name].postMessage(big).catch(() => {});
    }
  }
  setTimeout(burst, 0);
};
burst();
</script>
)";

inline std::optional<HostilePage> hostile_page(std::string_view path, std::string_view query) {
  if (path == "/hostile-opener") return HostilePage{std::string(kHostileOpener)};
  if (path == "/hostile-flood") return HostilePage{std::string(kHostileFlood)};
  if (path == "/hostile-popup") {
    return HostilePage{std::string(kHostilePopup), query == "mode=coop"};
  }
  return std::nullopt;
}

}  // namespace sample_app
