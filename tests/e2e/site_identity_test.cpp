// Every window says where the user is: the sign-in window and popups name their page's site and
// whether the connection is secure in a header of their own, and lead their window title with the
// site; the sign-in window never goes to plain http; the frameless main window names the site
// its frame was taken to. The sample server's second origin, https://localhost, stands for a
// site that is not the application.

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOurTitle = "Quillmoor - Sign in";
constexpr const char* kSecure = "Secure connection";

class SiteIdentityTest : public DesktopTest {
 protected:
  std::string site(const char* host, int port) const {
    return std::string(host) + ":" + std::to_string(port);
  }

  // The shown window whose header names `site`, as the probe reads it from the widget tree.
  static std::optional<Json> window_on(AppProcess& app, const std::string& site) {
    for (const auto& window : app.windows()) {
      if (window["header"].value("site", Json::object()).value("text", "") == site) return window;
    }
    return std::nullopt;
  }

  static std::string label(const Json& window, const char* name) {
    const Json& header = window["header"];
    if (!header.contains(name) || !header[name].value("visible", false)) return "";
    return header[name].value("text", "");
  }

  // Waits for a window on `site` with a header that says `connection` and `page_title`.
  static std::optional<Json> window_says(AppProcess& app, const std::string& site,
                                         const std::string& connection,
                                         const std::string& page_title) {
    std::optional<Json> found;
    eventually(
        [&] {
          found = window_on(app, site);
          return found && label(*found, "connection") == connection &&
                 label(*found, "page-title") == page_title;
        },
        20s);
    if (found && label(*found, "connection") == connection &&
        label(*found, "page-title") == page_title) {
      return found;
    }
    return std::nullopt;
  }

  std::string all_windows(AppProcess& app) { return app.windows().dump(); }

  // The X window titled `title`: what the window manager and the task switcher show.
  bool x_window_titled(const std::string& title) {
    return eventually([&] { return desktop->windows_titled(title).size() == 1; }, 10s);
  }

  std::vector<std::string> requests_for(std::string_view path) const {
    std::vector<std::string> found;
    for (const auto& line : remote->lines()) {
      if (line.starts_with("request GET " + std::string(path))) found.push_back(line);
    }
    return found;
  }
};

