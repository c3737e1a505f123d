#pragma once
// BotNavigator: the brain's way through the level over the scene's navigation mesh. It
// keeps the path to the current goal and plans again when the goal moves, every half
// second of calls (the bot may have been pushed off it); without a mesh it walks straight.
#include <vector>

#include "bots/BotPathing.h"

namespace gb {

class NavMesh;

class BotNavigator : public BotPathing {
 public:
  // The mesh of the scene the bot plays in; null walks straight.
  void SetMesh(const NavMesh* mesh);
  Vec3 NextCorner(const Vec3& from, const Vec3& to) override;

 private:
  void Plan(const Vec3& from, const Vec3& to);

  const NavMesh* mesh_ = nullptr;
  std::vector<Vec3> corners_;
  std::size_t next_ = 0;
  Vec3 goal_{0.0f};
  int callsSincePlan_ = 0;
  bool planned_ = false;
};

}  // namespace gb
