#include "navigation_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

using Kind = NavigationKind;
using Frame = NavigationFrame;
using Verdict = NavigationVerdict;

constexpr const char* kRemote = "https://app.example:8443/inbox";
constexpr const char* kForeign = "https://elsewhere.example/page";
constexpr const char* kOwnPages = "https://app.example:8443/.well-known/demoapp/";
constexpr const char* kHostPage = "https://app.example:8443/.well-known/demoapp/index.html";

const char* name(Verdict v) {
  switch (v) {
    case Verdict::stay:
      return "stay";
    case Verdict::to_browser:
      return "to_browser";
    case Verdict::popup:
      return "popup";
    case Verdict::app_window:
      return "app_window";
    case Verdict::hold:
      return "hold";
    case Verdict::drop:
      return "drop";
  }
  return "?";
}

class NavigationRule : public ::testing::Test {
 protected:
  std::vector<std::string> origins{"https://app.example:8443"};
  std::vector<std::string> schemes{"http", "https", "mailto", "tel"};
  NavigationPolicy policy{"demoapp", origins, schemes, kOwnPages};
};

TEST_F(NavigationRule, DecidesEveryKindOfNavigation) {
  struct Case {
    Kind kind;
    Frame frame;
    const char* target;
    bool gesture;
    Verdict verdict;
  } cases[] = {
      // The window's own page: only the local and the remote origin.
      {Kind::script, Frame::top, "demoapp://localhost/index.html", false, Verdict::stay},
      {Kind::script, Frame::top, "demoapp://localhost/index.html?gave-up", false, Verdict::stay},
      {Kind::script, Frame::top, kRemote, false, Verdict::stay},
      {Kind::link, Frame::top, kRemote, true, Verdict::stay},
      {Kind::script, Frame::top, kForeign, false, Verdict::drop},
      {Kind::script, Frame::top, kForeign, true, Verdict::drop},  // top.location in a click handler
      {Kind::link, Frame::top, kForeign, true, Verdict::to_browser},  // target="_top"
      {Kind::link, Frame::top, kForeign, false, Verdict::drop},
      {Kind::link, Frame::top, "file:///etc/passwd", true, Verdict::drop},
      {Kind::script, Frame::top, "about:blank", false, Verdict::drop},
      {Kind::script, Frame::top, "data:text/html,<p>x</p>", false, Verdict::drop},
      // Another port or scheme of the remote host is another origin.
      {Kind::script, Frame::top, "https://app.example/inbox", false, Verdict::drop},
      {Kind::script, Frame::top, "http://app.example:8443/inbox", false, Verdict::drop},
      // The host page on the remote origin: the window loads it from its assets, and whatever a
      // server answers at its URL does not replace the window's page.
      {Kind::script, Frame::top, kHostPage, false, Verdict::stay},
      {Kind::response, Frame::top, kHostPage, false, Verdict::drop},
      {Kind::response, Frame::top,
       "https://app.example:8443/.well-known/demoapp/index.html?gave-up", false, Verdict::drop},
      {Kind::response, Frame::top, "https://app.example:8443/.well-known/demoapp/x#y", false,
       Verdict::drop},
      {Kind::response, Frame::top, kRemote, false, Verdict::stay},
      {Kind::response, Frame::top, "https://app.example:8443/.well-known/other/", false,
       Verdict::stay},
      {Kind::response, Frame::top, kForeign, false, Verdict::drop},

      // Inside the remote application's frame.
      {Kind::link, Frame::frame, "https://app.example:8443/settings", true, Verdict::stay},
      {Kind::link, Frame::frame, "https://APP.example:8443/x#y", true, Verdict::stay},
      {Kind::link, Frame::frame, kForeign, true, Verdict::to_browser},
      {Kind::link, Frame::frame, "http://elsewhere.example/", true, Verdict::to_browser},
      {Kind::link, Frame::frame, "mailto:someone@example.org", true, Verdict::to_browser},
      {Kind::link, Frame::frame, kForeign, false, Verdict::drop},  // a synthetic click
      {Kind::link, Frame::frame, "demoapp://localhost/index.html", true, Verdict::drop},
      {Kind::link, Frame::frame, "smb://share/file", true, Verdict::drop},
      {Kind::link, Frame::frame, "about:blank#x", true, Verdict::stay},
      {Kind::link, Frame::frame, "blob:https://app.example:8443/1f2e", true, Verdict::stay},
      // Frames that load by themselves: embeds, redirects, their own scripts.
      {Kind::script, Frame::frame, "https://player.example/embed/1", false, Verdict::stay},
      {Kind::script, Frame::frame, kForeign, true, Verdict::stay},
      {Kind::script, Frame::frame, "https://app.example:8443/", false, Verdict::stay},

      // New windows, after a click only: the application's own pages in a window of the program,
      // which is signed in; other sites in the browser.
      {Kind::blank_target, Frame::frame, kForeign, true, Verdict::to_browser},
      {Kind::blank_target, Frame::frame, kRemote, true, Verdict::app_window},
      {Kind::blank_target, Frame::frame, kRemote, false, Verdict::drop},
      {Kind::blank_target, Frame::frame, kForeign, false, Verdict::drop},
      {Kind::blank_target, Frame::frame, "javascript:alert(1)", true, Verdict::drop},
      // A Ctrl or middle click asks for the browser's own tab, even on the application's link.
      {Kind::link_new_tab, Frame::frame, kRemote, true, Verdict::to_browser},
      {Kind::link_new_tab, Frame::frame, kForeign, true, Verdict::to_browser},
      {Kind::link_new_tab, Frame::frame, "file:///home/user/.ssh/id_rsa", true, Verdict::drop},
      {Kind::window_open, Frame::frame, kRemote, true, Verdict::app_window},
      {Kind::window_open, Frame::frame, kRemote, false, Verdict::drop},
      {Kind::window_open, Frame::frame, kForeign, true, Verdict::to_browser},
      {Kind::window_open, Frame::frame, kForeign, false, Verdict::drop},
      {Kind::window_open, Frame::top, "tel:+15551234", true, Verdict::to_browser},
      // The application's origin only: another port, scheme or name of its host is another site.
      {Kind::blank_target, Frame::frame, "https://app.example/inbox", true, Verdict::to_browser},
      {Kind::blank_target, Frame::frame, "http://app.example:8443/inbox", true,
       Verdict::to_browser},
      {Kind::blank_target, Frame::frame, "https://app.example:8443.evil.example/", true,
       Verdict::to_browser},
      {Kind::blank_target, Frame::frame, "https://APP.example:8443/Inbox", true,
       Verdict::app_window},
      // Its own pages are the window's, from its assets: never a window of the network's answer.
      {Kind::blank_target, Frame::frame, kHostPage, true, Verdict::drop},
      {Kind::window_open, Frame::frame, kHostPage, true, Verdict::drop},
      // window.open('') gets its address a moment later: held until then, after a click only.
      {Kind::window_open, Frame::frame, "about:blank", true, Verdict::hold},
      {Kind::window_open, Frame::frame, "", true, Verdict::hold},
      {Kind::window_open, Frame::frame, "about:blank", false, Verdict::drop},
      {Kind::window_open, Frame::frame, "about:srcdoc", true, Verdict::drop},
      {Kind::blank_target, Frame::frame, "about:blank", true, Verdict::drop},
      // The context menu's Open items: the user's own choice, sent where a new window goes.
      {Kind::context_menu, Frame::frame, kRemote, true, Verdict::app_window},
      {Kind::context_menu, Frame::frame, "https://app.example:8443/images/a.png", true,
       Verdict::app_window},
      {Kind::context_menu, Frame::frame, kForeign, true, Verdict::to_browser},
      {Kind::context_menu, Frame::frame, "file:///etc/passwd", true, Verdict::drop},
      {Kind::context_menu, Frame::frame, "about:blank", true, Verdict::drop},

      // Sign-in popups, after a gesture, wherever the provider lives.
      {Kind::window_open_popup, Frame::frame, "https://login.provider.example/auth", true,
       Verdict::popup},
      {Kind::window_open_popup, Frame::frame, "about:blank", true, Verdict::popup},
      {Kind::window_open_popup, Frame::frame, "https://login.provider.example/auth", false,
       Verdict::drop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " kind " + std::to_string(static_cast<int>(c.kind)) +
                 (c.frame == Frame::top ? " top" : " frame") + (c.gesture ? " gesture" : ""));
    // Asked for by the application itself: who asks is the next test's.
    NavigationRequest request{c.kind, c.frame, c.target, c.gesture, kRemote};
    EXPECT_STREQ(name(decide_navigation(policy, request)), name(c.verdict));
  }
}

