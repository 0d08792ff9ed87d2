/*
 * Checks that a packed asset table gives back exactly the files it was made from, and that the
 * Brotli decoder behind it rejects damaged input. The fixture folder on disk is the reference: its
 * file names give the expected keys and its contents the expected bytes. Some tests go through the
 * table's lookup, while others take an entry's compressed bytes, damage them and hand them to the
 * decoder directly. Both report failure as an absent value, which has to stay distinct from a file
 * that is present but empty.
 */
#include "fixture_pages.h"
#include "shell/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using shell::AssetEntry;
using shell::AssetTable;
using shell::brotli_decode;
using shell::Bytes;
using shell::testing::fixture_pages;
using shell::testing::kFixtureDir;
using shell::testing::read_bytes;

// size goes in as the room available and comes back as the length written, so the buffer is cut to
// it afterwards. The defaults are the settings the packed streams are compared against.
Bytes encode(const Bytes& input, int quality = 11, int window_bits = 22) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size()) + 64;
  Bytes out(size);
  EXPECT_TRUE(BrotliEncoderCompress(quality, window_bits, BROTLI_MODE_GENERIC, input.size(),
                                    input.data(), &size, out.data()));
  out.resize(size);
  return out;
}

Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Gives an entry's bytes still compressed, without going through lookup. An unknown key is
// recorded as a failure but does not stop the test, so the caller goes on with an empty result.
Bytes packed(std::string_view key) {
  for (const AssetEntry& entry : fixture_pages.entries()) {
    if (entry.key == key) return Bytes(entry.compressed.begin(), entry.compressed.end());
  }
  ADD_FAILURE() << "no fixture entry " << key;
  return {};
}

// The keys the packer should have produced: every file under the fixture folder.
std::vector<std::string> keys_on_disk() {
  std::vector<std::string> keys;
  for (const auto& file : fs::recursive_directory_iterator(kFixtureDir)) {
    if (file.is_regular_file()) {
      // Appended rather than `"/" + ...`, which GCC 12 at -O3 flags with a false -Wrestrict.
      std::string key(1, '/');
      key += file.path().lexically_relative(kFixtureDir).generic_string();
      keys.push_back(std::move(key));
    }
  }
  // Directory iteration has no fixed order, so the keys are sorted to be comparable with the table
  // one by one.
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(PackedFixture, HoldsEveryFileOnceInKeyOrder) {
  std::vector<std::string> keys;
  for (const AssetEntry& entry : fixture_pages.entries()) keys.emplace_back(entry.key);
  // Comparing whole lists catches a missing, extra, repeated or misplaced key at once. The fixed
  // names below also catch a fixture folder that has lost files, which would shrink both lists
  // alike.
  EXPECT_EQ(keys, keys_on_disk());
  for (const char* expected : {"/index.html", "/img/logo.svg", "/img/pixel.png", "/empty.js"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), expected), keys.end()) << expected;
  }
}

TEST(PackedFixture, EveryEntryDecodesToItsFileExactly) {
  for (const std::string& key : keys_on_disk()) {
    SCOPED_TRACE(key);
    const auto decoded = fixture_pages.lookup(key);
    ASSERT_TRUE(decoded.has_value());
    // The leading slash has to go: joining a path with an absolute one would discard the fixture
    // folder.
    EXPECT_EQ(*decoded, read_bytes(kFixtureDir / key.substr(1)));
  }
}

// The encoder is deterministic, so equal bytes show the packer used quality 11 and a 22-bit window.
// Empty input is left out: the one-shot encoder used here writes a shorter header for it.
TEST(PackedFixture, StreamsUseQuality11AndWindow22) {
  for (const std::string& key : keys_on_disk()) {
    SCOPED_TRACE(key);
    const Bytes original = read_bytes(kFixtureDir / key.substr(1));
    if (original.empty()) continue;
    EXPECT_EQ(packed(key), encode(original));
  }
}

TEST(AssetTableLookup, MatchesKeysExactlyAndCaseSensitively) {
  for (const char* key : {"/index.html", "/style.css", "/Notes.md", "/img/logo.svg"}) {
    EXPECT_TRUE(fixture_pages.lookup(key).has_value()) << key;
  }
  // None of these is normalised into a match: a missing or doubled slash, a trailing space, other
  // letter case, a folder name and dot segments all count as different keys.
  for (const char* key :
       {"", "/", "index.html", "/INDEX.html", "/Index.html", "/notes.md", "/index.html/",
        "//index.html", "/index.htm", "/index.html ", "/img", "/img/", "/img/LOGO.svg", "/logo.svg",
        "/./index.html", "/img/../index.html"}) {
    EXPECT_FALSE(fixture_pages.lookup(key).has_value()) << '"' << key << '"';
  }
}

