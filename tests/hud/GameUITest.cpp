#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameHudBuilder.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/GameUITopPanel.h"
#include "hud/KeyBindings.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace gb {
namespace {

class GameUITest : public ::testing::Test {
 protected:
  GameUITest() {
    // The builder runs during LoadSceneNow, so ui is set when that call returns. It points into
    // the loaded scene and is good only as long as that scene is.
    client.scenes().Register("Hud", [this](Scene& scene) { ui = GameHudBuilder::Build(scene); });
    client.scenes().LoadSceneNow("Hud");
    // A frame of zero length lets the new components start without using up any message time.
    client.Tick(0.0f);
  }

  // Steps the frame loop by `seconds` in frames of 0.1 s.
  void Run(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame count, so a product slightly under a
    // whole number does not lose a frame: 0.9 s gives 9 frames.
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) client.Tick(0.1f);
  }
  bool MessageShown() const { return ui->messagePanel->ActiveInHierarchy(); }
  bool InfoShown() const { return ui->infoBannerPanel->ActiveInHierarchy(); }
  bool ResultShown() const { return ui->resultPanel->gameObject().ActiveInHierarchy(); }
  bool TopShown() const { return ui->topPanel->gameObject().ActiveInHierarchy(); }

  Client client;
  GameUI* ui = nullptr;
};

TEST_F(GameUITest, MessageHidesAfterItsTimeAndANewOneRestartsIt) {
  ui->ShowMessage("Ann killed Ben", 3.0f);
  EXPECT_TRUE(MessageShown());
  EXPECT_EQ(ui->messageText->Text(), "Ann killed Ben");
  Run(2.0f);
  ui->ShowMessage("Cid killed Ann", 3.0f);
  EXPECT_EQ(ui->messageText->Text(), "Cid killed Ann");
  Run(2.0f);  // 4 s after the first: it would have gone by now
  EXPECT_TRUE(MessageShown());
  // This makes 2.9 s since the second message, just inside its 3 s.
  Run(0.9f);
  EXPECT_TRUE(MessageShown());
  Run(0.2f);  // 3.1 s after the second
  EXPECT_FALSE(MessageShown());
}

TEST_F(GameUITest, InfoWithoutDurationStaysUntilHiddenOrReplaced) {
  ui->ShowInfo("Waiting for players", -1.0f);
  Run(60.0f);
  EXPECT_TRUE(InfoShown());
  EXPECT_EQ(ui->infoBannerText->Text(), "Waiting for players");
  ui->HidePanel(GameUI::InfoBannerPanel);
  EXPECT_FALSE(InfoShown());
  ui->ShowInfo("Start in 3", -1.0f);
  // The earlier text had no end time, so this also checks that the new duration replaces the old
  // setting rather than being ignored.
  ui->ShowInfo("Go", 1.0f);  // a timed one takes over
  Run(1.1f);
  EXPECT_FALSE(InfoShown());
}

TEST_F(GameUITest, PanelFlagsTouchOnlyTheNamedPanels) {
  // Every one of the nine panels exists, flag 2^i belonging to panels[i].
  for (int i = 0; i < GameUI::Count; ++i) ASSERT_TRUE(ui->panels[static_cast<std::size_t>(i)]) << i;
  auto shown = [&] {
    int flags = 0;
    for (int i = 0; i < GameUI::Count; ++i) {
      // Reads each panel's own flag, not its state in the hierarchy, so the result does not depend
      // on the parents.
      if (ui->panels[static_cast<std::size_t>(i)]->ActiveSelf()) flags |= 1 << i;
    }
    return flags;
  };
  // Nine panels take bits 0 to 8, and 2^9 - 1 = 511 sets them all.
  constexpr int kAll = 511;
  struct Case {
    int hide;
    int left;
  };
  // Hide from everything shown; only the named panels change.
  const std::vector<Case> cases{
      {268, kAll & ~(GameUI::InfoBannerPanel | GameUI::MessagePanel | GameUI::ResultPanel)},
      {GameUI::MiniMapPanel | GameUI::MessagePanel | GameUI::TopPanel | GameUI::ResultPanel, kAll & ~330},
      {0, kAll},
      {512, kAll},
      {512 | GameUI::GunPanel, kAll & ~GameUI::GunPanel},
      {-1, 0},
  };
  // In the table, 268 is 4 + 8 + 256 and 330 is 2 + 8 + 64 + 256. Bit 512 lies past the last panel
  // and must be ignored, alone or beside a real flag, while -1 has all bits set and hides
  // everything.
  for (const Case& c : cases) {
    // Showing everything first keeps one case from leaking into the next.
    ui->ShowPanel(kAll);
    EXPECT_EQ(shown(), kAll);
    ui->HidePanel(c.hide);
    EXPECT_EQ(shown(), c.left) << c.hide;
  }
  // The named members and the array must lead to the same objects: index 2 goes with flag 4, index
  // 8 with flag 256.
  EXPECT_EQ(ui->panels[2].get(), ui->infoBannerPanel.get());
  EXPECT_EQ(ui->panels[8].get(), &ui->resultPanel->gameObject());
  ui->HidePanel(kAll);
  // Zero names no panel, so nothing comes back.
  ui->ShowPanel(0);
  EXPECT_EQ(shown(), 0);
  ui->ShowPanel(GameUI::BottomPanel | 1024);
  EXPECT_EQ(shown(), GameUI::BottomPanel);
}

