// The opener plug-in's commands, called as the router hands them over: which arguments and URLs
// start the opener program, with what, and what the page is answered. The program is a small
// script that notes its arguments; the fake platform's loop reaps it.

#include "shell/opener_plugin.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "reply_log.h"
#include "shell/access.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::invocation;
using testing::rejected;
using testing::ReplyLog;
using testing::resolved;

// The opener's scope as the application declares it.
AccessRules rules_with_opener_scope() {
  Capability capability;
  capability.identifier = "test";
  capability.windows = {"main"};
  capability.local = true;
  capability.permissions = {"opener:default"};
  capability.scopes = {{"opener", {"mailto:*", "tel:*", "http://*", "https://*"}, {}}};
  auto rules = AccessRules::resolve({capability});
  EXPECT_TRUE(rules) << rules.error().text;
  return rules ? std::move(rules).value() : AccessRules{};
}

// Each test gets its own temporary folder, a script there as the opener, and a plug-in without a
// practical start limit. What a test sees takes this path: call() hands a command to the plug-in,
// a started script appends its arguments to the `calls` file, and opener_calls() reads them back.
class OpenerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "shell-opener-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string's own buffer, so `pattern` must
    // not be const. If it fails, the ASSERT ends SetUp and the test body is not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    program_ = dir_ / "opener";
    // One line per start: each argument in brackets, so that a split or merged one shows.
    std::ofstream(program_) << "#!/bin/sh\n"
                            << "for a in \"$@\"; do printf '[%s]' \"$a\"; done >>'"
                            << (dir_ / "calls").string() << "'\n"
                            << "echo >>'" << (dir_ / "calls").string() << "'\n";
    // The stream above is a temporary, flushed and closed at its semicolon, so the script is whole
    // by now. Without the execute permission given here it could not be started.
    fs::permissions(program_, fs::perms::owner_all);
    plugin_ = opener_plugin(platform_, program_.string(), unbounded());
    // Assignment resets what the object holds but keeps the object itself, so the plug-in's
    // reference stays valid. Tests use the same step to begin a new pass.
    platform_ = {};
  }
  void TearDown() override {
    platform_.run_posted_work();
    platform_ = {};
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Calls `command` with `args` as a page would, runs the loop until nothing is left, and gives
  // back the answers.
  std::vector<Answer> call(std::string_view command, Payload args,
                           const UrlScope* scope = nullptr) {
    auto log = std::make_shared<ReplyLog>();
    Invocation call = invocation("plugin:opener|" + std::string(command), std::move(args), log);
    call.scope = scope;
    EXPECT_TRUE(plugin_.handle(call, command));
    // Answered only once the program has ended, so a page cannot start openers faster than they
    // finish; refusals are answered at once.
    const bool answered_at_once = !log->answers.empty();
    // Answers for started programs arrive while this runs. The flag above has to be read before
    // it, or a late answer would look like an immediate one.
    platform_.run_posted_work();
    if (answered_at_once) {
      EXPECT_FALSE(log->answers.front().ok) << "answered before it ended";
    }
    return log->answers;
  }

  // Gives the starts noted so far, oldest first, one line each. If nothing has started there is no
  // file, the first getline fails and the list is empty.
  std::vector<std::string> opener_calls() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "calls");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Far more starts than a test makes and no wait between them, so the bound refuses nothing
  // except in the test that sets its own.
  static std::shared_ptr<StartGate> unbounded() {
    return std::make_shared<StartGate>(StartLimits{1000, 1000, std::chrono::milliseconds(0)},
                                       "openers");
  }

  fs::path dir_;
  fs::path program_;
  testing::FakePlatform platform_;  // before the plug-in, which refers to it
  Plugin plugin_;
};

TEST_F(OpenerPluginTest, OpensOnlyUrlsInTheScopeWithTheUrlAsTheOnlyArgument) {
  const AccessRules rules = rules_with_opener_scope();
  const UrlScope& scope = rules.scope("opener");
  const std::string refused = "Not allowed to open url ";
  // The first URL is full of characters a shell would act on, such as `$(id)`, `;` and quotes. It
  // must arrive unchanged in one pair of brackets, which shows that nothing splits or expands it
  // on the way.
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.org/a%20b?q=1&r=$(id);x='y'#top", true},
      {"http://example.org/", true},
      {"mailto:someone@example.org?subject=hi", true},
      {"tel:+15550100", true},
      {"file:///etc/passwd", false},
      {"smb://x/y", false},
      {"javascript:alert(1)", false},
      {"quillmoor://localhost/index.html", false},
  };
  // Grows only for rows that open, so comparing after each row also shows that a refused URL
  // started nothing.
  std::vector<std::string> expected_calls;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto answers = call("open_url", Json{{"url", c.url}}, &scope);
    EXPECT_EQ(answers,
              std::vector<Answer>{c.opened ? resolved(nullptr) : rejected(refused + c.url)});
    if (c.opened) expected_calls.push_back("[" + std::string(c.url) + "]");
    EXPECT_EQ(opener_calls(), expected_calls);
  }
}

