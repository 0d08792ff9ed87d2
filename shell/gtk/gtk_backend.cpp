#include "gtk_backend.h"

#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include "native_window.h"
#include "renderer_choice.h"
#include "shell/rules/single_instance.h"
#include "spelling.h"
#include "web_platform.h"

namespace shell {

std::unique_ptr<Backend> make_backend() {
  return std::make_unique<gtk::GtkBackend>();
}

namespace gtk {

namespace {

// The shared session bus connection, or nothing. GApplication takes the same connection later.
Ref<GDBusConnection> session_bus() {
  GError* raw = nullptr;
  auto bus = Ref<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  ErrorPtr error(raw);
  return bus;
}

void set_window_class(const std::string& identifier) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_program_class(display, identifier.c_str());
#else
  (void)identifier;  // elsewhere the application id names the window
#endif
}

}  // namespace

Expected<Ok> GtkBackend::prepare_impl(const PlatformSetup& setup) {
  context_ = &setup.context;
  serve_local_ = setup.serve_local;
  quit_requested_ = setup.quit_requested;
  const std::string& identifier = context_->identity.identifier;
  if (!g_application_id_is_valid(identifier.c_str())) {
    return Error{"invalid application identifier \"" + identifier + "\""};
  }
  // The identifier is the program's name and class as the desktop sees them, so that launchers
  // and task switchers match the window to the desktop entry of the same name.
  g_set_prgname(identifier.c_str());
  prepare_display_renderer();
  if (!gtk_init_check()) return Error{"cannot open a display"};
  set_window_class(identifier);
  renderer_ = choose_display_renderer();
  // A second start presents the first one's window and ends.
  bus_ = session_bus();
  desktop_.connect(bus_, identifier, context_->identity.product_name);
  // The command line goes to the first start too: a later one hands its own over to it (a link
  // into the application) and ends with the first one's answer.
  const GApplicationFlags flags = static_cast<GApplicationFlags>(
      G_APPLICATION_HANDLES_COMMAND_LINE |
      (instance_mode(static_cast<bool>(bus_)) == InstanceMode::unique ? G_APPLICATION_DEFAULT_FLAGS
                                                                      : G_APPLICATION_NON_UNIQUE));
  app_ = Ref<GtkApplication>::adopt(gtk_application_new(identifier.c_str(), flags));
  // Without the extension no window could have a page API: the start fails here, before any.
  auto extension = OwnPages::extension_folder();
  if (!extension) return extension.error();
  own_pages_ = std::make_unique<OwnPages>(webkit_web_context_get_default(), extension.value());
  auto session = make_network_session(*context_, platform_);
  if (!session) return session.error();
  session_ = std::move(session).value();
  notifier_ = std::make_unique<DesktopNotifier>(context_->identity.product_name, identifier);
  downloads_ = std::make_unique<Downloads>(platform_, *notifier_, session_.get(),
                                           context_->page_origins, gestures_);
  remembered_ = std::make_unique<RememberedFile>(*context_, platform_);
  notifications_ = std::make_unique<Notifications>(*notifier_, *context_);
  enable_spelling();
  register_local_scheme(*this);
  install_default_menu();
  quit_signals_ = std::make_unique<QuitSignals>(quit_requested_);
  return Ok{};
}

// The standard items of an application menu. A frameless window shows no menu bar, so they live
// as actions with their usual accelerators and act through the same window operations as the
// page's commands.
void GtkBackend::install_default_menu() {
  app_actions_ = OwnedActions(G_ACTION_MAP(app_.get()), {{"quit", [this] { quit_requested_(); }}});
  struct Accel {
    const char* action;
    const char* keys;
  };
  // No minimise key: Linux desktops have none of their own, and applications use Ctrl+M.
  for (const Accel& accel : {Accel{"app.quit", "<Control>q"}, Accel{"win.close", "<Control>w"}}) {
    const char* keys[] = {accel.keys, nullptr};
    gtk_application_set_accels_for_action(app_.get(), accel.action, keys);
  }
}

Expected<std::shared_ptr<WindowBackend>> GtkBackend::open_window_impl(
    const WindowSettings& settings, WindowWiring wiring, WindowDelegate& delegate) {
  return std::shared_ptr<WindowBackend>(
      NativeWindow::create(*this, settings, std::move(wiring), delegate));
}

void GtkBackend::started(std::vector<std::string> arguments) {
  switch (activation(std::exchange(activated_, true))) {
    case Activation::ready:
      events_.ready();
      break;
    case Activation::reopen:
      events_.reopen(std::move(arguments));
      break;
  }
}

int GtkBackend::run_impl(LoopEvents events) {
  events_ = std::move(events);
  // The desktop's own activation (a launcher, D-Bus), without a command line.
  activate_ = connect(
      app_.get(), "activate",
      +[](GApplication*, gpointer self) { static_cast<GtkBackend*>(self)->started({}); }, this);
  command_line_ = connect(
      app_.get(), "command-line",
      +[](GApplication*, GApplicationCommandLine* line, gpointer self) -> int {
        int count = 0;
        const Owned<char*, g_strfreev> argv(g_application_command_line_get_arguments(line, &count));
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) arguments.emplace_back(argv.get()[i]);
        static_cast<GtkBackend*>(self)->started(std::move(arguments));
        return 0;
      },
      this);
  // The first start's arguments are the application's already; they go on the command line so
  // that a later start has its own to hand over. GApplication parses none of them.
  std::vector<std::string> words{g_get_prgname() ? g_get_prgname() : "program"};
  words.insert(words.end(), context_->arguments.begin(), context_->arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return g_application_run(G_APPLICATION(app_.get()), static_cast<int>(words.size()), argv.data());
}

void GtkBackend::quit_impl() {
  g_application_quit(G_APPLICATION(app_.get()));
}

}  // namespace gtk
}  // namespace shell
