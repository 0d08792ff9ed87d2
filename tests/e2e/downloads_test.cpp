// Downloads started by the framed remote application: where they land, under which name, what a
// broken one leaves behind, and the click on the notification that shows the file.

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "e2e_fixture.h"
#include "notification_daemon.h"
#include "sample_download_content.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

// Fixture for downloads that the framed page starts. SetUp brings up a notification daemon, the
// remote server and the application, with its download folder redirected into a temporary
// directory. A test then calls follow() to click a link in the frame, wait_for_files() to let the
// folder settle, and content_of() or the daemon to check what the user ends up with. Files and
// notifications add up within a test, so the expected counts grow with each download.
class DownloadTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    daemon = NotificationDaemon::start(*desktop);
    ASSERT_TRUE(daemon) << "no notification daemon";
    // GLib finds the download folder in the user's user-dirs.dirs.
    std::ofstream(config.file("user-dirs.dirs"))
        << "XDG_DOWNLOAD_DIR=\"" << downloads.file("Downloads") << "\"\n";
    ASSERT_TRUE(start_remote());
    AppOptions options;
    options.env["XDG_CONFIG_HOME"] = config.path();
    // The daemon is running and user-dirs.dirs is written by now, so the program finds both from
    // its start.
    app = start_app(options);
    ASSERT_TRUE(app);
    ASSERT_TRUE(frame_loaded(*app));
    ASSERT_TRUE(frame_ready());
  }

  std::string folder() const { return downloads.file("Downloads"); }

  // Every name in `dir`, hidden ones too.
  static std::set<std::string> names_in(const std::string& dir) {
    // A folder that can't be opened gives an empty set, so a folder not there yet reads the same
    // as an empty one.
    std::set<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return names;
    while (dirent* entry = readdir(d.get())) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    return names;
  }

  // Has the frame follow a link to the sample's /download?`query`, as a user's click would.
  void follow(const std::string& query, const std::string& download_attribute = {}) {
    // Both arguments go unescaped into single-quoted JavaScript strings, so a quote, backslash or
    // line break in them would break the script; names with such characters go through escaped()
    // first.
    std::string js = "const a = document.createElement('a'); a.href = '/download?" + query + "';";
    // Left unset when empty, because the mere presence of the attribute turns a link into a
    // download.
    if (!download_attribute.empty()) js += " a.download = '" + download_attribute + "';";
    js += " document.body.append(a); a.click(); a.remove(); return true;";
    // A failed ASSERT here leaves only this helper; the test itself runs on.
    ASSERT_EQ(in_frame(js)["ok"], true);
  }

  // Waits until the folder holds `count` files and nothing half done, then gives its names.
  std::set<std::string> wait_for_files(std::size_t count) {
    std::set<std::string> names;
    // The result is ignored on purpose: after a timeout the last names seen are returned, and the
    // caller's assertion shows them.
    eventually(
        [&] {
          names = names_in(folder());
          return names.size() == count &&
                 std::none_of(names.begin(), names.end(),
                              [](const std::string& n) { return n.starts_with('.'); });
        },
        20s);
    return names;
  }

  std::string content_of(const std::string& name) { return read_file(folder() + "/" + name); }

  static std::string escaped(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Every byte is encoded, even harmless ones: '/' (0x2F) becomes %2F and a line feed %0A. The
    // unsigned type keeps the index c >> 4 within 0 to 15 for bytes above 0x7F.
    for (unsigned char c : name) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    return out;
  }

  TempDir config;
  TempDir downloads;
  std::unique_ptr<NotificationDaemon> daemon;
  // Declared last, so destroyed first, before the daemon and the directories it was started with.
  std::unique_ptr<AppProcess> app;
};

TEST_F(DownloadTest, AnAttachmentAnUnshowableTypeAndADownloadLinkLandInTheFolder) {
  // The three ways into a download: an attachment, a type the web view can't show, and plain text,
  // which it could show, so only the link's attribute makes it a download and names it.
  struct Case {
    std::string query;
    std::string attribute;
    std::string saved;
    std::size_t size;
  } cases[] = {
      {"name=report.pdf&type=application/pdf&size=1500", "", "report.pdf", 1500},
      {"disposition=none&type=application/x-sample-unknown&size=700", "", "download", 700},
      {"disposition=none&type=text/plain&size=300", "notes.txt", "notes.txt", 300},
  };
  std::size_t count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    follow(c.query, c.attribute);
    auto names = wait_for_files(++count);
    ASSERT_TRUE(names.contains(c.saved)) << testing::PrintToString(names) << app->standard_error();
    EXPECT_EQ(content_of(c.saved), sample::download_content(c.size));
  }
  EXPECT_TRUE(app->running());
}

TEST_F(DownloadTest, ClickingTheNotificationShowsTheFileInTheFileManager) {
  TempDir dir;
  const std::string log = dir.file("file-manager.log");
  // Started before the download, so that its "owned" line is already first in the log when the
  // click comes.
  auto file_manager = start_file_manager(log);
  ASSERT_TRUE(file_manager);

  follow("name=report.pdf&type=application/pdf&size=100");
  ASSERT_EQ(wait_for_files(1), std::set<std::string>{"report.pdf"}) << app->standard_error();
  ASSERT_TRUE(eventually([&] { return daemon->displayed() == 1; }, 10s)) << daemon->log();
  ASSERT_TRUE(daemon->click_first());
  EXPECT_TRUE(eventually(
      [&] {
        // The whole log is compared, so a second ShowItems call or another path would fail.
        return read_file(log) == "owned\nShowItems\tfile://" + folder() + "/report.pdf\tstartup=\n";
      },
      10s))
      << read_file(log) << app->standard_error();
}