TEST(AssetTableLookup, EmptyFileIsPresentAndEmpty) {
  const auto decoded = fixture_pages.lookup("/empty.js");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->empty());
}

TEST(AssetTableLookup, DecodesAfreshOnEachCall) {
  auto first = fixture_pages.lookup("/style.css");
  const auto second = fixture_pages.lookup("/style.css");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_NE(first->data(), second->data());
  // Overwriting the first result must not show in a later lookup, which proves that callers get
  // bytes of their own.
  first->assign(first->size(), '!');
  EXPECT_EQ(fixture_pages.lookup("/style.css"), read_bytes(kFixtureDir / "style.css"));
}

TEST(AssetTableLookup, DamagedEntryGivesNothing) {
  const Bytes good = packed("/style.css");
  // Only the last byte is missing, so most of the file could still be decoded; the lookup must
  // give nothing rather than a partial file. The intact entry beside it still works.
  const Bytes cut(good.begin(), good.end() - 1);
  const AssetEntry entries[] = {{"/good.css", good}, {"/cut.css", cut}};
  const AssetTable table{entries};
  EXPECT_TRUE(table.lookup("/good.css").has_value());
  EXPECT_FALSE(table.lookup("/cut.css").has_value());
}

TEST(AssetTableLookup, EmptyTableHasNothing) {
  EXPECT_FALSE(AssetTable{}.lookup("/index.html").has_value());
}

TEST(BrotliDecode, GrowsOutputWellPastTheInputSize) {
  Bytes big(3 << 20);
  // The values run from 0 to 5 and repeat every 251 bytes, for example 0 at index 49, 1 at 50 and
  // 5 at 250, so 3 MiB shrink to a tiny stream.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251 / 50);
  const Bytes compressed = encode(big, 5);
  // Makes sure the input is less than a hundredth of the output, so the decoder cannot get by with
  // a buffer sized from its input.
  ASSERT_LT(compressed.size() * 100, big.size());
  EXPECT_EQ(brotli_decode(compressed), big);
}

TEST(BrotliDecode, RejectsDamagedStreams) {
  const Bytes html = packed("/index.html");
  const Bytes svg = packed("/img/logo.svg");
  ASSERT_FALSE(html.empty());
  // Works on a copy, so the good stream can be reused by the next case. The position must lie
  // inside the stream, which is why html is checked for being non-empty first.
  auto flipped = [](Bytes b, std::size_t at, std::uint8_t mask) {
    b[at] ^= mask;
    return b;
  };
  struct Case {
    const char* name;
    Bytes stream;
  };
  // Data after a complete stream counts as damage too, even a single zero byte or a second valid
  // stream, so the decoder has to check that it used up its input.
  const Case cases[] = {
      {"window header flipped", flipped(html, 0, 0xff)},
      {"last byte flipped", flipped(html, html.size() - 1, 0xff)},
      {"svg window header flipped", flipped(svg, 0, 0xff)},
      {"cut short by one byte", Bytes(html.begin(), html.end() - 1)},
      {"cut in half", Bytes(html.begin(), html.begin() + html.size() / 2)},
      {"one zero byte after the end", concat(html, {0})},
      {"a second stream after the end", concat(html, svg)},
      {"the empty stream twice", concat(packed("/empty.js"), packed("/empty.js"))},
      {"no bytes", {}},
      {"text", bytes_of("not brotli at all")},
      {"all ones", Bytes(16, 0xff)},
      {"html itself", read_bytes(kFixtureDir / "index.html")},
  };
  for (const Case& c : cases) EXPECT_FALSE(brotli_decode(c.stream).has_value()) << c.name;
}

TEST(BrotliDecode, RejectsEveryTruncation) {
  for (const char* key : {"/index.html", "/img/pixel.png", "/empty.js"}) {
    const Bytes stream = packed(key);
    // Runs from no bytes up to one short of the full length. This covers the stream of the empty
    // file as well, where a cut could otherwise pass for a valid empty result.
    for (std::size_t length = 0; length < stream.size(); ++length) {
      EXPECT_FALSE(brotli_decode({stream.data(), length}).has_value()) << key << " " << length;
    }
  }
}

}  // namespace
