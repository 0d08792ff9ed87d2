// Drives one window that shows a bench page (tests/sample-app/interaction_pages.h) with input
// injected through XTEST, and times what the screen shows in answer:
//
//   keys     one "." at a time: from the key's injection to the first screen frame whose field
//            shows one more dot; the next key once it has shown
//   clicks   a click on Save: from the button's release to the first frame whose flag has turned
//   burst    N keys GAP ms apart: the dots shown as the last key goes in, 0.3 s and 1.8 s later
//   save     N keys GAP ms apart, then a click on Save GAP ms after the last: the dots shown as
//            the click goes in (the page itself logs what the field held when the click came),
//            then, once the field has settled, a second click that logs what came after it
//   scroll   N wheel steps GAP ms apart over the page: the time of every frame that moved it
//
// Usage: bench_interaction_probe [--keys N] [--clicks N] [--burst N:GAP] [--save N:GAP]
//                                [--scroll N:GAP] [--timeout SECONDS]
// Prints one line of JSON with the raw times in ms; exit status 1 when the page is not found or
// does not answer, 2 for bad options.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "screen_marks.h"
#include "x_screen.h"

namespace {

using bench::Clock;
using bench::Image;
using bench::Rect;
using bench::XScreen;
using std::chrono::milliseconds;

constexpr std::uint32_t kFieldColour = 0xff00ff;
constexpr std::uint32_t kSaveColour = 0x00ffff;
constexpr std::uint32_t kFlagColour = 0xffff00;
constexpr unsigned int kLeftButton = 1;
constexpr unsigned int kWheelDown = 5;
// A frame that has not come in this time counts as lost.
constexpr milliseconds kAnswerTimeout{3000};

struct Train {
  int count = 0;
  int gap_ms = 0;
};

struct Options {
  int keys = 20;
  int clicks = 8;
  Train burst{28, 30};
  Train save{40, 20};
  Train scroll{60, 25};
  int timeout_s = 60;
};

bool parse_int(std::string_view text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

bool parse_train(std::string_view text, Train& out) {
  const auto colon = text.find(':');
  return colon != std::string_view::npos && parse_int(text.substr(0, colon), out.count) &&
         parse_int(text.substr(colon + 1), out.gap_ms);
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; i += 2) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[i + 1];
    bool ok = false;
    if (name == "--keys") ok = parse_int(value, options.keys);
    if (name == "--clicks") ok = parse_int(value, options.clicks);
    if (name == "--burst") ok = parse_train(value, options.burst);
    if (name == "--save") ok = parse_train(value, options.save);
    if (name == "--scroll") ok = parse_train(value, options.scroll);
    if (name == "--timeout") ok = parse_int(value, options.timeout_s);
    if (!ok) return false;
  }
  return true;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Where the page's toolbar is on the screen, and a stretch of the page below it that scrolls.
struct Toolbar {
  Rect text;  // inside the field's border
  Rect save;
  Rect flag;    // inside the flag's border
  Rect scroll;  // a block of the page under the toolbar
};

Rect centre_point(const Rect& r) {
  return {r.x + r.width / 2, r.y + r.height / 2, 0, 0};
}

std::optional<Toolbar> toolbar_in(const Image& screen) {
  const auto field = bench::find_colour(screen, kFieldColour);
  const auto save = bench::find_colour(screen, kSaveColour);
  const auto flag = bench::find_colour(screen, kFlagColour);
  if (!field || !save || !flag || field->width < 300 || save->width < 40 || flag->width < 20) {
    return std::nullopt;
  }
  Toolbar bar{bench::inside(*field, 4), *save, bench::inside(*flag, 6), {}};
  bar.scroll = {field->x, field->y + field->height + 48, 300, 200};
  if (bar.scroll.y + bar.scroll.height > screen.height) return std::nullopt;
  return bar;
}

// Waits for the toolbar in full colour (a page that is still fading in shows none of the exact
// colours) and in the same place on two looks in a row.
std::optional<Toolbar> locate(XScreen& screen, Clock::time_point deadline) {
  const Rect all = screen.bounds();
  std::optional<Toolbar> last;
  while (Clock::now() < deadline) {
    const auto bar = toolbar_in(screen.grab(all));
    if (bar && last && bar->text.x == last->text.x && bar->text.y == last->text.y) return bar;
    last = bar;
    screen.wait_for_change(std::min(deadline, Clock::now() + milliseconds(250)));
    // A loading page changes all the time: a look at the whole screen a tenth of a second is
    // enough, and leaves the processor to it.
    std::this_thread::sleep_for(milliseconds(100));
  }
  return std::nullopt;
}

// The time of the first frame whose pixels in `area` satisfy `shows`, or nothing by the deadline.
std::optional<Clock::time_point> first_frame(XScreen& screen, const Rect& area,
                                             const std::function<bool(const Image&)>& shows,
                                             Clock::time_point deadline) {
  while (true) {
    const Image image = screen.grab(area);
    if (shows(image)) return Clock::now();
    if (!screen.wait_for_change(deadline)) return std::nullopt;
  }
}

int dots(XScreen& screen, const Toolbar& bar) {
  return bench::dark_runs(screen.grab(bar.text));
}

class Probe {
 public:
  Probe(XScreen& screen, const Toolbar& bar) : screen_(screen), bar_(bar) {
    dot_ = screen_.keycode("period");
  }

