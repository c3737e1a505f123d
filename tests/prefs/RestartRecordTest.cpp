// The records a client keeps to go on after its process started again: they read back
// what was written, and anything else (another server, another room, an edited or cut
// file) is no record at all, so the client logs in as usual.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "match/MatchRecord.h"
#include "platform/net/ResumeRecord.h"
#include "platform/prefs/FilePreferences.h"

namespace gb {
namespace {

class RestartRecordTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_records_" + std::to_string(getpid()));
};

TEST_F(RestartRecordTest, ResumeRecordReadsBackOnlyForItsAddressAndWhole) {
  const std::string secret(32, '\x7f');
  {
    FilePreferences prefs(dir);
    ResumeRecord{"127.0.0.1:7350", secret, "1.0"}.Store(prefs);
  }
  FilePreferences prefs(dir);  // as the next process reads it
  const auto back = ResumeRecord::Load(prefs, "127.0.0.1:7350");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->secret, secret);
  EXPECT_EQ(back->gameVersion, "1.0");
  EXPECT_FALSE(ResumeRecord::Load(prefs, "127.0.0.1:7351").has_value());
  // Not written as hex, an odd digit, or a secret of another length: no record.
  for (const char* stored : {"zz", "abc", "00ff", ""}) {
    prefs.SetString("Resume.Secret", stored);
    EXPECT_FALSE(ResumeRecord::Load(prefs, "127.0.0.1:7350").has_value()) << stored;
  }
  ResumeRecord::Forget(prefs);
  EXPECT_FALSE(prefs.HasKey("Resume.Secret"));
  EXPECT_FALSE(ResumeRecord::Load(prefs, "127.0.0.1:7350").has_value());
}

TEST_F(RestartRecordTest, MatchRecordKeepsTheRosterAndTheCharactersOfItsRoom) {
  const MatchRecord::Character ben{Vec3(-48.25f, 0.0f, 6.125f), 1, {{0, 1, 9, 200}, {1, 2, 26, 30}}, 3, 2, 0};
  const std::map<int, MatchRecord::Vitals> vitals{
      {1, {62.5f, 10.0f, HitHistory::Record{7, -1, 1234.5625, {1239.0, 1240.125}}}},
      {3, {0.0f, 0.0f, HitHistory::Record{3, 2, -1.0, {}}}},
  };
  {
    FilePreferences prefs(dir);
    MatchRecord{"room-1", 705407641, {NetPlayer{1, "Ann", false}, NetPlayer{3, "Ben the 2nd", false}}, std::nullopt, {}}
        .StoreMatch(prefs);
    MatchRecord::StoreCharacters(prefs, &ben, vitals);
  }
  FilePreferences prefs(dir);  // as the next process reads it
  const auto back = MatchRecord::Load(prefs, "room-1");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->seed, 705407641);
  ASSERT_EQ(back->roster.size(), 2u);
  EXPECT_EQ(back->roster[1].number, 3);
  EXPECT_EQ(back->roster[1].nickname, "Ben the 2nd");
  ASSERT_TRUE(back->character.has_value());
  EXPECT_EQ(*back->character, ben);
  EXPECT_EQ(back->vitals, vitals);
  EXPECT_FALSE(MatchRecord::Load(prefs, "room-2").has_value());
  // Without the own character (not yet put back) the last one written stays.
  MatchRecord::StoreCharacters(prefs, nullptr, {});
  EXPECT_EQ(MatchRecord::Load(prefs, "room-1")->character, ben);
  // An edited or cut characters' part is left out; the match part still reads.
  for (const char* line : {"1 62.5 10 7 -1 1234.5 2 1239\n", "1 62.5 10 7 -1 -1 0 9\n", "0 62.5 10 7 -1 -1 0\n",
                           "1 62.5 10 3 3 -1 0\n", "1 62.5 10 1 -1 -1 2 1 2\n", "x\n"}) {
    prefs.SetString("Match.Vitals", line);
    const auto cut = MatchRecord::Load(prefs, "room-1");
    ASSERT_TRUE(cut.has_value()) << line;
    EXPECT_TRUE(cut->vitals.empty()) << line;
  }
  for (const char* own : {"1 2 3", "1 2 3 0 0 0 0 1 0 1", "1 2 3 0 0 0 0 0 extra"}) {
    prefs.SetString("Match.Own", own);
    EXPECT_FALSE(MatchRecord::Load(prefs, "room-1")->character.has_value()) << own;
  }
  // A new match forgets the last one's characters.
  MatchRecord{"room-1", 1, {NetPlayer{1, "Ann", false}}, std::nullopt, {}}.StoreMatch(prefs);
  EXPECT_FALSE(MatchRecord::Load(prefs, "room-1")->character.has_value());
  EXPECT_TRUE(MatchRecord::Load(prefs, "room-1")->vitals.empty());
  // A roster line that does not read back makes the record unreadable.
  for (const char* roster : {"1 Ann\n", "x\tAnn\n", "0\tAnn\n", "1\tAnn\n-2\tBen\n"}) {
    prefs.SetString("Match.Roster", roster);
    EXPECT_FALSE(MatchRecord::Load(prefs, "room-1").has_value()) << roster;
  }
}

}  // namespace
}  // namespace gb
