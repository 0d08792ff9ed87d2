// A page that keeps the application busy for as long as it is open, for the long-running memory
// benchmark: every second it replaces a large table, allocates a few megabytes and lets them go,
// and sends the frame messages that a chat application sends (the unread count, the greeting).
// A click anywhere opens the sign-in popup, which is closed as soon as it says it has signed in;
// each round is logged ("soak popup <n>"), and so is every minute ("soak minute <n>").
#pragma once

#include <string_view>

namespace sample_app {

// The page's body, without the shared script.
inline constexpr std::string_view kSoakPage = R"(<body>
<main>
<h1>Busy</h1>
<p id="status" role="status">loading</p>
<button id="popup" type="button"
  style="position:fixed;inset:0;width:100%;height:100%;opacity:0;cursor:default">Open</button>
<div id="rows"></div>
</main>
<script>
"use strict";
(() => {
  const say = (text) => fetch("/__control/log", {method: "POST", body: "soak " + text,
                                                  keepalive: true}).catch(() => {});
  const rows = document.getElementById("rows");
  let second = 0;
  setInterval(() => {
    second += 1;
    const table = document.createElement("table");
    for (let i = 0; i < 2000; i += 1) {
      const row = table.insertRow();
      for (let j = 0; j < 5; j += 1) row.insertCell().textContent = second + ":" + i + "." + j;
    }
    rows.replaceChildren(table);
    let garbage = [];
    for (let i = 0; i < 20000; i += 1) garbage.push({i, text: "item " + i + " of " + second});
    const buffer = new Uint8Array(4 << 20);
    buffer.fill(second & 255);
    garbage = null;
    parent.postMessage({type: "badge", count: second % 100}, "*");
    parent.postMessage({type: "hello"}, "*");
    if (second % 60 === 0) say("minute " + second / 60);
  }, 1000);

  let popups = 0;
  document.getElementById("popup").addEventListener("click", () => {
    window.open("/signin", "login", "width=500,height=600");
  });
  window.addEventListener("message", (event) => {
    if (event.origin !== location.origin || !event.data || event.data.type !== "signed-in") return;
    event.source.postMessage("close", location.origin);
    popups += 1;
    say("popup " + popups);
  });
})();
</script>
)";

}  // namespace sample_app