  bool focus() {
    const Rect at = centre_point(bar_.text);
    screen_.move(at.x, at.y);
    screen_.press(kLeftButton);
    screen_.release(kLeftButton);
    // A dot on the screen shows that the field has the keyboard; Save then empties it again. The
    // window manager gives the window the focus some time after the click, so a key that went
    // nowhere is sent again.
    const auto limit = Clock::now() + milliseconds(10000);
    while (Clock::now() < limit) {
      screen_.key(dot_);
      const auto shown = first_frame(
          screen_, bar_.text, [](const Image& i) { return bench::dark_runs(i) >= 1; },
          std::min(limit, Clock::now() + milliseconds(500)));
      if (shown) {
        settle();
        return click_save().has_value();
      }
    }
    return false;
  }

  // A click on Save, waited for until the flag has turned: the time from the release, in ms.
  std::optional<double> click_save() {
    const Rect at = centre_point(bar_.save);
    screen_.move(at.x, at.y);
    const Image before = screen_.grab(bar_.flag);
    screen_.press(kLeftButton);
    screen_.release(kLeftButton);
    const auto released = Clock::now();
    const auto turned = first_frame(
        screen_, bar_.flag, [&](const Image& i) { return !(i == before); },
        released + kAnswerTimeout);
    if (!turned) return std::nullopt;
    return ms_between(released, *turned);
  }

  std::vector<double> keys(int count, int& lost) {
    std::vector<double> times;
    int shown = dots(screen_, bar_);
    for (int i = 0; i < count; ++i) {
      const int want = shown + 1;
      const auto sent = Clock::now();
      screen_.key(dot_);
      const auto at = first_frame(
          screen_, bar_.text, [want](const Image& img) { return bench::dark_runs(img) >= want; },
          sent + kAnswerTimeout);
      if (at) {
        times.push_back(ms_between(sent, *at));
      } else {
        ++lost;
      }
      shown = dots(screen_, bar_);
      std::this_thread::sleep_for(milliseconds(40));
    }
    return times;
  }

