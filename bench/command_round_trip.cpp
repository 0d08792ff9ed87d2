// Round trip of page-to-native command calls, through the shell's page API with Quillmoor's own
// command handler and through a bare WebKit script-message-with-reply channel in a plain web view
// (round_trip_bare.h), in one process. Both load the same page and run the same loops, so each
// ratio is what the shell adds on top of the raw channel. The phases alternate between the two,
// and the whole sequence runs --rounds times over, so that a change in the machine's load falls
// on both; each ratio printed at the end is the median of the rounds' own ratios.
//
// Phases: show_window one call after the other; bench_echo (a command of this benchmark that
// answers null at once, so nothing but the call path is timed) one after the other; bench_echo
// with many calls in flight; and plugin:window|inner_size, a plug-in command the access rules
// grant, one after the other, next to show_window (by the page's clock). The bare channel runs each
// with a message of the same shape, once as a string (what the page API posts) and once as an
// object (a structured channel).
//
// Per-call figures come from the native side (see ArrivalClock): the page's performance.now()
// is coarsened to whole milliseconds, far above one call. The page still times its whole loop,
// and that figure is printed beside the native one as a check.
//
// Usage: bench_command_round_trip [--calls N] [--warmup N] [--depth K] [--rounds R]
//                                 [--timeout SECONDS]
// Needs a display; run-command-round-trip.sh provides one.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "identity.h"
#include "main_capability.h"
#include "round_trip_bare.h"
#include "round_trip_glib.h"
#include "round_trip_options.h"
#include "round_trip_stats.h"
#include "shell/app.h"
#include "shell/assets.h"
#include "shell/context.h"
#include "shell/seam/test_probe.h"

namespace bench::pages {
extern const shell::AssetTable table;
}

