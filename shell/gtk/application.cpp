/*
 * Builds the GTK application from a configuration, opens its windows on activation and runs the
 * main loop until the process ends. build() gathers plug-ins, handler and setup step into a
 * heap-allocated Impl and connects activation; the first activation creates the windows, then
 * calls the plug-ins' ready hooks, then the setup step. GLib callbacks hold the raw address of the
 * Impl, which stays the same while the Application handle around it moves. The handle's own
 * address does change, so each move renews the owner pointer.
 */
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "application_impl.h"
#include "main_loop.h"
#include "native_window.h"
#include "page_call.h"
#include "shell/fatal.h"
#include "web_platform.h"

namespace shell {

namespace {

// The standard items of an application menu. A frameless window shows no menu bar, so they live
// as actions with their usual accelerators and act through the same window operations as the
// page's commands.
void install_default_menu(Application::Impl& impl) {
  GtkApplication* app = impl.app.get();
  static const GActionEntry kAppActions[] = {
      {"quit",
       [](GSimpleAction*, GVariant*, gpointer data) {
         auto& impl = *static_cast<Application::Impl*>(data);
         // The list does not shrink during this loop, because forget() posts its erase.
         for (const auto& window : impl.windows) window->request_close();
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), kAppActions, G_N_ELEMENTS(kAppActions), &impl);
  struct Accel {
    const char* action;
    const char* keys;
  };
  // The prefix picks the action map: "app." finds the entry added above, "win." the ones
  // add_window_actions() puts on the focused window.
  for (const Accel& accel : {Accel{"app.quit", "<Control>q"}, Accel{"win.close", "<Control>w"},
                             Accel{"win.minimize", "<Control>m"}}) {
    const char* keys[] = {accel.keys, nullptr};
    gtk_application_set_accels_for_action(app, accel.action, keys);
  }
}

// The actions keep a plain pointer to the window, so it must outlive their use.
void add_window_actions(gtk::NativeWindow& window) {
  static const GActionEntry kWindowActions[] = {
      {"close",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<gtk::NativeWindow*>(data)->request_close();
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"minimize",
       [](GSimpleAction*, GVariant*, gpointer data) {
         static_cast<gtk::NativeWindow*>(data)->minimize();
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window.gtk_window()), kWindowActions,
                                  G_N_ELEMENTS(kWindowActions), &window);
}

void on_activate(GApplication*, gpointer data) {
  auto& impl = *static_cast<Application::Impl*>(data);
  if (impl.activated) return;  // a second activation (a second start) opens nothing new
  // Set before any window is made, so an activation that arrives during the work below is ignored
  // as well.
  impl.activated = true;
  for (const auto& settings : impl.context.windows) {
    if (!settings.create_at_start) continue;
    auto window = gtk::NativeWindow::create(impl, settings);
    add_window_actions(*window);
    window->load(gtk::content_url(impl.context, settings.content_url));
    // Comes last because it gives the pointer away; until then Application::window() does not find
    // this window.
    impl.windows.push_back(std::move(window));
  }
  // Runs after all start windows are listed, so a ready hook can look them up by label. The setup
  // step follows and can rely on the plug-ins having been called.
  for (const auto& plugin : impl.router.plugins()) {
    if (plugin.on_ready) plugin.on_ready(*impl.owner);
  }
  if (impl.setup) {
    auto result = impl.setup(*impl.owner);
    if (!result) fatal("Failed to setup app: " + result.error().text);
  }
}

}  // namespace

void Application::Impl::forget(const gtk::NativeWindow* window) {
  // Posted: the window's own signal handlers are still on the stack.
  gtk::post_to_loop([this, window] {
    // Compares addresses without dereferencing the window, and a second request for the same
    // window finds nothing to erase.
    std::erase_if(windows, [window](const auto& w) { return w.get() == window; });
  });
}

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

Expected<Application> Builder::build(Context context) && {
  // Unlike gtk_init(), this returns false without a display, so the caller gets an error instead
  // of a terminated process.
  if (!gtk_init_check()) return Error{"cannot open a display"};
  if (!g_application_id_is_valid(context.identity.identifier.c_str())) {
    return Error{"invalid application identifier \"" + context.identity.identifier + "\""};
  }
  // Collected before plugins_ is moved into the router below. Plug-in order is kept: scripts {a,
  // b} and {c} become a, b, c.
  std::vector<std::string> plugin_scripts;
  for (const auto& plugin : plugins_) {
    plugin_scripts.insert(plugin_scripts.end(), plugin.page_scripts.begin(),
                          plugin.page_scripts.end());
  }
  auto impl = std::make_unique<Application::Impl>(std::move(context),
                                                  Router(std::move(handler_), std::move(plugins_)));
  impl->setup = std::move(setup_);
  impl->key = random_key();
  // Needs the key from the step before, and reads the product name from impl because context has
  // been moved from.
  impl->page_api = page_api_script(impl->context.identity.product_name, kPageApiChannel, impl->key);
  impl->page_scripts = std::move(plugin_scripts);
  // Not unique: a second start opens a second window instead of handing over to the first.
  impl->app = gtk::Ref<GtkApplication>::adopt(
      gtk_application_new(impl->context.identity.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
  if (auto web = gtk::prepare_web_platform(*impl); !web) return web.error();
  install_default_menu(*impl);
  g_signal_connect(impl->app.get(), "activate", G_CALLBACK(on_activate), impl.get());
  return Application(std::move(impl));
}

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->owner = this;
}
Application::Application(Application&& other) noexcept : impl_(std::move(other.impl_)) {
  // The source may itself have been moved from, which leaves no Impl to update.
  if (impl_) impl_->owner = this;
}
Application& Application::operator=(Application&& other) noexcept {
  impl_ = std::move(other.impl_);
  if (impl_) impl_->owner = this;
  return *this;
}
Application::~Application() = default;

std::optional<Window> Application::window(std::string_view label) const {
  // With duplicate labels the first window in creation order wins.
  for (const auto& window : impl_->windows) {
    if (window->label() == label) return Window(window);
  }
  return std::nullopt;
}

void Application::exit(int code) {
  // Recorded before quitting, since run() reads it as soon as the loop returns.
  impl_->requested_exit = code;
  g_application_quit(G_APPLICATION(impl_->app.get()));
}

void Application::run() && {
  int status = g_application_run(G_APPLICATION(impl_->app.get()), 0, nullptr);
  // An optional tells "no code given" from zero: exit(0) still overrides a failing status from the
  // loop, and exit(3) ends the process with 3.
  if (impl_->requested_exit) status = *impl_->requested_exit;
  // Ends at once, as the loop's end is the program's end: no clean-up of the shell's own.
  std::fflush(stderr);
  // Skips destructors and atexit handlers and need not write out buffered output, hence the flush
  // before it.
  std::_Exit(status);
}

}  // namespace shell
