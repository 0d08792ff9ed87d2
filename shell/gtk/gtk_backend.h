#pragma once
// The GTK 4 + WebKitGTK 6.0 backend: a GtkApplication, one network session for every web view,
// and the local origin as a custom URI scheme.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string_view>

#include "downloads.h"
#include "gobject_ref.h"
#include "gtk_desktop.h"
#include "gtk_platform.h"
#include "notifications.h"
#include "own_pages.h"
#include "owned_actions.h"
#include "quit_signals.h"
#include "remembered_file.h"
#include "shell/rules/open_windows.h"
#include "shell/rules/renderer.h"
#include "shell/rules/user_gestures.h"
#include "shell/seam/backend.h"

namespace shell::gtk {

class GtkBackend final : public Backend {
 public:
  GtkApplication* application() const { return app_.get(); }
  WebKitNetworkSession* session() const { return session_.get(); }
  const Context& context() const { return *context_; }
  // What GTK and WebKit draw with (on the CPU where GL would be a software rasteriser).
  const RendererChoice& renderer() const { return renderer_; }
  RememberedFile& remembered() const { return *remembered_; }
  Notifications& notifications() const { return *notifications_; }
  // The user's presses in every window, and the windows that pages have opened: one record and
  // one count for the whole program.
  UserGestures& gestures() { return gestures_; }
  OpenWindows& open_windows() { return open_windows_; }
  OwnPages& own_pages() const { return *own_pages_; }
  std::optional<LocalResponse> serve_local(std::string_view path) const {
    return serve_local_(path);
  }

 private:
  Expected<Ok> prepare_impl(const PlatformSetup& setup) override;
  Expected<std::shared_ptr<WindowBackend>> open_window_impl(const WindowSettings& settings,
                                                            WindowWiring wiring,
                                                            WindowDelegate& delegate) override;
  int run_impl(LoopEvents events) override;
  void quit_impl() override;
  Desktop& desktop_impl() override { return desktop_; }
  Platform& platform_impl() override { return platform_; }
  std::span<const std::string_view> unsupported_window_settings_impl() const override;

  void install_default_menu();
  // A start of the program, this one's or a later one's handed over with its arguments.
  void started(std::vector<std::string> arguments);

  GtkPlatform platform_;  // stateless over the process's main context: first in, last out
  const Context* context_ = nullptr;  // owned by the application, which outlives its backend
  std::function<std::optional<LocalResponse>(std::string_view)> serve_local_;
  std::function<void()> quit_requested_;
  LoopEvents events_;
  bool activated_ = false;
  RendererChoice renderer_;
  Ref<GDBusConnection> bus_;
  GtkDesktop desktop_;
  Ref<GtkApplication> app_;
  // Windows hold the application too, so it may outlive this: its quit action and its handler
  // go first.
  OwnedActions app_actions_;
  SignalConnection activate_;
  SignalConnection command_line_;
  UserGestures gestures_;
  OpenWindows open_windows_;
  Ref<WebKitNetworkSession> session_;
  std::unique_ptr<DesktopNotifier> notifier_;  // outlives the two that use it
  std::unique_ptr<Downloads> downloads_;       // before the session goes
  std::unique_ptr<RememberedFile> remembered_;
  std::unique_ptr<Notifications> notifications_;
  std::unique_ptr<QuitSignals> quit_signals_;
  std::unique_ptr<OwnPages> own_pages_;
};

}  // namespace shell::gtk
