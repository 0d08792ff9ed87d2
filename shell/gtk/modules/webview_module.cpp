// The webview module: each window holds one web view, under the window's label.

#include "gtk_modules.h"
#include "modules/module_plugin.h"
#include "native_window.h"

namespace shell::gtk {

namespace {

// Finds the native window for the `label` argument. An unknown label and a window with no GTK
// window behind it give the same error. The caller must hold the returned pointer for as long as
// it uses the widgets, since it gets them as plain pointers.
Expected<std::shared_ptr<NativeWindow>> view_named(const CallArgs& args, ModuleServices& services) {
  auto label = args.string("label");
  if (!label) return label.error();
  auto window = services.window(label.value());
  auto native = window ? native_of(*window) : nullptr;
  if (!native) return Error{"webview not found"};
  return native;
}

}  // namespace

Plugin webview_module(ModuleServices& services) {
  return module_plugin(
      "webview", {
                     {"get_all_webviews",
                      [&services](Invocation&, const CallArgs&) -> Expected<Json> {
                        Json views = Json::array();
                        for (const Window& window : services.windows()) {
                          views.push_back({{"label", window.label()}, {"window", window.label()}});
                        }
                        return views;
                      }},
                     {"webview_position",
                      [&services](Invocation&, const CallArgs& args) -> Expected<Json> {
                        auto native = view_named(args, services);
                        if (!native) return native.error();
                        GtkWidget* view = GTK_WIDGET(native.value()->web_view());
                        GtkWidget* window = GTK_WIDGET(native.value()->gtk_window());
                        // The view's own corner is mapped into the window's coordinates, so the
                        // answer is an offset inside the window and not a place on the screen.
                        graphene_point_t at = GRAPHENE_POINT_INIT(0, 0);
                        graphene_point_t out = at;
                        // When GTK cannot relate the two widgets, the answer falls back to (0, 0).
                        if (!gtk_widget_compute_point(view, window, &at, &out)) out = at;
                        const int scale = gtk_widget_get_scale_factor(view);
                        // Scaled before the fraction is cut off: 10.5 at scale 2 gives 21, where
                        // cutting first would give 20.
                        return Json{{"x", static_cast<int>(out.x * scale)},
                                    {"y", static_cast<int>(out.y * scale)}};
                      }},
                     {"webview_size",
                      [&services](Invocation&, const CallArgs& args) -> Expected<Json> {
                        auto native = view_named(args, services);
                        if (!native) return native.error();
                        GtkWidget* view = GTK_WIDGET(native.value()->web_view());
                        // GTK measures widgets in logical units: a view of 800 x 600 at scale 2 is
                        // answered as 1600 x 1200.
                        const int scale = gtk_widget_get_scale_factor(view);
                        return Json{{"width", gtk_widget_get_width(view) * scale},
                                    {"height", gtk_widget_get_height(view) * scale}};
                      }},
                     {"internal_toggle_devtools",
                      [&services](Invocation& call, const CallArgs&) -> Expected<Json> {
                        // The inspector can read and change everything the page holds: only an
                        // application built with developer tools offers it, and elsewhere the call
                        // does nothing.
                        if (!services.context.developer_tools) return Json(nullptr);
                        // Acts on the caller's own view: no label is read, so a page cannot name
                        // another window here.
                        auto native = native_of(call.window);
                        if (!native) return Error{"webview not found"};
                        WebKitWebView* view = native->web_view();
                        // WebKit offers the inspector only with this setting on, so it is set
                        // before the inspector is asked to show. Setting it again on a later call
                        // changes nothing.
                        webkit_settings_set_enable_developer_extras(
                            webkit_web_view_get_settings(view), TRUE);
                        WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
                        // The inspector has a view of its own only while it is open, which tells
                        // the toggle which way to go.
                        if (webkit_web_inspector_get_web_view(inspector)) {
                          webkit_web_inspector_close(inspector);
                        } else {
                          webkit_web_inspector_show(inspector);
                        }
                        return Json(nullptr);
                      }},
                 });
}

}  // namespace shell::gtk
