// Downloads: which responses become one, the retries for a free name, and the notice's text.

#include "shell/backend/download_rule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace shell {
namespace {

TEST(DownloadRule, OnlyAnUnshowableResponseWithContentIsDownloaded) {
  struct Case {
    bool showable;
    unsigned status;
    bool download;
  } cases[] = {
      {false, 200, true},  {false, 201, true},  {false, 299, true},
      {false, 204, false}, {false, 205, false}, {false, 304, false},
      {false, 404, false}, {false, 100, false}, {true, 200, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(response_becomes_download({false, c.showable, c.status}), c.download)
        << c.status << (c.showable ? " showable" : "");
  }
}

TEST(DownloadRule, ANameTakenMeanwhileMakesTheNextNumberTheChoice) {
  std::set<std::string> on_disk{"report.pdf"};
  std::vector<std::string> tried;
  // Someone else takes each name between our look and our move, twice.
  int raced = 2;
  const auto saved = save_under_free_name(
      "report.pdf", [&](const std::string& name) { return on_disk.contains(name); },
      [&](const std::string& name) {
        tried.push_back(name);
        on_disk.insert(name);
        return raced-- > 0 ? MoveResult::name_taken : MoveResult::moved;
      });
  EXPECT_EQ(saved, "report (3).pdf");
  EXPECT_EQ(tried,
            (std::vector<std::string>{"report (1).pdf", "report (2).pdf", "report (3).pdf"}));
}

TEST(DownloadRule, AFailedMoveOrANameThatIsNeverFreeSavesNothing) {
  const auto never_taken = [](const std::string&) { return false; };
  EXPECT_EQ(save_under_free_name("a.txt", never_taken,
                                 [](const std::string&) { return MoveResult::failed; }),
            std::nullopt);
  int moves = 0;
  EXPECT_EQ(save_under_free_name("a.txt", never_taken,
                                 [&](const std::string&) {
                                   ++moves;
                                   return MoveResult::name_taken;
                                 }),
            std::nullopt);
  EXPECT_EQ(moves, kSaveAttempts);
}

TEST(DownloadRule, TheNoticeSaysWhereTheFileIs) {
  struct Case {
    const char* path;
    const char* body;
  } cases[] = {
      {"/home/ada/Downloads/report.pdf", "report.pdf is in /home/ada/Downloads"},
      {"/report.pdf", "report.pdf is in /"},
      {"report.pdf", "report.pdf is in ."},
  };
  for (const auto& c : cases) {
    const auto notice = download_saved_notice(c.path);
    EXPECT_EQ(notice.title, "Download complete");
    EXPECT_EQ(notice.body, c.body);
  }
}

}  // namespace
}  // namespace shell
