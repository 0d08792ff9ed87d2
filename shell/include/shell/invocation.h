#pragma once
// One call from a page: its command name, its arguments, the window it came from, and the one
// answer it is owed.

#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "shell/access.h"
#include "shell/assets.h"
#include "shell/seam/window.h"

namespace shell {

using Json = nlohmann::json;

// Named arguments as JSON, or a raw byte body (an ArrayBuffer or typed array on the page).
using Payload = std::variant<Json, Bytes>;

// Settles the page's promise exactly once. Move it to answer later; a reply dropped without an
// answer rejects the call, so no promise is left pending.
class Reply {
 public:
  using Sink = std::function<void(bool ok, std::string json_text)>;

  Reply() = default;
  explicit Reply(Sink sink) : sink_(std::move(sink)) {}
  Reply(Reply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Reply& operator=(Reply&& other) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve(const Json& value) { send(true, value); }
  void reject(const Json& error) { send(false, error); }
  bool answered() const { return !sink_; }

 private:
  void send(bool ok, const Json& value) noexcept;
  Sink sink_;
};

struct Invocation {
  std::string name;
  Payload args;
  Window window;
  std::string origin;    // of the calling page, taken from its web view, never from the message
  std::string page_url;  // the calling page's URL, from the same place
  // For a plug-in command that the rules allowed: the plug-in's scope, which its commands check
  // the URLs they act on against.
  const UrlScope* scope = nullptr;
  Reply reply;
};

// Returns whether it took the call; a handler that returns false must not have answered it.
using CommandHandler = std::function<bool(Invocation&)>;

// The shell's rejection texts, as pages see them.
inline constexpr std::string_view kCallDropped = "the call was dropped without an answer";
// For a message on the page API's channel that is not a call of this run's page API.
inline constexpr std::string_view kNotAPageCall = "not a page call";
std::string command_not_found(std::string_view name);
std::string command_not_allowed(std::string_view name);

}  // namespace shell