namespace {

using bench::ArrivalClock;
using bench::Options;
using Json = nlohmann::json;

constexpr std::string_view kMainWindow = "main";
constexpr std::string_view kShellScheme = "quillmoor";
constexpr std::string_view kShowWindow = "show_window";
// Answered null by the benchmark's own handler, in front of Quillmoor's: the whole call path
// (page API, channel, key check, router, reply) without a window operation.
constexpr std::string_view kEcho = "bench_echo";
// A plug-in command that the access rules grant the host page: the same path plus the rules and
// a window query. Its calls reach no handler of ours, so only the page's own clock times them.
constexpr std::string_view kInnerSize = "plugin:window|inner_size";

// ---- Phases ----------------------------------------------------------------------------------

enum class Channel { shell, bare_string, bare_structured };
enum class Mode { sequential, pipelined };

struct Figures {
  bench::Sequential sequential;
  bench::Pipelined pipelined;
};

struct Phase {
  Channel channel;
  Mode mode;
  std::string_view command;
  Figures* into;
  int round = 0;
};

struct Results {
  Figures show_shell, show_bare, inner_size_shell;
  Figures echo_shell, echo_bare, echo_structured;
  Figures flight_shell, flight_bare, flight_structured;
};

const char* channel_name(Channel channel) {
  switch (channel) {
    case Channel::shell:
      return "shell";
    case Channel::bare_string:
      return "bare";
    case Channel::bare_structured:
      return "bare-obj";
  }
  return "?";
}

// The first lines of the page function: `call` sends one call, `check` tells a right answer.
std::string call_setup(const Phase& phase, std::string_view page_api_name) {
  if (phase.channel == Channel::shell) {
    const char* check = phase.command == kInnerSize
                            ? "const check = (answer) => answer !== null && answer.width > 0;\n"
                            : "const check = (answer) => answer === null;\n";
    return "const api = window[" + Json(page_api_name).dump() +
           "];\n"
           "const call = () => api.invoke(" +
           Json(phase.command).dump() + ");\n" + check;
  }
  // A message of the page API's shape, with a key as long as the shell's.
  const Json message{
      {"key", std::string(32, '0')}, {"name", phase.command}, {"args", Json::object()}};
  std::string setup =
      "const channel = window.webkit.messageHandlers[" + Json(bench::kBareChannel).dump() + "];\n";
  if (phase.channel == Channel::bare_string) {
    setup += "const message = " + Json(message.dump()).dump() +
             ";\n"
             "const check = (answer) => answer === " +
             Json(bench::kBareReply).dump() + ";\n";
  } else {
    // JSON is a JavaScript object literal as well.
    setup += "const message = " + message.dump() +
             ";\n"
             "const check = (answer) => answer !== null && typeof answer === \"object\" && "
             "answer.ok === true && answer.value === null;\n";
  }
  return setup + "const call = () => channel.postMessage(message);\n";
}

// One checked call, then the phase's loop with its warm-up and timed calls.
std::string phase_body(const Phase& phase, const Options& options, std::string_view page_api_name) {
  std::string loop = phase.mode == Mode::sequential
                         ? "window.roundTrip(call, " + std::to_string(options.warmup) + ", " +
                               std::to_string(options.calls) + ")"
                         : "window.pipelined(call, " + std::to_string(options.warmup) + ", " +
                               std::to_string(options.calls) + ", " +
                               std::to_string(options.depth) + ")";
  return call_setup(phase, page_api_name) +
         "const first = await call();\n"
         "if (!check(first)) throw new Error(\"the first call answered \" + "
         "JSON.stringify(first));\n"
         "return await " +
         loop + ";";
}

// ---- Printing --------------------------------------------------------------------------------

void print_phase(const Phase& phase, const Options& options) {
  const Figures& f = *phase.into;
  const char* channel = channel_name(phase.channel);
  const std::string command(phase.command);
  std::printf("round %d/%d  ", phase.round + 1, options.rounds);
  if (phase.command == kInnerSize) {
    std::printf("%-8s %s sequential  page's own mean %.3f ms  (%d calls)\n", channel,
                command.c_str(), f.sequential.page_mean, options.calls);
  } else if (phase.mode == Mode::sequential) {
    std::printf(
        "%-8s %-11s sequential  median %.3f ms  p90 %.3f ms  mean %.3f ms  (page's own mean %.3f "
        "ms, %d calls)\n",
        channel, command.c_str(), f.sequential.median, f.sequential.p90, f.sequential.mean,
        f.sequential.page_mean, options.calls);
  } else {
    std::printf(
        "%-8s %-11s pipelined   %.0f calls/s  (page's own %.0f calls/s, %d calls, %d in flight)\n",
        channel, command.c_str(), f.pipelined.per_second, f.pipelined.page_per_second,
        options.calls, options.depth);
  }
  std::fflush(stdout);
}

double ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

using Member = Figures Results::*;

// One figure of every round.
template <typename Take>
std::vector<double> each_round(const std::vector<Results>& rounds, Take take) {
  std::vector<double> values;
  values.reserve(rounds.size());
  for (const Results& r : rounds) values.push_back(take(r));
  return values;
}

double median(std::vector<double> values) {
  return bench::summarize(std::move(values)).median;
}

std::string listed(const std::vector<double>& values) {
  std::string text;
  for (double value : values) {
    char number[16];
    std::snprintf(number, sizeof number, "%s%.2f", text.empty() ? "" : " ", value);
    text += number;
  }
  return text;
}

// The medians over the rounds, and the median of the rounds' own ratios: each round's pair ran
// side by side, so its ratio is the one to trust on a machine whose load changes.
void print_sequential(const char* what, const char* a_name, Member a, const char* b_name, Member b,
                      const std::vector<Results>& rounds) {
  auto seq = [](const Results& r, Member m) { return (r.*m).sequential; };
  const auto ratios = each_round(
      rounds, [&](const Results& r) { return ratio(seq(r, a).median, seq(r, b).median); });
  const auto p90_ratios =
      each_round(rounds, [&](const Results& r) { return ratio(seq(r, a).p90, seq(r, b).p90); });
  std::printf(
      "%s: %s median %.3f ms | %s median %.3f ms | ratio %.2f (p90 ratio %.2f; rounds %s)\n", what,
      a_name, median(each_round(rounds, [&](const Results& r) { return seq(r, a).median; })),
      b_name, median(each_round(rounds, [&](const Results& r) { return seq(r, b).median; })),
      median(ratios), median(p90_ratios), listed(ratios).c_str());
}

void print_pipelined(const char* what, const char* a_name, Member a, const char* b_name, Member b,
                     const std::vector<Results>& rounds) {
  auto flow = [](const Results& r, Member m) { return (r.*m).pipelined; };
  const auto ratios = each_round(rounds, [&](const Results& r) {
    return ratio(flow(r, a).per_second, flow(r, b).per_second);
  });
  const auto page_ratios = each_round(rounds, [&](const Results& r) {
    return ratio(flow(r, a).page_per_second, flow(r, b).page_per_second);
  });
  std::printf(
      "%s: %s %.0f calls/s | %s %.0f calls/s | ratio %.2f (page's own ratio %.2f; rounds %s)\n",
      what, a_name,
      median(each_round(rounds, [&](const Results& r) { return flow(r, a).per_second; })), b_name,
      median(each_round(rounds, [&](const Results& r) { return flow(r, b).per_second; })),
      median(ratios), median(page_ratios), listed(ratios).c_str());
}

void print_summary(const std::vector<Results>& rounds, const Options& options) {
  const std::string flight =
      "pipelined bench_echo, " + std::to_string(options.depth) + " in flight";
  std::printf("medians over %zu rounds:\n", rounds.size());
  print_sequential("sequential show_window", "shell", &Results::show_shell, "bare",
                   &Results::show_bare, rounds);
  print_sequential("sequential bench_echo", "shell", &Results::echo_shell, "bare",
                   &Results::echo_bare, rounds);
  // Timed by the page, as the plug-in call reaches no handler of the benchmark's.
  auto page_mean = [](const Results& r, Member m) { return (r.*m).sequential.page_mean; };
  const auto ratios = each_round(rounds, [&](const Results& r) {
    return ratio(page_mean(r, &Results::inner_size_shell), page_mean(r, &Results::show_shell));
  });
  std::printf(
      "page's own mean, sequential: %s %.3f ms | show_window %.3f ms | bench_echo %.3f ms | "
      "ratio to show_window %.2f (rounds %s)\n",
      std::string(kInnerSize).c_str(),
      median(each_round(
          rounds, [&](const Results& r) { return page_mean(r, &Results::inner_size_shell); })),
      median(
          each_round(rounds, [&](const Results& r) { return page_mean(r, &Results::show_shell); })),
      median(
          each_round(rounds, [&](const Results& r) { return page_mean(r, &Results::echo_shell); })),
      median(ratios), listed(ratios).c_str());
  print_pipelined(flight.c_str(), "shell", &Results::flight_shell, "bare", &Results::flight_bare,
                  rounds);
  // What carrying objects instead of JSON text changes on the raw channel itself.
  print_sequential("structured bare channel, sequential", "object", &Results::echo_structured,
                   "string", &Results::echo_bare, rounds);
  print_pipelined("structured bare channel, pipelined", "object", &Results::flight_structured,
                  "string", &Results::flight_bare, rounds);
  std::fflush(stdout);
}

// ---- The run ---------------------------------------------------------------------------------

class Bench {
 public:
  Bench(Options options, std::string page_api_name)
      : options_(options),
        page_api_name_(std::move(page_api_name)),
        rounds_(static_cast<std::size_t>(options.rounds)) {
    for (int round = 0; round < options.rounds; ++round) {
      Results& r = rounds_[static_cast<std::size_t>(round)];
      const std::vector<Phase> phases = {
          {Channel::shell, Mode::sequential, kShowWindow, &r.show_shell},
          {Channel::shell, Mode::sequential, kInnerSize, &r.inner_size_shell},
          {Channel::bare_string, Mode::sequential, kShowWindow, &r.show_bare},
          {Channel::shell, Mode::sequential, kEcho, &r.echo_shell},
          {Channel::bare_string, Mode::sequential, kEcho, &r.echo_bare},
          {Channel::bare_structured, Mode::sequential, kEcho, &r.echo_structured},
          {Channel::shell, Mode::pipelined, kEcho, &r.flight_shell},
          {Channel::bare_string, Mode::pipelined, kEcho, &r.flight_bare},
          {Channel::bare_structured, Mode::pipelined, kEcho, &r.flight_structured},
      };
      for (Phase phase : phases) {
        phase.round = round;
        phases_.push_back(phase);
      }
    }
  }

