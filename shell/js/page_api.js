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

  function settle(text) {
    const answer = parse(text);
    if (answer.ok) return answer.value;
    throw answer.value;
  }

  // The channel's own promise carries the answer: no second promise per call.
  function invoke(name, args) {
    let text;
    try {
      const bytes = bytesOf(args);
      const message = { key, name: String(name) };
      if (bytes) message.bytes = bytes;
      else message.args = args === undefined ? {} : args;
      text = stringify(message);
    } catch (error) {
      return Promise.reject(error);  // arguments that JSON cannot carry, as a rejection
    }
    return post(text).then(settle);
  }

  // Event callbacks by number. The native side calls in under a name that only it and this
  // script know; frames have window objects of their own and never see this one's.
  const callbacks = new Map();
  let nextCallback = 1;
  Object.defineProperty(window, "@CALLBACKS@", {
    value: (handler, message) => {
      const callback = callbacks.get(handler);
      if (callback) callback(message);
    },
    writable: false,
    enumerable: false,
    configurable: false,
  });

  const plugin = (module, command, args) => invoke(`plugin:${module}|${command}`, args);
  const freeze = Object.freeze;

  const event = freeze({
    // Resolves with a function that stops the listening.
    async listen(name, callback, options) {
      const target = options ? options.target : undefined;
      const handler = nextCallback++;
      callbacks.set(handler, callback);
      let id;
      try {
        id = await plugin("event", "listen", { event: name, target, handler });
      } catch (error) {
        callbacks.delete(handler);
        throw error;
      }
      return () => {
        callbacks.delete(handler);
        return plugin("event", "unlisten", { event: name, id });
      };
    },
    emit: (name, payload) => plugin("event", "emit", { event: name, payload }),
    emitTo: (target, name, payload) => plugin("event", "emit_to", { target, event: name, payload }),
  });

  // Each takes an optional label of another window; the caller's by default.
  const onWindow = (command) => (label) =>
    plugin("window", command, label === undefined ? {} : { label });
  const windowModule = freeze({
    labels: () => plugin("window", "get_all_windows", {}),
    innerSize: onWindow("inner_size"),
    outerSize: onWindow("outer_size"),
    innerPosition: onWindow("inner_position"),
    outerPosition: onWindow("outer_position"),
    scaleFactor: onWindow("scale_factor"),
    title: onWindow("title"),
    isVisible: onWindow("is_visible"),
    isFocused: onWindow("is_focused"),
    isMaximized: onWindow("is_maximized"),
    isMinimized: onWindow("is_minimized"),
    isFullscreen: onWindow("is_fullscreen"),
    currentMonitor: onWindow("current_monitor"),
    availableMonitors: () => plugin("window", "available_monitors", {}),
    toggleMaximize: onWindow("internal_toggle_maximize"),
    close: onWindow("close"),
    minimize: onWindow("minimize"),
    startDragging: onWindow("start_dragging"),
  });

  const onPath = (command) => (path) => plugin("path", command, { path });
  const path = freeze({
    resolveDirectory: (directory, path) => plugin("path", "resolve_directory", { directory, path }),
    resolve: (...paths) => plugin("path", "resolve", { paths }),
    join: (...paths) => plugin("path", "join", { paths }),
    normalize: onPath("normalize"),
    dirname: onPath("dirname"),
    extname: onPath("extname"),
    basename: (path, ext) => plugin("path", "basename", { path, ext }),
    isAbsolute: onPath("is_absolute"),
  });

  const onApp = (command) => () => plugin("app", command, {});
  const app = freeze({
    version: onApp("version"),
    name: onApp("name"),
    identifier: onApp("identifier"),
    bundleType: onApp("bundle_type"),
    shellVersion: onApp("shell_version"),
  });

  // Not frozen yet: the plug-ins' page scripts attach their modules, and the shell's last page
  // script freezes it before the page's own scripts run.
  const api = {
    invoke,
    core: freeze({ invoke }),
    event,
    window: windowModule,
    path,
    app,
  };
  Object.defineProperty(window, "@GLOBAL@", {
    value: api,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
