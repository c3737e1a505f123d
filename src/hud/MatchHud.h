#pragma once
// MatchHud: the part of the HUD that reads the match for the player, beside the panels of
// GameUI: name tags, hurt monsters' health bars, shot and damage feedback, the kill feed, the gas line, the death
// screen and spectating, the winner banner and the prepare room's waiting hint. It sits on
// the HUD's root object; the pieces (one component each) reach the shared lookups here:
// the names of players and causes, accents by roster order, the palette, the camera.
//
// The match controller tells it the roster (SetRoster, once at set-up) and the danger zone
// (SetDangerZone, every frame); the rest it hears through the characters' events. The
// pieces show nothing until Show() (the match's set-up is done), so the first frame of a
// scene shows no half-made HUD.
#include <memory>
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "common/Palette.h"
#include "hud/GasForecast.h"
#include "hud/MatchNames.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class Camera;
class DamageIndicator;
class DeathPanel;
class FollowCameraRig;
class GameObject;
class GameUI;
class GasLine;
class KillFeedPanel;
class Label;
class MonsterBars;
class NameTags;
class RoomTile;
class ShotFeedback;
class Spectator;

class MatchHud : public Component {
 public:
  // Scene configuration.
  Ref<GameUI> gameUI;
  // The player camera: world points to the screen.
  Ref<Camera> camera;
  // Moves the player camera; spectating points it at another character.
  Ref<FollowCameraRig> cameraRig;
  Ref<NameTags> nameTags;
  Ref<MonsterBars> monsterBars;
  Ref<ShotFeedback> shotFeedback;
  Ref<DamageIndicator> damageIndicator;
  Ref<KillFeedPanel> killFeed;
  Ref<GasLine> gasLine;
  Ref<DeathPanel> deathPanel;
  Ref<Spectator> spectator;
  // "Winner", over the result panel, for the last player standing.
  Ref<GameObject> winnerBanner;
  // The prepare room's hint while the player waits alone.
  Ref<Label> waitingHint;
  // The pieces' own roots, under and over the HUD's panels (shown by Show).
  Ref<GameObject> overlay;
  Ref<GameObject> overlayTop;
  bool prepareRoom = false;

  MatchNames names;

  // The match's players in roster order.
  void SetRoster(const std::vector<NetPlayer>& roster);
  void SetDangerZone(const GasForecast::Zone& zone, const std::vector<Ref<RoomTile>>& rooms);
  // Shows the pieces; called when the scene's set-up is done.
  void Show();
  bool Shown() const { return shown_; }

  // Grows whenever a name may have changed.
  int NamesVersion() const { return namesVersion_; }
  int LocalNumber() const;
  // The local player's character on this client, alive or dead; null before it exists.
  Actor* LocalActor() const;
  Vec4 AccentOf(int player_number) const;
  const Palette& Colours() const;
  // The weapon a character holds as this client sees it ("Rifle"), or empty.
  std::string WeaponOf(int player_number) const;
  // World point to screen pixels (z: distance ahead; 0 or less is behind the camera).
  Vec3 ToScreen(const Vec3& world) const;
  // Screen pixels to the overlay's canvas units.
  float CanvasScale() const;

  void Awake() override;
  void Update() override;

 private:
  void RefreshRoomPlayers();
  void ShowHealthColour();
  void ShowWinner();
  void ShowWaitingHint();

  bool shown_ = false;
  float roomListTimer_ = 0.0f;
  int roomPlayerCount_ = 0;
  int namesVersion_ = 0;
  std::vector<NetPlayer> lastRoomPlayers_;
  std::vector<int> rosterNumbers_;
};

}  // namespace gb
