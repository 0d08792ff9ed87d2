#pragma once
// Downloads: which responses become one, where the file goes, how often a free name is tried,
// and what the user is told once it is saved.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/rules/user_gestures.h"
#include "shell/seam/platform.h"

namespace shell {

// What the web view says of a response before it shows it.
struct ResponseFacts {
  bool main_resource = false;  // the main frame's own document
  bool showable = true;        // a type the view has a viewer for
  unsigned status = 200;
};

// A response the view cannot show becomes a download, where WebKit by itself would drop it
// without a word; but only one with content: an empty answer is not a file. A showable one stays
// WebKit's, which downloads attachments itself.
bool response_becomes_download(const ResponseFacts& response);

// Whether a download that has started may go on. The remote application's own downloads (its
// origins are `app_origins`) go ahead as it asks, with or without a click. Any other page's (a
// frame of another origin inside the application, or one that leaves out its referrer, which no
// page can make name another origin) only on its user's gesture: a navigation to `url` that
// WebKit said came from a gesture, and a real press that allowed nothing yet, which this spends.
bool download_allowed(std::span<const std::string> app_origins, std::string_view referrer,
                      std::string_view url, UserGestures& gestures,
                      UserGestures::Clock::time_point now);

// The user's download folder: the user-folder file's, else ~/Downloads, which is what the
// desktop's own set-up makes.
std::string download_folder(const Platform& platform);

// How often a finished download is offered another free name when the one chosen is taken
// meanwhile (by another download, or the user).
inline constexpr int kSaveAttempts = 100;

enum class MoveResult { moved, name_taken, failed };

// Saves under `name` or the next free numbered name: `taken` says whether a name is in use, and
// `move` tries to put the file under one without replacing anything. The name it went under, or
// nothing when a move failed or no free name held.
std::optional<std::string> save_under_free_name(
    std::string_view name, const std::function<bool(const std::string&)>& taken,
    const std::function<MoveResult(const std::string&)>& move);

struct DownloadNotice {
  std::string title;
  std::string body;
};

// "report.pdf is in /home/ada/Downloads" for the saved file's path.
DownloadNotice download_saved_notice(std::string_view path);

// "report.pdf could not be saved: <why>" for a download that ended without a file. `name` is the
// safe name it was to have; before the server suggested one, the last part of its `url` stands in.
DownloadNotice download_failed_notice(std::string_view name, std::string_view url,
                                      std::string_view why);

}  // namespace shell
