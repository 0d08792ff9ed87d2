// The window module: what a page may ask about its window, another window or the monitors, and
// the few operations that the access rules grant one by one. Sizes and positions are in physical
// pixels; `scale` turns them into the page's CSS pixels.

#include <algorithm>
#include <memory>

#include "command_table.h"
#include "core_modules.h"
#include "module_plugin.h"

namespace shell {

namespace {

// The grant shared by the rows that only read, and by internal_toggle_maximize, which does change
// the window. The close, minimize and start_dragging rows at the table's end name a grant of their
// own instead, so a page holding just this one cannot call them.
constexpr std::string_view kWindow = "core:window:default";

// The braces hold pairs that start with a string, which the JSON library turns into an object, not
// an array of arrays.
Json point(ScreenPoint p) {
  return {{"x", p.x}, {"y", p.y}};
}
Json size(ScreenSize s) {
  return {{"width", s.width}, {"height", s.height}};
}
Json rect(const ScreenRect& r) {
  return {{"position", point(r.position)}, {"size", size(r.size)}};
}

// The monitor's full area lies flat in the object, as `position` and `size` beside the name; the
// work area is nested as a rectangle of its own. A monitor without a name keeps the `name` key,
// with null.
Json monitor(const Monitor& m) {
  Json out = rect(m.area);
  out["name"] = m.name ? Json(*m.name) : Json(nullptr);
  out["scaleFactor"] = m.scale;
  out["workArea"] = rect(m.work_area);
  return out;
}

// Null for a missing index and for one past the end: index 2 with two monitors, or index 0 with
// none. Callers can therefore pass an index on without checking it.
Json monitor_at(const ScreenFacts& screen, std::optional<std::size_t> index) {
  return index && *index < screen.monitors.size() ? monitor(screen.monitors[*index])
                                                  : Json(nullptr);
}

// The window a call acts on, while it exists: the one its optional `label` names, else the
// caller's.
Expected<std::shared_ptr<WindowBackend>> target(CoreModules& modules, const Invocation& call,
                                                const CallArgs& args) {
  auto window = target_window(call, args, modules.services());
  if (!window) return window.error();
  // A handle can be found while its window is already gone, so finding one is not enough. The
  // pointer returned here shares ownership, which keeps the backend alive for as long as the
  // caller holds it.
  auto backend = window.value().lock();
  if (!backend) return Error{"window not found"};
  return backend;
}

// The screen as the caller's window sees it; any open window's, when the caller has none.
ScreenFacts screen(CoreModules& modules, const Invocation& call) {
  if (auto own = call.window.lock()) return own->screen();
  for (const Window& window : modules.services().windows()) {
    if (auto backend = window.lock()) return backend->screen();
  }
  // With no live window to ask, callers go on with default facts; the commands built on this
  // report no error for it.
  return {};
}

// Makes a command handler out of a reader that knows nothing of labels or errors. The reader is a
// template argument, so it must capture nothing, and each row gets its own function with the
// signature that the table's handlers share.
template <auto read>
Expected<Json> query(CoreModules& modules, Invocation& call, const CallArgs& args) {
  auto window = target(modules, call, args);
  if (!window) return window.error();
  return read(*window.value());
}

// The counterpart of query for the separately granted operations. It goes through the Window
// handle without locking the backend itself, and learns from the operation's result whether the
// window was gone. Any other result reaches the page as null.
template <WindowOp (Window::*op)() const>
Expected<Json> operation(CoreModules& modules, Invocation& call, const CallArgs& args) {
  auto window = target_window(call, args, modules.services());
  if (!window) return window.error();
  if ((window.value().*op)() == WindowOp::window_gone) return Error{"window not found"};
  return Json(nullptr);
}

// The argument shape of the rows that act on one window. The label may be left out, and the call
// then concerns the caller's own window.
constexpr std::string_view kLabel = "{label?: string}";

// A row holds the module, the command, the grants that admit it, the shapes of its arguments and
// result as text, and the handler. The two shapes are descriptions only: a handler reads and
// checks its arguments itself, so a change to one needs the same change to the other.
const CommandSpec kRows[] = {
    {"window",
     "get_all_windows",
     {kWindow},
     "{}",
     "string[]",
     [](CoreModules& modules, Invocation&, const CallArgs&) -> Expected<Json> {
       // Made as an array from the start: a default Json is null, and a page would get that
       // instead of [] when there are no windows.
       Json labels = Json::array();
       for (const Window& window : modules.services().windows()) labels.push_back(window.label());
       return labels;
     }},
    {"window",
     "scale_factor",
     {kWindow},
     kLabel,
     "number",
     query<[](WindowBackend& w) { return Json(w.geometry().scale); }>},
    {"window",
     "inner_position",
     {kWindow},
     kLabel,
     "{x, y}",
     query<[](WindowBackend& w) { return point(w.geometry().inner_position); }>},
    {"window",
     "outer_position",
     {kWindow},
     kLabel,
     "{x, y}",
     query<[](WindowBackend& w) { return point(w.geometry().outer_position); }>},
    {"window",
     "inner_size",
     {kWindow},
     kLabel,
     "{width, height}",
     query<[](WindowBackend& w) { return size(w.geometry().inner_size); }>},
    {"window",
     "outer_size",
     {kWindow},
     kLabel,
     "{width, height}",
     query<[](WindowBackend& w) { return size(w.geometry().outer_size); }>},
    {"window",
     "is_fullscreen",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().fullscreen); }>},
    {"window",
     "is_minimized",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().minimized); }>},
    {"window",
     "is_maximized",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().maximized); }>},
    {"window",
     "is_focused",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().focused); }>},
    {"window",
     "is_decorated",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().decorated); }>},
    {"window",
     "is_resizable",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().resizable); }>},
    {"window",
     "is_maximizable",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().maximizable); }>},
    // Every window may be minimised by the user.
    {"window",
     "is_minimizable",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend&) { return Json(true); }>},
    {"window",
     "is_closable",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().closable); }>},
    {"window",
     "is_visible",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().visible); }>},
    {"window",
     "is_enabled",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend& w) { return Json(w.state().enabled); }>},
    // Stacking is the window manager's: a window cannot ask to stay on top.
    {"window",
     "is_always_on_top",
     {kWindow},
     kLabel,
     "boolean",
     query<[](WindowBackend&) { return Json(false); }>},
    {"window",
     "title",
     {kWindow},
     kLabel,
     "string",
     query<[](WindowBackend& w) { return Json(w.state().title); }>},
    {"window",
     "theme",
     {kWindow},
     kLabel,
     "\"light\" | \"dark\"",
     query<[](WindowBackend& w) { return Json(w.state().dark_theme ? "dark" : "light"); }>},
    {"window", "current_monitor", {kWindow}, kLabel, "monitor | null", query<[](WindowBackend& w) {
       // One snapshot supplies both the list and the index into it, so the index cannot point into
       // a list read at another moment.
       const ScreenFacts screen = w.screen();
       return monitor_at(screen, screen.current);
     }>},
    // Without a notion of a primary monitor, the first one stands in for it.
    {"window", "primary_monitor", {kWindow}, kLabel, "monitor | null", query<[](WindowBackend& w) {
       const ScreenFacts screen = w.screen();
       // Falling back to 0 is fine even with no monitors, since monitor_at checks the range and
       // answers null.
       return monitor_at(screen, screen.primary.value_or(0));
     }>},
    {"window",
     "monitor_from_point",
     {kWindow},
     "{x: number, y: number}",
     "monitor | null",
     [](CoreModules& modules, Invocation& call, const CallArgs& args) -> Expected<Json> {
       // x is judged before y, so when both are bad the page hears about x alone.
       auto x = args.number("x");
       if (!x) return x.error();
       auto y = args.number("y");
       if (!y) return y.error();
       // Beyond any screen's size a point is on no monitor; clamping keeps the cast defined.
       const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
       // The cast drops the fraction towards zero: 1919.9 becomes 1919 and -0.5 becomes 0. A value
       // such as 1e12 ends up at 1000000000.
       const ScreenPoint at{clamp(x.value()), clamp(y.value())};
       // The loop binds to a data member of the returned temporary, which keeps the whole
       // ScreenFacts alive until the loop ends. Where areas overlap, as with mirrored monitors,
       // the first in the list wins.
       for (const Monitor& m : screen(modules, call).monitors) {
         if (m.area.contains(at)) return monitor(m);
       }
       return Json(nullptr);
     }},
    {"window",
     "available_monitors",
     {kWindow},
     "{}",
     "monitor[]",
     [](CoreModules& modules, Invocation& call, const CallArgs&) -> Expected<Json> {
       Json out = Json::array();
       for (const Monitor& m : screen(modules, call).monitors) out.push_back(monitor(m));
       return out;
     }},
    {"window",
     "cursor_position",
     {kWindow},
     "{}",
     "{x, y}",
     [](CoreModules& modules, Invocation& call, const CallArgs&) -> Expected<Json> {
       return point(screen(modules, call).pointer);
     }},
    // The window system maximises only what it may resize.
    {"window", "internal_toggle_maximize", {kWindow}, kLabel, "null", query<[](WindowBackend& w) {
       // Read once, so that the whole decision rests on one state.
       const WindowState state = w.state();
       // Tested before the two permissions, so a maximised window can be restored even if it may
       // no longer be resized or maximised.
       if (state.maximized) {
         w.unmaximize();
       } else if (state.maximizable && state.resizable) {
         w.maximize();
       }
       // The same answer whether the window changed or not; a page that needs to know asks
       // is_maximized.
       return Json(nullptr);
     }>},

    // Granted one by one.
    {"window",
     "close",
     {"core:window:allow-close"},
     kLabel,
     "null",
     operation<&Window::request_close>},
    {"window",
     "minimize",
     {"core:window:allow-minimize"},
     kLabel,
     "null",
     operation<&Window::minimize>},
    {"window",
     "start_dragging",
     {"core:window:allow-start-dragging"},
     kLabel,
     "null",
     operation<&Window::start_drag>},
};

}  // namespace

// The span refers to a static array, so it stays valid for the whole run and callers need no copy.
std::span<const CommandSpec> window_commands() {
  return kRows;
}

}  // namespace shell
