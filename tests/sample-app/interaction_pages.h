// Pages for the interaction benchmark (bench/interaction.sh): one as heavy to lay out and paint as
// a web framework's admin list of records, one plain, each long enough to scroll for seconds.
// Both carry the same toolbar, fixed at the top, which the benchmark finds on the screen by its
// colours alone, so it needs nothing from the program that shows the page:
//   - the search field (a text field: a search field would draw its clear button as the text
//     does): a magenta border, black dots on white, no caret and no focus ring, so
//     that only typed characters change its pixels (each "." is one run of dark columns);
//   - Save: cyan; a click logs "interaction save <characters in the field>", empties the field
//     and turns the flag over, and the field keeps the keyboard;
//   - the flag: a yellow border round a box that is black or white.
// Once drawn, a page logs "interaction ready <page>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

namespace interaction_detail {

inline constexpr std::string_view kToolbar = R"(
<style>
#bench-bar { position: fixed; top: 48px; left: 24px; z-index: 10; display: flex; gap: 16px;
             align-items: center; padding: 8px; background: #f2f2f2; }
#q { width: 600px; height: 30px; box-sizing: border-box; border: 2px solid #ff00ff;
     border-radius: 0; padding: 0 6px; background: #ffffff; color: #000000;
     caret-color: transparent;
     outline: none; font: 18px/26px "DejaVu Sans Mono", monospace; letter-spacing: 3px; }
#save { width: 90px; height: 30px; border: none; border-radius: 0; background: #00ffff;
        color: #000000; font: 15px sans-serif; }
#flag { width: 30px; height: 30px; box-sizing: border-box; border: 4px solid #ffff00;
        background: #000000; }
#flag.on { background: #ffffff; }
</style>
<div id="bench-bar"><input id="q" type="text" name="q" autocomplete="off" spellcheck="false"
  aria-label="Search"><button id="save" type="button">Save</button><div id="flag"></div></div>
<script>
"use strict";
(() => {
  const log = (text) => fetch("/__control/log", {method: "POST", body: "interaction " + text,
                                                  keepalive: true}).catch(() => {});
  const q = document.getElementById("q");
  const save = document.getElementById("save");
  // The field keeps the keyboard: keys that come after a click land in it, and the next click
  // counts them.
  save.addEventListener("mousedown", (event) => event.preventDefault());
  save.addEventListener("click", () => {
    log("save " + q.value.length);
    q.value = "";
    document.getElementById("flag").classList.toggle("on");
  });
  window.interactionReady = (name) => {
    requestAnimationFrame(() => requestAnimationFrame(() => log("ready " + name)));
  };
})();
</script>
)";

