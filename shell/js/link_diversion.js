// Link diversion: a click that would open a link in a new browsing context (target "_blank", or
// Ctrl or Shift held) goes to the user's default handler through the opener's open-URL command,
// within the opener's scope, instead of into the window. Installed in top-level documents only;
// the native side fills in the page API's global name.
(() => {
  "use strict";
  if (window.top !== window) return;
  const api = window["@GLOBAL@"];
  if (!api || typeof api.invoke !== "function") return;
  // Taken now, before the page's own scripts run, so that the page cannot swap what is used.
  const invoke = api.invoke;
  const Anchor = window.HTMLAnchorElement;
  const Url = window.URL;
  const parseUrl = (text) => {
    try {
      return new Url(text);
    } catch {
      return null;
    }
  };
  const schemes = ["http:", "https:", "mailto:", "tel:"];

  function divertedLink(event) {
    if (event.button !== 0 || event.metaKey || event.altKey || event.defaultPrevented) return null;
    // The nearest link with an address, as the click would follow it.
    const link = event
      .composedPath()
      .find((node) => node instanceof Anchor && node.hasAttribute("href"));
    if (!link) return null;
    if (link.getAttribute("target") !== "_blank" && !event.ctrlKey && !event.shiftKey) return null;
    const url = parseUrl(link.href);
    return url && schemes.includes(url.protocol) ? url.href : null;
  }

  // On the window and in the bubble phase: the page's own handlers have had the click first, and
  // a click they cancelled stays cancelled.
  window.addEventListener("click", (event) => {
    const url = divertedLink(event);
    if (!url) return;
    event.preventDefault();
    // A refusal (a URL outside the scope) opens nothing; the page has nothing to do about it.
    invoke("plugin:opener|open_url", { url }).catch(() => {});
  });
})();
