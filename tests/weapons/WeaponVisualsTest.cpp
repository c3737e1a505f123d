// The looks of the weapons and supplies: each weapon must be told from every other at
// play zoom, by colour and by outline, in the hand and on the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/WeaponVisuals.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace gb::test {
namespace {

// The top-down outline of a look: the x-z extent of its parts' centres and sizes.
struct Footprint {
  float width = 0.0f, length = 0.0f;
};

Footprint FootprintOf(GameObject& root) {
  Vec2 lo(1e9f), hi(-1e9f);
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    const Vec3 p = r->transform().Position();
    const Vec3 half = glm::abs(r->transform().Rotation() * r->transform().LossyScale()) * 0.5f;
    lo = glm::min(lo, Vec2(p.x - half.x, p.z - half.z));
    hi = glm::max(hi, Vec2(p.x + half.x, p.z + half.z));
  }
  return {hi.x - lo.x, hi.y - lo.y};
}

class WeaponVisualsTest : public ::testing::Test {
 protected:
  WeaponVisualsTest() {
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  Client client;
  WeaponVisuals& visuals = WeaponVisuals::Of(client);
};

TEST_F(WeaponVisualsTest, EveryWeaponHasItsOwnColourAndOutline) {
  std::vector<Footprint> outlines;
  for (int id = WeaponVisuals::kFirstWeapon; id <= WeaponVisuals::kLastWeapon; ++id) {
    GameObject* hand = client.scene().CreateObject("Hand");
    visuals.AddGun(*hand, id);
    EXPECT_GE(hand->GetComponentsInChildren<MeshRenderer>().size(), 3u) << id;
    outlines.push_back(FootprintOf(*hand));
  }
  for (int a = 0; a < static_cast<int>(outlines.size()); ++a) {
    for (int b = a + 1; b < static_cast<int>(outlines.size()); ++b) {
      const int ia = a + WeaponVisuals::kFirstWeapon, ib = b + WeaponVisuals::kFirstWeapon;
      // Accents far apart in colour (a third of the cube's diagonal at least) ...
      EXPECT_GT(glm::distance(Vec3(WeaponVisuals::Accent(ia)), Vec3(WeaponVisuals::Accent(ib))), 0.35f)
          << ia << " " << ib;
      // ... and outlines that differ by a few centimetres in the hand.
      const float apart =
          std::max(std::abs(outlines[a].width - outlines[b].width), std::abs(outlines[a].length - outlines[b].length));
      EXPECT_GT(apart, 0.04f) << ia << " " << ib;
    }
  }
}

TEST_F(WeaponVisualsTest, PickupsLieOnTheFloorAndSuppliesLookLikeThemselves) {
  for (int id : {1, 2, 3, 4, 5, 6, 1101, 1201}) {
    GameObject* floor = client.scene().CreateObject("Item");
    GameObject* bobbing = client.scene().CreateObject("ItemObject", &floor->transform());
    visuals.AddPickup(*floor, *bobbing, id);
    const auto parts = bobbing->GetComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(parts.empty()) << id;
    // Weapons get a disc of their colour on the floor itself, which does not bob.
    const bool weapon = id < 1000;
    EXPECT_EQ(floor->GetComponentsInChildren<MeshRenderer>().size() - parts.size(), weapon ? 1u : 0u) << id;
    for (MeshRenderer* r : parts) EXPECT_GE(r->transform().Position().y, 0.0f) << id;
  }
  // The first-aid kit shows a red cross on a white box.
  GameObject* floor = client.scene().CreateObject("Kit");
  GameObject* bobbing = client.scene().CreateObject("ItemObject", &floor->transform());
  visuals.AddPickup(*floor, *bobbing, 1101);
  std::set<std::string> colours;
  for (MeshRenderer* r : bobbing->GetComponentsInChildren<MeshRenderer>()) {
    const Vec4 c = r->sharedMaterial()->color;
    colours.insert(c.x > 0.9f && c.y > 0.9f ? "white" : c.x > 0.9f && c.y < 0.2f ? "red" : "other");
  }
  EXPECT_EQ(colours, (std::set<std::string>{"red", "white"}));
}

}  // namespace
}  // namespace gb::test
