// Round trip of one page-to-native command call, measured twice in one process: first through the
// shell's page API with Quillmoor's own command handler, then through a bare WebKit
// script-message-with-reply channel in a plain web view. Both run the same page and the same
// loop, so the ratio is what the shell adds on top of the raw channel.
//
// Per-call figures come from the native side (see ArrivalClock): the page's performance.now()
// is coarsened to whole milliseconds, far above one call. The page still times its whole loop,
// and that mean is printed beside the native one as a check.
//
// Usage: bench_command_round_trip [--calls N] [--warmup N] [--timeout SECONDS]
// Needs a display; run-command-round-trip.sh provides one.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "identity.h"
#include "shell/app.h"
#include "shell/assets.h"
#include "shell/context.h"

namespace bench::pages {
extern const shell::AssetTable table;
}

namespace {

using Json = nlohmann::json;

// ---- Owning handles ------------------------------------------------------------------------

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

struct CharFree {
  void operator()(char* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<char, CharFree>;

// A top-level GtkWindow is owned by GTK's window list; destroying it is how it is let go.
struct WindowDestroy {
  void operator()(GtkWindow* window) const { gtk_window_destroy(window); }
};
using OwnedWindow = std::unique_ptr<GtkWindow, WindowDestroy>;

// A signal handler that is disconnected when the handle goes away.
class Connection {
 public:
  Connection() = default;
  Connection(gpointer instance, gulong id) : instance_(instance), id_(id) {}
  Connection(Connection&& other) noexcept
      : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  Connection& operator=(Connection&& other) noexcept {
    std::swap(instance_, other.instance_);
    std::swap(id_, other.id_);
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (instance_ && id_ && g_signal_handler_is_connected(instance_, id_)) {
      g_signal_handler_disconnect(instance_, id_);
    }
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// C callbacks must not let an exception through; one that escapes here ends the run instead.
template <typename F>
void guarded(F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_command_round_trip: %s\n", e.what());
    std::fflush(stderr);
    std::_Exit(1);
  } catch (...) {
    std::fprintf(stderr, "bench_command_round_trip: unknown failure\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
}

// Runs `work` once, `delay_ms` from now, on the main loop.
void after(unsigned delay_ms, std::function<void()> work) {
  using Work = std::function<void()>;
  auto owned = std::make_unique<Work>(std::move(work));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, delay_ms,
      [](gpointer data) -> gboolean {
        guarded([data] { (*static_cast<Work*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

// ---- Options and statistics ----------------------------------------------------------------

struct Options {
  int calls = 10'000;
  int warmup = 500;
  int timeout_seconds = 300;
};

std::optional<int> non_negative(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    int* target = flag == "--calls"     ? &options.calls
                  : flag == "--warmup"  ? &options.warmup
                  : flag == "--timeout" ? &options.timeout_seconds
                                        : nullptr;
    if (!target || i + 1 == argc) return std::nullopt;
    auto value = non_negative(argv[++i]);
    if (!value) return std::nullopt;
    *target = *value;
  }
  if (options.calls == 0 || options.timeout_seconds == 0) return std::nullopt;
  return options;
}

struct Stats {
  double median = 0;     // ms
  double p90 = 0;        // ms
  double mean = 0;       // ms
  double page_mean = 0;  // ms, the page's own time for the whole loop over the count
  std::size_t count = 0;
};

// Stamps taken on the native side as each call arrives. In a loop that sends the next call only
// once the previous one is answered, the gap between two arrivals is one full round trip, taken
// with a nanosecond clock (the page's performance.now() is coarsened to 1 ms).
class ArrivalClock {
 public:
  using Clock = std::chrono::steady_clock;

  // Reserved up front, so that no stamp pays for a reallocation; arrivals past `count` are only
  // counted.
  void reserve(std::size_t count) { stamps_.reserve(count); }
  void mark() {
    if (stamps_.size() < stamps_.capacity()) {
      stamps_.push_back(Clock::now());
    } else {
      ++extra_;
    }
  }
  std::size_t size() const { return stamps_.size() + extra_; }

  // The gaps between the last `count + 1` stamps, in ms.
  std::vector<double> last_gaps(std::size_t count) const {
    std::vector<double> gaps;
    if (stamps_.size() < count + 1) return gaps;
    if (extra_ != 0) return gaps;
    gaps.reserve(count);
    for (std::size_t i = stamps_.size() - count; i < stamps_.size(); ++i) {
      gaps.push_back(
          std::chrono::duration<double, std::milli>(stamps_[i] - stamps_[i - 1]).count());
    }
    return gaps;
  }

 private:
  std::vector<Clock::time_point> stamps_;
  std::size_t extra_ = 0;
};

Stats summarize(std::vector<double> samples) {
  Stats stats;
  const std::size_t n = samples.size();
  if (n == 0) return stats;
  std::sort(samples.begin(), samples.end());
  stats.count = n;
  stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // Nearest rank: the smallest sample with at least 90 % of the samples at or below it.
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(n)));
  stats.p90 = samples[std::max<std::size_t>(rank, 1) - 1];
  stats.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(n);
  return stats;
}

// The page's own timing of the whole loop: {"count":N,"total":ms}. Its mean per call.
std::optional<double> page_mean(std::string_view json, int expected_count) {
  Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  auto count = parsed.find("count");
  auto total = parsed.find("total");
  if (count == parsed.end() || !count->is_number_integer() || *count != expected_count ||
      total == parsed.end() || !total->is_number()) {
    return std::nullopt;
  }
  return total->get<double>() / expected_count;
}

std::string describe(std::string_view variant, const Stats& stats) {
  char line[160];
  std::snprintf(line, sizeof line, "%s median %.3f ms p90 %.3f ms", std::string(variant).c_str(),
                stats.median, stats.p90);
  return line;
}

// ---- The run ---------------------------------------------------------------------------------

constexpr std::string_view kMainWindow = "main";
constexpr std::string_view kShellScheme = "quillmoor";
constexpr const char* kBareScheme = "bench-bare";
constexpr const char* kBareChannel = "bare";
// What the shell answers for a command that resolves to null, so both channels carry as much.
constexpr const char* kBareReply = R"({"ok":true,"value":null})";

std::string loop_call(const Options& options, std::string_view call) {
  return "return await window.roundTrip(" + std::string(call) + ", " +
         std::to_string(options.warmup) + ", " + std::to_string(options.calls) + ");";
}

class Bench {
 public:
  Bench(Options options, std::string page_api_name)
      : options_(options), page_api_name_(std::move(page_api_name)) {}

  // Called by the command handler for every show_window call, before it acts.
  void shell_call_arrived() { shell_clock_.mark(); }

  void start(shell::Application& app) {
    app_ = &app;
    // The check call, the warm-up and the timed calls.
    const auto expected = static_cast<std::size_t>(1 + options_.warmup + options_.calls);
    shell_clock_.reserve(expected);
    bare_clock_.reserve(expected);
    after(static_cast<unsigned>(options_.timeout_seconds) * 1000u,
          [this] { fail("timed out after " + std::to_string(options_.timeout_seconds) + " s"); });
    auto window = app.window(kMainWindow);
    if (!window) return fail("the shell has no window \"main\"");
    shell_window_ = *window;
    poll_shell_page();
  }

 private:
  // The shell holds no evaluation back until its page has loaded, and the page API exists only
  // in the page itself, so the page is asked until it answers that it is ready.
  void poll_shell_page() {
    if (shell_started_) return;
    const std::string api = Json(page_api_name_).dump();
    const std::string body =
        "return location.protocol === " + Json(std::string(kShellScheme) + ":").dump() +
        " && document.readyState === \"complete\" && typeof window[" + api +
        "] === \"object\" && typeof window.roundTrip === \"function\";";
    shell_window_.evaluate_for_result(body, [this](bool ok, const std::string& json) {
      guarded([&] {
        if (ok && json == "true" && !shell_started_) {
          shell_started_ = true;
          run_shell();
        }
      });
    });
    after(25, [this] { poll_shell_page(); });
  }

  void run_shell() {
    const std::string api = "window[" + Json(page_api_name_).dump() + "]";
    const std::string body = "const api = " + api +
                             ";\n"
                             "const first = await api.invoke(\"show_window\");\n"
                             "if (first !== null) throw new Error(\"show_window answered \" + "
                             "JSON.stringify(first));\n" +
                             loop_call(options_, "() => api.invoke(\"show_window\")");
    shell_window_.evaluate_for_result(body, [this](bool ok, const std::string& json) {
      guarded([&] { finish_shell(ok, json); });
    });
  }

  void finish_shell(bool ok, const std::string& json) {
    if (!ok) return fail("the shell loop failed: " + json);
    auto stats = collect("shell", shell_clock_, json);
    if (!stats) return;
    shell_ = *stats;
    start_bare();
  }

  // The timed calls' figures, printed as one line; nothing (and the run failed) when the page's
  // answer or the number of calls that arrived is not what the loop should have produced.
  std::optional<Stats> collect(std::string_view variant, const ArrivalClock& clock,
                               std::string_view json) {
    auto mean = page_mean(json, options_.calls);
    if (!mean) {
      fail(std::string(variant) + ": the page answered " + std::string(json));
      return std::nullopt;
    }
    const auto expected = static_cast<std::size_t>(1 + options_.warmup + options_.calls);
    if (clock.size() != expected) {
      fail(std::string(variant) + ": " + std::to_string(clock.size()) + " calls arrived, not " +
           std::to_string(expected));
      return std::nullopt;
    }
    Stats stats = summarize(clock.last_gaps(static_cast<std::size_t>(options_.calls)));
    stats.page_mean = *mean;
    std::printf(
        "%-5s median %.3f ms  p90 %.3f ms  mean %.3f ms  (page's own mean %.3f ms, %zu "
        "calls)\n",
        std::string(variant).c_str(), stats.median, stats.p90, stats.mean, stats.page_mean,
        stats.count);
    std::fflush(stdout);
    return stats;
  }

  static void serve_bare(WebKitURISchemeRequest* request, gpointer) {
    guarded([request] {
      const char* path = webkit_uri_scheme_request_get_path(request);
      auto response = shell::resolve_local_request(bench::pages::table, path ? path : "");
      if (!response) {
        OwnedError error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
      }
      auto body = std::make_unique<shell::Bytes>(std::move(response->body));
      const auto size = static_cast<gint64>(body->size());
      std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(
          g_bytes_new_with_free_func(
              body->data(), body->size(),
              [](gpointer p) { std::unique_ptr<shell::Bytes>(static_cast<shell::Bytes*>(p)); },
              body.get()),
          g_bytes_unref);
      body.release();  // now the GBytes' to free
      Owned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
      const std::string type(response->content_type);
      webkit_uri_scheme_request_finish(request, stream.get(), size, type.c_str());
    });
  }

  // The same page in a plain web view of its own web context, with a handler that answers at once.
  void start_bare() {
    bare_context_.reset(webkit_web_context_new());
    webkit_web_context_register_uri_scheme(bare_context_.get(), kBareScheme, serve_bare, nullptr,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(bare_context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kBareScheme);
    webkit_security_manager_register_uri_scheme_as_local(security, kBareScheme);
    bare_session_.reset(webkit_network_session_new_ephemeral());

    bare_content_.reset(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(bare_content_.get(),
                                                                           kBareChannel, nullptr);
    bare_message_ =
        Connection(bare_content_.get(),
                   g_signal_connect(
                       bare_content_.get(), "script-message-with-reply-received::bare",
                       G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                         static_cast<Bench*>(self)->bare_clock_.mark();
                         Owned<JSCValue> answer(
                             jsc_value_new_string(jsc_value_get_context(value), kBareReply));
                         webkit_script_message_reply_return_value(reply, answer.get());
                         return TRUE;
                       }),
                       this));

    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", bare_context_.get(), "network-session",
                     bare_session_.get(), "user-content-manager", bare_content_.get(), nullptr));
    bare_view_ = view;
    bare_window_.reset(GTK_WINDOW(gtk_window_new()));
    gtk_window_set_title(bare_window_.get(), "Bare round trip");
    gtk_window_set_default_size(bare_window_.get(), 1000, 600);
    gtk_window_set_child(bare_window_.get(), GTK_WIDGET(view));
    bare_load_ = Connection(
        view,
        g_signal_connect(view, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                           if (event != WEBKIT_LOAD_FINISHED) return;
                           guarded([self] { static_cast<Bench*>(self)->run_bare(); });
                         }),
                         this));
    gtk_window_present(bare_window_.get());
    const std::string url = std::string(kBareScheme) + "://localhost/index.html";
    webkit_web_view_load_uri(view, url.c_str());
  }

  void run_bare() {
    if (bare_started_) return;
    bare_started_ = true;
    // A message of the page API's shape, with a key as long as the shell's.
    const std::string message =
        Json({{"key", std::string(32, '0')}, {"name", "show_window"}, {"args", Json::object()}})
            .dump();
    const std::string body =
        "const channel = window.webkit.messageHandlers[" + Json(kBareChannel).dump() +
        "];\n"
        "const message = " +
        Json(message).dump() +
        ";\n"
        "const first = await channel.postMessage(message);\n"
        "if (first !== " +
        Json(kBareReply).dump() + ") throw new Error(\"the handler answered \" + first);\n" +
        loop_call(options_, "() => channel.postMessage(message)");
    using Self = Bench;
    webkit_web_view_call_async_javascript_function(
        bare_view_, body.data(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
        nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          guarded([&] {
            auto& self = *static_cast<Self*>(data);
            GError* raw = nullptr;
            Owned<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, &raw));
            OwnedError error(raw);
            if (!value) {
              return self.fail(std::string("the bare loop failed: ") +
                               (error ? error->message : "no result"));
            }
            OwnedText json(jsc_value_to_json(value.get(), 0));
            self.finish_bare(json ? json.get() : "null");
          });
        },
        this);
  }

  void finish_bare(std::string_view json) {
    auto stats = collect("bare", bare_clock_, json);
    if (!stats) return;
    const Stats bare = *stats;
    const double ratio = bare.median > 0 ? shell_.median / bare.median : 0;
    const double ratio_p90 = bare.p90 > 0 ? shell_.p90 / bare.p90 : 0;
    std::printf("%s | %s | ratio %.2f (p90 ratio %.2f)\n", describe("shell", shell_).c_str(),
                describe("bare", bare).c_str(), ratio, ratio_p90);
    end(0);
  }

  void fail(const std::string& text) {
    std::fprintf(stderr, "bench_command_round_trip: %s\n", text.c_str());
    end(1);
  }

  void end(int code) {
    // The shell ends the process without running destructors or flushing standard output.
    std::fflush(stdout);
    std::fflush(stderr);
    if (app_)
      app_->exit(code);
    else
      std::_Exit(code);
  }

  Options options_;
  std::string page_api_name_;
  shell::Application* app_ = nullptr;
  shell::Window shell_window_;
  bool shell_started_ = false;
  ArrivalClock shell_clock_;
  Stats shell_;

  Owned<WebKitWebContext> bare_context_;
  Owned<WebKitNetworkSession> bare_session_;
  Owned<WebKitUserContentManager> bare_content_;
  Connection bare_message_;
  OwnedWindow bare_window_;
  WebKitWebView* bare_view_ = nullptr;  // owned by bare_window_
  Connection bare_load_;
  bool bare_started_ = false;
  ArrivalClock bare_clock_;
};

shell::Context make_context(const quillmoor::Identity& identity) {
  shell::WindowSettings window;
  window.label = std::string(kMainWindow);
  window.content_url = "index.html";
  window.title = "Shell round trip";
  window.width = 1000;
  window.height = 600;
  window.resizable = false;
  window.decorations = false;
  window.background_color = shell::Rgba{0x19, 0x19, 0x20, 0xFF};

  shell::Context context;
  // The real product name, so the page API's global is the one Quillmoor's pages use; an
  // identifier of its own, so the run never shares web data with the application.
  context.identity = {identity.product_name, identity.package.version_text,
                      identity.identifier + ".bench"};
  context.windows = {window};
  context.assets = bench::pages::table;
  context.local_scheme = std::string(kShellScheme);
  context.global_page_api = true;
  return context;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: bench_command_round_trip [--calls N] [--warmup N] [--timeout SECONDS]\n");
    return 2;
  }
  auto identity = quillmoor::make_identity();
  if (!identity) {
    std::fprintf(stderr, "bench_command_round_trip: %s\n", identity.error().text.c_str());
    return 1;
  }

  Bench bench(*options, identity.value().product_name);
  shell::Builder builder;
  // Quillmoor's own handler, with a stamp ahead of it. No scheme may reach the opener: none of
  // these calls opens anything.
  builder.command_handler([&bench, real = quillmoor::make_command_handler({std::string(), {}})](
                              shell::Invocation& call) {
    if (call.name == "show_window") bench.shell_call_arrived();
    return real(call);
  });
  builder.plugin(shell::Plugin{
      .name = "round-trip",
      .page_scripts = {},
      .handle = [](shell::Invocation&, std::string_view) { return false; },
      .on_ready = [&bench](shell::Application& app) { bench.start(app); },
  });
  auto app = std::move(builder).build(make_context(identity.value()));
  if (!app) {
    std::fprintf(stderr, "bench_command_round_trip: %s\n", app.error().text.c_str());
    return 1;
  }
  // Never returns: `bench` lives on this frame for the whole run.
  std::move(app).value().run();
}