TEST_F(GameUITest, CountsAndResultReadAsThePlayerSeesThem) {
  ui->topPanel->SetCountText(3, 7);
  EXPECT_EQ(ui->topPanel->killCountText->Text(), "3");
  EXPECT_EQ(ui->topPanel->liveCountText->Text(), "7");
  // Built hidden: a watcher of the panel (a bot waiting to press Next Match) sees no
  // result in the room's first frame.
  EXPECT_FALSE(ResultShown());
  ui->HidePanel(GameUI::ResultPanel);
  GameUIResultPanel& result = *ui->resultPanel;
  result.ShowResult("Ann", 5, 12, 2, 12.34f, 1234);
  EXPECT_TRUE(ResultShown());
  EXPECT_EQ(result.playerName->Text(), "Ann");
  EXPECT_EQ(result.rankText->Text(), "5");
  EXPECT_EQ(result.totalNumText->Text(), "12");
  EXPECT_EQ(result.killNumText->Text(), "2");
  EXPECT_EQ(result.rewardExpText->Text(), "12.3%");
  EXPECT_EQ(result.rewardGoldText->Text(), "1234");
  result.ShowResult("Ann", 1, 12, 3, 12.3f, 1234);  // a second call rewrites the labels
  EXPECT_EQ(result.rankText->Text(), "1");
  EXPECT_EQ(result.killNumText->Text(), "3");
  for (auto [exp, text] : std::vector<std::pair<float, std::string>>{
           {12.3f, "12.3%"},
           {0.0f, "0.0%"},
           {99.96f, "100.0%"},
           {7.0f, "7.0%"},
           {12.25f, "12.3%"},  // an exact midpoint goes away from zero
           {-1.25f, "-1.3%"},  // on both sides
           {0.05f, "0.1%"},    // just above the midpoint in binary
           {2.675f, "2.7%"},   // a little below 2.675 in binary, still well past 2.65
           {0.04f, "0.0%"},
           {1.0e9f, "1000000000.0%"}}) {
    EXPECT_EQ(GameUIResultPanel::FormatExp(exp), text) << exp;
  }
}

TEST_F(GameUITest, NextMatchButtonReachesTheHudRequest) {
  int requests = 0;
  int own = 0;
  const EventHandle h = ui->AddNextMatchListener([&] { ++requests; });
  // The panel's own action and the HUD's listeners are separate paths, and one click has to reach
  // both exactly once.
  ui->resultPanel->nextMatchAction = [&] { ++own; };
  ui->resultPanel->ShowResult("Ann", 2, 2, 0, 12.3f, 1234);
  client.Tick(0.1f);  // the panel starts once it is shown
  EXPECT_TRUE(ui->resultPanel->nextMatchButton->Click());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(own, 1);
  ui->RemoveNextMatchListener(h);
  ui->HidePanel(GameUI::ResultPanel);
  EXPECT_FALSE(ui->resultPanel->nextMatchButton->Click()) << "a hidden panel's button does nothing";
  EXPECT_EQ(requests, 1);
}

TEST_F(GameUITest, ButtonCaptionsNameTheBoundKeysAndFollowARebinding) {
  // The caption is a Label found in the button's subtree. The result is used without a null check,
  // so a button passed here must have one.
  auto caption = [](Ref<Button>& button) { return button->gameObject().GetComponentInChildren<Label>()->Text(); };
  GameUIRightBottomPanel& actions = *ui->rightBottomPanel;
  EXPECT_EQ(caption(actions.rollButton), "Roll  [Space]");
  EXPECT_EQ(caption(actions.firstAidButton), "First Aid  [Q]");

  // Taking Reload's key swaps the two, and both buttons say so by the next frame.
  KeyBindings::Of(client).Set(KeyBindings::Roll, Key::R);
  Run(0.1f);
  EXPECT_EQ(caption(actions.rollButton), "Roll  [R]");
  Button* reload = nullptr;
  // Looked up by object name across the whole HUD, because the swap has to show on a button other
  // than the one that was rebound.
  for (Button* b : ui->gameObject().GetComponentsInChildren<Button>(true)) {
    if (b->gameObject().Name() == "ReloadButton") reload = b;
  }
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->gameObject().GetComponentInChildren<Label>()->Text(), "Reload  [Space]");
}

}  // namespace
}  // namespace gb
