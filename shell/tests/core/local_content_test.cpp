/*
 * Checks how a page's local request turns into a body and a content type. resolve_local_request
 * looks the path up in an AssetTable and, when nothing matches, answers with the host page,
 * /index.html, or with no value if that page is absent or cannot be unpacked. content_type_for is
 * tested alone on path strings, then again through the responses. Served bodies are compared with
 * the files in the fixture folder.
 */
#include "fixture_pages.h"
#include "shell/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
using shell::AssetEntry;
using shell::AssetTable;
using shell::Bytes;
using shell::content_type_for;
using shell::resolve_local_request;
using shell::testing::fixture_pages;
using shell::testing::kFixtureDir;
using shell::testing::read_bytes;

TEST(ContentType, ByExtensionOfTheLastSegment) {
  struct Case {
    const char* path;
    const char* type;
  };
  // The extension is what follows the last dot of the last segment, after a query or fragment is
  // cut off, compared without regard to case. So /app.js.map is judged by map, which is not known,
  // and /v1.2/route has no extension; both get the default text/html.
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/old.htm", "text/html"},
      {"/style.css", "text/css"},
      {"/img/logo.svg", "image/svg+xml"},
      {"/app.js", "text/javascript"},
      {"/manifest.json", "application/json"},
      {"/img/pixel.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/fonts/body.woff2", "font/woff2"},
      {"/LOGO.PNG", "image/png"},
      {"bare.css", "text/css"},
      {"/vendor.min.js", "text/javascript"},
      {"/app.js.map", "text/html"},
      {"/fonts/body.woff", "text/html"},
      {"/Notes.md", "text/html"},
      {"/README", "text/html"},
      {"/trailing.", "text/html"},
      {"/v1.2/route", "text/html"},
      {"/img.d/", "text/html"},
      {"/style.css?v=3", "text/css"},
      {"/index.html#top", "text/html"},
      {"/", "text/html"},
      {"", "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(LocalRequest, ServesEntriesAndFallsBackToTheHostPage) {
  struct Case {
    const char* path;
    const char* file;  // under the fixture folder
    const char* type;
  };
  // Leading slashes do not matter, but keys are matched with their case, unlike extensions:
  // /STYLE.CSS is no entry and gets the host page. Dot segments are not collapsed either, so
  // /img/../style.css falls back as well.
  const Case cases[] = {
      {"", "index.html", "text/html"},
      {"/", "index.html", "text/html"},
      {"///", "index.html", "text/html"},
      {"index.html", "index.html", "text/html"},
      {"/index.html", "index.html", "text/html"},
      {"//index.html", "index.html", "text/html"},
      {"/style.css", "style.css", "text/css"},
      {"style.css", "style.css", "text/css"},
      {"/img/logo.svg", "img/logo.svg", "image/svg+xml"},
      {"/img/pixel.png", "img/pixel.png", "image/png"},
      {"/Notes.md", "Notes.md", "text/html"},
      {"/empty.js", "empty.js", "text/javascript"},
      {"/style.css?v=3", "style.css", "text/css"},
      {"/img/logo.svg#mark", "img/logo.svg", "image/svg+xml"},
      {"/?from=menu", "index.html", "text/html"},
      // Anything else is a route of the page itself.
      {"/settings/profile", "index.html", "text/html"},
      {"/missing.css", "index.html", "text/html"},
      {"/missing.png", "index.html", "text/html"},
      {"/STYLE.CSS", "index.html", "text/html"},
      {"/notes.md", "index.html", "text/html"},
      {"/img", "index.html", "text/html"},
      {"/img/", "index.html", "text/html"},
      {"/img/../style.css", "index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = resolve_local_request(fixture_pages, c.path);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body, read_bytes(kFixtureDir / c.file));
    // The type belongs to the file served, not to the path asked for: /missing.png comes back as
    // text/html, because its body is the host page.
    EXPECT_EQ(response->content_type, c.type);
  }
}

// Tables built here from the fixture's streams, leaving out or damaging the host page.
struct PartialTable : ::testing::Test {
  std::vector<AssetEntry> entries;
  Bytes damaged_host;

  AssetTable table() const { return AssetTable{entries}; }
};

TEST_F(PartialTable, WithoutHostPageServesOtherFilesButHasNoFallback) {
  for (const AssetEntry& entry : fixture_pages.entries()) {
    if (entry.key != "/index.html") entries.push_back(entry);
  }
  const auto css = resolve_local_request(table(), "/style.css");
  ASSERT_TRUE(css.has_value());
  EXPECT_EQ(css->content_type, "text/css");
  EXPECT_FALSE(resolve_local_request(table(), "/").has_value());
  EXPECT_FALSE(resolve_local_request(table(), "/missing").has_value());
}

TEST_F(PartialTable, WithDamagedHostPageGivesNothing) {
  for (const AssetEntry& entry : fixture_pages.entries()) {
    if (entry.key == "/index.html") {
      // Dropping the last byte leaves a stream that ends early, so unpacking it has to fail.
      damaged_host.assign(entry.compressed.begin(), entry.compressed.end() - 1);
      entries.push_back({entry.key, damaged_host});
    }
  }
  // Without this check a fixture lacking the key would leave an empty table, and the expectations
  // below would pass for the wrong reason.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(resolve_local_request(table(), "/").has_value());
  EXPECT_FALSE(resolve_local_request(table(), "/missing").has_value());
}

}  // namespace
