/*
 * Settles whether a page may use the camera, the microphone or the screen. media_origin and
 * media_asker work out which origin a request counts for, decide_media compares its kinds with the
 * remembered answers, and settle_media stores a new answer for later requests. question() words
 * the prompt.
 */
#include "shell/rules/media_request.h"

#include <algorithm>

#include "origin.h"

namespace shell {

// These names are also the keys under which answers are remembered, and device_names_granted()
// spells two of them out itself; changing one here would lose the answers already stored under it.
std::vector<std::string_view> MediaRequest::kinds() const {
  std::vector<std::string_view> kinds;
  if (camera) kinds.push_back("camera");
  if (microphone) kinds.push_back("microphone");
  if (screen) kinds.push_back("screen");
  return kinds;
}

// For all three kinds and no embedded origin this gives "Allow the application to use your camera
// and microphone and to share your screen?".
std::string MediaRequest::question(std::string_view embedded_origin) const {
  std::vector<std::string> what;
  if (camera) what.emplace_back("your camera");
  if (microphone) what.emplace_back(camera ? "microphone" : "your microphone");
  std::string text = embedded_origin.empty()
                         ? std::string("Allow the application to ")
                         : "Allow the embedded page at " + std::string(embedded_origin) + " to ";
  if (!what.empty()) {
    text += "use " + what[0];
    if (what.size() > 1) text += " and " + what[1];
    if (screen) text += " and to ";
  }
  if (screen) text += "share your screen";
  return text + "?";
}

// A local page has no web origin to remember answers under, so it borrows the first of
// `page_origins`; the order of that list therefore matters.
std::optional<std::string> media_origin(std::string_view top_page_uri,
                                        std::string_view local_scheme,
                                        std::span<const std::string> page_origins) {
  if (page_origins.empty()) return std::nullopt;
  const std::string origin = origin_of(local_scheme, top_page_uri);
  if (origin == "local") return page_origins.front();
  if (std::ranges::find(page_origins, origin) != page_origins.end()) return origin;
  return std::nullopt;
}

// Narrows the asking origins to the one that the request counts for. The page's own origin
// together with one stranger gives the stranger; two different strangers, or two different origins
// of the page's own, give nothing.
std::optional<MediaAsker> media_asker(std::span<const std::string> asking,
                                      std::string_view local_scheme,
                                      std::span<const std::string> page_origins) {
  std::vector<std::string_view> origins;
  std::vector<std::string_view> strangers;
  for (const std::string& word : asking) {
    // Each word must already be exactly what origin_of() makes of it, so a full address or another
    // spelling of an origin voids the whole request.
    if (word.empty() || word == "null" || word == "local" || origin_of(local_scheme, word) != word)
      return std::nullopt;
    if (std::ranges::find(origins, word) != origins.end()) continue;
    origins.push_back(word);
    if (std::ranges::find(page_origins, word) == page_origins.end()) strangers.push_back(word);
  }
  if (origins.size() == 1) return MediaAsker{std::string(origins[0]), !strangers.empty()};
  if (strangers.size() == 1) return MediaAsker{std::string(strangers[0]), true};
  return std::nullopt;
}

MediaVerdict decide_media(const Remembered& remembered, std::string_view origin,
                          const MediaRequest& request) {
  const auto kinds = request.kinds();
  // Without this, a request with no kinds would skip the loop with `all_allowed` still true and be
  // allowed.
  if (kinds.empty()) return MediaVerdict::deny;
  bool all_allowed = true;
  for (const auto kind : kinds) {
    const auto answer = remembered.permission(origin, kind);
    // One remembered refusal decides for the whole request. With the camera allowed and the
    // microphone unanswered the verdict is ask; with either refused it is deny.
    if (answer == false) return MediaVerdict::deny;
    all_allowed = all_allowed && answer == true;
  }
  return all_allowed ? MediaVerdict::allow : MediaVerdict::ask;
}

bool device_names_granted(const Remembered& remembered, std::string_view origin) {
  return remembered.permission(origin, "camera") == true ||
         remembered.permission(origin, "microphone") == true;
}

MediaSettled settle_media(Remembered& remembered, std::string_view origin,
                          const MediaRequest& request, MediaAnswer answer) {
  // Closing the prompt stores nothing, so what was remembered before still stands.
  if (answer == MediaAnswer::dismissed) return {false, false};
  const bool allowed = answer == MediaAnswer::allow;
  // The one answer is stored for each kind asked for: refusing camera and microphone together also
  // refuses a later request for the microphone alone.
  for (const auto kind : request.kinds()) remembered.set_permission(origin, kind, allowed);
  return {allowed, true};
}

}  // namespace shell
