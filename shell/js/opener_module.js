// The opener's page module: the page API's `opener`, one function per command of the plug-in.
// The native side fills in the page API's global name.
(() => {
  "use strict";
  const api = window["@GLOBAL@"];
  // No page API here (a popup, a page that is not the window's own): nothing to attach to.
  if (!api) return;
  const invoke = api.invoke;
  const opener = Object.freeze({
    openUrl: (url) => invoke("plugin:opener|open_url", { url }),
    openPath: (path) => invoke("plugin:opener|open_path", { path }),
    revealItem: (path) => invoke("plugin:opener|reveal_item", { path }),
  });
  Object.defineProperty(api, "opener", {
    value: opener,
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
