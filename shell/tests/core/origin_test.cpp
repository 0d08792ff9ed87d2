#include "origin.h"

#include <gtest/gtest.h>

#include "url.h"

namespace shell {
namespace {

TEST(OriginOf, NamesThePageByWhatItsViewHolds) {
  struct Case {
    const char* uri;
    const char* origin;
  } cases[] = {
      {"demoapp://localhost/index.html", "local"},
      {"DemoApp://localhost/", "local"},
      {"https://app.example/", "https://app.example"},
      {"https://APP.Example/a/b?c#d", "https://app.example"},
      {"https://app.example:8443/x", "https://app.example:8443"},
      {"http://127.0.0.1:47443/", "http://127.0.0.1:47443"},
      {"https://[::1]:9000/", "https://[::1]:9000"},
      {"https://app.example:443/", "https://app.example"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"http://127.0.0.1:443/", "http://127.0.0.1:443"},
      {"https://app.example:08443/", "https://app.example:8443"},
      {"https://app.example:99999/", "null"},
      {"https://user:secret@app.example/", "https://app.example"},
      {"about:blank", "null"},
      {"data:text/html,<p>hi</p>", "null"},
      {"mailto:someone@example.org", "null"},
      {"", "null"},
      {"not a url", "null"},
      {"/index.html", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(origin_of("demoapp", c.uri), c.origin);
  }
}

TEST(ContentUrl, ResolvesAppPathsAgainstTheLocalOriginOrTheOwnPages) {
  const std::string local = app_pages_base("demoapp", "");
  EXPECT_EQ(content_url(local, "index.html"), "demoapp://localhost/index.html");
  EXPECT_EQ(content_url(local, "sub/page.html"), "demoapp://localhost/sub/page.html");
  EXPECT_EQ(content_url(local, "https://app.example/start"), "https://app.example/start");
  const std::string own = app_pages_base("demoapp", "https://app.example/.well-known/demoapp/");
  EXPECT_EQ(content_url(own, "index.html"), "https://app.example/.well-known/demoapp/index.html");
}

TEST(OwnPagePath, NamesTheAssetOfAnOwnPageAndOfNothingElse) {
  constexpr const char* kOwn = "https://app.example/.well-known/demoapp/";
  const struct {
    const char* own_pages;
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {kOwn, "https://app.example/.well-known/demoapp/index.html", "/index.html"},
      {kOwn, "https://app.example/.well-known/demoapp/index.html?gave-up", "/index.html"},
      {kOwn, "https://app.example/.well-known/demoapp/index.html#x", "/index.html"},
      {kOwn, "https://app.example/.well-known/demoapp/", "/"},
      {kOwn, "https://app.example/.well-known/demoapp", std::nullopt},
      {kOwn, "https://app.example/", std::nullopt},
      {kOwn, "https://app.example/?https://app.example/.well-known/demoapp/", std::nullopt},
      {kOwn, "https://app.example.evil/.well-known/demoapp/index.html", std::nullopt},
      {kOwn, "http://app.example/.well-known/demoapp/index.html", std::nullopt},
      {"", "https://app.example/.well-known/demoapp/index.html", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.own_pages) + " " + c.url);
    EXPECT_EQ(own_page_path(c.own_pages, c.url), c.path);
  }
}

TEST(ParseUrl, TakesAbsoluteUrlsApartAndNothingElse) {
  auto url = parse_url("HTTPS://App.Example:8443/a/b%20c?x=1#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "app.example");
  EXPECT_EQ(url->port, "8443");
  EXPECT_EQ(url->path, "/a/b%20c");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "top");

  auto bare = parse_url("https://app.example");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->path, "/");
  EXPECT_FALSE(bare->query);

  auto mail = parse_url("mailto:someone@example.org");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->host, "");
  EXPECT_EQ(mail->path, "someone@example.org");

  for (const char* text : {"", "index.html", "//host/path", "https://bad host/", "http://[::1/"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_url(text));
  }
  EXPECT_FALSE(parse_url(std::string_view("https://a\0b/", 12)));
}

}  // namespace
}  // namespace shell