// The URL rule comes before the scope, and the scope sees the URL in the form that is opened.
TEST_F(OpenerPluginTest, OpenUrlFollowsTheOpenerUrlRule) {
  const AccessRules rules = rules_with_opener_scope();
  const UrlScope& scope = rules.scope("opener");
  // The refused https URLs begin as the scope allows, yet they get the rule's own reason, which a
  // scope refusal lacks, so the rule ran first. In the last row the host's UTF-8 `ü` reaches the
  // opener in its ASCII form, `xn--bcher-kva`. That literal is split in two because `\xbc`
  // followed directly by `c` would be read as one longer hex escape.
  const struct {
    std::string url;
    std::string answer_or_opened;  // the rejection's reason, or what the opener got
    bool opened;
  } cases[] = {
      {"https://example.org/a b", "it holds whitespace or a control character", false},
      {"https://example.org/\nx", "it holds whitespace or a control character", false},
      {"https://app@evil.example/", "it holds a user name or password", false},
      {"", "it has no scheme", false},
      {"/usr/bin/xterm", "it has no scheme", false},
      {"--help", "it has no scheme", false},
      {"https://b\xc3\xbc"
       "cher.example/",
       "https://xn--bcher-kva.example/", true},
  };
  std::vector<std::string> expected_calls;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto answers = call("open_url", Json{{"url", c.url}}, &scope);
    if (c.opened) {
      EXPECT_EQ(answers, std::vector<Answer>{resolved(nullptr)});
      expected_calls.push_back("[" + c.answer_or_opened + "]");
    } else {
      EXPECT_EQ(answers, std::vector<Answer>{rejected("Not allowed to open url " + c.url + ": " +
                                                      c.answer_or_opened)});
    }
    EXPECT_EQ(opener_calls(), expected_calls);
  }
}

// Every command that starts the opener counts against the one bound; what is over it is refused
// with the reason, and nothing starts.
TEST_F(OpenerPluginTest, OpeningsBeyondTheBoundAreRefused) {
  const AccessRules rules = rules_with_opener_scope();
  const UrlScope& scope = rules.scope("opener");
  // Without a file manager reveal_item has to start the opener, and so counts against the bound
  // too.
  platform_.file_manager_present = false;
  // Three starts in a row, then one an hour, which the message gives as 3600000 ms. An hour is far
  // longer than the test runs, so no place comes back between the calls.
  plugin_ = opener_plugin(
      platform_, program_.string(),
      std::make_shared<StartGate>(StartLimits{10, 3, std::chrono::hours(1)}, "openers"));
  const std::string over = "too many openers in a row: at most 3, then one every 3600000 ms";
  EXPECT_EQ(call("open_url", Json{{"url", "https://example.org/1"}}, &scope),
            std::vector<Answer>{resolved(nullptr)});
  EXPECT_EQ(call("reveal_item", Json{{"path", dir_.string()}}),
            std::vector<Answer>{resolved(nullptr)});
  EXPECT_EQ(call("open_path", Json{{"path", "/tmp"}}), std::vector<Answer>{resolved(nullptr)});
  EXPECT_EQ(call("open_url", Json{{"url", "https://example.org/2"}}, &scope),
            std::vector<Answer>{rejected(over)});
  EXPECT_EQ(call("reveal_item", Json{{"path", dir_.string()}}),
            std::vector<Answer>{rejected(over)});
  EXPECT_EQ(call("open_path", Json{{"path", "/tmp"}}), std::vector<Answer>{rejected(over)});
  // Three lines for six calls: those over the bound started nothing. Revealing the folder opens
  // its parent, made canonical here because the temporary path may itself run through a symbolic
  // link.
  EXPECT_EQ(opener_calls(), (std::vector<std::string>{
                                "[https://example.org/1]",
                                "[" + fs::canonical(dir_).parent_path().string() + "]", "[/tmp]"}));
}