TEST_F(NavigationRule, OnlyTheWindowsOwnPagesAndTheNativeSideReplaceTheWindowsPage) {
  struct Case {
    const char* what;
    const char* referrer;
    bool native;
    const char* target;
    Verdict verdict;
  } cases[] = {
      {"the application's own top.location", "https://app.example:8443/inbox", false, kRemote,
       Verdict::stay},
      {"the host page's", "demoapp://localhost/index.html", false, kRemote, Verdict::stay},
      {"a frame of another origin inside it", "https://ads.example/slot", false, kRemote,
       Verdict::drop},
      {"another port of the remote host", "https://app.example/", false, kRemote, Verdict::drop},
      {"plain http on the remote host", "http://app.example:8443/", false, kRemote, Verdict::drop},
      {"a frame that hides where it comes from", "", false, kRemote, Verdict::drop},
      {"a sandboxed frame (an opaque origin)", "null", false, kRemote, Verdict::drop},
      {"the native side's load of its content", "", true, kRemote, Verdict::stay},
      // A native load still meets the rule of where the window's page may be.
      {"the native side's load elsewhere", "", true, kForeign, Verdict::drop},
      {"the application sent elsewhere", "https://app.example:8443/", false, kForeign,
       Verdict::drop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NavigationRequest request{Kind::response, Frame::top, c.target,
                                    false,          c.referrer, c.native};
    EXPECT_STREQ(name(decide_navigation(policy, request)), name(c.verdict));
    EXPECT_EQ(foreign_top_navigation(policy, request),
              c.verdict == Verdict::drop && std::string(c.target) == kRemote);
  }
  // A frame's own navigations are the frame's, whoever asks: only the window's page is guarded.
  EXPECT_EQ(decide_navigation(
                policy, {Kind::response, Frame::frame, kRemote, false, "https://ads.example/slot"}),
            Verdict::stay);
  EXPECT_EQ(decide_navigation(policy, {Kind::script, Frame::frame, kRemote, false, ""}),
            Verdict::stay);
}

TEST_F(NavigationRule, WithoutARemoteOriginOnlyTheLocalPageIsAdmitted) {
  NavigationPolicy local_only{"demoapp", {}, schemes, {}};
  EXPECT_TRUE(admitted_page(local_only, "demoapp://localhost/index.html"));
  EXPECT_FALSE(admitted_page(local_only, kRemote));
  EXPECT_EQ(decide_navigation(local_only, {Kind::link, Frame::frame, kRemote, true}),
            Verdict::to_browser);
}

TEST_F(NavigationRule, AdmitsPagesByOriginNotByText) {
  EXPECT_TRUE(admitted_page(policy, "DemoApp://localhost/"));
  EXPECT_TRUE(admitted_page(policy, "https://user@app.example:8443/"));
  EXPECT_FALSE(admitted_page(policy, "https://app.example:8443.evil.example/"));
  EXPECT_FALSE(admitted_page(policy, "https://evil.example/https://app.example:8443/"));
  EXPECT_FALSE(admitted_page(policy, ""));
  EXPECT_FALSE(admitted_page(policy, "about:blank"));
}

}  // namespace
}  // namespace shell
