#include "content/GameHudBuilder.h"

#include <string>

#include "content/HudControlsBuilder.h"
#include "content/HudElements.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUITopPanel.h"
#include "hud/NonGraphic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"

namespace gb {
namespace {

using hud::AddLabel;
using hud::Element;

// A grey word naming the number beside or below it.
void AddCaption(Scene& scene, const std::string& name, GameObject& parent, const Vec2& position,
                const std::string& text) {
  // The word is placed between the colour tags as it stands, so it should be plain text without
  // tags of its own.
  AddLabel(scene, name, parent, position, Vec2(120.0f, 32.0f), 20.0f)->SetText("<color=silver>" + text + "</color>");
}

void BuildResultPanel(Scene& scene, GameObject& root, GameUI& ui) {
  GameObject* panel = Element(scene, "ResultPanel", root, Vec2(0.5f), Vec2(0.0f), Vec2(520.0f, 420.0f));
  // Nearly opaque: the kill messages and the match behind it must not show through its words.
  panel->AddComponent<Panel>()->SetColor(Vec4(0.08f, 0.09f, 0.12f, 0.95f));
  auto* result = panel->AddComponent<GameUIResultPanel>();
  result->playerName = AddLabel(scene, "PlayerName", *panel, Vec2(0.0f, 160.0f), Vec2(480.0f, 48.0f), 36.0f);
  // Captions above the numbers: rank of total, kills; experience and gold below.
  AddCaption(scene, "RankCaption", *panel, Vec2(-160.0f, 110.0f), "Rank");
  AddCaption(scene, "TotalCaption", *panel, Vec2(0.0f, 110.0f), "Players");
  AddCaption(scene, "KillCaption", *panel, Vec2(160.0f, 110.0f), "Kills");
  result->rankText = AddLabel(scene, "Rank", *panel, Vec2(-160.0f, 75.0f), Vec2(150.0f, 44.0f), 36.0f);
  result->totalNumText = AddLabel(scene, "TotalNum", *panel, Vec2(0.0f, 75.0f), Vec2(150.0f, 44.0f), 36.0f);
  result->killNumText = AddLabel(scene, "KillNum", *panel, Vec2(160.0f, 75.0f), Vec2(150.0f, 44.0f), 36.0f);
  AddCaption(scene, "ExpCaption", *panel, Vec2(-100.0f, 10.0f), "Experience");
  AddCaption(scene, "GoldCaption", *panel, Vec2(100.0f, 10.0f), "Gold");
  result->rewardExpText = AddLabel(scene, "RewardExp", *panel, Vec2(-100.0f, -25.0f), Vec2(180.0f, 40.0f));
  result->rewardGoldText = AddLabel(scene, "RewardGold", *panel, Vec2(100.0f, -25.0f), Vec2(180.0f, 40.0f));
  GameObject* button = Element(scene, "NextMatchButton", *panel, Vec2(0.5f), Vec2(0.0f, -140.0f), Vec2(240.0f, 64.0f));
  auto* next = button->AddComponent<Button>();
  AddLabel(scene, "Text", *button, Vec2(0.0f), Vec2(240.0f, 64.0f))->SetText("Next Match");
  result->nextMatchButton = next;
  // The button's binding to the HUD's next-match request.
  Ref<GameUI> hud(&ui);
  next->onClick.Add([hud] {
    if (hud) hud->NextMatchClicked();
  });
  ui.resultPanel = result;
  // Shown with a result only: a panel up in the room's first frame read as a result to
  // anything that watched for one before the room had hidden it.
  panel->SetActive(false);
}

}  // namespace

GameUI* GameHudBuilder::Build(Scene& scene) {
  Scene::BuildScope build(scene);
  GameObject* root = scene.CreateObject("GameUI");
  root->AddComponent<Canvas>();
  root->AddComponent<RectTransform>()->Stretch();
  auto* ui = root->AddComponent<GameUI>();
  // The background: a press on it, wherever no control lies, fires.
  root->AddComponent<NonGraphic>();

  GameObject* banner =
      Element(scene, "InfoBannerPanel", *root, Vec2(0.5f, 1.0f), Vec2(0.0f, -140.0f), Vec2(720.0f, 64.0f));
  banner->AddComponent<Panel>();
  ui->infoBannerPanel = banner;
  ui->infoBannerText = AddLabel(scene, "Text", *banner, Vec2(0.0f), Vec2(700.0f, 56.0f), 30.0f);
  // Shown by ShowInfo only: an empty box says nothing (a player alone in the prepare room
  // gets no banner).
  banner->SetActive(false);

  GameObject* message =
      Element(scene, "MessagePanel", *root, Vec2(0.5f, 1.0f), Vec2(0.0f, -210.0f), Vec2(640.0f, 44.0f));
  message->AddComponent<Panel>();
  ui->messagePanel = message;
  ui->messageText = AddLabel(scene, "Text", *message, Vec2(0.0f), Vec2(620.0f, 40.0f));

  GameObject* top = Element(scene, "TopPanel", *root, Vec2(0.5f, 1.0f), Vec2(0.0f, -40.0f), Vec2(360.0f, 56.0f));
  top->AddComponent<Panel>();
  auto* counts = top->AddComponent<GameUITopPanel>();
  // Each number beside a word that says what it counts: two bare numbers do not read.
  AddCaption(scene, "KillCaption", *top, Vec2(-125.0f, 0.0f), "Kills");
  counts->killCountText = AddLabel(scene, "KillCount", *top, Vec2(-50.0f, 0.0f), Vec2(80.0f, 48.0f), 30.0f);
  AddCaption(scene, "LiveCaption", *top, Vec2(55.0f, 0.0f), "Alive");
  counts->liveCountText = AddLabel(scene, "LiveCount", *top, Vec2(130.0f, 0.0f), Vec2(80.0f, 48.0f), 30.0f);
  ui->topPanel = counts;

  HudControlsBuilder::Build(scene, *ui);
  // On top of everything else.
  BuildResultPanel(scene, *root, *ui);
  return ui;
}

}  // namespace gb
