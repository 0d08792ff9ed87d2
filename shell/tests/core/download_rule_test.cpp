// Downloads: which responses become one, the retries for a free name, and the notice's text.

#include "shell/rules/download_rule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace shell {
namespace {

// A referrer on the application's origin is enough. Any other, an empty one included, needs both a
// navigation to this file marked with a gesture and a press by the user; either alone is refused.
// The last row has no port, which means 443 and not 8443, so it counts as foreign.
TEST(DownloadRule, OnlyTheApplicationsOwnDownloadsGoAheadWithoutAGesture) {
  const std::vector<std::string> app{"https://app.example:8443"};
  // On a foreign host in every row, so the application's rows pass because of their referrer and
  // not because of the file's address.
  const std::string file = "https://ads.example/free.desktop";
  // One instant serves for recording and for asking, so no row depends on how long a gesture
  // lasts.
  const auto now = UserGestures::Clock::now();
  struct Case {
    const char* what;
    const char* referrer;
    bool gestured_navigation;
    bool pressed;
    bool allowed;
  } cases[] = {
      {"the application's, without a click", "https://app.example:8443/inbox", false, false, true},
      {"the application's, after a click", "https://app.example:8443/", true, true, true},
      {"a foreign frame's drive-by", "https://ads.example/slot", false, false, false},
      {"a foreign frame's with a synthetic gesture", "https://ads.example/slot", true, false,
       false},
      {"a foreign frame's while the user types elsewhere", "https://ads.example/slot", false, true,
       false},
      {"a foreign frame's on its user's click", "https://ads.example/slot", true, true, true},
      {"one that hides where it comes from", "", false, false, false},
      {"one that hides it, on a click", "", true, true, true},
      {"another port of the application's host", "https://app.example/", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each row, because an allowed foreign download uses up the press and would change the
    // rows after it.
    UserGestures gestures;
    if (c.gestured_navigation) gestures.navigated_on_gesture(file, now);
    if (c.pressed) gestures.pressed(now);
    EXPECT_EQ(download_allowed(app, c.referrer, file, gestures, now), c.allowed);
  }
}

// The gesture on a navigation does not limit the count, as all five have it. The press does: the
// first foreign download spends it and the second finds none.
TEST(DownloadRule, OneClickInAForeignFrameSavesOneFile) {
  const std::vector<std::string> app{"https://app.example:8443"};
  const auto now = UserGestures::Clock::now();
  UserGestures gestures;
  gestures.pressed(now);
  // Every download its click handler starts carries WebKit's gesture.
  for (int i = 0; i < 5; ++i)
    gestures.navigated_on_gesture("https://ads.example/" + std::to_string(i), now);
  EXPECT_TRUE(
      download_allowed(app, "https://ads.example/", "https://ads.example/0", gestures, now));
  EXPECT_FALSE(
      download_allowed(app, "https://ads.example/", "https://ads.example/1", gestures, now));
  // The application's own need no press, and leave the next press for the next click.
  EXPECT_TRUE(download_allowed(app, "https://app.example:8443/", "https://app.example:8443/f",
                               gestures, now));
  // This press has to survive the application's download that comes next, so that the foreign file
  // after it, marked in the loop above, can still use it.
  gestures.pressed(now);
  EXPECT_TRUE(download_allowed(app, "https://app.example:8443/", "https://app.example:8443/g",
                               gestures, now));
  EXPECT_TRUE(
      download_allowed(app, "https://ads.example/", "https://ads.example/2", gestures, now));
}

// A download needs a 2xx status with a body to save, so 204 and 205 are out although they are
// successes, and so are 304 and an error such as 404. What the web view can show is shown,
// whatever its status.
TEST(DownloadRule, OnlyAnUnshowableResponseWithContentIsDownloaded) {
  struct Case {
    bool showable;
    unsigned status;
    bool download;
  } cases[] = {
      {false, 200, true},  {false, 201, true},  {false, 299, true},
      {false, 204, false}, {false, 205, false}, {false, 304, false},
      {false, 404, false}, {false, 100, false}, {true, 200, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(response_becomes_download({false, c.showable, c.status}), c.download)
        << c.status << (c.showable ? " showable" : "");
  }
}

// "report.pdf" is on disk, so the first choice is number 1. The moves to 1 and 2 both find the
// name taken, and the move to 3 succeeds.
TEST(DownloadRule, ANameTakenMeanwhileMakesTheNextNumberTheChoice) {
  std::set<std::string> on_disk{"report.pdf"};
  std::vector<std::string> tried;
  // Someone else takes each name between our look and our move, twice.
  int raced = 2;
  const auto saved = save_under_free_name(
      "report.pdf", [&](const std::string& name) { return on_disk.contains(name); },
      [&](const std::string& name) {
        tried.push_back(name);
        // Puts the name on disk whatever the result, so that the next look sees it as taken and
        // goes on to the next number.
        on_disk.insert(name);
        // The count is compared before it drops: 2 and 1 report a taken name, 0 reports a move
        // that worked.
        return raced-- > 0 ? MoveResult::name_taken : MoveResult::moved;
      });
  EXPECT_EQ(saved, "report (3).pdf");
  EXPECT_EQ(tried,
            (std::vector<std::string>{"report (1).pdf", "report (2).pdf", "report (3).pdf"}));
}

// Nothing is saved in either case: when a move fails for another reason than a taken name, and
// when every name is lost to someone else. The look always finds the name free here, so in the
// second case only the limit on attempts ends the loop.
TEST(DownloadRule, AFailedMoveOrANameThatIsNeverFreeSavesNothing) {
  const auto never_taken = [](const std::string&) { return false; };
  EXPECT_EQ(save_under_free_name("a.txt", never_taken,
                                 [](const std::string&) { return MoveResult::failed; }),
            std::nullopt);
  int moves = 0;
  EXPECT_EQ(save_under_free_name("a.txt", never_taken,
                                 [&](const std::string&) {
                                   ++moves;
                                   return MoveResult::name_taken;
                                 }),
            std::nullopt);
  // Exactly as many moves as allowed, which shows that the loop neither gives up early nor tries
  // once more.
  EXPECT_EQ(moves, kSaveAttempts);
}

// The path is split at its last slash. A file directly under the root keeps "/" as its folder, and
// a bare name is reported in ".".
TEST(DownloadRule, TheNoticeSaysWhereTheFileIs) {
  struct Case {
    const char* path;
    const char* body;
  } cases[] = {
      {"/home/ada/Downloads/report.pdf", "report.pdf is in /home/ada/Downloads"},
      {"/report.pdf", "report.pdf is in /"},
      {"report.pdf", "report.pdf is in ."},
  };
  for (const auto& c : cases) {
    const auto notice = download_saved_notice(c.path);
    EXPECT_EQ(notice.title, "Download complete");
    EXPECT_EQ(notice.body, c.body);
  }
}

// A known name is used as it is given. Otherwise the address loses its query, fragment and closing
// slash, and its last part is cleaned: "/files/../.hidden/" leaves ".hidden", which becomes
// "hidden". Without a path the host stands in, and without an address the words "A download".
TEST(DownloadRule, TheFailureNoticeNamesTheDownloadAndWhy) {
  struct Case {
    const char* name;
    const char* url;
    const char* body;
  } cases[] = {
      {"report.pdf", "https://app.example/export?id=1", "report.pdf could not be saved: cut off"},
      // Before the server named it: the address's last part, made safe.
      {"", "https://app.example/files/q3.csv?x=1#y", "q3.csv could not be saved: cut off"},
      {"", "https://app.example/files/../.hidden/", "hidden could not be saved: cut off"},
      {"", "https://app.example/", "app.example could not be saved: cut off"},
      {"", "", "A download could not be saved: cut off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto notice = download_failed_notice(c.name, c.url, "cut off");
    EXPECT_EQ(notice.title, "Download failed");
    EXPECT_EQ(notice.body, c.body);
  }
}

}  // namespace
}  // namespace shell