inline constexpr std::string_view kAdminPage = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Select book to change | Library admin</title>
<style>
body { margin: 0; font: 14px/1.45 "DejaVu Sans", sans-serif; color: #333; background: #fff; }
#header { height: 40px; padding: 0 40px; display: flex; align-items: center; gap: 24px;
          background: linear-gradient(#417690, #35627a); color: #ffc;
          box-shadow: 0 2px 6px rgba(0, 0, 0, .35); }
#header a { color: #fff; text-decoration: none; }
.breadcrumbs { position: relative; top: 56px; padding: 10px 40px; background: #79aec8;
               color: #c4dce8; }
.breadcrumbs a { color: #fff; }
#container { display: flex; margin-top: 72px; }
#nav { flex: 0 0 230px; border-right: 1px solid #eee; }
#nav table { width: 100%; border-collapse: collapse; margin-bottom: 12px; }
#nav caption { text-align: left; padding: 6px 10px; background: #79aec8; color: #fff;
               font-weight: 600; text-transform: uppercase; letter-spacing: .5px; }
#nav th, #nav td { padding: 5px 10px; border-bottom: 1px solid #eee; text-align: left; }
#nav a { color: #447e9b; text-decoration: none; }
#content { flex: 1; padding: 20px 40px; min-width: 0; }
#changelist { display: flex; gap: 20px; }
.results { flex: 1; overflow-x: auto; }
table.list { width: 100%; border-collapse: collapse; }
table.list thead th { position: sticky; top: 100px; background: #f6f6f6;
                      border-bottom: 1px solid #ddd; padding: 8px 6px; text-align: left;
                      font-size: 11px; text-transform: uppercase; color: #666; }
table.list td { padding: 7px 6px; border-bottom: 1px solid #eee; vertical-align: top;
                white-space: nowrap; overflow: hidden; text-overflow: ellipsis; max-width: 220px; }
table.list tbody tr:nth-child(even) { background: #f9f9f9; }
table.list tbody tr:hover { background: #ffc; }
table.list a { color: #447e9b; font-weight: 600; text-decoration: none; }
.badge { display: inline-block; padding: 1px 8px; border-radius: 9px; font-size: 11px;
         color: #fff; box-shadow: inset 0 -1px 0 rgba(0, 0, 0, .2); }
.s0 { background: #5b80b2; } .s1 { background: #70bf2b; } .s2 { background: #dd4646; }
.s3 { background: #e6a23c; }
#filter { flex: 0 0 220px; background: #f8f8f8; border-left: 1px solid #eee; }
#filter h3 { margin: 0; padding: 6px 12px; background: #79aec8; color: #fff; font-size: 12px; }
#filter ul { list-style: none; margin: 0; padding: 4px 12px 12px; }
#filter li { padding: 2px 0; }
#filter a { color: #666; text-decoration: none; }
.actions { padding: 8px 0 12px; display: flex; gap: 8px; align-items: center; }
select, .actions button { font: inherit; padding: 3px 8px; border: 1px solid #ccc;
                          border-radius: 4px; background: linear-gradient(#fff, #eee); }
.paginator { padding: 12px 0; border-top: 1px solid #eee; color: #666; }
</style></head>
<body>
<div id="header"><strong>Library administration</strong><span style="flex:1"></span>
<a href="#">View site</a> / <a href="#">Change password</a> / <a href="#">Log out</a></div>
<div class="breadcrumbs"><a href="#">Home</a> &rsaquo; <a href="#">Catalogue</a> &rsaquo;
Books</div>
)";

inline constexpr std::string_view kAdminBody = R"(
<div id="container"><div id="nav"></div>
<div id="content">
<h1 style="font-weight:300;color:#666;margin:64px 0 12px">Select book to change</h1>
<div id="changelist"><div class="results">
<div class="actions"><label>Action: <select><option>---------</option>
<option>Delete selected books</option><option>Mark as lent</option></select></label>
<button type="button">Go</button><span>0 of 400 selected</span></div>
<table class="list"><thead><tr><th><input type="checkbox"></th><th>Title</th><th>Author</th>
<th>Shelf</th><th>ISBN</th><th>Status</th><th>Added</th><th>Loans</th></tr></thead>
<tbody id="rows"></tbody></table>
<p class="paginator">400 books</p></div><div id="filter"></div></div></div></div>
<script>
"use strict";
(() => {
  const words = ["river", "garden", "atlas", "winter", "harbour", "lantern", "meadow", "copper",
                 "orchard", "compass", "silver", "thunder", "quiet", "northern", "paper"];
  const pick = (i, k) => words[(i * 7 + k * 3) % words.length];
  const cap = (w) => w[0].toUpperCase() + w.slice(1);
  const status = ["On shelf", "Lent", "Missing", "Reserved"];
  let rows = "";
  for (let i = 0; i < 400; i += 1) {
    rows += "<tr><td><input type=checkbox></td><td><a href=\"#\">The " + cap(pick(i, 1)) +
      " of " + cap(pick(i, 2)) + " " + cap(pick(i, 5)) + "</a></td><td>" + cap(pick(i, 3)) +
      " " + cap(pick(i, 4)) + "son</td><td>" + String.fromCharCode(65 + i % 26) + "-" +
      (i % 40) + "</td><td>978-" + (1000000000 + i * 7919) + "</td><td><span class=\"badge s" +
      (i % 4) + "\">" + status[i % 4] + "</span></td><td>2026-" + (1 + i % 12) + "-" +
      (1 + i % 28) + "</td><td>" + (i * 37 % 91) + "</td></tr>";
  }
  document.getElementById("rows").innerHTML = rows;
  let nav = "";
  for (const app of ["Catalogue", "Members", "Loans", "Accounts", "Sites", "Reports"]) {
    nav += "<table><caption>" + app + "</caption>";
    for (let k = 0; k < 5; k += 1) {
      nav += "<tr><th><a href=\"#\">" + cap(pick(k, app.length)) + "s</a></th>" +
        "<td><a href=\"#\">+ Add</a></td><td><a href=\"#\">Change</a></td></tr>";
    }
    nav += "</table>";
  }
  document.getElementById("nav").innerHTML = nav;
  let filter = "";
  for (const by of ["status", "shelf", "added", "author"]) {
    filter += "<h3>By " + by + "</h3><ul><li><a href=\"#\">All</a></li>";
    for (let k = 0; k < 8; k += 1) filter += "<li><a href=\"#\">" + cap(pick(k, by.length)) +
      "</a></li>";
    filter += "</ul>";
  }
  document.getElementById("filter").innerHTML = filter;
  window.addEventListener("load", () => window.interactionReady("admin"));
})();
</script>
</body></html>
)";

inline constexpr std::string_view kPlainPage = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Notes</title>
<style>body { margin: 0; padding: 110px 40px 40px; font: 15px/1.5 "DejaVu Sans", sans-serif;
              background: #fff; color: #222; }</style></head>
<body><main id="text"></main>
<script>
"use strict";
(() => {
  let text = "";
  for (let i = 0; i < 300; i += 1) {
    text += "<p>Note " + i + ". A plain paragraph of text that wraps over a line or two, so that " +
      "every step of a scroll brings other words under any column of the window.</p>";
  }
  document.getElementById("text").innerHTML = text;
  window.addEventListener("load", () => window.interactionReady("plain"));
})();
</script>
</body></html>
)";

}  // namespace interaction_detail

// The page at path, for /bench/admin and /bench/plain.
inline std::optional<std::string> interaction_page(std::string_view path) {
  using namespace interaction_detail;
  if (path == "/bench/admin") {
    return std::string(kAdminPage) + std::string(kToolbar) + std::string(kAdminBody);
  }
  if (path == "/bench/plain") {
    // The toolbar's script runs before the page's own, which calls it once loaded.
    std::string page(kPlainPage);
    page.insert(page.find("<main"), kToolbar);
    return page;
  }
  return std::nullopt;
}

}  // namespace sample_app
