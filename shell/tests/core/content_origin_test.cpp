/*
 * Checks by table how a scheme, host and port are written as one origin, and which addresses
 * belong to the remote content's configured origins.
 */
#include "content_origin.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Port 0 stands for no port. A scheme's own default is left out, so 443 goes after https but stays
// after http, and upper case becomes lower.
TEST(OriginText, WritesWhatWebKitReportsAsOneOrigin) {
  EXPECT_EQ(origin_text("https", "app.example", 0), "https://app.example");
  EXPECT_EQ(origin_text("https", "app.example", 443), "https://app.example");
  EXPECT_EQ(origin_text("HTTPS", "App.Example", 8443), "https://app.example:8443");
  EXPECT_EQ(origin_text("http", "127.0.0.1", 80), "http://127.0.0.1");
  EXPECT_EQ(origin_text("http", "127.0.0.1", 443), "http://127.0.0.1:443");
}

TEST(IsContentOrigin, OnlyTheRemoteContentsOwnOrigins) {
  // Whole origins are compared after normalising: an added :443, a path or upper case still
  // matches, while another scheme, port or host does not. Port 99999 is above 65535, so that row
  // is no origin.
  const std::vector<std::string> content = {"https://app.example", "https://127.0.0.1:47443"};
  struct Case {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"https://app.example", true},
      {"https://APP.example:443", true},
      {"https://app.example/some/page?x", true},
      {"https://127.0.0.1:47443", true},
      {"http://app.example", false},
      {"https://app.example:8443", false},
      {"https://evil.app.example", false},
      {"https://app.example.evil", false},
      {"https://127.0.0.1:47444", false},
      {"https://127.0.0.1", false},
      {"quillmoor://localhost", false},
      {"null", false},
      {"", false},
      {"https://app.example:99999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(is_content_origin(content, c.origin), c.allowed);
  }
  // An empty list allows nothing.
  EXPECT_FALSE(is_content_origin({}, "https://app.example"));
}

}  // namespace
}  // namespace shell
