/*
 * Runs parse_semver over tables of version strings and checks which are accepted, how accepted
 * ones split into fields, and which are refused. The tables of valid and invalid texts only ask
 * whether a result came back; the table between them compares the whole parsed value. Each loop
 * passes its text through shown(), so a failure names the offending entry even when it holds a
 * NUL, a tab or broken UTF-8. A new case needs just a new table row.
 */
#include "semver.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {
namespace {

using namespace std::string_view_literals;

// Quotes text for a failure message, with control and non-ASCII bytes escaped.
std::string shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    // Plain char may be signed, and 0xff would then be -1: it would pass the test for control
    // bytes and index outside kHex. As unsigned it gives 15 and 15, printed as \xff.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TEST(SemVer, AcceptsValidVersions) {
  const std::string_view valid[] = {
      "0.0.0",
      "0.0.4",
      "1.2.3",
      "10.20.30",
      "1.1.2-prerelease+meta",
      "1.1.2+meta",
      "1.1.2+meta-valid",
      "1.0.0-alpha",
      "1.0.0-alpha.beta",
      "1.0.0-alpha.beta.1",
      "1.0.0-alpha.1",
      "1.0.0-alpha0.valid",
      "1.0.0-alpha.0valid",
      "1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay",
      "1.0.0-rc.1+build.1",
      "2.0.0-rc.1+build.123",
      "10.2.3-DEV-SNAPSHOT",
      "1.2.3-SNAPSHOT-123",
      "2.0.0+build.1848",
      "2.0.1-alpha.1227",
      "1.0.0-alpha+beta",
      "1.2.3----RC-SNAPSHOT.12.9.1--.12+788",
      "1.2.3----R-S.12.9.1--.12+meta",
      "1.0.0+0.build.1-rc.10000aaa-kk-0.1",
      "1.0.0-0A.is.legal",
      "1.2.3-0",
      "1.2.3-0A",
      "1.2.3-0-0",
      "1.2.3--",
      "1.2.3+-",
      "1.2.3+01",
      "1.2.3+00.000",
      // Pre-release numbers are not bounded by 64 bits; only the core numbers are.
      "1.2.3-99999999999999999999999",
      "18446744073709551615.18446744073709551615.18446744073709551615",
  };
  // EXPECT lets the loop go on, so one run reports every entry that fails.
  for (std::string_view text : valid) EXPECT_TRUE(parse_semver(text).has_value()) << shown(text);
}

TEST(SemVer, SplitsIntoFields) {
  struct Case {
    std::string_view text;
    SemVer expected;
  };
  constexpr std::uint64_t kMax = 18446744073709551615u;
  // The first hyphen after the core opens the pre-release and is dropped; later ones belong to the
  // identifiers, so "1.2.3----RC-SNAPSHOT" yields "---RC-SNAPSHOT". A hyphen after the plus is
  // part of the build data, which is why "1.0.0+0.build.1-rc..." has no pre-release. Identifiers
  // stay text, so "01" keeps its zero.
  const Case cases[] = {
      {"0.0.0", {0, 0, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.2.3-alpha.1+build.5", {1, 2, 3, {"alpha", "1"}, {"build", "5"}}},
      {"1.2.3+01", {1, 2, 3, {}, {"01"}}},
      {"1.2.3-0A", {1, 2, 3, {"0A"}, {}}},
      {"1.2.3-a-b+c-d", {1, 2, 3, {"a-b"}, {"c-d"}}},
      {"1.2.3--", {1, 2, 3, {"-"}, {}}},
      {"1.2.3----RC-SNAPSHOT.12.9.1--.12+788",
       {1, 2, 3, {"---RC-SNAPSHOT", "12", "9", "1--", "12"}, {"788"}}},
      {"1.0.0+0.build.1-rc.10000aaa-kk-0.1",
       {1, 0, 0, {}, {"0", "build", "1-rc", "10000aaa-kk-0", "1"}}},
      {"18446744073709551615.18446744073709551615.18446744073709551615",
       {kMax, kMax, kMax, {}, {}}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_semver(c.text);
    // ASSERT ends the test here, because the next line dereferences the optional and must not do
    // so when it is empty.
    ASSERT_TRUE(parsed.has_value()) << shown(c.text);
    EXPECT_EQ(*parsed, c.expected) << shown(c.text);
  }
}

TEST(SemVer, RejectsInvalidVersions) {
  // Many entries sit one step from a valid one: 18446744073709551616 is one more than 64 bits
  // hold, and "-01" is refused where "+01" is accepted. The entries with an embedded NUL need the
  // sv suffix, which takes the length from the literal; built from a plain pointer, "1.2.3\0"
  // would end at the NUL and become the valid "1.2.3".
  const std::string_view invalid[] = {
      // Core shape.
      "",
      "1",
      "1.2",
      "1.2.3.4",
      "1.2.3.DEV",
      "1..3",
      ".1.2.3",
      "1.2.3.",
      "1.2-SNAPSHOT",
      "1.2-RC-SNAPSHOT",
      "alpha",
      "alpha.beta.1",
      "a.b.c",
      // Leading zeros and signs in the core numbers.
      "01.2.3",
      "1.01.3",
      "1.2.03",
      "00.0.0",
      "-1.0.3-gamma+b7718",
      "1.-2.3",
      "+1.2.3",
      // Overflow of the core numbers.
      "18446744073709551616.0.0",
      "0.18446744073709551616.0",
      "0.0.18446744073709551616",
      "99999999999999999999999.999999999999999999.99999999999999999",
      // Leading zeros in numeric pre-release identifiers.
      "1.2.3-01",
      "1.2.3-00",
      "1.2.3-0123",
      "1.2.3-0123.0123",
      "1.2.3-alpha.01",
      "1.2.31.2.3----RC-SNAPSHOT.12.09.1--..12+788",
      // Empty parts and identifiers.
      "1.2.3-",
      "1.2.3+",
      "1.2.3-+",
      "1.2.3-+build",
      "1.2.3-a+",
      "1.2.3-a..b",
      "1.2.3-.a",
      "1.2.3-a.",
      "1.0.0-alpha...1",
      "1.2.3+a..b",
      "1.2.3+.a",
      "1.1.2+.123",
      "1.2.3+a.",
      "+justmeta",
      "-invalid+invalid",
      // Characters outside the grammar.
      "v1.2.3",
      "V1.2.3",
      "1.2.3-alpha_beta",
      "1.2.3+meta+meta",
      "9.8.7-whatever+meta+meta",
      "1.2.3-a/b",
      "1.2.3-é",
      "1.2.3+ü",
      "１.2.3",
      "1.2.3-\xff",
      "1.2.3\0"sv,
      "1.2.3-a\0b"sv,
      // Whitespace.
      " 1.2.3",
      "1.2.3 ",
      "1.2.3\n",
      "1. 2.3",
      "1.2.3 -beta",
      "1.2.3-be ta",
      "1.2.3\t",
  };
  for (std::string_view text : invalid) EXPECT_FALSE(parse_semver(text).has_value()) << shown(text);
}

}  // namespace
}  // namespace quillmoor
