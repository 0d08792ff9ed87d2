// What the sample application's pages share: their style, the head they start with, and the
// script of their buttons, their local storage counter and the control channel's loop (it runs
// the scripts queued with `run` and posts their outcome, see sample_server.h).
#pragma once

#include <string>
#include <string_view>

namespace sample_app {

// Supplies the text that a page's HTML is joined from. A caller starts with page_head, adds markup
// that opens its own body, may append kScript, and closes body and html itself. The script needs
// an element with id status in that markup, and last-message too if the page has one of its action
// buttons; the storage and cookie elements are optional. Once loaded, it keeps asking
// /__control/next: a 200 answer is started without waiting for its outcome, a 204 is followed by
// the next request at once, and any other status or a failed request waits 500 ms first.
inline constexpr std::string_view kStyle = R"(<style>
:root { color-scheme: dark; }
body { margin: 0; background: #1d1e21; color: #e3e3e6;
       font: 15px/1.5 system-ui, sans-serif; }
main { max-width: 40rem; margin: 3rem auto; padding: 0 1.5rem; }
h1 { font-weight: 600; font-size: 1.6rem; margin: 0 0 .5rem; }
#status { display: inline-block; padding: .15rem .6rem; border-radius: 1rem;
          background: #2e3035; color: #b9bcc4; }
.actions { display: flex; gap: .6rem; margin: 1.5rem 0; }
button { font: inherit; color: inherit; background: #34363c; border: 1px solid #4a4d55;
         border-radius: .4rem; padding: .4rem 1rem; cursor: pointer; }
button:hover { background: #3e4148; }
a { color: #8fb4ff; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: .3rem 1.2rem; }
dt { color: #9a9da5; }
dd { margin: 0; font-family: ui-monospace, monospace; }
</style>
)";

// Shared by the pages: the buttons, the local storage counter, and the control loop that lets
// tests drive a loaded page.
inline constexpr std::string_view kScript = R"(<script>
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // keepalive lets a request outlive the page, e.g. when a script navigates it away.
  const post = (path, body, type) => fetch(path, {
    method: "POST", body, keepalive: true, headers: {"Content-Type": type}});
  const log = (text) => post("/__control/log", String(text), "text/plain").catch(() => {});

  const actions = [
    ["minimize", "minimize"],
    ["close", "close"],
    ["open-url", {type: "openUrl", url: "https://example.org/opened-from-sample"}],
  ];
  for (const [id, message] of actions) {
    const button = $(id);
    if (!button) continue;
    button.addEventListener("click", () => {
      parent.postMessage(message, "*");
      $("last-message").textContent = JSON.stringify(message);
      log("sent " + JSON.stringify(message));
    });
  }
  window.addEventListener("message", (event) => log("message " + JSON.stringify(event.data)));

  let visits = null;
  if ($("storage")) {
    try {
      visits = (parseInt(localStorage.getItem("sample-visits"), 10) || 0) + 1;
      localStorage.setItem("sample-visits", String(visits));
      $("storage").textContent = String(visits);
    } catch (e) {
      $("storage").textContent = "unavailable: " + e;
    }
  }

  const AsyncFunction = (async () => {}).constructor;
  async function run(command) {
    let ok = true;
    let value;
    try {
      value = await new AsyncFunction(command.js)();
    } catch (e) {
      ok = false;
      value = String(e);
    }
    let body;
    try {
      body = JSON.stringify({id: command.id, ok, value: value === undefined ? null : value});
    } catch (e) {
      body = JSON.stringify({id: command.id, ok, value: String(value)});
    }
    try {
      await post("/__control/result", body, "application/json");
    } catch (e) {
      log("result " + command.id + " not delivered: " + e);
    }
  }
  async function poll() {
    for (;;) {
      try {
        const response = await fetch("/__control/next", {cache: "no-store"});
        if (response.status === 200) {
          run(await response.json());
          continue;
        }
        if (response.status === 204) continue;
      } catch (e) {
        // The server may be refusing or restarting; try again shortly.
      }
      await sleep(500);
    }
  }

  // Started only once loaded: a pending long poll must never hold up the load event.
  window.addEventListener("load", () => {
    $("status").textContent = "ready";
    const cookie = $("cookie") ? " cookie=" + $("cookie").textContent : "";
    log("load " + location.pathname + (visits === null ? "" : " visits=" + visits) + cookie);
    poll();
    // For the benchmarks' start-up phases: this document's navigation record and, when the page
    // that frames it is of this origin, that page's, each with its start on the wall clock.
    setTimeout(() => {
      const record = (w) => {
        const entry = w.performance.getEntriesByType("navigation")[0];
        return {timeOrigin: w.performance.timeOrigin, ...(entry ? entry.toJSON() : {})};
      };
      const timing = {frame: record(window)};
      try {
        if (parent !== window) timing.parent = record(parent);
      } catch (e) {
        // A page of another origin frames this one.
      }
      log("timing " + JSON.stringify(timing));
    }, 0);
  });
})();
</script>
)";

// Returns the document up to and including the closing head tag, with html still open, so the next
// text must be the body and the caller must end with the closing body and html tags, as
// answer_page does. The title is copied as HTML, so a character such as & or < has to arrive
// already written as an entity.
inline std::string page_head(std::string_view title) {
  // The doctype has to be the very first text, or browsers lay the page out in quirks mode. The
  // empty data: icon keeps them from requesting /favicon.ico from the server.
  std::string out = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>)";
  // The literal above ends right at the opening tag, so page_head("Typing") gives
  // <title>Typing</title> with no stray whitespace. A page's script may still replace it:
  // /own/page?via=blank starts as "New windows" and becomes "Own page blank".
  out += title;
  out += "</title>\n";
  // Appending takes the string_view as it is; callers that join kScript with + have to wrap it in
  // std::string first.
  out += kStyle;
  out += "</head>\n";
  return out;
}

}  // namespace sample_app
