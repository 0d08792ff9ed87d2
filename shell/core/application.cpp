#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "application_impl.h"
#include "origin.h"
#include "page_call.h"
#include "plugin_page_scripts.h"
#include "shell/deep_link.h"
#include "shell/fatal.h"
#include "shell/guarded.h"
#include "shell/rules/quiet_start.h"
#include "shell/rules/site_identity.h"
#include "shell/rules/web_process_deaths.h"
#include "window_settings_support.h"

namespace shell {

Application::Impl::Impl(Context c, Router r, SetupStep s, std::unique_ptr<Backend> b)
    : context(std::move(c)), backend(std::move(b)), router(std::move(r)), setup(std::move(s)) {}

void Application::Impl::on_ready() {
  if (ready) return;  // a platform that reports readiness twice opens nothing new
  ready = true;
  const bool at_login = started_at_login(context.arguments);
  // Asked only at login: the answer may cost a round trip to the session bus.
  const FirstShow first_show = decide_first_show(
      {.at_login = at_login, .tray_host = at_login && backend->desktop().tray_host_present()});
  for (const auto& settings : context.windows) {
    if (!settings.create_at_start) continue;
    WindowWiring wiring;
    wiring.first_show = first_show;
    wiring.content_url = content_url(app_pages_base(context.local_scheme, context.own_pages_url),
                                     settings.content_url);
    if (context.global_page_api) {
      wiring.page_api = page_api;
      wiring.page_scripts = page_scripts;
    }
    const bool watched = context.watched_frame && context.watched_frame->window == settings.label;
    if (watched) wiring.watched_frame_url = context.watched_frame->url;
    // The delegate names the window, made below, through the slot.
    auto slot = std::make_shared<std::weak_ptr<WindowBackend>>();
    auto& delegate = *window_delegates.emplace_back(
        std::make_unique<AppWindow>(*this, settings.label, wiring.content_url, watched, slot));
    auto window = backend->open_window(settings, std::move(wiring), delegate);
    if (!window) fatal("Failed to setup app: " + window.error().text);
    *slot = window.value();
    windows.push_back(std::move(window).value());
  }
  if (std::ranges::any_of(window_delegates, [](const auto& d) { return d->frame_watch(); })) {
    backend->platform().watch_network([this] {
      for (const auto& delegate : window_delegates) {
        if (auto* watch = delegate->frame_watch()) watch->network_back();
      }
    });
  }
  for (const auto& plugin : router.plugins()) {
    if (plugin.on_ready) plugin.on_ready(*owner);
  }
  if (setup) {
    auto result = setup(*owner);
    if (!result) fatal("Failed to setup app: " + result.error().text);
  }
}

void Application::Impl::on_page_message(const std::weak_ptr<WindowBackend>& from,
                                        PageMessage message) {
  // Whatever becomes of the message, its sender hears back once: the answer is shared by the
  // call's reply and the guard below, and the first to use it takes it.
  auto answer = std::make_shared<std::function<void(bool, std::string)>>(std::move(message.answer));
  auto settle = [answer](bool ok, std::string_view json) {
    if (auto once = std::exchange(*answer, nullptr)) once(ok, std::string(json));
  };
  const bool heard = guarded("a page call failed", [&] {
    auto call = parse_page_call(message.name, message.args);
    // Too large, or arguments that are not JSON: no effect, and a fixed refusal.
    if (!call) {
      settle(false, Json(kNotAPageCall).dump());
      return;
    }
    Reply reply([settle](bool ok, std::string json) { settle(ok, json); });
    // Only the pages a window may hold are heard; any other page at the top is a stranger's.
    if (!admitted_page(navigation_policy(), message.page_uri)) {
      reply.reject("calls are not accepted from this page");
      return;
    }
    // The caller's origin comes from the view that holds the page, never from the message.
    router.dispatch(Invocation{std::move(call->name), std::move(call->args), Window(from),
                               origin_of(context.local_scheme, message.page_uri),
                               std::move(message.page_uri), nullptr, std::move(reply)});
  });
  if (!heard) settle(false, Json(kCallDropped).dump());
}

NavigationVerdict Application::Impl::on_navigation(const NavigationRequest& request) const {
  NavigationVerdict verdict = decide_navigation(navigation_policy(), request);
  if (foreign_top_navigation(navigation_policy(), request)) {
    std::fprintf(stderr, "the window's page stays: %s may not replace it with %s\n",
                 request.referrer.empty()
                     ? "a page that names no referrer"
                     : origin_of(context.local_scheme, request.referrer).c_str(),
                 request.target.c_str());
  }
  if (verdict == NavigationVerdict::to_browser) {
    // Without a way to the browser the navigation is dropped all the same.
    if (open_externally) open_externally(request.target);
  }
  return verdict;
}

void Application::Impl::on_window_closed(const WindowBackend* window) {
  if (window) modules->window_closed(window->label());
  // Posted: the window's own handlers are still on the stack. The application may be gone by the
  // time it runs.
  backend->platform().post([this, window, alive = std::weak_ptr<int>(alive_token)] {
    if (alive.expired()) return;
    std::erase_if(windows, [window](const auto& w) { return w.get() == window; });
    // The application does not go on running without a window.
    if (windows.empty() && ready) backend->quit();
  });
}

void Application::Impl::close_all_windows() {
  // Asked before any window is open, or after the last one closed: nothing to wait for.
  if (windows.empty()) {
    backend->quit();
    return;
  }
  for (const auto& window : windows) window->request_close();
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

Builder& Builder::open_externally(std::function<void(const std::string&)> open) {
  open_externally_ = std::move(open);
  return *this;
}

Builder& Builder::on_start(StartHandler handler) {
  on_start_ = std::move(handler);
  return *this;
}

Expected<Application> Builder::build(Context context, std::unique_ptr<Backend> backend) && {
  if (!backend) return Error{"no platform backend"};
  for (const auto& window : context.windows) {
    if (auto field = refused_setting(window, backend->unsupported_window_settings())) {
      return Error{"window \"" + window.label + "\" asks for the setting \"" + *field +
                   "\", which this platform cannot honour"};
    }
  }
  AccessRules rules = context.access_rules;
  auto impl = std::make_unique<Application::Impl>(std::move(context), Router({}, {}),
                                                  std::move(setup_), std::move(backend));
  // Every application has the core modules, before its own plug-ins.
  Application::Impl* self = impl.get();
  impl->modules = std::make_unique<CoreModules>(
      impl->context, impl->backend->platform(),
      [self] { return std::vector<Window>(self->windows.begin(), self->windows.end()); },
      impl->backend->desktop());
  // A page's menu may hold the predefined Quit: it ends the program as the default menu does.
  impl->modules->set_quit([self] { self->close_all_windows(); });
  std::optional<Pixmap> icon;
  if (const auto& window_icon = impl->context.default_icon) {
    icon = Pixmap{window_icon->size, window_icon->size,
                  Bytes(window_icon->rgba.begin(), window_icon->rgba.end())};
  }
  impl->presence = std::make_unique<Presence>(impl->backend->desktop(),
                                              impl->context.identity.identifier, std::move(icon));
  std::vector<Plugin> plugins = impl->modules->plugins();
  std::ranges::move(plugins_, std::back_inserter(plugins));
  std::vector<std::string> plugin_scripts;
  for (const auto& plugin : plugins) {
    plugin_scripts.insert(plugin_scripts.end(), plugin.page_scripts.begin(),
                          plugin.page_scripts.end());
  }
  impl->router = Router(std::move(handler_), std::move(plugins), std::move(rules));
  impl->open_externally = std::move(open_externally_);
  impl->on_start = std::move(on_start_);
  impl->page_api =
      page_api_script(impl->context.identity.product_name, impl->modules->callbacks_name());
  for (auto& script :
       plugin_page_scripts(std::move(plugin_scripts), impl->context.identity.product_name)) {
    impl->page_scripts.push_back(std::move(script));
  }

  PlatformSetup setup{
      .context = impl->context,
      .serve_local =
          [self](std::string_view path) {
            return resolve_local_request(self->context.assets, path);
          },
      .quit_requested = [self] { self->close_all_windows(); },
  };
  if (auto prepared = impl->backend->prepare(setup); !prepared) return prepared.error();
  return Application(std::move(impl));
}

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->owner = this;
}
Application::Application(Application&& other) noexcept : impl_(std::move(other.impl_)) {
  if (impl_) impl_->owner = this;
}
Application& Application::operator=(Application&& other) noexcept {
  impl_ = std::move(other.impl_);
  if (impl_) impl_->owner = this;
  return *this;
}
Application::~Application() = default;

std::optional<Window> Application::window(std::string_view label) const {
  for (const auto& window : impl_->windows) {
    if (window->label() == label) return Window(window);
  }
  return std::nullopt;
}

void Application::emit(std::string_view event, const Json& payload,
                       std::optional<std::string> target) {
  impl_->modules->emit(event, payload, target);
}

void Application::emit_kept(std::string_view label, std::string_view event, const Json& payload) {
  impl_->modules->emit_kept(label, event, payload);
}

Presence& Application::presence() {
  return *impl_->presence;
}

void Application::quit() {
  impl_->close_all_windows();
}

void Application::exit(int code) {
  impl_->requested_exit = code;
  impl_->backend->quit();
}

int Application::run_loop() {
  Impl* impl = impl_.get();
  int status = impl_->backend->run(LoopEvents{
      .ready = [impl] { impl->on_ready(); },
      // Starting the application again brings its windows to the front, unless the desktop
      // started it at login.
      .reopen =
          [impl](std::vector<std::string> arguments) {
            if (raises_windows(arguments)) {
              for (const auto& window : impl->windows) window->show();
            }
            if (!impl->on_start) return;
            if (!impl->first_start_told) {
              impl->early_starts.push_back(std::move(arguments));
              return;
            }
            impl->on_start(*impl->owner, arguments);
          },
  });
  return impl_->requested_exit.value_or(status);
}

void Application::run() && {
  const int status = run_loop();
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace shell
