#pragma once
// A match of three clients (Ann, the master, Ben and Cid) with helpers to make monsters as
// the spawner does (room objects of the master) and find each client's copy of them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MathTypes.h"
#include "support/MatchRoom.h"

namespace gb {
class Mob;
class NetworkView;
}  // namespace gb

namespace gb::test {

class MonsterFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  explicit MonsterFixture(MatchLevel level = {});

  // Starts the match; every character stands in room 1.
  void StartMatch();
  // A monster made by the master at `at`, once every client has its copy; its view id.
  std::uint32_t SpawnMonster(const Vec3& at);
  // `client`'s copy of the monster, or null once it is gone there.
  Mob* MobOn(Client& client, std::uint32_t view_id);
  NetworkView* ViewOn(Client& client, std::uint32_t view_id);
  // Monster shots flying on `client` now.
  int ShotsInFlight(Client& client);
  // Objects named `name` anywhere in `client`'s scene.
  int CountNamed(Client& client, const std::string& name);
  std::vector<Client*> All();

  MatchRoom m;
};

}  // namespace gb::test
