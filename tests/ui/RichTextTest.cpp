/*
 * Checks how markup is stripped to plain words, split into coloured runs, and shown by a label.
 * The tests share one rule: a known, well-formed tag is taken out, while anything that fails to be
 * one stays in the text as typed. Parse also takes a base colour, which text outside colour tags
 * carries.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichText.h"

namespace gb {
namespace {

const Vec4 kWhite(1.0f);
const Vec4 kRed(1, 0, 0, 1);

struct StripCase {
  const char* text;
  const char* plain;
};

TEST(RichTextTest, StripKeepsWhatThePlayerReads) {
  // A closing colour tag is dropped even when its opening one was kept as text or never came, so
  // the unknown colour leaves "<Color=NoSuchColour>x" without its end.
  const StripCase cases[] = {
      {"<Color=Red>Disconnected</Color>", "Disconnected"},
      {"Nickname <color=#FF8800>taken</color>!", "Nickname taken!"},
      {"<b>bold</b> and <i>slanted</i> <size=30>big</size>", "bold and slanted big"},
      // not markup: kept as typed
      {"a < b > c", "a < b > c"},
      {"<Color=NoSuchColour>x</Color>", "<Color=NoSuchColour>x"},
      {"<unknown>tag", "<unknown>tag"},
      {"unclosed <Color=Red", "unclosed <Color=Red"},
      {"</Color>stray close", "stray close"},
      {"", ""},
  };
  for (const StripCase& c : cases) EXPECT_EQ(rich_text::Strip(c.text), c.plain) << c.text;
}

// Long texts: markup after a long run of '<' still counts, and an over-long "tag" is text.
TEST(RichTextTest, LongTextsKeepTheirMarkupAndTheirText) {
  const std::string many(20000, '<');
  EXPECT_EQ(rich_text::Strip(many + "<b>x</b>"), many + "x");
  EXPECT_EQ(rich_text::Strip(many), many);
  // 108 characters in all: 7 for "<color=", 100 letters and the bracket.
  const std::string long_tag = "<color=" + std::string(100, 'r') + ">";
  EXPECT_EQ(rich_text::Strip(long_tag + "x"), long_tag + "x");
  // The quotes are accepted around the value, and the last two of the eight digits are alpha, so
  // this equals kRed. The long run of '<' must come back as one run, not be split at each bracket.
  const auto runs = rich_text::Parse("<color='#FF0000FF'>" + many + "</color>", kWhite);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].color, kRed);
  EXPECT_EQ(runs[0].text, many);
}

TEST(RichTextTest, RunsCarryTheirColours) {
  // Alpha 80 in hex is 128 of 255, about 0.5.
  const auto runs = rich_text::Parse("Player <color=red>Ann</color> killed <Color=#00FF0080>Bob</Color>.", kWhite);
  const std::vector<TextRun> expected{{"Player ", kWhite, false},
                                      {"Ann", kRed, false},
                                      {" killed ", kWhite, false},
                                      {"Bob", Vec4(0, 1, 0, 128.0f / 255.0f), false},
                                      {".", kWhite, false}};
  EXPECT_EQ(runs, expected);
}

TEST(RichTextTest, NestedColoursReturnToTheOuterOne) {
  // Closing blue goes back to the enclosing red for "c"; only the outer close brings back the base
  // colour for "d".
  const auto runs = rich_text::Parse("<color=red>a<color=blue>b</color>c</color>d", kWhite);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].color, kRed);
  EXPECT_EQ(runs[1].color, Vec4(0, 0, 1, 1));
  EXPECT_EQ(runs[2].color, kRed);
  EXPECT_EQ(runs[3].color, kWhite);
}

TEST(RichTextTest, LabelKeepsMarkupAsGiven) {
  test::UiFixture ui;
  auto* label = ui.Box("status", Vec2(0), Vec2(200, 30)).AddComponent<Label>();
  label->SetText("<Color=Red>Disconnected</Color>");
  EXPECT_EQ(label->Text(), "<Color=Red>Disconnected</Color>");
  EXPECT_EQ(label->PlainText(), "Disconnected");
  ASSERT_EQ(label->Runs().size(), 1u);
  EXPECT_EQ(label->Runs()[0].color, kRed);
  // The switch takes effect on the next read, without setting the text again.
  label->richText = false;
  EXPECT_EQ(label->PlainText(), "<Color=Red>Disconnected</Color>");
}

}  // namespace
}  // namespace gb
