// The webview module: each window holds one web view, under the window's label.

#include "command_table.h"
#include "core_modules.h"

namespace shell {

namespace {

constexpr std::string_view kWebview = "core:webview:default";

// Finds a view by its window's label, which must be given: there is no falling back to the caller.
// An unknown label and a window whose backend is gone give the same error. The shared pointer
// returned keeps the backend alive while its geometry is read.
Expected<std::shared_ptr<WindowBackend>> view_named(CoreModules& modules, const CallArgs& args) {
  auto label = args.string("label");
  if (!label) return label.error();
  auto window = modules.services().window(label.value());
  auto backend = window ? window->lock() : nullptr;
  if (!backend) return Error{"webview not found"};
  return backend;
}

const CommandSpec kRows[] = {
    {"webview",
     "get_all_webviews",
     {kWebview},
     "{}",
     "[{label, window}]",
     [](CoreModules& modules, Invocation&, const CallArgs&) -> Expected<Json> {
       Json views = Json::array();
       for (const Window& window : modules.services().windows()) {
         // The label appears twice because a view has no name of its own: it goes by its window's.
         views.push_back({{"label", window.label()}, {"window", window.label()}});
       }
       return views;
     }},
    {"webview",
     "webview_position",
     {kWebview},
     "{label: string}",
     "{x, y}",
     [](CoreModules& modules, Invocation&, const CallArgs& args) -> Expected<Json> {
       auto view = view_named(modules, args);
       if (!view) return view.error();
       // Measured within the window, although the type is a ScreenPoint.
       const ScreenPoint at = view.value()->geometry().position_in_window;
       return Json{{"x", at.x}, {"y", at.y}};
     }},
    {"webview",
     "webview_size",
     {kWebview},
     "{label: string}",
     "{width, height}",
     [](CoreModules& modules, Invocation&, const CallArgs& args) -> Expected<Json> {
       auto view = view_named(modules, args);
       if (!view) return view.error();
       const ScreenSize size = view.value()->geometry().inner_size;
       return Json{{"width", size.width}, {"height", size.height}};
     }},
    {"webview",
     "internal_toggle_devtools",
     {kWebview},
     "{}",
     "null",
     [](CoreModules& modules, Invocation& call, const CallArgs&) -> Expected<Json> {
       // The inspector can read and change everything the page holds: only an application built
       // with developer tools offers it, and elsewhere the call does nothing.
       if (!modules.services().context.developer_tools) return Json(nullptr);
       // Acts on the calling window, not on a label, so a page cannot open the inspector of
       // another. The lock is empty if that window has gone.
       auto view = call.window.lock();
       if (!view) return Error{"webview not found"};
       view->view().toggle_inspector();
       return Json(nullptr);
     }},
};

}  // namespace

// A free function, unlike the other modules' members: its rows need only `services()`. They live
// as long as the program, so the span stays valid.
std::span<const CommandSpec> webview_commands() {
  return kRows;
}

}  // namespace shell
