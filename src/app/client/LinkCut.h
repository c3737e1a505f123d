#pragma once
// LinkCut: the test option that cuts one client's link once a match (`play --drop-link`,
// `match --drop-link`): `at` game seconds into the match, for `seconds`, as a lost
// connection does (NetClient::DropLink). A match is one build of the game-room scene; the
// next match cuts again.
namespace gb {

class GameClient;
class Scene;

class LinkCut {
 public:
  // `seconds` 0 or less: never.
  LinkCut(double seconds, double at) : seconds_(seconds), at_(at) {}

  // Once a frame. True in the frame the link was cut.
  bool Step(GameClient& game);
  double Seconds() const { return seconds_; }

 private:
  double seconds_ = 0.0;
  double at_ = 0.0;
  // The match scene counted in, and the game time it was first seen at.
  const Scene* match_ = nullptr;
  double start_ = 0.0;
  bool cut_ = false;
};

}  // namespace gb
