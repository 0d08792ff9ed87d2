#include "downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/rules/download_name.h"
#include "shell/rules/download_rule.h"

namespace shell::gtk {

namespace {

std::string path_in(const std::string& folder, const std::string& name) {
  GCharPtr path(g_build_filename(folder.c_str(), name.c_str(), nullptr));
  return path.get();
}

// Moves the finished data to a free name without ever replacing a file: a file that appears
// under the chosen name meanwhile (another download, the user) makes the next number the choice.
std::optional<std::string> move_to_free_name(const std::string& from, const std::string& folder,
                                             const std::string& name) {
  const auto taken = [&](const std::string& candidate) {
    return g_file_test(path_in(folder, candidate).c_str(), G_FILE_TEST_EXISTS) != FALSE;
  };
  const auto move = [&](const std::string& candidate) {
    const std::string to = path_in(folder, candidate);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return MoveResult::moved;
    }
    if (errno == EEXIST) return MoveResult::name_taken;
    // File systems without RENAME_NOREPLACE: a hard link fails just as safely on a taken name.
    if (errno != EINVAL && errno != ENOSYS) return MoveResult::failed;
    if (link(from.c_str(), to.c_str()) == 0) {
      g_unlink(from.c_str());
      return MoveResult::moved;
    }
    return errno == EEXIST ? MoveResult::name_taken : MoveResult::failed;
  };
  auto saved = save_under_free_name(name, taken, move);
  if (!saved) return std::nullopt;
  return path_in(folder, *saved);
}

}  // namespace

struct Downloads::Active {
  Downloads* owner = nullptr;
  Ref<WebKitDownload> download;
  std::string folder;
  std::string name;       // the safe name the user will find it under, or a numbered one
  std::string temporary;  // where the data goes until it is complete
  std::string url;
  bool failed = false;
  std::string why;  // with failed: what the user is told
  std::vector<SignalConnection> connections;
};

Downloads::Downloads(Platform& platform, DesktopNotifier& notifier, WebKitNetworkSession* session,
                     std::span<const std::string> app_origins, UserGestures& gestures)
    : platform_(platform), notifier_(notifier), app_origins_(app_origins), gestures_(gestures) {
  started_ = connect(
      session, "download-started",
      +[](WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
        static_cast<Downloads*>(self)->start(download);
      },
      this);
}

Downloads::~Downloads() {
  for (auto& active : active_) {
    active->connections.clear();
    webkit_download_cancel(active->download.get());
    if (!active->temporary.empty()) g_unlink(active->temporary.c_str());
  }
}

void Downloads::start(WebKitDownload* download) {
  // The download's request names the document that asked for it; WebKit names no frame.
  WebKitURIRequest* request = webkit_download_get_request(download);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const char* uri = webkit_uri_request_get_uri(request);
  if (!download_allowed(app_origins_, referrer ? referrer : "", uri ? uri : "", gestures_,
                        UserGestures::Clock::now())) {
    std::fprintf(stderr, "download of %s refused: no gesture of the user's asked for it\n",
                 uri ? uri : "");
    // Cancelled at once, before it has a destination: nothing reaches the folder.
    webkit_download_cancel(download);
    return;
  }
  auto owned = std::make_unique<Active>();
  Active* active = owned.get();
  active->owner = this;
  active->download = Ref<WebKitDownload>::share(download);
  active->url = uri ? uri : "";
  active_.push_back(std::move(owned));

  // Decided at once, with no dialog: the name the server suggests, made safe. The data goes to
  // a hidden temporary file beside it, made here so that no one else holds that name.
  active->connections.push_back(connect(
      download, "decide-destination",
      +[](WebKitDownload* download, const char* suggested, gpointer data) -> gboolean {
        auto& active = *static_cast<Active*>(data);
        active.folder = download_folder(active.owner->platform_);
        active.name = safe_file_name(suggested ? suggested : "");
        if (g_mkdir_with_parents(active.folder.c_str(), 0755) != 0) {
          std::fprintf(stderr, "cannot make the download folder %s\n", active.folder.c_str());
          active.why = "the download folder " + active.folder + " cannot be made";
          webkit_download_cancel(download);
          return TRUE;
        }
        std::string pattern = path_in(active.folder, ".download-XXXXXX.part");
        const int fd = g_mkstemp(pattern.data());
        if (fd < 0) {
          std::fprintf(stderr, "cannot write in the download folder %s\n", active.folder.c_str());
          active.why = "the download folder " + active.folder + " is not writable";
          webkit_download_cancel(download);
          return TRUE;
        }
        close(fd);
        active.temporary = pattern;
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, active.temporary.c_str());
        return TRUE;
      },
      active));

  active->connections.push_back(connect(
      download, "failed",
      +[](WebKitDownload*, GError* error, gpointer data) {
        auto& active = *static_cast<Active*>(data);
        active.failed = true;
        // Our own cancel above has said why already; WebKit's words are for the rest.
        if (active.why.empty()) active.why = error ? error->message : "unknown error";
        std::fprintf(stderr, "download of %s failed: %s\n",
                     active.name.empty() ? active.url.c_str() : active.name.c_str(),
                     active.why.c_str());
      },
      active));

  // Comes after "failed" as well, so the end of every download passes here once.
  active->connections.push_back(connect(
      download, "finished",
      +[](WebKitDownload*, gpointer data) {
        auto* active = static_cast<Active*>(data);
        active->owner->end(active);
      },
      active));
}

// Says where the file is; a click on the notification shows it in the file manager.
void Downloads::notify_saved(const std::string& path) {
  const DownloadNotice notice = download_saved_notice(path);
  notifier_.show("download-" + std::to_string(++finished_), notice.title, notice.body,
                 [this, path] {
                   platform_.show_in_file_manager(path, [path](bool shown) {
                     if (!shown)
                       std::fprintf(stderr, "cannot show the download %s\n", path.c_str());
                   });
                 });
}

// Says that a download came to nothing, and why: the user may be waiting for it.
void Downloads::notify_failed(const Active& active) {
  const DownloadNotice notice = download_failed_notice(active.name, active.url, active.why);
  notifier_.show("download-" + std::to_string(++finished_), notice.title, notice.body, {});
}

void Downloads::end(Active* active) {
  if (!active->temporary.empty() && !active->failed) {
    if (auto saved = move_to_free_name(active->temporary, active->folder, active->name)) {
      notify_saved(*saved);
      active->temporary.clear();
    } else {
      std::fprintf(stderr, "cannot save the download %s in %s\n", active->name.c_str(),
                   active->folder.c_str());
      active->failed = true;
      active->why = "it cannot be written to " + active->folder;
    }
  }
  if (!active->temporary.empty()) g_unlink(active->temporary.c_str());
  if (active->failed) notify_failed(*active);
  // GLib holds the download for the rest of this emission, and disconnecting a handler while
  // it runs is allowed, so the record can go now.
  active_.remove_if([active](const auto& owned) { return owned.get() == active; });
}

}  // namespace shell::gtk
