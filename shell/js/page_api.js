// The page API: installed by the native side at the start of every top-level document, before the
// page's own scripts. The native side fills in the global's name, the channel and this run's key.
(() => {
  "use strict";
  // A popup that a page opened shares the window's page scripts in WebKit, but it is not the
  // window's page: it gets no page API (it always has an opener; the window's page never does).
  if (window.opener) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers["@CHANNEL@"];
  if (!channel) return;
  // Taken now, so that no later script can swap the channel and read the key.
  const post = channel.postMessage.bind(channel);
  const key = "@KEY@";
  const parse = JSON.parse;
  const stringify = JSON.stringify;

  function bytesOf(value) {
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (ArrayBuffer.isView(value)) {
      return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    }
    return null;
  }

  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      const bytes = bytesOf(args);
      const message = { key, name: String(name) };
      if (bytes) message.bytes = bytes;
      else message.args = args === undefined ? {} : args;
      post(stringify(message)).then((text) => {
        const answer = parse(text);
        if (answer.ok) resolve(answer.value);
        else reject(answer.value);
      }, reject);
    });
  }

  // Not frozen yet: the plug-ins' page scripts attach their modules, and the shell's last page
  // script freezes it before the page's own scripts run.
  const api = { invoke, core: Object.freeze({ invoke }) };
  Object.defineProperty(window, "@GLOBAL@", {
    value: api,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