TEST_F(OpenerPluginTest, RefusesOpenUrlWithoutAStringUrlAChosenProgramOrAScope) {
  const AccessRules rules = rules_with_opener_scope();
  const UrlScope& scope = rules.scope("opener");
  const std::string bad_url = "invalid args `url` for command `open_url`";
  const std::string chosen = "opening with a chosen program is not allowed";
  // A string in `with` counts as a choice even when it is empty. The last row's URL is one the
  // scope would allow, but with a null scope it is refused.
  const struct {
    const char* what;
    Payload args;
    const UrlScope* scope;
    std::string error;
  } cases[] = {
      {"no url", Json::object(), &scope, bad_url},
      {"a number", Json{{"url", 7}}, &scope, bad_url},
      {"null", Json{{"url", nullptr}}, &scope, bad_url},
      {"an array", Json{{"url", Json::array({"https://example.org/"})}}, &scope, bad_url},
      {"not an object", Json("https://example.org/"), &scope, bad_url},
      {"a byte body", Bytes{'h', 't', 't', 'p'}, &scope, bad_url},
      {"with a program", Json{{"url", "https://example.org/"}, {"with", "xterm"}}, &scope, chosen},
      {"with an empty program", Json{{"url", "https://example.org/"}, {"with", ""}}, &scope,
       chosen},
      {"no scope", Json{{"url", "https://example.org/"}}, nullptr,
       "Not allowed to open url https://example.org/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call("open_url", c.args, c.scope), std::vector<Answer>{rejected(c.error)});
  }
  EXPECT_EQ(opener_calls(), std::vector<std::string>{});

  // An absent program, spelled as null, is no choice.
  EXPECT_EQ(call("open_url", Json{{"url", "https://example.org/"}, {"with", nullptr}}, &scope),
            std::vector<Answer>{resolved(nullptr)});
  EXPECT_EQ(opener_calls(), std::vector<std::string>{"[https://example.org/]"});
}

TEST_F(OpenerPluginTest, AnswersNullWhenTheOpenerCannotStartOrFails) {
  const AccessRules rules = rules_with_opener_scope();
  // The first program cannot be started; the second starts and exits with a failure. The page gets
  // null for both, the same as for success, and call() also checks that this answer waits for the
  // loop.
  for (const char* program : {"/nonexistent/opener", "/bin/false"}) {
    SCOPED_TRACE(program);
    plugin_ = opener_plugin(platform_, program, unbounded());
    EXPECT_EQ(call("open_url", Json{{"url", "https://example.org/"}}, &rules.scope("opener")),
              std::vector<Answer>{resolved(nullptr)});
  }
}

// The path commands take absolute paths only: nothing relative to the shell's working folder, and
// nothing the opener could read as an option.
TEST_F(OpenerPluginTest, PathCommandsTakeAbsolutePathsOnly) {
  for (const char* command : {"open_path", "reveal_item"}) {
    SCOPED_TRACE(command);
    const std::string bad_path = "invalid args `path` for command `" + std::string(command) + "`";
    // The length 8 keeps the NUL in the last path: `/tmp/a`, the NUL and `b`. Without it the
    // string would end at the NUL and be the acceptable path `/tmp/a`. `~/x` counts as relative,
    // since the tilde is not expanded.
    const struct {
      const char* what;
      Payload args;
      std::string error;
    } cases[] = {
        {"no path", Json::object(), bad_path},
        {"a number", Json{{"path", 1}}, bad_path},
        {"a byte body", Bytes{'/', 't'}, bad_path},
        {"empty", Json{{"path", ""}}, "the path is empty"},
        {"relative", Json{{"path", "notes/today.txt"}},
         "the path is not absolute: notes/today.txt"},
        {"an option", Json{{"path", "--version"}}, "the path is not absolute: --version"},
        {"home-relative", Json{{"path", "~/x"}}, "the path is not absolute: ~/x"},
        {"a NUL", Json{{"path", std::string("/tmp/a\0b", 8)}}, "the path holds a NUL character"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(call(command, c.args), std::vector<Answer>{rejected(c.error)});
    }
  }
  EXPECT_EQ(call("open_path", Json{{"path", "/tmp/x"}, {"with", "xterm"}}),
            std::vector<Answer>{rejected("opening with a chosen program is not allowed")});
  EXPECT_EQ(opener_calls(), std::vector<std::string>{});
  EXPECT_EQ(platform_.shown_in_file_manager, std::vector<std::string>{});
}

TEST_F(OpenerPluginTest, OpenPathHandsTheOpenerThePathAsItIs) {
  // The space and the semicolon stay inside one argument. The test does not create the file:
  // open_path, unlike reveal_item, does not ask whether the path exists.
  EXPECT_EQ(call("open_path", Json{{"path", "/tmp/a folder/b;c.txt"}}),
            std::vector<Answer>{resolved(nullptr)});
  EXPECT_EQ(opener_calls(), std::vector<std::string>{"[/tmp/a folder/b;c.txt]"});
}

// Only what exists is revealed. The file manager is shown the item where it really is; without
// one, the opener gets the folder that really holds it, never the item, whatever the page wrote.
TEST_F(OpenerPluginTest, RevealItemShowsWhatExistsAndOpensOnlyItsRealFolder) {
  // dir_/notes.txt, dir_/a folder/, dir_/link -> a folder/inner.desktop, dir_/evil.desktop
  const fs::path folder = dir_ / "a folder";
  fs::create_directory(folder);
  std::ofstream(dir_ / "notes.txt") << "x";
  std::ofstream(folder / "inner.desktop") << "[Desktop Entry]";
  std::ofstream(dir_ / "evil.desktop") << "[Desktop Entry]";
  fs::create_symlink(folder / "inner.desktop", dir_ / "link");
  const std::string d = fs::canonical(dir_).string();
  const std::string parent = fs::canonical(dir_).parent_path().string();
  // `link` shows the difference best: it resolves to `a folder/inner.desktop`, so the file manager
  // gets that file and the opener gets `a folder`, not the folder that holds the link. `/` has no
  // folder above it and stands for itself.
  const struct {
    std::string path;
    std::string item;    // what the file manager is shown
    std::string folder;  // what the opener gets without one
  } cases[] = {
      {d + "/notes.txt", d + "/notes.txt", d},
      {d + "/a folder", d + "/a folder", d},
      {d + "/a folder/", d + "/a folder", d},
      {d + "//a folder/../notes.txt", d + "/notes.txt", d},
      {d + "/link", d + "/a folder/inner.desktop", d + "/a folder"},
      {d, d, parent},
      {"/", "/", "/"},
  };
  for (const bool with_file_manager : {true, false}) {
    // Empties the list of shown items from the pass before. The flag is set after it, because the
    // reset would undo it.
    platform_ = {};
    platform_.file_manager_present = with_file_manager;
    std::vector<std::string> shown, opened;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path + (with_file_manager ? " with" : " without") + " a file manager");
      EXPECT_EQ(call("reveal_item", Json{{"path", c.path}}),
                std::vector<Answer>{resolved(nullptr)});
      (with_file_manager ? shown : opened)
          .push_back(with_file_manager ? c.item : "[" + c.folder + "]");
      // Only one of the two lists grows in a pass, so these two checks together show that an item
      // goes either to the file manager or to the opener, not to both.
      EXPECT_EQ(platform_.shown_in_file_manager, shown);
      EXPECT_EQ(opener_calls(), opened);
    }
    std::error_code ignored;
    // The refusals below expect no opener calls, so the second pass's file has to go. After the
    // first pass there is none to remove, which the ignored error allows for.
    fs::remove(dir_ / "calls", ignored);
  }

  // Paths are resolved on the disk step by step, not tidied as text. `missing/../notes.txt` would
  // shorten to an existing file and `notes.txt/..` to its folder, but a step through something
  // missing, or through a file as if it were a folder, fails.
  const struct {
    std::string path;
    std::string error;
  } refused[] = {
      {d + "/missing.txt", "the path does not exist: " + d + "/missing.txt"},
      {d + "/evil.desktop/x", "the path does not exist: " + d + "/evil.desktop/x"},
      {d + "/notes.txt/..", "the path does not exist: " + d + "/notes.txt/.."},
      {d + "/missing/../notes.txt", "the path does not exist: " + d + "/missing/../notes.txt"},
  };
  platform_ = {};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(call("reveal_item", Json{{"path", c.path}}), std::vector<Answer>{rejected(c.error)});
  }
  EXPECT_EQ(platform_.shown_in_file_manager, std::vector<std::string>{});
  EXPECT_EQ(opener_calls(), std::vector<std::string>{});
}

TEST_F(OpenerPluginTest, LeavesCommandsItDoesNotHaveToTheRouter) {
  auto log = std::make_shared<ReplyLog>();
  Invocation call = invocation("plugin:opener|open_with", Json::object(), log);
  // handle() is called directly, since call() expects the plug-in to take the command. False, with
  // the reply still unanswered, leaves the router free to answer.
  EXPECT_FALSE(plugin_.handle(call, "open_with"));
  EXPECT_FALSE(call.reply.answered());
}

}  // namespace
}  // namespace shell