  // Called by the command handler for every timed command, before it acts.
  void shell_call_arrived() {
    if (shell_clock_) shell_clock_->mark();
  }

  void start(shell::Application& app) {
    app_ = &app;
    bench::after(static_cast<unsigned>(options_.timeout_seconds) * 1000u, [this] {
      fail("timed out after " + std::to_string(options_.timeout_seconds) + " s");
    });
    auto window = app.window(kMainWindow);
    if (!window) return fail("the shell has no window \"main\"");
    shell_window_ = *window;
    bare_.open([this] {
      bare_loaded_ = true;
      begin_when_loaded();
    });
    poll_shell_page();
  }

 private:
  // The shell holds no evaluation back until its page has loaded, and the page API exists only
  // in the page itself, so the page is asked until it answers that it is ready.
  void poll_shell_page() {
    if (shell_loaded_) return;
    const std::string body =
        "return location.protocol === " + Json(std::string(kShellScheme) + ":").dump() +
        " && document.readyState === \"complete\" && typeof window[" + Json(page_api_name_).dump() +
        "] === \"object\" && typeof window.pipelined === \"function\";";
    auto probe = shell::test_probe(shell_window_);
    if (!probe) return fail("the shell's window cannot be asked for a script's answer");
    probe->evaluate_for_result(body, [this](bool ok, const std::string& json) {
      bench::guarded([&] {
        if (ok && json == "true" && !shell_loaded_) {
          shell_loaded_ = true;
          begin_when_loaded();
        }
      });
    });
    bench::after(25, [this] { poll_shell_page(); });
  }

  void begin_when_loaded() {
    if (shell_loaded_ && bare_loaded_) run_phase(0);
  }