TEST_F(SiteIdentityTest, TheSignInWindowNamesItsSiteAndNeverGoesToPlainHttp) {
  ASSERT_TRUE(start_remote());
  ASSERT_TRUE(remote->send("home /where/sign-in"));
  ASSERT_TRUE(remote->wait_line("ok home "));
  auto elsewhere = SampleApp::start();
  ASSERT_TRUE(elsewhere);
  auto app = start_app();
  ASSERT_TRUE(app);

  // The provider's page, titled as ours is, with a password field: the header names its site,
  // and the window's title leads with it.
  const std::string provider = site("localhost", remote->port());
  auto window = window_says(*app, provider, kSecure, kOurTitle);
  ASSERT_TRUE(window) << all_windows(*app) << app->standard_error();
  EXPECT_EQ((*window)["title"], provider + " \u2014 " + kOurTitle);
  EXPECT_TRUE(x_window_titled(provider + " \u2014 " + kOurTitle));
  EXPECT_EQ(label(*window, "notice"), "");
  // The provider's page is the only one of the server that takes scripts: the frame holds none.
  ASSERT_TRUE(frame_ready());
  const Json plain = in_frame("return window.plainOrigin;");
  ASSERT_EQ(plain["ok"], true) << plain.dump();
  const std::string plain_origin = plain["value"];
  const std::string plain_site = plain_origin.substr(std::string("http://").size());

  const struct {
    const char* what;
    std::string script;
  } ways[] = {
      {"a script's move", "location.href = plainOrigin + '/where/plain-script';"},
      {"a server's redirect",
       "location.href = '/redirect?to=' + plainOrigin + '/where/plain-redirect';"},
      {"a click on a link",
       "const a = document.createElement('a'); a.href = plainOrigin + '/where/plain-link';"
       "document.body.appendChild(a); a.click();"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_EQ(in_frame(way.script + " return true;")["ok"], true);
    // Refused, and said so under the site; the page is still the provider's and still answers.
    EXPECT_TRUE(eventually(
        [&] {
          auto shown = window_on(*app, provider);
          return shown && label(*shown, "notice") ==
                              "Refused to go to " + plain_site + ": plain http is not secure";
        },
        10s))
        << all_windows(*app) << app->standard_error();
    EXPECT_EQ(in_frame("return location.origin;")["value"], "https://" + provider);
    // The next page's commit clears the notice: load the provider again.
    ASSERT_EQ(in_frame("location.reload(); return true;")["ok"], true);
    EXPECT_TRUE(eventually(
        [&] {
          auto shown = window_on(*app, provider);
          return shown && label(*shown, "notice").empty();
        },
        10s));
    ASSERT_TRUE(frame_ready());
  }

  // Another site after it, down the same way: the header follows it there, and no plain-http
  // page was ever asked for before it.
  const std::string next = elsewhere->origin() + "/where/controlled?title=Elsewhere";
  ASSERT_EQ(in_frame("location.href = " + Json(next).dump() + "; return true;")["ok"], true);
  const std::string there = site("127.0.0.1", elsewhere->port());
  window = window_says(*app, there, kSecure, "Elsewhere");
  ASSERT_TRUE(window) << all_windows(*app);
  EXPECT_TRUE(x_window_titled(there + " \u2014 Elsewhere"));
  EXPECT_TRUE(requests_for("/where/plain").empty()) << requests_for("/where/plain")[0];
}

TEST_F(SiteIdentityTest, APopupNamesItsSiteAndFollowsItsPageToAnotherSite) {
  auto app = start_on_links_page();
  ASSERT_TRUE(app);
  const Json at = in_frame(
      "const r = document.getElementById('signin').getBoundingClientRect();"
      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];");
  ASSERT_EQ(at["ok"], true) << at.dump();
  const Rect main = desktop->frame_geometry(app->window());
  desktop->xdotool({"mousemove", std::to_string(main.x + at["value"][0].get<int>()),
                    std::to_string(main.y + at["value"][1].get<int>()), "click", "1"});

  // The application's own sign-in page, in a window sized as it asked.
  const std::string own = site("127.0.0.1", remote->port());
  auto window = window_says(*app, own, kSecure, "Sign in");
  ASSERT_TRUE(window) << all_windows(*app) << app->standard_error();
  EXPECT_TRUE(x_window_titled(own + " \u2014 Sign in"));

  // Its opener sends it to another site, whose page is titled as ours: the header follows.
  const std::string foreign = "https://localhost:" + std::to_string(remote->port()) +
                              "/where/popup?title=Quillmoor%20-%20Sign%20in";
  ASSERT_EQ(
      in_frame("window.signinPopup.location = " + Json(foreign).dump() + "; return true;")["ok"],
      true);
  const std::string other = site("localhost", remote->port());
  window = window_says(*app, other, kSecure, kOurTitle);
  ASSERT_TRUE(window) << all_windows(*app);
  EXPECT_EQ((*window)["title"], other + " \u2014 " + kOurTitle);
  EXPECT_TRUE(x_window_titled(other + " \u2014 " + kOurTitle));
  EXPECT_FALSE(window_on(*app, own)) << all_windows(*app);

  // A frame of the popup's page is no frame of the main window's: the main window names nothing
  // for it. Then the main window's own frame to another site, down the same way, is named alone.
  app->value(
      "window.namedSites = [];"
      "new MutationObserver(() => {"
      "  const named = document.getElementById('frame-site-host').textContent;"
      "  if (named !== '' && namedSites.at(-1) !== named) namedSites.push(named);"
      "})"
      ".observe(document.getElementById('frame-site-host'), {childList: true, subtree: true,"
      "  characterData: true});");
  auto elsewhere = SampleApp::start();
  ASSERT_TRUE(elsewhere);
  const std::string framing = "https://localhost:" + std::to_string(remote->port()) +
                              "/where/framing?frame=" + elsewhere->origin() + "/where/inner";
  ASSERT_EQ(
      in_frame("window.signinPopup.location = " + Json(framing).dump() + "; return true;")["ok"],
      true);
  ASSERT_TRUE(remote->wait_line("log where loaded /where/framing", 15s));
  ASSERT_TRUE(elsewhere->wait_line("log where loaded /where/inner", 15s));
  in_frame("setTimeout(() => { location.href = " + Json(remote->url("/where/controlled")).dump() +
           ".replace('127.0.0.1', 'localhost'); }, 0); return true;");
  EXPECT_TRUE(app->page_eventually("document.getElementById('frame-site-host').textContent === " +
                                   Json(other).dump()));
  EXPECT_EQ(app->value("return namedSites;"), Json::array({other}));
}

TEST_F(SiteIdentityTest, TheMainWindowNamesTheSiteItsFrameWasTakenTo) {
  ASSERT_TRUE(start_remote());
  auto elsewhere = SampleApp::start();
  ASSERT_TRUE(elsewhere);
  auto app = start_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app));
  ASSERT_TRUE(frame_ready());
  const std::string strip_shown =
      "getComputedStyle(document.getElementById('frame-site')).display === 'flex'";
  EXPECT_EQ(app->value("return " + strip_shown + ";"), false);
  // Every site the strip names, in order.
  app->value(
      "window.namedSites = [];"
      "new MutationObserver(() => {"
      "  const named = document.getElementById('frame-site-host').textContent;"
      "  if (named !== '' && namedSites.at(-1) !== named) namedSites.push(named);"
      "})"
      ".observe(document.getElementById('frame-site-host'), {childList: true, subtree: true,"
      "  characterData: true});");

  // A script of the application sets its frame's location to another site.
  const std::string foreign_site = site("localhost", remote->port());
  in_frame("setTimeout(() => { location.href = 'https://" + foreign_site +
           "/where/controlled?title=Quillmoor'; }, 0); return true;");
  EXPECT_TRUE(app->page_eventually(
      strip_shown + " && document.getElementById('frame-site-host').textContent === " +
      Json(foreign_site).dump()));
  EXPECT_EQ(app->value("return document.getElementById('frame-site-connection').textContent;"),
            kSecure);
  // Above the frame, which the frame's page cannot draw over.
  EXPECT_EQ(app->value("return document.getElementById('app-frame').getBoundingClientRect().top >="
                       " document.getElementById('frame-site').getBoundingClientRect().bottom;"),
            true);

  // A frame of a third site inside the foreign page is not the window's frame: it names nothing.
  ASSERT_TRUE(frame_ready());
  const Json nested = in_frame("const f = document.createElement('iframe'); f.src = " +
                               Json(elsewhere->origin() + "/where/nested").dump() +
                               "; const loaded = new Promise((r) => f.addEventListener('load', r));"
                               "document.body.appendChild(f); await loaded; return true;");
  ASSERT_EQ(nested["ok"], true) << nested.dump();
  // Then the frame itself to the third site's localhost name, down the same way.
  const std::string third = site("localhost", elsewhere->port());
  in_frame("setTimeout(() => { location.href = 'https://" + third +
           "/where/other'; }, 0); return true;");
  EXPECT_TRUE(app->page_eventually("document.getElementById('frame-site-host').textContent === " +
                                   Json(third).dump()));
  EXPECT_EQ(app->value("return namedSites;"), Json::array({foreign_site, third}));

  // Back on the application's own origin, the strip goes.
  app->value("document.getElementById('app-frame').src = FRAME_URL;");
  EXPECT_TRUE(app->page_eventually("!(" + strip_shown + ")"));
  EXPECT_TRUE(frame_ready());
}

}  // namespace
}  // namespace quillmoor::test
