// The web data folder failing under the program: read-only, missing and impossible to make, on a
// full file system, or holding a damaged cookie store. The program starts all the same, shows the
// remote application, says in one line what is wrong, and keeps the login for the run.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kIdentifier = "com.norvane.quillmoor";

// A small tmpfs of the test's own, unmounted when the test is done (lazily, should a process of
// the run still hold it).
class Mount {
 public:
  Mount(const std::string& at, const std::string& options) : at_(at) {
    std::filesystem::create_directories(at);
    mounted_ = run_command({"mount", "-t", "tmpfs", "-o", options, "tmpfs", at}) == 0;
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() {
    if (mounted_) run_command({"umount", "-l", at_});
  }
  bool mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

struct LocalFault {
  const char* name;
  // Sets the fault up below `dir` and gives the XDG data folder to start the program with.
  std::function<std::string(const TempDir& dir, std::optional<Mount>& mount)> make;
  const char* said;  // what the one line on standard error says
};

std::string write_bytes(const std::string& path, std::size_t size, char seed) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(seed + i * 31));
  return path;
}

const LocalFault kFaults[] = {
    {"ReadOnly",
     [](const TempDir& dir, std::optional<Mount>& mount) {
       mount.emplace(dir.file("data"), "ro,size=256k");
       return dir.file("data");
     },
     "Read-only file system"},
    {"MissingAndUncreatable",
     [](const TempDir&, std::optional<Mount>&) { return std::string("/proc/no-such-folder"); },
     "cannot make the web data folder /proc/no-such-folder/com.norvane.quillmoor"},
    {"FullFileSystem",
     [](const TempDir& dir, std::optional<Mount>& mount) {
       mount.emplace(dir.file("data"), "size=256k");
       std::filesystem::create_directories(dir.file("data") + "/" + kIdentifier);
       std::ofstream fill(dir.file("data") + "/fill", std::ios::binary);
       const std::string block(4096, 'x');
       while (fill.write(block.data(), block.size()) && fill.flush()) {
       }
       return dir.file("data");
     },
     "No space left on device"},
    {"DamagedCookieStore",
     [](const TempDir& dir, std::optional<Mount>&) {
       const std::string folder = dir.file("data") + "/" + kIdentifier;
       std::filesystem::create_directories(folder);
       write_bytes(folder + "/cookies.sqlite", 8192, '\x17');
       return dir.file("data");
     },
     "cookies.sqlite is damaged"},
};

class LocalDataTest : public DesktopTest, public ::testing::WithParamInterface<LocalFault> {};

TEST_P(LocalDataTest, StartsShowsTheApplicationAndSaysWhatIsWrongOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  ASSERT_TRUE(start_remote());
  TempDir dir;
  std::optional<Mount> mount;
  AppOptions options;
  options.data_home = GetParam().make(dir, mount);
  if (mount) {
    ASSERT_TRUE(mount->mounted());
  }

  auto app = start_app(options);
  ASSERT_TRUE(app);
  ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
  ASSERT_TRUE(remote->wait_line("request GET / cookie=-"));
  // The login the remote application set is there for the rest of the run.
  ASSERT_TRUE(frame_ready());
  remote->drop_pending();
  in_frame("setTimeout(() => location.reload(), 0); return true;");
  auto again = remote->wait_line("request GET / ", 20s);
  ASSERT_TRUE(again);
  EXPECT_NE(again->find("sample_session="), std::string::npos) << *again;

  const std::string error = app->standard_error();
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
  EXPECT_NE(error.find("cookies are kept for this run only"), std::string::npos) << error;
  EXPECT_TRUE(app->running());
}

INSTANTIATE_TEST_SUITE_P(Faults, LocalDataTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmoor::test
