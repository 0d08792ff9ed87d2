#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "application_impl.h"
#include "origin.h"
#include "page_call.h"
#include "plugin_page_scripts.h"
#include "shell/fatal.h"
#include "shell/platform.h"
#include "web_process_deaths.h"

namespace shell {

Application::Impl::Impl(Context c, Router r, SetupStep s, std::unique_ptr<Backend> b)
    : context(std::move(c)), router(std::move(r)), setup(std::move(s)), backend(std::move(b)) {}

void Application::Impl::on_ready() {
  if (ready) return;  // a platform that reports readiness twice opens nothing new
  ready = true;
  for (const auto& settings : context.windows) {
    if (!settings.create_at_start) continue;
    WindowWiring wiring;
    wiring.content_url = content_url(context.local_scheme, settings.content_url);
    if (context.global_page_api) wiring.page_scripts = page_scripts;
    wiring.channel = kPageApiChannel;
    // The window is created below and only then can be named: the sinks find it by address.
    auto slot = std::make_shared<std::weak_ptr<WindowBackend>>();
    wiring.on_message = [this, slot](PageMessage message) {
      on_page_message(*slot, std::move(message));
    };
    wiring.on_closed = [this, slot] { on_window_closed(slot->lock().get()); };
    wiring.on_navigation = [this](const NavigationRequest& request) {
      return on_navigation(request);
    };
    wiring.on_web_process_gone = web_process_recovery(wiring.content_url, context.gave_up_query);
    wiring.on_document = [this, label = settings.label] { modules->document_replaced(label); };
    wiring.on_focused = [this, slot] { presence->window_focused(Window(*slot)); };
    auto window = backend->open_window(settings, std::move(wiring));
    if (!window) fatal("Failed to setup app: " + window.error().text);
    *slot = window.value();
    windows.push_back(std::move(window).value());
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
  auto call = parse_page_call(message.text, key);
  if (!call) return;  // not from our page API: no answer, no effect
  Reply reply([answer = std::move(message.answer)](bool ok, std::string json) {
    answer(reply_envelope(ok, json));
  });
  // Only the pages a window may hold are heard; any other page at the top is a stranger's.
  if (!admitted_page(navigation_policy(), message.page_uri)) {
    reply.reject("calls are not accepted from this page");
    return;
  }
  // The caller's origin comes from the view that holds the page, never from the message.
  router.dispatch(Invocation{std::move(call->name), std::move(call->args), Window(from),
                             origin_of(context.local_scheme, message.page_uri),
                             std::move(message.page_uri), nullptr, std::move(reply)});
}

void Application::Impl::on_window_closed(const WindowBackend* window) {
  if (window) modules->window_closed(window->label());
  // Posted: the window's own handlers are still on the stack.
  post_to_loop([this, window] {
    std::erase_if(windows, [window](const auto& w) { return w.get() == window; });
    // The application does not go on running without a window.
    if (windows.empty() && ready) backend->quit();
  });
}

void Application::Impl::close_all_windows() {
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

Expected<Application> Builder::build(Context context, std::unique_ptr<Backend> backend) && {
  if (!backend) return Error{"no platform backend"};
  AccessRules rules = context.access_rules;
  auto impl = std::make_unique<Application::Impl>(std::move(context), Router({}, {}),
                                                  std::move(setup_), std::move(backend));
  // Every application has the core modules, before its own plug-ins.
  Application::Impl* self = impl.get();
  impl->modules = std::make_unique<CoreModules>(
      impl->context,
      [self] { return std::vector<Window>(self->windows.begin(), self->windows.end()); },
      impl->backend->desktop());
  std::optional<Pixmap> icon;
  if (const auto& window_icon = impl->context.default_icon) {
    icon = Pixmap{window_icon->size, window_icon->size,
                  Bytes(window_icon->rgba.begin(), window_icon->rgba.end())};
  }
  impl->presence = std::make_unique<Presence>(impl->backend->desktop(),
                                              impl->context.identity.identifier, std::move(icon));
  std::vector<Plugin> plugins = impl->modules->plugins();
  std::ranges::move(impl->backend->core_modules(impl->modules->services()),
                    std::back_inserter(plugins));
  std::ranges::move(plugins_, std::back_inserter(plugins));
  std::vector<std::string> plugin_scripts;
  for (const auto& plugin : plugins) {
    plugin_scripts.insert(plugin_scripts.end(), plugin.page_scripts.begin(),
                          plugin.page_scripts.end());
  }
  impl->router = Router(std::move(handler_), std::move(plugins), std::move(rules));
  impl->open_externally = std::move(open_externally_);
  impl->key = random_key();
  impl->page_scripts.push_back(page_api_script(impl->context.identity.product_name, kPageApiChannel,
                                               impl->key, impl->modules->callbacks_name()));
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
      // Starting the application again brings its windows to the front.
      .reopen =
          [impl] {
            for (const auto& window : impl->windows) window->show();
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
