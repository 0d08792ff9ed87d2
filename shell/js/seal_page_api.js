// The last page script: the plug-ins' scripts have attached their modules to the page API, and
// from here on, when the page's own scripts run, nothing can add, remove or replace one.
(() => {
  "use strict";
  const api = window["@GLOBAL@"];
  if (api) Object.freeze(api);
})();