  std::vector<double> clicks(int count, int& lost) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      if (auto ms = click_save()) {
        times.push_back(*ms);
      } else {
        ++lost;
      }
      std::this_thread::sleep_for(milliseconds(60));
    }
    return times;
  }

  // The dots shown as the last key goes in, 0.3 s and 1.8 s later.
  std::vector<int> burst(const Train& train) {
    const auto last = type(train);
    std::vector<int> shown{dots(screen_, bar_)};
    for (const int after : {300, 1800}) {
      std::this_thread::sleep_until(last + milliseconds(after));
      shown.push_back(dots(screen_, bar_));
    }
    click_save();
    return shown;
  }

  // The dots shown as the click goes in; the page logs the field's own count, then that of the
  // keys that came after the click, with the second click.
  std::optional<int> save(const Train& train) {
    const auto last = type(train);
    const Rect at = centre_point(bar_.save);
    screen_.move(at.x, at.y);
    std::this_thread::sleep_until(last + milliseconds(train.gap_ms));
    const int shown = dots(screen_, bar_);
    const Image before = screen_.grab(bar_.flag);
    screen_.press(kLeftButton);
    screen_.release(kLeftButton);
    const auto turned = first_frame(
        screen_, bar_.flag, [&](const Image& i) { return !(i == before); },
        Clock::now() + kAnswerTimeout);
    if (!turned) return std::nullopt;
    settle();
    if (!click_save()) return std::nullopt;
    return shown;
  }

  // The times of the frames that moved the page, from the first wheel step.
  std::vector<double> scroll(const Train& train) {
    const Rect at = centre_point(bar_.scroll);
    screen_.move(at.x, at.y);
    // The row under the pointer is highlighted first: that is no frame of the scroll.
    settle();
    std::vector<double> frames;
    Image last = screen_.grab(bar_.scroll);
    const auto start = Clock::now();
    const auto look = [&] {
      Image now = screen_.grab(bar_.scroll);
      if (now == last) return false;
      frames.push_back(ms_between(start, Clock::now()));
      last = std::move(now);
      return true;
    };
    for (int i = 0; i < train.count; ++i) {
      screen_.press(kWheelDown);
      screen_.release(kWheelDown);
      const auto next = start + milliseconds(static_cast<long>(i + 1) * train.gap_ms);
      while (screen_.wait_for_change(next)) look();
    }
    // The page may go on moving after the last step (smooth scrolling): until it has stood still
    // for half a second.
    const auto limit = Clock::now() + milliseconds(5000);
    while (Clock::now() < limit && screen_.wait_for_change(Clock::now() + milliseconds(500))) {
      look();
    }
    return frames;
  }

 private:
  // Sends the train's keys on their schedule; the time of the last.
  Clock::time_point type(const Train& train) {
    const auto start = Clock::now();
    for (int i = 0; i < train.count; ++i) {
      std::this_thread::sleep_until(start + milliseconds(static_cast<long>(i) * train.gap_ms));
      screen_.key(dot_);
    }
    return Clock::now();
  }

  // Until nothing on the screen has changed for half a second (at most 2 s): the keys that came
  // after the click have all been drawn.
  void settle() {
    const auto limit = Clock::now() + milliseconds(2000);
    while (Clock::now() < limit && screen_.wait_for_change(Clock::now() + milliseconds(500))) {
    }
  }

  XScreen& screen_;
  Toolbar bar_;
  unsigned int dot_ = 0;
};

std::string json_list(const std::vector<double>& values) {
  std::string out = "[";
  char buffer[32];
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%.2f", i ? "," : "", values[i]);
    out += buffer;
  }
  return out + "]";
}

std::string json_list(const std::vector<int>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i ? "," : "") + std::to_string(values[i]);
  }
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(
        "usage: bench_interaction_probe [--keys N] [--clicks N] [--burst N:GAP] [--save N:GAP] "
        "[--scroll N:GAP] [--timeout SECONDS]\n",
        stderr);
    return 2;
  }
  std::string error;
  auto screen = XScreen::open(error);
  if (!screen) {
    std::fprintf(stderr, "bench_interaction_probe: %s\n", error.c_str());
    return 1;
  }
  const auto bar = locate(*screen, Clock::now() + std::chrono::seconds(options.timeout_s));
  if (!bar) {
    std::fputs("bench_interaction_probe: the bench page's toolbar is not on the screen\n", stderr);
    return 1;
  }
  Probe probe(*screen, *bar);
  if (!probe.focus()) {
    std::fputs("bench_interaction_probe: the field does not show typed keys\n", stderr);
    return 1;
  }
  int lost_keys = 0, lost_clicks = 0;
  const auto keys = probe.keys(options.keys, lost_keys);
  probe.click_save();
  const auto clicks = probe.clicks(options.clicks, lost_clicks);
  const auto burst = probe.burst(options.burst);
  const auto save = probe.save(options.save);
  if (!save) {
    std::fputs("bench_interaction_probe: Save did not answer after the keys\n", stderr);
    return 1;
  }
  const auto scroll = probe.scroll(options.scroll);
  std::printf(
      "{\"keys\":%s,\"lost_keys\":%d,\"clicks\":%s,\"lost_clicks\":%d,\"burst\":%s,"
      "\"burst_keys\":%d,\"save_keys\":%d,\"save_shown\":%d,\"scroll\":%s,\"scroll_steps\":%d,"
      "\"scroll_gap\":%d}\n",
      json_list(keys).c_str(), lost_keys, json_list(clicks).c_str(), lost_clicks,
      json_list(burst).c_str(), options.burst.count, options.save.count, *save,
      json_list(scroll).c_str(), options.scroll.count, options.scroll.gap_ms);
  return 0;
}
