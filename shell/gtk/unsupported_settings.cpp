// The window settings this backend cannot carry out (the table of every field and what GTK does
// with it is in README.md). A window that asks for one of them fails at start-up with its name.

#include <array>

#include "gtk_backend.h"

namespace shell::gtk {

namespace {

constexpr auto kUnsupported = std::to_array<std::string_view>({
    // GTK 4 places no window: the compositor or the window manager does.
    "x",
    "y",
    "center",
    "prevent_overflow",
    // GTK 4 has no maximum size and no per-button control of the title bar.
    "max_width",
    "max_height",
    "maximizable",
    "minimizable",
    // macOS's title bar, tabs, first click and input accessory.
    "title_bar_style",
    "hidden_title",
    "traffic_light_position",
    "tabbing_identifier",
    "accept_first_mouse",
    // The compositor's: transparency, shadows, effects, stacking, workspaces, the taskbar.
    "transparent",
    "shadow",
    "window_effects",
    "always_on_top",
    "always_on_bottom",
    "visible_on_all_workspaces",
    "skip_taskbar",
    "content_protected",
    // Not carried out by this backend.
    "theme",
    "focusable",
    "parent",
    "window_class_name",
    "drag_drop",
    "data_directory",
    "data_store_identifier",
    "proxy_url",
    "additional_browser_args",
    "browser_extensions",
    "background_throttling",
    "scroll_bar_style",
});

}  // namespace

std::span<const std::string_view> GtkBackend::unsupported_window_settings_impl() const {
  return kUnsupported;
}

}  // namespace shell::gtk
