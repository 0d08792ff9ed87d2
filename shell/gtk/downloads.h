#pragma once
// Downloads of the network session: saved in the user's download folder under a safe, free name,
// announced by a desktop notification that reveals the file when clicked.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <list>
#include <memory>
#include <span>
#include <string>

#include "desktop_notifier.h"
#include "gobject_ref.h"
#include "shell/rules/user_gestures.h"
#include "shell/seam/platform.h"

namespace shell::gtk {

class Downloads {
 public:
  // Takes every download the session starts, and lets go on those that the remote application
  // (on `app_origins`) asked for, or that a gesture of the user's allows. The notifier, the
  // origins, the gestures and the platform must outlive this.
  Downloads(Platform& platform, DesktopNotifier& notifier, WebKitNetworkSession* session,
            std::span<const std::string> app_origins, UserGestures& gestures);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;
  ~Downloads();

  struct Active;  // one download on its way

 private:
  void start(WebKitDownload* download);
  void end(Active* active);
  void notify_saved(const std::string& path);
  void notify_failed(const Active& active);

  Platform& platform_;
  DesktopNotifier& notifier_;
  std::span<const std::string> app_origins_;
  UserGestures& gestures_;
  SignalConnection started_;
  std::list<std::unique_ptr<Active>> active_;
  unsigned finished_ = 0;  // numbers the notifications, so that each download keeps its own
};

}  // namespace shell::gtk
