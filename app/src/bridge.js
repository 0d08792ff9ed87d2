// Evaluated once in the host page's document at start-up. It gives the host page's own scripts
// four functions, starts a window drag for presses near the top edge, carries the remote
// application's frame messages to the native commands, and answers its "hello".
//
// The host page listens for the same messages and presses. Whichever listener sees an event
// first marks it, and the other leaves a marked event alone, so each message and each press
// reaches its command once. After a reload this script is gone and the host page's own
// listeners carry everything.
(function () {
  "use strict";
  const frameOrigin = "@QUILLMOOR_FRAME_ORIGIN@";
  const sent = Symbol.for("quillmoor.command-sent");
  const dragBand = 40;
  // The frame messages and their commands, shared with the host page's own listener.
  const frameMessages = @QUILLMOOR_FRAME_MESSAGES@;

  function call(name, args) {
    // Nobody waits for or reads the answer.
    window.quillmoor.invoke(name, args).catch(() => {});
  }

  function claim(event) {
    if (event[sent]) return false;
    event[sent] = true;
    return true;
  }

  window.closeApp = function () { call("close_app"); };
  window.minimizeApp = function () { call("minimize_app"); };
  window.startDrag = function () { call("start_drag"); };
  window.openUrl = function (url) { call("open_url", { url: url }); };

  document.addEventListener("mousedown", (event) => {
    if (event.clientY <= dragBand && claim(event)) call("start_drag");
  });

  window.addEventListener("message", (event) => {
    // The host page shares the remote application's origin: its own messages are not the
    // remote application's.
    if (event.origin !== frameOrigin || event.source === window) return;
    const word = frameMessages.read(event.data);
    if (!word) return;
    if (word.hello) {
      // Answered here, to the asking frame and only while it is on the remote origin.
      if (event.source && claim(event)) event.source.postMessage(frameMessages.hello, frameOrigin);
      return;
    }
    if (claim(event)) call(word.command, word.args);
  });
})();
