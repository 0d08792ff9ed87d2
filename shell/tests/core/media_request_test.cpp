/*
 * Checks the rules that decide whether a page may use the camera, the microphone or the screen.
 * media_origin and media_asker settle which web origin a request speaks for, decide_media looks
 * for that origin's answers in a Remembered store, and settle_media records a new answer there so
 * that the next decide_media needs no dialog. MediaRequest words the question itself. An origin or
 * asker that cannot be determined gives no value rather than a guess.
 */
#include "shell/rules/media_request.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(MediaRequest, AsksInPlainWords) {
  const struct {
    MediaRequest request;
    const char* question;
  } cases[] = {
      {{true, false, false}, "Allow the application to use your camera?"},
      {{false, true, false}, "Allow the application to use your microphone?"},
      {{true, true, false}, "Allow the application to use your camera and microphone?"},
      {{false, false, true}, "Allow the application to share your screen?"},
      {{false, true, true},
       "Allow the application to use your microphone and to share your screen?"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.request.question(), c.question);
  // Passing an origin changes the subject of the question from the application to the embedded
  // page at that origin.
  EXPECT_EQ((MediaRequest{true, false, false}.question("https://widget.example")),
            "Allow the embedded page at https://widget.example to use your camera?");
}

TEST(MediaRequest, TheAskerIsTheOneFrameThatCouldHaveAsked) {
  const std::vector<std::string> origins{"https://app.example", "https://other.example"};
  using Words = std::vector<std::string>;
  // Repeated words count once: widget, app, widget still leaves a single stranger. One unusable
  // word spoils the whole list, so app.example together with null names nobody, although
  // app.example alone would do.
  const struct {
    Words asking;
    std::optional<MediaAsker> asker;
  } cases[] = {
      {{"https://app.example"}, MediaAsker{"https://app.example", false}},
      {{"https://app.example", "https://app.example"}, MediaAsker{"https://app.example", false}},
      {{"https://widget.example"}, MediaAsker{"https://widget.example", true}},
      // Beside the application's own, the request may be the stranger's: it is named.
      {{"https://app.example", "https://widget.example"},
       MediaAsker{"https://widget.example", true}},
      {{"https://widget.example", "https://app.example", "https://widget.example"},
       MediaAsker{"https://widget.example", true}},
      // Two of the application's origins, two strangers, no word: nobody can be named.
      {{"https://app.example", "https://other.example"}, std::nullopt},
      {{"https://widget.example", "https://ads.example"}, std::nullopt},
      {{}, std::nullopt},
      // A word that names no web origin could be anyone's.
      {{"https://app.example", "null"}, std::nullopt},
      {{"local"}, std::nullopt},
      {{"app://localhost"}, std::nullopt},
      {{"https://app.example/path"}, std::nullopt},
      {{""}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Calling back() on an empty vector is undefined, hence the separate label for the row with no
    // word.
    SCOPED_TRACE(c.asking.empty() ? std::string("no word") : c.asking.back());
    const auto asker = media_asker(c.asking, "app", origins);
    ASSERT_EQ(asker.has_value(), c.asker.has_value());
    // Both are empty here, as the assertion above has shown, so there is nothing to compare.
    if (!asker) continue;
    EXPECT_EQ(asker->origin, c.asker->origin);
    EXPECT_EQ(asker->embedded, c.asker->embedded);
  }
}

TEST(MediaRequest, SpeaksForTheRemoteApplicationOnlyFromAnAdmittedPage) {
  const std::vector<std::string> origins{"https://app.example", "https://other.example"};
  // A page under the app scheme speaks for the first origin listed; with an empty list, as in the
  // last line, it speaks for none. A web page must match a listed origin including its scheme,
  // which is why the http form of app.example is refused.
  EXPECT_EQ(media_origin("app://localhost/index.html", "app", origins), "https://app.example");
  EXPECT_EQ(media_origin("https://app.example/call", "app", origins), "https://app.example");
  EXPECT_EQ(media_origin("https://other.example/", "app", origins), "https://other.example");
  EXPECT_EQ(media_origin("https://evil.example/", "app", origins), std::nullopt);
  EXPECT_EQ(media_origin("http://app.example/", "app", origins), std::nullopt);
  EXPECT_EQ(media_origin("about:blank", "app", origins), std::nullopt);
  EXPECT_EQ(media_origin("app://localhost/index.html", "app", {}), std::nullopt);
}

TEST(MediaRequest, ARememberedAnswerDecidesEachKind) {
  Remembered remembered;
  const std::string origin = "https://app.example";
  const MediaRequest both{true, true, false};
  EXPECT_EQ(decide_media(remembered, origin, both), MediaVerdict::ask);
  remembered.set_permission(origin, "camera", true);
  EXPECT_EQ(decide_media(remembered, origin, {true, false, false}), MediaVerdict::allow);
  EXPECT_EQ(decide_media(remembered, origin, both), MediaVerdict::ask);  // microphone unknown
  remembered.set_permission(origin, "microphone", false);
  // One refused kind refuses the whole request, even though the camera alone is allowed.
  EXPECT_EQ(decide_media(remembered, origin, both), MediaVerdict::deny);
  EXPECT_EQ(decide_media(remembered, "https://other.example", {true, false, false}),
            MediaVerdict::ask);
  // A request for nothing is denied outright instead of raising a dialog with nothing to ask.
  EXPECT_EQ(decide_media(remembered, origin, {}), MediaVerdict::deny);
}

TEST(MediaRequest, DeviceNamesFollowAGrantOfACameraOrMicrophone) {
  Remembered remembered;
  const std::string origin = "https://app.example";
  EXPECT_FALSE(device_names_granted(remembered, origin));
  // A screen grant does not count, nor does a stored refusal; the later microphone grant suffices
  // although the camera stays refused.
  remembered.set_permission(origin, "screen", true);
  EXPECT_FALSE(device_names_granted(remembered, origin));
  remembered.set_permission(origin, "camera", false);
  EXPECT_FALSE(device_names_granted(remembered, origin));
  remembered.set_permission(origin, "microphone", true);
  EXPECT_TRUE(device_names_granted(remembered, origin));
  EXPECT_FALSE(device_names_granted(remembered, "https://other.example"));
}

TEST(MediaRequest, AnAnswerIsKeptPerKindAndAClosedDialogKeepsNothing) {
  const std::string origin = "https://app.example";
  const MediaRequest both{true, true, false};
  struct Case {
    MediaAnswer answer;
    bool allowed, kept;
    // Expected for both camera and microphone, since the request asks for the two together; no
    // value means nothing was stored.
    std::optional<bool> camera;
  } cases[] = {
      {MediaAnswer::allow, true, true, true},
      {MediaAnswer::deny, false, true, false},
      {MediaAnswer::dismissed, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh store for each row keeps one answer from settling the next.
    Remembered remembered;
    const auto settled = settle_media(remembered, origin, both, c.answer);
    EXPECT_EQ(settled.allowed, c.allowed);
    EXPECT_EQ(settled.remembered, c.kept);
    EXPECT_EQ(remembered.permission(origin, "camera"), c.camera);
    EXPECT_EQ(remembered.permission(origin, "microphone"), c.camera);
    EXPECT_EQ(remembered.permission(origin, "screen"), std::nullopt);
    // What is kept settles the same request without a dialog.
    const auto next = decide_media(remembered, origin, both);
    EXPECT_EQ(next,
              !c.kept ? MediaVerdict::ask : (c.allowed ? MediaVerdict::allow : MediaVerdict::deny));
  }
  EXPECT_EQ(kMediaDefaultAnswer, MediaAnswer::deny);
}
}  // namespace
}  // namespace shell
