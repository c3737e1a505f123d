#include "hud/MatchHud.h"

#include <algorithm>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "data/CoreDataManager.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GasLine.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "weapons/Gun.h"

namespace gb {

void MatchHud::Awake() {
  // Nothing of the HUD is drawn before the scene's set-up has run: the frame that loads
  // the scene is drawn before any Start.
  if (Canvas* canvas = gameObject().GetComponent<Canvas>(); canvas != nullptr && !prepareRoom) {
    canvas->SetEnabled(false);
  }
  if (prepareRoom) Show();
}

void MatchHud::Show() {
  shown_ = true;
  if (Canvas* canvas = gameObject().GetComponent<Canvas>()) canvas->SetEnabled(true);
  if (overlay) overlay->SetActive(true);
  if (overlayTop) overlayTop->SetActive(true);
}

void MatchHud::SetRoster(const std::vector<NetPlayer>& roster) {
  names.SetRoster(roster);
  ++namesVersion_;
  rosterNumbers_.clear();
  for (const NetPlayer& p : roster) rosterNumbers_.push_back(p.number);
}

void MatchHud::SetDangerZone(const GasForecast::Zone& zone, const std::vector<Ref<RoomTile>>& rooms) {
  if (gasLine) gasLine->SetZone(zone, rooms);
}

int MatchHud::LocalNumber() const { return client().Get<NetClient>().LocalNumber(); }

Actor* MatchHud::LocalActor() const {
  const int local = LocalNumber();
  return local > 0 ? ActorManager::Instance(scene()).FindActor(local, true) : nullptr;
}

Vec4 MatchHud::AccentOf(int player_number) const {
  return Palette::Accent(Palette::AccentSlot(rosterNumbers_, player_number));
}

const Palette& MatchHud::Colours() const { return client().Get<PaletteChoice>().Current(); }

std::string MatchHud::WeaponOf(int player_number) const {
  if (player_number <= 0) return "";
  Actor* actor = ActorManager::Instance(scene()).FindActor(player_number, true);
  Gun* gun = actor != nullptr ? actor->CurrentGun() : nullptr;
  if (gun == nullptr) return "";
  const auto& table = CoreDataManager::Tables(client()).weaponPrefab.data;
  const auto found = table.find(gun->gunID);
  return found != table.end() ? MatchNames::WeaponName(found->second) : "";
}

Vec3 MatchHud::ToScreen(const Vec3& world) const {
  return camera ? camera->WorldToScreenPoint(world) : Vec3(0.0f, 0.0f, -1.0f);
}

float MatchHud::CanvasScale() const {
  const Canvas* canvas = gameObject().GetComponent<Canvas>();
  return canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
}

void MatchHud::Update() {
  RefreshRoomPlayers();
  ShowHealthColour();
  ShowWinner();
  ShowWaitingHint();
}

void MatchHud::RefreshRoomPlayers() {
  // The room's list names players the roster does not hold (the prepare room has none);
  // it changes seldom, so it is read twice a second, not every frame.
  roomListTimer_ -= client().time().DeltaTime();
  if (roomListTimer_ > 0.0f) return;
  roomListTimer_ = 0.5f;
  std::vector<NetPlayer> players = client().Get<NetClient>().PlayerList();
  roomPlayerCount_ = static_cast<int>(players.size());
  // Before a roster (the prepare room), the room's players give the accents.
  if (prepareRoom) {
    rosterNumbers_.clear();
    for (const NetPlayer& p : players) rosterNumbers_.push_back(p.number);
  }
  const auto same = [](const NetPlayer& a, const NetPlayer& b) {
    return a.number == b.number && a.nickname == b.nickname;
  };
  if (!std::equal(players.begin(), players.end(), lastRoomPlayers_.begin(), lastRoomPlayers_.end(), same)) {
    lastRoomPlayers_ = players;
    names.SetRoomPlayers(std::move(players));
    ++namesVersion_;
  }
}

void MatchHud::ShowHealthColour() {
  // The bottom bar takes the tags' colours: the Part's panel sets its value only.
  if (!gameUI || !gameUI->bottomPanel || !gameUI->bottomPanel->hpBar) return;
  Slider& bar = *gameUI->bottomPanel->hpBar;
  bar.fillColor = Colours().Health(bar.Value() - bar.MinValue(), bar.MaxValue() - bar.MinValue());
  // The number sits in the bar's middle: dark over a light fill, light over the dark rest.
  if (Label* text = gameUI->bottomPanel->hpText.get()) {
    const Vec4& f = bar.fillColor;
    const bool light = bar.NormalizedValue() > 0.5f && 0.3f * f.x + 0.59f * f.y + 0.11f * f.z > 0.55f;
    text->SetColor(light ? Vec4(0.08f, 0.08f, 0.1f, 1.0f) : Vec4(1.0f));
  }
}

void MatchHud::ShowWinner() {
  if (!winnerBanner) return;
  const Actor* local = LocalActor();
  // The banner is a child of the result panel: it shows when that panel shows.
  const bool winner = !prepareRoom && local != nullptr && !local->Died();
  if (winnerBanner->ActiveSelf() != winner) winnerBanner->SetActive(winner);
}

void MatchHud::ShowWaitingHint() {
  if (!waitingHint) return;
  const NetRoom* room = client().Get<NetClient>().CurrentRoom();
  const bool banner_up = gameUI && gameUI->infoBannerPanel && gameUI->infoBannerPanel->ActiveSelf();
  const bool alone = prepareRoom && room != nullptr && roomPlayerCount_ < 2;
  const bool show = alone && !banner_up;
  if (waitingHint->gameObject().ActiveSelf() != show) waitingHint->gameObject().SetActive(show);
}

}  // namespace gb
