#pragma once
// Camera, microphone and screen sharing: whose request it is, what the user is asked, and what
// a remembered answer decides. Each kind is asked once per origin and the answer kept.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/backend/remembered.h"

namespace shell {

struct MediaRequest {
  bool camera = false;
  bool microphone = false;
  bool screen = false;

  // The kinds as they are remembered: "camera", "microphone", "screen".
  std::vector<std::string_view> kinds() const;
  // "Allow the application to use your camera and microphone?" and the like.
  std::string question() const;
};

// The origin a view's request speaks for, or nothing when none may ask. The web view does not say
// which frame asks. On the host page the one frame that may is the remote application's: the
// frame's `allow` list names no other origin, and a frame it embeds asks only if it delegates.
// A window whose own page is one of the page origins asks for that origin.
std::optional<std::string> media_origin(std::string_view top_page_uri,
                                        std::string_view local_scheme,
                                        std::span<const std::string> page_origins);

enum class MediaVerdict { allow, deny, ask };

// Refused if any kind was refused before, allowed if every kind was allowed, asked otherwise.
MediaVerdict decide_media(const Remembered& remembered, std::string_view origin,
                          const MediaRequest& request);

}  // namespace shell
