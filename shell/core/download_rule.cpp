/*
 * Decides what becomes of a download: whether a response is one, whether it may start, which
 * folder and free name it gets, and how its end is worded for the user. The functions share no
 * state, and their callers pass in the gestures, the platform and the file operations. Naming is
 * left to the download name rules, which keep a name valid and add a number when it is taken.
 */
#include "shell/rules/download_rule.h"

#include <algorithm>
#include <utility>

#include "modules/user_folders.h"
#include "origin.h"
#include "shell/rules/download_name.h"

namespace shell {

bool response_becomes_download(const ResponseFacts& response) {
  if (response.showable) return false;
  const unsigned status = response.status;
  // 204 and 205 carry no content, so there would be nothing to save; an error such as 404 is
  // outside the range.
  return status >= 200 && status <= 299 && status != 204 && status != 205;
}

bool download_allowed(std::span<const std::string> app_origins, std::string_view referrer,
                      std::string_view url, UserGestures& gestures,
                      UserGestures::Clock::time_point now) {
  // An empty referrer never counts as an application's origin. A match returns before either
  // gesture is touched, so an application's own download spends no press.
  if (!referrer.empty() &&
      std::ranges::find(app_origins, origin_of("", referrer)) != app_origins.end()) {
    return true;
  }
  // Both, and in this order: a press is spent only on a download that a gesture asked for.
  return gestures.take_navigation(url, now) && gestures.spend_press(now);
}

std::string download_folder(const Platform& platform) {
  // The download folder always has a fallback, so there is always an answer.
  auto folder = user_folder("download", {}, platform);
  return folder ? std::move(folder).value() : std::string();
}

std::optional<std::string> save_under_free_name(
    std::string_view name, const std::function<bool(const std::string&)>& taken,
    const std::function<MoveResult(const std::string&)>& move) {
  // A name can be taken between the check and the move, so name_taken asks for a free name afresh,
  // while failed gives up at once because another name would not help.
  for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
    const std::string chosen = free_file_name(name, taken);
    switch (move(chosen)) {
      case MoveResult::moved:
        return chosen;
      case MoveResult::name_taken:
        continue;
      case MoveResult::failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

DownloadNotice download_saved_notice(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  // "/home/a/b.zip" gives "b.zip is in /home/a", "/b.zip" gives the folder "/", and a bare "b.zip"
  // gives ".".
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string_view folder = ".";
  if (slash == 0) {
    folder = "/";
  } else if (slash != std::string_view::npos) {
    folder = path.substr(0, slash);
  }
  return {"Download complete", std::string(name) + " is in " + std::string(folder)};
}

DownloadNotice download_failed_notice(std::string_view name, std::string_view url,
                                      std::string_view why) {
  std::string shown(name);
  if (shown.empty()) {
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "https:" alone, or nothing: no name to give, so the address says which one it was.
    shown = last.empty() || last.back() == ':' ? std::string(url) : safe_file_name(last);
  }
  if (shown.empty()) shown = "A download";
  return {"Download failed", shown + " could not be saved: " + std::string(why)};
}

}  // namespace shell
