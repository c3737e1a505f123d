#include "hud/GameUI.h"

#include "hud/GameUIResultPanel.h"
#include "hud/GameUITopPanel.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Label.h"

namespace gb {

void GameUI::Awake() {
  auto index_of = [](GamePanel flag) {
    int i = 0;
    while ((1 << i) != flag) ++i;
    return static_cast<std::size_t>(i);
  };
  panels[index_of(InfoBannerPanel)] = infoBannerPanel;
  panels[index_of(MessagePanel)] = messagePanel;
  if (topPanel) panels[index_of(TopPanel)] = Ref<GameObject>(&topPanel->gameObject());
  if (resultPanel) panels[index_of(ResultPanel)] = Ref<GameObject>(&resultPanel->gameObject());
}

void GameUI::Update() {
  const float dt = client().time().DeltaTime();
  if (infoTimer_ > 0.0f) {
    infoTimer_ -= dt;
    if (infoTimer_ <= 0.0f) Show(infoBannerPanel, false);
  }
  if (messageTimer_ > 0.0f) {
    messageTimer_ -= dt;
    if (messageTimer_ <= 0.0f) Show(messagePanel, false);
  }
}

void GameUI::ShowInfo(const std::string& msg, float duration) {
  Show(infoBannerPanel, true);
  if (infoBannerText) infoBannerText->SetText(msg);
  infoTimer_ = duration;
}

void GameUI::ShowMessage(const std::string& msg, float duration) {
  Show(messagePanel, true);
  if (messageText) messageText->SetText(msg);
  messageTimer_ = duration;
}

void GameUI::ShowPanel(int panel) { SetPanels(panel, true); }
void GameUI::HidePanel(int panel) { SetPanels(panel, false); }

void GameUI::SetPanels(int panel, bool show) {
  for (int i = 0; i < Count; ++i) {
    if ((panel & (1 << i)) != 0) Show(panels[static_cast<std::size_t>(i)], show);
  }
}

void GameUI::Show(const Ref<GameObject>& panel, bool show) {
  if (panel) panel->SetActive(show);
}

EventHandle GameUI::AddNextMatchListener(std::function<void()> listener) {
  return nextMatchAction_.Add(std::move(listener));
}

void GameUI::RemoveNextMatchListener(EventHandle handle) { nextMatchAction_.Remove(handle); }

void GameUI::NextMatchClicked() { nextMatchAction_.Raise(); }

}  // namespace gb
