// The page API. Its value is a function that the native side calls at the start of every document
// of a window's own page, in the top frame only, before the page's own scripts, with `send`: the
// one way to the native side, which exists nowhere else (no global, no message channel). Frames
// of other origins cannot reach this window's objects; the application's own origin reaches them
// through `parent`, as it may. The native side fills in the global's name.
//
// Nothing here passes through what a page script can patch: every global is taken now, before the
// page's scripts run; no object with a prototype is built or written for a call; the arguments go
// to `send` as they are, which turns them into JSON or bytes itself, and answers through the
// promise's own resolve and reject with a value it made from JSON itself.
((send) => {
  "use strict";
  const PromiseType = Promise;
  const DataViewType = DataView;
  const Uint8ArrayType = Uint8Array;
  const StringType = String;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;

  function invoke(name, args) {
    return new PromiseType((resolve, reject) => {
      // A DataView is the one view of a buffer that `send` cannot read: its bytes as a Uint8Array.
      const body =
        args instanceof DataViewType
          ? new Uint8ArrayType(args.buffer, args.byteOffset, args.byteLength)
          : args;
      // Arguments that JSON cannot carry make `send` throw, which rejects the promise.
      send(StringType(name), body, resolve, reject);
    });
  }

  // Event callbacks by number. The native side calls in under a name that only it and this
  // script know; frames have window objects of their own and never see this one's.
  // No prototype, so that no page script can hook its reads and writes.
  const callbacks = Object.create(null);
  let nextCallback = 1;
  defineProperty(window, "@CALLBACKS@", {
    value: (handler, message) => {
      const callback = callbacks[handler];
      if (callback) callback(message);
    },
    writable: false,
    enumerable: false,
    configurable: false,
  });

  const plugin = (module, command, args) => invoke(`plugin:${module}|${command}`, args);

  const event = freeze({
    // Resolves with a function that stops the listening.
    async listen(name, callback, options) {
      const target = options ? options.target : undefined;
      const handler = nextCallback++;
      callbacks[handler] = callback;
      let id;
      try {
        id = await plugin("event", "listen", { event: name, target, handler });
      } catch (error) {
        delete callbacks[handler];
        throw error;
      }
      return () => {
        delete callbacks[handler];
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
  defineProperty(window, "@GLOBAL@", {
    value: api,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})
