// The remote application's frame messages and the application commands they become, written once
// for both listeners of the host page: the bridge script's and the host page's own, which carries
// them alone after a reload. The build puts this expression into each.
//
// Its value reads a message's data: {command, args} for a command to call, {hello: true} for the
// message that asks which messages this client understands (the host page answers it), or null
// for anything else.
(() => {
  "use strict";
  const maxBadge = @QUILLMOOR_MAX_BADGE_COUNT@;
  const isCount = (value) => Number.isInteger(value) && value >= 0 && value <= maxBadge;

  // In the order the answer to "hello" lists them. A bare message is the string itself; any other
  // is an object whose `type` is its name. `args` takes the command's arguments from the message,
  // or null when the message is to be ignored.
  const messages = Object.freeze([
    { name: "close", bare: true, command: "close_app" },
    { name: "minimize", bare: true, command: "minimize_app" },
    { name: "openUrl", command: "open_url", args: (data) => ({ url: data.url }) },
    {
      name: "badge",
      command: "set_badge",
      args: (data) => (isCount(data.count) ? { count: data.count } : null),
    },
    { name: "attention", command: "request_attention" },
    { name: "hello" },
  ]);

  function read(data) {
    const bare = typeof data === "string";
    const name = bare ? data : data !== null && typeof data === "object" ? data.type : undefined;
    const message = messages.find((m) => m.name === name && Boolean(m.bare) === bare);
    if (!message) return null;
    if (!message.command) return { hello: true };
    const args = message.args ? message.args(data) : undefined;
    return args === null ? null : { command: message.command, args };
  }

  return Object.freeze({
    read,
    hello: Object.freeze({ type: "quillmoor", version: 1, messages: messages.map((m) => m.name) }),
    commands: Object.freeze(messages.filter((m) => m.command).map((m) => m.command)),
  });
})()
