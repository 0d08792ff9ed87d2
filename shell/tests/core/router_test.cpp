/*
 * Checks that a dispatched call ends in one recorded answer, whichever way it goes. Calls named
 * plugin:name|command pass the access rules before reaching the plugin of that name, and other
 * names go to the handler given to the router. Both answer through the Reply carried in the
 * Invocation, which writes to a shared ReplyLog that the tests compare whole, so a missing or
 * second answer fails as surely as a wrong one. The last test drives Reply by itself, since its
 * destruction is what answers a forgotten call.
 */
#include "router.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reply_log.h"

namespace shell {
namespace {

using shell::testing::Answer;
using shell::testing::invocation;
using shell::testing::rejected;
using shell::testing::ReplyLog;
using shell::testing::resolved;

// Compared as exact text with the rejection a Reply gives when it is destroyed unanswered.
const std::string kDropped = "the call was dropped without an answer";

TEST(Router, RefusesPluginCommandsBeforeTheyReachAnyHandler) {
  int handler_calls = 0;
  int plugin_calls = 0;
  Plugin opener;
  opener.name = "opener";
  opener.handle = [&](Invocation& call, std::string_view) {
    ++plugin_calls;
    call.reply.resolve(nullptr);
    return true;
  };
  // No access rules are passed here, and that alone refuses the call: the plugin is registered and
  // would have resolved it.
  const Router router(
      [&](Invocation& call) {
        ++handler_calls;
        call.reply.resolve(nullptr);
        return true;
      },
      {opener});

  auto log = std::make_shared<ReplyLog>();
  router.dispatch(invocation("plugin:opener|open_url", Json{{"url", "https://x"}}, log));

  EXPECT_EQ(log->answers,
            std::vector<Answer>{rejected("Command plugin:opener|open_url not allowed by ACL")});
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(plugin_calls, 0);
}

TEST(Router, HandsAnAllowedPluginCallToItsPluginWithThePluginsScope) {
  Capability any_window;
  any_window.windows = {"*"};
  any_window.remote_urls = {"https://app.norvane.example/*"};
  any_window.permissions = {"opener:default", "core:path:default"};
  // The scope is keyed by plugin name, and the plugin reads it back through call.scope. The first
  // list admits the https address tested below; the second is left empty.
  any_window.scopes = {{"opener", {"https://*"}, {}}};
  auto rules = AccessRules::resolve({any_window});
  ASSERT_TRUE(rules) << rules.error().text;

  std::vector<std::string> seen;
  bool scope_admits_https = false;
  Plugin opener;
  opener.name = "opener";
  opener.handle = [&](Invocation& call, std::string_view command) {
    seen.emplace_back(command);
    // The scope is tested for presence first, because it is dereferenced to ask about the address.
    scope_admits_https = call.scope && call.scope->admits("https://example.com/");
    // Declining after the command was recorded shows that reveal_item did reach the plugin, so its
    // "not found" answer comes from the refusal to take it and not from the access rules.
    if (command != "open_url") return false;
    call.reply.resolve(nullptr);
    return true;
  };
  int handler_calls = 0;
  // The comma expression counts the call and then declines it. The count must stay zero, which
  // proves that a plugin command nobody takes does not fall through to the general handler.
  const Router router([&](Invocation&) { return ++handler_calls, false; }, {opener},
                      std::move(rules).value());

  auto log = std::make_shared<ReplyLog>();
  router.dispatch(invocation("plugin:opener|open_url", Json{{"url", "https://x"}}, log));
  router.dispatch(invocation("plugin:opener|reveal_item", Json::object(), log));
  router.dispatch(invocation("plugin:path|join", Json::object(), log));  // no such plug-in here
  router.dispatch(invocation("plugin:window|show", Json::object(), log));
  // The answers tell the stages apart. The path permission is granted, so path|join passes the
  // rules and fails only for want of a plugin, while window|show has no permission and stops at
  // the rules.
  EXPECT_EQ(log->answers,
            (std::vector<Answer>{resolved(nullptr),
                                 rejected("Command plugin:opener|reveal_item not found"),
                                 rejected("Command plugin:path|join not found"),
                                 rejected("Command plugin:window|show not allowed by ACL")}));
  EXPECT_EQ(seen, (std::vector<std::string>{"open_url", "reveal_item"}));
  EXPECT_TRUE(scope_admits_https);
  EXPECT_EQ(handler_calls, 0);
}

TEST(Router, RejectsANameNoHandlerTakes) {
  {
    SCOPED_TRACE("handler declines");
    const Router router([](Invocation&) { return false; }, {});
    auto log = std::make_shared<ReplyLog>();
    router.dispatch(invocation("nope", Json::object(), log));
    EXPECT_EQ(log->answers, std::vector<Answer>{rejected("Command nope not found")});
  }
  {
    SCOPED_TRACE("no handler");
    // A null handler must be accepted and give the same answer as one that declines.
    const Router router(nullptr, {});
    auto log = std::make_shared<ReplyLog>();
    router.dispatch(invocation("nope", Json::object(), log));
    EXPECT_EQ(log->answers, std::vector<Answer>{rejected("Command nope not found")});
  }
}

// Each way a handler may treat a call, and the one answer the page gets for it.
TEST(Router, AnswersEveryCallExactlyOnce) {
  const struct {
    const char* what;
    std::function<bool(Invocation&)> handler;
    std::vector<Answer> expected;
  } cases[] = {
      {"takes and answers",
       [](Invocation& call) {
         call.reply.resolve("done");
         return true;
       },
       {resolved("done")}},
      {"takes and rejects",
       [](Invocation& call) {
         call.reply.reject("bad");
         return true;
       },
       {rejected("bad")}},
      {"takes and drops it unanswered", [](Invocation&) { return true; }, {rejected(kDropped)}},
      {"declines after answering anyway",
       [](Invocation& call) {
         // Returning false normally earns a "not found" rejection. As the reply is already settled
         // by then, that rejection must leave no second entry in the log.
         call.reply.resolve(1);
         return false;
       },
       {resolved(1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Router router(c.handler, {});
    auto log = std::make_shared<ReplyLog>();
    router.dispatch(invocation("work", Json::object(), log));
    EXPECT_EQ(log->answers, c.expected);
  }
}

TEST(Router, AReplyTakenAwayIsAnsweredOnlyByItsNewOwner) {
  // Outlives the dispatch, standing in for a handler that answers later.
  std::optional<Reply> kept;
  const Router router(
      [&](Invocation& call) {
        kept.emplace(std::move(call.reply));
        return true;
      },
      {});
  auto log = std::make_shared<ReplyLog>();
  router.dispatch(invocation("later", Json::object(), log));
  // Moving the reply out leaves the invocation nothing to settle, so its end must not log the
  // dropped-call rejection.
  EXPECT_TRUE(log->answers.empty());

  kept->resolve("late");
  // Destroying the reply after it has answered must add nothing, which the single expected entry
  // confirms.
  kept.reset();
  EXPECT_EQ(log->answers, std::vector<Answer>{resolved("late")});
}

TEST(Reply, SettlesOnceWhateverIsDoneWithIt) {
  {
    SCOPED_TRACE("dropped");
    auto log = std::make_shared<ReplyLog>();
    { Reply reply = shell::testing::recording_reply(log); }
    EXPECT_EQ(log->answers, std::vector<Answer>{rejected(kDropped)});
  }
  {
    SCOPED_TRACE("answered twice, then dropped");
    auto log = std::make_shared<ReplyLog>();
    {
      Reply reply = shell::testing::recording_reply(log);
      reply.resolve(1);
      // The first answer stands: this rejection is ignored, and so is the destruction at the end
      // of the block.
      reply.reject("again");
      EXPECT_TRUE(reply.answered());
    }
    EXPECT_EQ(log->answers, std::vector<Answer>{resolved(1)});
  }
  {
    SCOPED_TRACE("overwritten by another reply");
    auto first = std::make_shared<ReplyLog>();
    auto second = std::make_shared<ReplyLog>();
    {
      Reply reply = shell::testing::recording_reply(first);
      reply = shell::testing::recording_reply(second);
      // Checked before the block ends, so the rejection must come from the assignment itself: the
      // overwritten reply settles its own log before taking over the second one.
      EXPECT_EQ(first->answers, std::vector<Answer>{rejected(kDropped)});
      reply.resolve(2);
    }
    EXPECT_EQ(first->answers, std::vector<Answer>{rejected(kDropped)});
    EXPECT_EQ(second->answers, std::vector<Answer>{resolved(2)});
  }
  {
    SCOPED_TRACE("an answer whose text is not UTF-8");
    auto log = std::make_shared<ReplyLog>();
    {
      Reply reply = shell::testing::recording_reply(log);
      reply.resolve(Json{{"name", "caf\xe9.txt"}, {"cut", "\xe2\x82"}});
    }
    // Answers are logged as serialised JSON with the keys in sorted order. The lone byte e9
    // becomes one U+FFFD (ef bf bd), and the cut-off pair e2 82 also becomes just one. The call
    // still resolves instead of failing on the bad text.
    const Answer replaced{true, "{\"cut\":\"\xef\xbf\xbd\",\"name\":\"caf\xef\xbf\xbd.txt\"}"};
    EXPECT_EQ(log->answers, std::vector<Answer>{replaced});
  }
  {
    SCOPED_TRACE("moved from");
    auto log = std::make_shared<ReplyLog>();
    {
      Reply from = shell::testing::recording_reply(log);
      Reply to = std::move(from);
      // A moved-from reply counts as answered, which keeps its destructor silent. Only the new
      // holder rejects at the end of the block, so the log has one entry and not two.
      EXPECT_TRUE(from.answered());  // NOLINT(bugprone-use-after-move): nothing left to answer
      EXPECT_FALSE(to.answered());
    }
    EXPECT_EQ(log->answers, std::vector<Answer>{rejected(kDropped)});
  }
}

}  // namespace
}  // namespace shell
