// An application command as a page may call it, any name and any arguments: answered exactly
// once, and the URL opener started only with the call's own URL, in the URL rule's form, and
// only for an allowed scheme.
// The input is the command's name, a newline, and its arguments as JSON text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "shell/child_process.h"
#include "shell/opener_url.h"
#include "shell/url_scheme.h"

namespace {

std::vector<std::string> g_started;  // what the opener was started with, this input

void require(bool holds) {
  if (!holds) __builtin_trap();
}

// A platform that no call here reaches: the opener never starts (run_child below).
struct NoPlatform final : shell::Platform {
  void post(std::function<void()>) override {}
  std::uint64_t start_timer(std::chrono::milliseconds, std::function<void()>) override { return 1; }
  void cancel_timer(std::uint64_t) override {}
  void watch_network(std::function<void()>) override {}
  void watch_child(pid_t, std::function<void(shell::ChildEnd)>) override {}
  void random_bytes(std::span<std::uint8_t>) override {}
  void show_in_file_manager(const std::string&, std::function<void(bool)>) override {}
  std::optional<std::string> folder(shell::Folder) const override { return std::nullopt; }
  std::string program_name() const override { return "fuzzer"; }
  std::string bundle_type() const override { return "unpackaged"; }
};

}  // namespace

// The child processes of the platform: noted here, never started.
void shell::run_child(Platform&, const std::string&, std::span<const std::string> args,
                      std::function<void(ChildEnd)> on_end) {
  g_started.assign(args.begin(), args.end());
  on_end(ChildEnd{ChildEnd::Kind::exited, 0});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NoPlatform platform;
  static const auto handle = quillmoor::make_command_handler(
      platform, {"/nonexistent/opener", {"http", "https", "mailto", "tel"}});
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string name(input.substr(0, newline));
  shell::Json args = shell::Json::parse(input.substr(newline + 1), nullptr, false);
  if (args.is_discarded()) return 0;

  g_started.clear();
  int answers = 0;
  {
    shell::Invocation call{name,
                           args,
                           shell::Window(),
                           "local",
                           "quillmoor://localhost/",
                           nullptr,
                           shell::Reply([&](bool, std::string) { ++answers; })};
    if (!handle(call)) require(!call.reply.answered());
  }
  require(answers == 1);
  if (!g_started.empty()) {
    require(name == "open_url" && g_started.size() == 1);
    require(args.is_object() && args.contains("url") && args["url"].is_string());
    auto opened = shell::url_for_opener(args["url"].get<std::string>());
    require(opened && opened.value() == g_started[0]);
    const std::vector<std::string> schemes = {"http", "https", "mailto", "tel"};
    require(shell::url_scheme_allowed(g_started[0], schemes));
  }
  return 0;
}
