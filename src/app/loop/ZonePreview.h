#pragma once
// ZonePreview: the viewer's picture of the danger zone over a generated level. The ring
// starts at the larger half-size of the level plus 1.5 units a second for 30 seconds and
// shrinks by 1.5 units a second; rooms the ring is about to reach (within 30 units) blink
// their warning objects twice a second, and rooms it has passed switch their gas on. It is
// a preview for the viewer only: in a match the match controller and its room tiles
// decide this and the ring is theirs.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"

namespace gb {

class LevelGenerator;
class LevelRoom;
class Mesh;

class ZonePreview : public Component {
 public:
  LevelGenerator* level = nullptr;
  float speed = 1.5f;
  float startDelay = 30.0f;
  float tipDistance = 30.0f;
  float width = 2.0f;
  // Seconds of the zone already gone by when the view opens.
  float startTime = 0.0f;

  float Radius() const { return radius_; }
  int DangerRooms() const;

  void Start() override;
  void Update() override;

 private:
  enum class State { Normal, Warned, Danger };
  void RebuildRing();
  void SetRoom(std::size_t index, State state, bool warning_on);

  float radius_ = 0.0f;
  std::shared_ptr<Mesh> mesh_;
  std::vector<State> states_;
  std::vector<float> distances_;
};

}  // namespace gb
