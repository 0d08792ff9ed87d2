#include "gtk_backend.h"

#include "native_window.h"
#include "web_platform.h"

namespace shell {

std::unique_ptr<Backend> make_backend() {
  return std::make_unique<gtk::GtkBackend>();
}

namespace gtk {

Expected<Ok> GtkBackend::prepare_impl(const PlatformSetup& setup) {
  context_ = &setup.context;
  serve_local_ = setup.serve_local;
  quit_requested_ = setup.quit_requested;
  if (!gtk_init_check()) return Error{"cannot open a display"};
  const std::string& identifier = context_->identity.identifier;
  if (!g_application_id_is_valid(identifier.c_str())) {
    return Error{"invalid application identifier \"" + identifier + "\""};
  }
  // Not unique: a second start opens a second window instead of handing over to the first.
  app_ =
      Ref<GtkApplication>::adopt(gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE));
  auto session = make_network_session(*context_);
  if (!session) return session.error();
  session_ = std::move(session).value();
  register_local_scheme(*this);
  install_default_menu();
  return Ok{};
}

// The standard items of an application menu. A frameless window shows no menu bar, so they live
// as actions with their usual accelerators and act through the same window operations as the
// page's commands.
void GtkBackend::install_default_menu() {
  static const GActionEntry kAppActions[] = {
      {"quit",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<GtkBackend*>(data)->quit_requested_();
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app_.get()), kAppActions, G_N_ELEMENTS(kAppActions),
                                  this);
  struct Accel {
    const char* action;
    const char* keys;
  };
  for (const Accel& accel : {Accel{"app.quit", "<Control>q"}, Accel{"win.close", "<Control>w"},
                             Accel{"win.minimize", "<Control>m"}}) {
    const char* keys[] = {accel.keys, nullptr};
    gtk_application_set_accels_for_action(app_.get(), accel.action, keys);
  }
}

Expected<std::shared_ptr<WindowBackend>> GtkBackend::open_window_impl(
    const WindowSettings& settings, WindowWiring wiring) {
  return std::shared_ptr<WindowBackend>(NativeWindow::create(*this, settings, std::move(wiring)));
}

int GtkBackend::run_impl(std::function<void()> on_ready) {
  on_ready_ = std::move(on_ready);
  g_signal_connect(app_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     static_cast<GtkBackend*>(self)->on_ready_();
                   }),
                   this);
  return g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
}

void GtkBackend::quit_impl() {
  g_application_quit(G_APPLICATION(app_.get()));
}

}  // namespace gtk
}  // namespace shell
