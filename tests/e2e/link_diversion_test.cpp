// Link clicks in the window's own page: those that would open a new browsing context go to the
// user's default handler through the opener, once; every other click takes its course in the page.

#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Links over the host page, and a listener of the test's own that runs after every other (it is
// added last, on the window, in the bubble phase): it notes what each click looked like by then
// and keeps the window's page where it is, so that only what the diversion sent can reach the
// opener. A click on a link marked data-let-go takes its full course.
constexpr const char* kLinks = R"js(
  const box = document.createElement('div');
  box.style.cssText = 'position:fixed;left:20px;top:80px;z-index:2147483647;background:#fff;' +
                      'display:flex;flex-direction:column;gap:12px;padding:12px';
  const links = [
    ['blank', 'https://example.org/blank', '_blank'],
    ['blank-upper', 'https://example.org/blank-upper', '_BLANK'],
    ['plain', 'https://example.org/plain', null],
    ['mail', 'mailto:someone@example.org', '_blank'],
    ['cancelled', 'https://example.org/cancelled', '_blank'],
    ['file', 'file:///etc/passwd', '_blank'],
    ['nested', 'https://example.org/nested', '_blank'],
  ];
  for (const [id, href, target] of links) {
    const a = document.createElement('a');
    a.id = id;
    a.href = href;
    if (target) a.target = target;
    a.style.cssText = 'display:block;width:240px;height:28px;background:#ccd';
    a.textContent = id;
    box.appendChild(a);
  }
  document.body.appendChild(box);
  // A click on an element inside the link.
  const inner = document.createElement('span');
  inner.id = 'nested-inner';
  inner.textContent = 'inner';
  document.getElementById('nested').replaceChildren(inner);
  // The page cancels this one itself.
  document.getElementById('cancelled').addEventListener('click', (e) => e.preventDefault());
  window.seenClicks = [];
  window.addEventListener('click', (e) => {
    const a = e.target.closest('a');
    window.seenClicks.push({ id: a ? a.id : null, prevented: e.defaultPrevented,
                             ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey });
    if (a && !a.dataset.letGo) e.preventDefault();
  });
  return true;
)js";

class LinkDiversionTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (desktop) release_modifier_clicks();
  }

  // The window manager takes Alt clicks for itself (they move windows): this desktop's window
  // manager is given a configuration without mouse bindings, so that the page gets them.
  void release_modifier_clicks() {
    namespace fs = std::filesystem;
    const fs::path config = fs::path(desktop->dir().path()) / ".config" / "openbox";
    fs::create_directories(config);
    std::ofstream(config / "rc.xml")
        << R"(<?xml version="1.0"?><openbox_config xmlns="http://openbox.org/3.4/rc">)"
        << "<mouse><context name=\"Frame\"/><context name=\"Client\"/></mouse></openbox_config>\n";
    ChildProcess::Options options;
    options.env = desktop->env();
    options.env["HOME"] = desktop->dir().path();
    EXPECT_EQ(run_command({"openbox", "--reconfigure"}, options), 0);
  }

  // A click on the middle of element `id` of the window's page, with `modifier` held (an xdotool
  // key name, or none). No key of the virtual display gives the web view a Meta modifier (its
  // keymap puts Meta on Alt's modifier, and the Win keys are Super), so a Meta click is dispatched
  // by the page itself, as a click event like the one the view would send.
  void click(AppProcess& app, const std::string& id, const std::string& modifier = "") {
    if (modifier == "meta") {
      app.value("document.getElementById('" + id +
                "').dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true,"
                "  composed: true, view: window, button: 0, metaKey: true}));"
                "return true;");
      return;
    }
    Json at = app.value("const r = document.getElementById('" + id +
                        "').getBoundingClientRect();"
                        "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
    ASSERT_TRUE(at.is_array()) << at.dump();
    Rect window = desktop->frame_geometry(app.window());
    std::vector<std::string> args{"mousemove", std::to_string(window.x + at[0].get<int>()),
                                  std::to_string(window.y + at[1].get<int>())};
    if (!modifier.empty()) args.insert(args.end(), {"keydown", modifier});
    args.insert(args.end(), {"click", "1"});
    if (!modifier.empty()) args.insert(args.end(), {"keyup", modifier});
    desktop->xdotool(args);
  }
};

TEST_F(LinkDiversionTest, NewContextClicksGoToTheOpenerOnceAndOtherClicksTakeTheirCourse) {
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_EQ(app->value(kLinks), true);

  const struct {
    const char* what;
    const char* id;  // the element clicked
    const char* modifier;
    const char* link;    // the link the page sees the click on
    const char* opened;  // what reaches the opener, if anything
    bool prevented;      // whether the click was cancelled before the test's own listener
  } cases[] = {
      {"target=_blank", "blank", "", "blank", "https://example.org/blank", true},
      {"Ctrl click", "plain", "ctrl", "plain", "https://example.org/plain", true},
      {"Shift click", "plain", "shift", "plain", "https://example.org/plain", true},
      {"mailto with target=_blank", "mail", "", "mail", "mailto:someone@example.org", true},
      {"on an element inside the link", "nested-inner", "", "nested", "https://example.org/nested",
       true},
      {"plain click", "plain", "", "plain", nullptr, false},
      {"target other than exactly _blank", "blank-upper", "", "blank-upper", nullptr, false},
      {"Alt click", "blank", "alt", "blank", nullptr, false},
      {"Meta click", "blank", "meta", "blank", nullptr, false},
      {"cancelled by the page", "cancelled", "", "cancelled", nullptr, true},
      {"a file: address", "file", "", "file", nullptr, false},
  };
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    click(*app, c.id, c.modifier);
    ASSERT_TRUE(app->page_eventually("window.seenClicks.length > " + std::to_string(i), 10s))
        << "the click did not reach the page: " << app->value("return window.seenClicks;").dump();
    const Json seen = app->value("return window.seenClicks[" + std::to_string(i) + "];");
    EXPECT_EQ(seen["id"], c.link) << seen.dump();
    EXPECT_EQ(seen["prevented"], c.prevented) << seen.dump();
    if (c.opened) {
      expected.push_back(c.opened);
      EXPECT_TRUE(app->opened_eventually(expected.size(), 10s));
    }
    EXPECT_EQ(app->opened_before_sentinel(), expected) << "once, or not at all";
  }

  // The modifiers really were held, as the page saw them.
  EXPECT_EQ(app->value("return window.seenClicks.map((c) => [c.ctrl, c.shift, c.alt, c.meta]);"),
            Json::parse("[[false,false,false,false],[true,false,false,false],"
                        "[false,true,false,false],[false,false,false,false],"
                        "[false,false,false,false],[false,false,false,false],"
                        "[false,false,false,false],[false,false,true,false],"
                        "[false,false,false,true],[false,false,false,false],"
                        "[false,false,false,false]]"));

  // Left to its full course, the file: link opens nothing either, and no window.
  const size_t windows = desktop->managed_windows().size();
  app->value("document.getElementById('file').dataset.letGo = 'yes'; return true;");
  click(*app, "file");
  EXPECT_EQ(app->opened_before_sentinel(), expected);
  EXPECT_EQ(desktop->managed_windows().size(), windows);
  EXPECT_EQ(app->value("return location.href;"), host_page_url());
}

}  // namespace
}  // namespace quillmoor::test
