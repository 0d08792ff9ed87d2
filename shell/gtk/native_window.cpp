#include "native_window.h"

#include <cmath>

#include "main_loop.h"
#include "page_call.h"
#include "web_platform.h"

namespace shell::gtk {

namespace {

GdkRGBA to_gdk(const Rgba& c) {
  return GdkRGBA{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
}

void apply_background(GtkWindow* window, const Rgba& color) {
  // The window's own background shows before the web view has drawn anything.
  auto css = Ref<GtkCssProvider>::adopt(gtk_css_provider_new());
  char text[128];
  g_snprintf(text, sizeof text, "window.shell-window { background-color: rgba(%d,%d,%d,%g); }",
             color.red, color.green, color.blue, color.alpha / 255.0);
  gtk_css_provider_load_from_data(css.get(), text, -1);
  gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window)),
                                             GTK_STYLE_PROVIDER(css.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_add_css_class(GTK_WIDGET(window), "shell-window");
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  auto surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  auto bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  auto texture = Ref<GdkTexture>::adopt(gdk_memory_texture_new(
      icon.size, icon.size, GDK_MEMORY_R8G8B8A8, bytes, static_cast<gsize>(icon.size) * 4));
  g_bytes_unref(bytes);
  GList list{texture.get(), nullptr, nullptr};
  gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), &list);
}

}  // namespace

std::shared_ptr<NativeWindow> NativeWindow::create(Application::Impl& app,
                                                   const WindowSettings& settings) {
  auto window = std::make_shared<NativeWindow>(Token{}, app, settings);
  window->build(settings);
  return window;
}

NativeWindow::NativeWindow(Token, Application::Impl& app, const WindowSettings& settings)
    : app_(app), label_(settings.label) {}

NativeWindow::~NativeWindow() {
  connections_.clear();
  if (content_) {
    webkit_user_content_manager_unregister_script_message_handler(content_.get(), kPageApiChannel,
                                                                  nullptr);
  }
}

void NativeWindow::build(const WindowSettings& s) {
  window_ = Ref<GtkWindow>::share(GTK_WINDOW(gtk_application_window_new(app_.app.get())));
  GtkWindow* w = window_.get();
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w), FALSE);
  gtk_window_set_title(w, s.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(std::lround(s.width)),
                              static_cast<int>(std::lround(s.height)));
  // GTK has no maximum size: a window that cannot be resized keeps its size, and X11 window
  // managers get minimum = maximum in its size hints.
  gtk_window_set_resizable(w, s.resizable);
  gtk_window_set_decorated(w, s.decorations);
  gtk_window_set_deletable(w, s.closable);
  if (s.background_color) apply_background(w, *s.background_color);
  // Not mapped here: traffic lights, tabbing, accept-first-mouse and the input accessory view are
  // macOS concepts; stacking, workspaces and the taskbar are the window manager's in GTK 4; the
  // shadow of an undecorated window is the compositor's.

  content_ = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  if (app_.context.global_page_api) {
    add_page_script(content_.get(), app_.page_api);
    for (const auto& script : app_.page_scripts) add_page_script(content_.get(), script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(),
                                                                         kPageApiChannel, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kPageApiChannel;
  connections_.push_back(connect(
      content_.get(), signal.c_str(),
      +[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
          gpointer self) -> gboolean {
        static_cast<NativeWindow*>(self)->on_message(value, reply);
        return TRUE;
      },
      this));

  view_ = create_web_view(app_, s, content_.get());
  GtkWidget* view = GTK_WIDGET(view_);
  if (s.min_width || s.min_height) {
    gtk_widget_set_size_request(view, static_cast<int>(s.min_width.value_or(-1)),
                                static_cast<int>(s.min_height.value_or(-1)));
  }
  if (s.background_color) {
    GdkRGBA color = to_gdk(*s.background_color);
    webkit_web_view_set_background_color(view_, &color);
  }
  gtk_window_set_child(w, view);

  connections_.push_back(connect(
      view_, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        if (event == WEBKIT_LOAD_COMMITTED) static_cast<NativeWindow*>(self)->on_commit();
      },
      this));

  // The page's call to start a drag arrives after its press event has gone, so the press is
  // recorded on the way in (capture phase), without taking it from the web view.
  GtkEventController* presses = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
  g_signal_connect(
      presses, "event",
      G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent* event, gpointer self) -> gboolean {
        if (gdk_event_get_event_type(event) != GDK_BUTTON_PRESS) return FALSE;
        auto& press = static_cast<NativeWindow*>(self)->last_press_;
        press.device = Ref<GdkDevice>::share(gdk_event_get_device(event));
        press.button = static_cast<int>(gdk_button_event_get_button(event));
        gdk_event_get_position(event, &press.x, &press.y);
        press.time = gdk_event_get_time(event);
        return FALSE;
      }),
      this);
  gtk_widget_add_controller(GTK_WIDGET(w), presses);

  if (app_.context.default_icon) {
    connections_.push_back(connect(
        w, "realize",
        +[](GtkWidget* widget, gpointer self) {
          set_icon(GTK_WINDOW(widget),
                   *static_cast<NativeWindow*>(self)->app_.context.default_icon);
        },
        this, G_CONNECT_AFTER));
  }

  connections_.push_back(connect(
      w, "destroy",
      +[](GtkWidget*, gpointer self) {
        auto* window = static_cast<NativeWindow*>(self);
        window->app_.forget(window);
      },
      this));

  if (s.visible) {
    if (s.focused) {
      gtk_window_present(w);
    } else {
      gtk_widget_set_visible(GTK_WIDGET(w), TRUE);
    }
  }
}

