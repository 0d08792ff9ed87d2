// The page of typing and saving at once (/typing/form): a text field and a Save button. The
// field's value as it was when the button was pressed is logged, "typing pressed <value>" on its
// press and "typing clicked <value>" on its click, so a test can tell whether every key typed
// before the click had reached the field. Once drawn, the page logs "typing ready".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample_app {

// The page's own body, without the shared script; nothing for other paths.
inline std::optional<std::string> typing_page(std::string_view path) {
  if (path != "/typing/form") return std::nullopt;
  return R"(<body>
<style>
#name { position: fixed; left: 40px; top: 120px; width: 500px; height: 32px; font-size: 18px; }
#save { position: fixed; left: 600px; top: 110px; width: 200px; height: 60px; }
</style>
<input id="name" type="text" autocomplete="off" spellcheck="false" aria-label="Name">
<button id="save" type="button">Save</button>
<p id="status" role="status" hidden>loading</p>
<script>
"use strict";
(() => {
  const log = (text) => fetch("/__control/log", {method: "POST", body: "typing " + text,
                                                  keepalive: true}).catch(() => {});
  const name = document.getElementById("name");
  const save = document.getElementById("save");
  // The field keeps the keyboard, as a form's field does while its user saves with the mouse.
  save.addEventListener("mousedown", (event) => {
    event.preventDefault();
    log("pressed " + name.value);
  });
  save.addEventListener("click", () => log("clicked " + name.value));
  name.focus();
  requestAnimationFrame(() => requestAnimationFrame(() => log("ready")));
})();
</script>
)";
}

}  // namespace sample_app