TEST_F(DownloadTest, HostileSuggestedNamesLandInsideTheFolderUnderSafeNames) {
  const std::string hostile[] = {
      "../../.bashrc",
      "/etc/passwd",
      std::string(300, 'n') + ".txt",
      "two\nlines.txt",
  };
  std::size_t count = 0;
  for (const auto& name : hostile) {
    SCOPED_TRACE(name);
    // Sizes run from 100 to 103, so each file's content tells it from the others.
    const std::size_t size = 100 + count;
    // Read before the link is followed: the file may be there by the time the click returns.
    const auto before = names_in(folder());
    follow("name=" + escaped(name) + "&size=" + std::to_string(size));
    auto names = wait_for_files(++count);
    ASSERT_EQ(names.size(), count) << app->standard_error();
    std::string saved;
    for (const auto& n : names) {
      // The saved name isn't predicted; it is whichever one was absent before the click.
      if (!before.contains(n)) saved = n;
    }
    ASSERT_FALSE(saved.empty());
    RecordProperty("saved" + std::to_string(count), saved);
    // 255 bytes is the usual Linux limit for one file name; the third name asks for 304.
    EXPECT_LE(saved.size(), 255u);
    EXPECT_EQ(saved.find('/'), std::string::npos) << saved;
    EXPECT_EQ(saved.find(".."), std::string::npos) << saved;
    EXPECT_FALSE(saved.starts_with('.')) << saved;
    EXPECT_TRUE(std::none_of(saved.begin(), saved.end(), [](unsigned char c) {
      return c < 0x20 || c == 0x7f;
    })) << saved;
    EXPECT_EQ(content_of(saved), sample::download_content(size));
  }
  // Nothing was written beside the folder, nor in the program's home.
  EXPECT_EQ(names_in(downloads.path()), std::set<std::string>{"Downloads"});
  EXPECT_FALSE(names_in(app->data_home() + "/..").contains(".bashrc"));
}

TEST_F(DownloadTest, ASecondDownloadOfTheSameNameDoesNotOverwriteTheFirst) {
  follow("name=report.pdf&size=1000");
  ASSERT_EQ(wait_for_files(1), (std::set<std::string>{"report.pdf"})) << app->standard_error();
  follow("name=report.pdf&size=3000");
  // The first file is complete before the second link is followed, which settles which of them
  // gets the "(1)".
  ASSERT_EQ(wait_for_files(2), (std::set<std::string>{"report.pdf", "report (1).pdf"}))
      << app->standard_error();
  EXPECT_EQ(content_of("report.pdf"), sample::download_content(1000));
  EXPECT_EQ(content_of("report (1).pdf"), sample::download_content(3000));

  // Each one said where it is.
  ASSERT_TRUE(eventually([&] { return daemon->displayed() == 2; }, 10s)) << daemon->log();
  auto history = daemon->close_all_and_read_history();
  // Compared as a set, so the order of the notifications doesn't matter.
  std::set<std::string> bodies;
  for (const auto& shown : history) {
    EXPECT_EQ(shown.summary, "Download complete");
    bodies.insert(shown.body);
  }
  EXPECT_EQ(bodies, (std::set<std::string>{"report.pdf is in " + folder(),
                                           "report (1).pdf is in " + folder()}));
}

TEST_F(DownloadTest, ADownloadCutOffByTheServerLeavesNoFile) {
  follow("name=cut.bin&size=400000&cut=1");
  ASSERT_TRUE(remote->wait_line("request GET /download"));
  EXPECT_TRUE(eventually(
      [&] { return app->standard_error().find("download of cut.bin failed") != std::string::npos; },
      20s))
      << app->standard_error();
  // The temporary file goes as well, so the folder is as it was.
  EXPECT_TRUE(eventually([&] { return names_in(folder()).empty(); }, 5s))
      << testing::PrintToString(names_in(folder()));
  // The program goes on downloading.
  follow("name=after.bin&size=500");
  EXPECT_EQ(wait_for_files(1), (std::set<std::string>{"after.bin"})) << app->standard_error();

  // The user was told of both: the one that came to nothing, and the one that arrived.
  ASSERT_TRUE(eventually([&] { return daemon->displayed() == 2; }, 10s)) << daemon->log();
  auto history = daemon->close_all_and_read_history();
  // Fatal, since the entries are indexed below.
  ASSERT_EQ(history.size(), 2u) << daemon->log();
  EXPECT_EQ(history[0].summary, "Download failed");
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(history[0].body.starts_with("cut.bin could not be saved: ")) << history[0].body;
  EXPECT_EQ(history[1].summary, "Download complete");
  EXPECT_EQ(history[1].body, "after.bin is in " + folder());
}

}  // namespace
}  // namespace quillmoor::test
