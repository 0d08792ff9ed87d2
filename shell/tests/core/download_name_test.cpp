/*
 * Checks how the name suggested for a download becomes the name of the saved file. safe_file_name
 * cleans the suggestion and cuts it to kMaxFileNameBytes, and free_file_name then numbers the
 * result until the caller's test says that the name is not taken. The limit has to hold after both
 * steps.
 */
#include "shell/rules/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace shell {
namespace {

// Separators become underscores, runs of dots shrink to one, and dots and spaces at either end go.
// So "../../.bashrc" turns into ".._.._.bashrc", then "._._.bashrc", then "_._.bashrc". If nothing
// is left, the name is "download".
TEST(SafeFileName, KeepsPlainNamesAndDefusesHostileOnes) {
  struct Case {
    // A std::string, because one row has a zero byte inside its eight bytes and a C string would
    // end there.
    std::string suggested;
    // A control character becomes one underscore even if it takes two bytes, as the C1 one does.
    // Bytes that are not UTF-8 are replaced one by one, so \xff\xfe gives two.
    std::string saved;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"Résumé 2024.docx", "Résumé 2024.docx"},
      {"archive.tar.gz", "archive.tar.gz"},
      {"../../.bashrc", "_._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"..\\..\\boot.ini", "_._boot.ini"},
      {".bashrc", "bashrc"},
      {"...hidden", "hidden"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"   ", "download"},
      {"a..b", "a.b"},
      {"name.", "name"},
      {" padded ", "padded"},
      {"line\nbreak.txt", "line_break.txt"},
      {"tab\tand\rreturn", "tab_and_return"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"del\x7f.txt", "del_.txt"},
      {"c1\xc2\x85.txt", "c1_.txt"},             // NEXT LINE, a C1 control
      {"bad\xff\xfeutf8.txt", "bad__utf8.txt"},  // not UTF-8
      {"over\xc0\xaflong", "over__long"},        // an overlong '/'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    EXPECT_EQ(safe_file_name(c.suggested), c.saved);
  }
}

// The limit counts bytes, not characters, and the stem is shortened before the extension is
// touched.
TEST(SafeFileName, CutsLongNamesToTheLimitKeepingTheExtensionAndWholeCharacters) {
  const std::string ascii = safe_file_name(std::string(300, 'a') + ".pdf");
  EXPECT_EQ(ascii.size(), kMaxFileNameBytes);
  EXPECT_TRUE(ascii.ends_with("a.pdf")) << ascii;

  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "é";  // two bytes each
  const std::string cut = safe_file_name(wide + ".txt");
  // Not an exact size: dropping a whole two-byte character can leave the name one byte short of
  // the limit.
  EXPECT_LE(cut.size(), kMaxFileNameBytes);
  EXPECT_TRUE(cut.ends_with("é.txt")) << cut;
  // Half a character would not be valid UTF-8, and a second pass would turn it into an underscore.
  EXPECT_EQ(safe_file_name(cut), cut) << "the cut left half a character";

  // Here the extension alone is over the limit, so it is cut as well, while the stem and the dot
  // remain.
  const std::string long_extension = safe_file_name("x." + std::string(400, 'e'));
  EXPECT_LE(long_extension.size(), kMaxFileNameBytes);
  EXPECT_TRUE(long_extension.starts_with("x.")) << long_extension;

  EXPECT_EQ(safe_file_name(std::string(300, 'b')), std::string(kMaxFileNameBytes, 'b'));

  // Where the cut falls just after a dot or a space of the stem or the extension, neither ends
  // the name's parts: no ".." and no space before the extension or at the end.
  const struct {
    const char* what;
    std::string suggested;
    std::string saved;
  } at_a_dot[] = {
      {"stem", std::string(250, 'a') + ".b" + std::string(10, 'c') + ".txt",
       std::string(250, 'a') + ".txt"},
      {"stem, after a space", std::string(250, 'a') + " b" + std::string(10, 'c') + ".txt",
       std::string(250, 'a') + ".txt"},
      {"extension", "x." + std::string(125, 'e') + " " + std::string(300, 'f'),
       "x." + std::string(125, 'e')},
      {"no extension", std::string(254, 'a') + " b", std::string(254, 'a')},
  };
  for (const auto& c : at_a_dot) {
    SCOPED_TRACE(c.what);
    const std::string saved = safe_file_name(c.suggested);
    EXPECT_EQ(saved, c.saved);
    // Cleaning a cleaned name must change nothing; a dot or space left at the cut would be removed
    // only now.
    EXPECT_EQ(safe_file_name(saved), saved);
  }
}

// Numbers start at 1 and go before the last extension only, hence "archive.tar (1).gz". A numbered
// name that is taken does not matter while the plain one is free.
TEST(FreeFileName, NumbersTheNameUntilItIsFree) {
  struct Case {
    const char* name;
    std::set<std::string> taken;
    const char* chosen;
  } cases[] = {
      {"report.pdf", {}, "report.pdf"},
      {"report.pdf", {"report.pdf"}, "report (1).pdf"},
      {"report.pdf", {"report.pdf", "report (1).pdf", "report (2).pdf"}, "report (3).pdf"},
      {"report.pdf", {"report (1).pdf"}, "report.pdf"},
      {"README", {"README"}, "README (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(free_file_name(c.name, [&](const std::string& n) { return c.taken.contains(n); }),
              c.chosen);
  }
}

// The name already fills the limit, so the four bytes of " (1)" have to come out of the stem and
// not out of the extension.
TEST(FreeFileName, ANumberedLongNameStaysWithinTheLimit) {
  const std::string name = safe_file_name(std::string(300, 'a') + ".pdf");
  const std::string chosen = free_file_name(name, [&](const std::string& n) { return n == name; });
  EXPECT_EQ(chosen.size(), kMaxFileNameBytes);
  EXPECT_TRUE(chosen.ends_with("a (1).pdf")) << chosen;
}

}  // namespace
}  // namespace shell
