#pragma once
// Camera, microphone and screen sharing: whose request it is, what the user is asked, and what
// a remembered answer decides. Each kind is asked once per origin and the answer kept.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/rules/remembered.h"

namespace shell {

struct MediaRequest {
  bool camera = false;
  bool microphone = false;
  bool screen = false;

  // The kinds as they are remembered: "camera", "microphone", "screen".
  std::vector<std::string_view> kinds() const;
  // "Allow the application to use your camera and microphone?" and the like; for a frame the
  // application embeds, "Allow the embedded page at <origin> to ...".
  std::string question(std::string_view embedded_origin = {}) const;
};

// The origin a view's request speaks for, or nothing when none may ask. The web view does not say
// which frame asks. On the host page the one frame that may is the remote application's: the
// frame's `allow` list names no other origin, and a frame it embeds asks only if it delegates.
// A window whose own page is one of the page origins asks for that origin.
std::optional<std::string> media_origin(std::string_view top_page_uri,
                                        std::string_view local_scheme,
                                        std::span<const std::string> page_origins);

// Whose request a window's own view holds, from the words of its frames (the origin of each frame
// whose media request is under way, once per request): the one origin among them, or the one that
// is not the application's, since a frame the application embeds asks only where the application
// delegates and is named as itself; nothing when no word or more than one stranger could have
// asked, or when a word names no web origin (a sandboxed frame, the host page).
struct MediaAsker {
  std::string origin;
  bool embedded = false;  // not one of the page origins
};
std::optional<MediaAsker> media_asker(std::span<const std::string> asking,
                                      std::string_view local_scheme,
                                      std::span<const std::string> page_origins);

enum class MediaVerdict { allow, deny, ask };

// Refused if any kind was refused before, allowed if every kind was allowed, asked otherwise.
MediaVerdict decide_media(const Remembered& remembered, std::string_view origin,
                          const MediaRequest& request);

// Device names (the labels of the page's device list), as browsers give them: once the user has
// let the origin use a camera or a microphone.
bool device_names_granted(const Remembered& remembered, std::string_view origin);

// How the user's dialog ended.
enum class MediaAnswer {
  allow,
  deny,
  dismissed,  // closed without an answer
};

// The dialog's default button, what a stray Enter does: refusing.
inline constexpr MediaAnswer kMediaDefaultAnswer = MediaAnswer::deny;

struct MediaSettled {
  bool allowed = false;
  bool remembered = false;  // the answer was kept: the remembered state changed and is saved
};

// Settles an asked request. An answer is kept for each kind asked, so that a later request of
// the same kinds is not asked again; a dismissed dialog refuses this request and keeps nothing.
MediaSettled settle_media(Remembered& remembered, std::string_view origin,
                          const MediaRequest& request, MediaAnswer answer);

}  // namespace shell
