/*
 * Decides what to do about web processes that hang or die. hang_step drives a timer for an
 * unresponsive process; WebProcessDeaths counts recent deaths, and web_process_recovery turns its
 * verdict into the URL to load next.
 */
#include "shell/rules/web_process_deaths.h"

#include <memory>

namespace shell {

HangStep hang_step(const HangFacts& facts) {
  // An answer that arrives by the deadline still spares the process.
  if (facts.limit_passed) return facts.responsive ? HangStep::nothing : HangStep::end_process;
  if (facts.responsive) return facts.timing ? HangStep::stop_timing : HangStep::nothing;
  // A process that stops answering again while it is timed keeps its first deadline.
  return facts.timing ? HangStep::nothing : HangStep::start_timing;
}

// Deaths aged kSpan or more are dropped before this one is counted, so only a cluster of kLimit
// gives up.
WebProcessVerdict WebProcessDeaths::record(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kSpan) recent_.pop_front();
  recent_.push_back(now);
  return static_cast<int>(recent_.size()) >= kLimit ? WebProcessVerdict::give_up
                                                    : WebProcessVerdict::reload;
}

// The fragment is dropped: "a#b" with "q" gives "a?q", and "a?x#b" gives "a?x&q".
std::string with_query(std::string_view url, std::string_view query) {
  std::string_view base = url.substr(0, url.find('#'));
  std::string out(base);
  out += base.find('?') == std::string_view::npos ? '?' : '&';
  out += query;
  return out;
}

// Compares whole items between "&", so "q=1" is not found in "?q=10".
bool has_query(std::string_view url, std::string_view query) {
  url = url.substr(0, url.find('#'));
  const auto start = url.find('?');
  if (start == std::string_view::npos) return false;
  std::string_view items = url.substr(start + 1);
  while (!items.empty()) {
    const auto end = items.find('&');
    if (items.substr(0, end) == query) return true;
    if (end == std::string_view::npos) break;
    items.remove_prefix(end + 1);
  }
  return false;
}

std::function<std::string()> web_process_recovery(std::string content_url,
                                                  std::string gave_up_query) {
  // Shared, so that copies of the returned function add to one count.
  auto deaths = std::make_shared<WebProcessDeaths>();
  return [deaths, content_url = std::move(content_url), gave_up_query = std::move(gave_up_query)] {
    if (deaths->record(WebProcessDeaths::Clock::now()) == WebProcessVerdict::reload) {
      return content_url;
    }
    return with_query(content_url, gave_up_query);
  };
}

}  // namespace shell
