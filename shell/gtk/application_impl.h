#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "gobject_ref.h"
#include "router.h"
#include "shell/app.h"

namespace shell::gtk {
class NativeWindow;
}

namespace shell {

struct Application::Impl {
  Application* owner = nullptr;  // the handle the setup step receives
  Context context;
  Router router;
  SetupStep setup;
  std::string key;                        // this run's page API key, known only to the native side
  std::string page_api;                   // the page API script with the key filled in
  std::vector<std::string> page_scripts;  // after the page API, from the plug-ins
  gtk::Ref<GtkApplication> app;
  gtk::Ref<WebKitNetworkSession> session;
  std::vector<std::shared_ptr<gtk::NativeWindow>> windows;
  std::optional<int> requested_exit;
  bool activated = false;

  Impl(Context c, Router r) : context(std::move(c)), router(std::move(r)) {}
  void forget(const gtk::NativeWindow* window);
};

}  // namespace shell