  void run_phase(std::size_t index) {
    if (index == phases_.size()) {
      print_summary(rounds_, options_);
      return end(0);
    }
    const Phase& phase = phases_[index];
    // The check call, the warm-up and the timed calls.
    clock_ = std::make_unique<ArrivalClock>(expected_arrivals());
    const bool shell = phase.channel == Channel::shell;
    shell_clock_ = shell ? clock_.get() : nullptr;
    bare_.stamp_on(shell ? nullptr : clock_.get());
    auto done = [this, index](bool ok, std::string json) {
      bench::guarded([&] { finish_phase(index, ok, json); });
    };
    const std::string body = phase_body(phase, options_, page_api_name_);
    if (shell) {
      auto probe = shell::test_probe(shell_window_);
      if (!probe) return fail("the shell's window cannot be asked for a script's answer");
      probe->evaluate_for_result(body, std::move(done));
    } else {
      bare_.evaluate(body, std::move(done));
    }
  }

  void finish_phase(std::size_t index, bool ok, const std::string& json) {
    const Phase& phase = phases_[index];
    const std::string what =
        std::string(channel_name(phase.channel)) + " " + std::string(phase.command);
    if (!ok) return fail(what + ": the loop failed: " + json);
    auto total = bench::page_total(json, options_.calls);
    if (!total) return fail(what + ": the page answered " + json);
    const auto calls = static_cast<std::size_t>(options_.calls);
    if (phase.command == kInnerSize) {
      phase.into->sequential.page_mean = *total / options_.calls;
      print_phase(phase, options_);
      return run_phase(index + 1);
    }
    if (clock_->size() != expected_arrivals()) {
      return fail(what + ": " + std::to_string(clock_->size()) + " calls arrived, not " +
                  std::to_string(expected_arrivals()));
    }
    if (phase.mode == Mode::sequential) {
      phase.into->sequential = bench::summarize(clock_->last_gaps(calls));
      phase.into->sequential.page_mean = *total / options_.calls;
    } else {
      auto span = clock_->last_span(calls);
      if (!span || *span <= 0 || *total <= 0) return fail(what + ": no time passed");
      phase.into->pipelined = {static_cast<double>(calls - 1) / *span * 1000,
                               options_.calls / *total * 1000};
    }
    print_phase(phase, options_);
    run_phase(index + 1);
  }

  std::size_t expected_arrivals() const {
    return static_cast<std::size_t>(1 + options_.warmup + options_.calls);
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
  std::vector<Results> rounds_;  // sized once: the phases point into it
  std::vector<Phase> phases_;
  shell::Application* app_ = nullptr;
  shell::Window shell_window_;
  bool shell_loaded_ = false;
  bool bare_loaded_ = false;
  bench::BareChannel bare_;
  std::unique_ptr<ArrivalClock> clock_;  // the running phase's
  ArrivalClock* shell_clock_ = nullptr;  // clock_ while a shell phase runs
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
  // Quillmoor's rules: the host page may query its window.
  auto rules = shell::AccessRules::resolve({quillmoor::main_capability("app.invalid")});
  if (rules) context.access_rules = std::move(rules).value();
  return context;
}

// Quillmoor's own handler, with the benchmark's stamp and its echo command in front. No scheme
// may reach the opener: none of these calls opens anything.
shell::CommandHandler make_handler(Bench& bench, shell::Platform& platform) {
  return [&bench, real = quillmoor::make_command_handler(platform, {std::string(), {}, {}})](
             shell::Invocation& call) {
    if (call.name == kEcho) {
      bench.shell_call_arrived();
      call.reply.resolve(nullptr);
      return true;
    }
    if (call.name == kShowWindow) bench.shell_call_arrived();
    return real(call);
  };
}

}  // namespace

int main(int argc, char** argv) {
  auto options = bench::parse_options(argc, argv);
  if (!options) {
    std::fputs(bench::kUsage, stderr);
    return 2;
  }
  const quillmoor::Identity identity = quillmoor::make_identity();

  Bench bench(*options, identity.product_name);
  auto backend = shell::make_backend();
  shell::Builder builder;
  builder.command_handler(make_handler(bench, backend->platform()));
  builder.plugin(shell::Plugin{
      .name = "round-trip",
      .page_scripts = {},
      .handle = [](shell::Invocation&, std::string_view) { return false; },
      .on_ready = [&bench](shell::Application& app) { bench.start(app); },
  });
  auto app = std::move(builder).build(make_context(identity), std::move(backend));
  if (!app) {
    std::fprintf(stderr, "bench_command_round_trip: %s\n", app.error().text.c_str());
    return 1;
  }
  // Never returns: `bench` lives on this frame for the whole run.
  std::move(app).value().run();
}