void NativeWindow::load(const std::string& url) {
  webkit_web_view_load_uri(view_, url.c_str());
}

void NativeWindow::on_commit() {
  if (committed_) return;
  committed_ = true;
  auto held = std::exchange(held_scripts_, {});
  for (auto& script : held) evaluate_script(std::move(script));
}

void NativeWindow::evaluate_script(std::string script) {
  // Before the first commit the view shows its initial empty document, which the first page
  // replaces; a script run there would be lost.
  if (!committed_) {
    held_scripts_.push_back(std::move(script));
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void NativeWindow::evaluate_for_result(std::string body,
                                       std::function<void(bool ok, std::string json)> done) {
  using Done = std::function<void(bool, std::string)>;
  auto owned = std::make_unique<Done>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.data(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* raw = nullptr;
        auto value = Ref<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &raw));
        ErrorPtr error(raw);
        if (!value) {
          (*done)(false, error ? error->message : "evaluation failed");
          return;
        }
        GString json(jsc_value_to_json(value.get(), 0));
        (*done)(true, json ? json.get() : "null");
      },
      owned.release());
}

void NativeWindow::request_close() {
  // Posted, so that the answer to the page goes out before the window is destroyed; a request
  // for a window that has closed meanwhile finds nothing and is dropped.
  post_to_loop([weak = weak_from_this()] {
    if (auto self = weak.lock()) gtk_window_close(self->window_.get());
  });
}

void NativeWindow::minimize() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  if (surface && GDK_IS_TOPLEVEL(surface) &&
      (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED)) {
    return;
  }
  gtk_window_minimize(window_.get());
}

void NativeWindow::show() {
  gtk_window_present(window_.get());
}

void NativeWindow::start_drag() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  GdkDevice* device = last_press_.device.get();
  if (!device) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_surface_get_display(surface));
    device = seat ? gdk_seat_get_pointer(seat) : nullptr;
  }
  if (!device) return;
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), device, last_press_.button, last_press_.x,
                          last_press_.y, last_press_.time);
}

void NativeWindow::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(value)) return;
  GString text(jsc_value_to_string(value));
  auto call = parse_page_call(text.get(), app_.key);
  if (!call) return;  // not from our page API: no answer, no effect

  auto context = Ref<JSCContext>::share(jsc_value_get_context(value));
  auto held_reply = std::shared_ptr<WebKitScriptMessageReply>(
      webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref);
  Reply answer([context, held_reply](bool ok, std::string json_text) {
    std::string envelope = reply_envelope(ok, json_text);
    auto result = Ref<JSCValue>::adopt(jsc_value_new_string(context.get(), envelope.c_str()));
    webkit_script_message_reply_return_value(held_reply.get(), result.get());
  });

  // The caller's origin comes from the view that holds the page, never from the message.
  const char* uri = webkit_web_view_get_uri(view_);
  app_.router.dispatch(Invocation{std::move(call->name), std::move(call->args),
                                  Window(weak_from_this()), origin_of(app_.context, uri ? uri : ""),
                                  std::move(answer)});
}

}  // namespace shell::gtk
