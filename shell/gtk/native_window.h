#pragma once
// One window of the shell: a GtkWindow holding one WebKitWebView.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "application_impl.h"
#include "gobject_ref.h"
#include "shell/window.h"
#include "shell/window_settings.h"

namespace shell::gtk {

class NativeWindow final : public WindowBackend, public std::enable_shared_from_this<NativeWindow> {
 public:
  static std::shared_ptr<NativeWindow> create(Application::Impl& app,
                                              const WindowSettings& settings);
  struct Token {};  // only create() constructs, so that every window is owned by a shared_ptr
  NativeWindow(Token, Application::Impl& app, const WindowSettings& settings);
  ~NativeWindow() override;

  const std::string& label() const override { return label_; }
  void request_close() override;
  void minimize() override;
  void show() override;
  void start_drag() override;
  void evaluate_script(std::string script) override;
  void evaluate_for_result(std::string body,
                           std::function<void(bool ok, std::string json)> done) override;

  void load(const std::string& url);
  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return view_; }

 private:
  void build(const WindowSettings& settings);
  void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void on_commit();

  struct Press {
    Ref<GdkDevice> device;
    int button = 1;
    double x = 0, y = 0;
    guint32 time = GDK_CURRENT_TIME;
  };

  Application::Impl& app_;
  std::string label_;
  Ref<GtkWindow> window_;
  WebKitWebView* view_ = nullptr;  // owned by the window
  Ref<WebKitUserContentManager> content_;
  bool committed_ = false;
  std::vector<std::string> held_scripts_;
  Press last_press_;
  std::vector<SignalConnection> connections_;
};

}  // namespace shell::gtk
