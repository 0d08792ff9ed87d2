// What the window draws with: GTK's renderer and WebKit's hardware acceleration, each as the user
// (or a benchmark) sets it before the start, GSK_RENDERER and SHELL_WEB_ACCELERATION, with no
// rebuild; without them the test display, which has no GPU, gets the program's own choice: both
// on the CPU. Seen from outside the settings: the renderer type of the window's GSK renderer, and
// whether the page's web process runs WebKit's compositor thread, which it starts only for
// composited pages.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "e2e_fixture.h"
#include "process_tree.h"

namespace quillmoor::test {
namespace {

using namespace std::chrono_literals;

class RendererChoiceTest : public DesktopTest {};

std::string comm_of(const std::filesystem::path& folder) {
  std::ifstream in(folder / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Whether a web process of the program runs a thread named for WebKit's threaded compositor (the
// name is cut to its last fifteen characters).
bool composites(pid_t program) {
  for (pid_t pid : descendants(program)) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    if (comm_of(process) != "WebKitWebProces") continue;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
      if (comm_of(task.path()).find("Compositor") != std::string::npos) return true;
    }
  }
  return false;
}

std::string main_window_renderer(AppProcess& app) {
  for (const auto& window : app.windows()) {
    if (window.value("title", "") == "Quillmoor") return window.value("renderer", "");
  }
  return "";
}

TEST_F(RendererChoiceTest, EachPairOfRenderersIsTheUsersToPickWithoutARebuild) {
  ASSERT_TRUE(start_remote());
  const std::string cairo = "GskCairoRenderer";
  const std::string gl = "GskGLRenderer";
  struct Case {
    std::map<std::string, std::string> env;
    std::string renderer;
    bool composited;
  } cases[] = {
      // The program's own choice where GL would be a software rasteriser.
      {{}, gl, false},
      {{{"GSK_RENDERER", "cairo"}, {"SHELL_WEB_ACCELERATION", "never"}}, cairo, false},
      {{{"GSK_RENDERER", "cairo"}, {"SHELL_WEB_ACCELERATION", "always"}}, cairo, true},
      {{{"GSK_RENDERER", "gl"}, {"SHELL_WEB_ACCELERATION", "never"}}, gl, false},
      {{{"GSK_RENDERER", "gl"}, {"SHELL_WEB_ACCELERATION", "always"}}, gl, true},
      // GTK's renderer alone: WebKit keeps its own default, which composites.
      {{{"GSK_RENDERER", "gl"}}, gl, true},
      // WebKit's alone, over the program's choice for GTK.
      {{{"SHELL_WEB_ACCELERATION", "always"}}, gl, true},
      // A word the program does not know leaves the choice to it, and says so.
      {{{"SHELL_WEB_ACCELERATION", "sometimes"}}, gl, false},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.env) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace.empty() ? "(nothing set)" : trace);
    AppOptions options;
    options.env = c.env;
    auto app = start_app(std::move(options));
    ASSERT_TRUE(app);
    ASSERT_TRUE(frame_loaded(*app)) << app->standard_error();
    // Two frames of the page drawn: by then a composited page has its compositor thread.
    ASSERT_EQ(app->value("await new Promise((done) =>"
                         "  requestAnimationFrame(() => requestAnimationFrame(done)));"
                         "return true;"),
              true);
    EXPECT_EQ(main_window_renderer(*app), c.renderer);
    EXPECT_EQ(composites(app->pid()), c.composited);
    const bool warned = app->standard_error().find("SHELL_WEB_ACCELERATION=sometimes is neither") !=
                        std::string::npos;
    EXPECT_EQ(warned, c.env.count("SHELL_WEB_ACCELERATION") &&
                          c.env.at("SHELL_WEB_ACCELERATION") == "sometimes");
  }
}

}  // namespace
}  // namespace quillmoor::test
