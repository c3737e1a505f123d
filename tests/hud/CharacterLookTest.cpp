// What tells characters apart in a match, on one client's screen: the local marker under
// its own character only, accent bands in roster order, silhouettes for the local
// character always and for others only while it could see them, walls faded between the
// camera and the local character.
#include <gtest/gtest.h>

#include "characters/Actor.h"
#include "common/KillerId.h"
#include "common/Palette.h"
#include "content/CharacterLook.h"
#include "content/WallFader.h"
#include "match/RosterAccent.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "rules/GameLayers.h"
#include "support/MatchRoom.h"

namespace gb::test {
namespace {

class CharacterLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    match.Start();
    match.room.StepFor(0.3f);
  }
  Client& ann() { return match.C(0); }
  Client& ben() { return match.C(1); }
  CharacterLook* Look(Client& viewer, Client& owner) {
    return match.ActorOn(viewer, owner)->gameObject().GetComponent<CharacterLook>();
  }
  // A wall (collider on the wall layer, drawn) standing at `at` in Ann's scene.
  MeshRenderer* Wall(const Vec3& at, const Vec3& size) {
    Scene& scene = ann().scene();
    GameObject* wall = scene.CreateObject("TestWall");
    wall->SetLayer(layers::kWall);
    wall->transform().SetPosition(at);
    wall->transform().SetLocalScale(size);
    auto* box = wall->AddComponent<BoxCollider>();
    box->isStatic = true;
    wall->AddComponent<MeshFilter>(shapes::Box(Vec3(1.0f)));
    return wall->AddComponent<MeshRenderer>(std::make_shared<Material>(Material{"", Vec4(0.5f, 0.5f, 0.5f, 1.0f)}));
  }
  void Place(Client& owner, const Vec3& at) {
    for (Client* viewer : {&ann(), &ben()}) match.ActorOn(*viewer, owner)->transform().SetPosition(at);
  }

  MatchRoom match{{"Ann", "Ben"}, MatchLevel{7}};
};

TEST_F(CharacterLookTest, TheMarkerAndTheAccentsTellWhoIsWhoOnEveryClient) {
  for (Client* viewer : {&ann(), &ben()}) {
    for (Client* owner : {&ann(), &ben()}) {
      CharacterLook* look = Look(*viewer, *owner);
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->localMarker->ActiveSelf(), viewer == owner) << viewer->Name() << " sees " << owner->Name();
      EXPECT_EQ(look->band->tint, Palette::Accent(RosterAccent::SlotOf(ann(), match.Number(*owner))))
          << "the same accent on every client";
    }
  }
  EXPECT_NE(Look(ann(), ann())->band->tint, Look(ann(), ben())->band->tint);
  EXPECT_FLOAT_EQ(Look(ann(), ann())->body->occludedColor.w, CharacterLook::kLocalSilhouetteAlpha)
      << "one's own character shows through walls";
  EXPECT_EQ(Vec3(Look(ann(), ann())->body->occludedColor), Vec3(Look(ann(), ann())->band->tint));
}

TEST_F(CharacterLookTest, AnotherCharacterShowsThroughWallsOnlyWhileTheLocalOneCouldSeeIt) {
  const Vec3 here = match.Local(ann())->transform().Position();
  Place(ben(), here + Vec3(3.0f, 0.0f, 0.0f));
  match.room.StepFor(0.4f);
  EXPECT_FLOAT_EQ(Look(ann(), ben())->body->occludedColor.w, CharacterLook::kOtherSilhouetteAlpha) << "in sight";
  // A wall between them: Ann could not see Ben, so no silhouette gives him away.
  Wall(here + Vec3(1.5f, 1.5f, 0.0f), Vec3(0.5f, 3.0f, 6.0f));
  match.room.StepFor(0.4f);
  EXPECT_FLOAT_EQ(Look(ann(), ben())->body->occludedColor.w, 0.0f) << "behind a wall from Ann";
  // Dead, nobody shows through anything, nor keeps the marker.
  match.Local(ann())->Hit(1000.0f, Actor::Gas, KillerId::Gas);
  match.room.StepFor(0.4f);
  EXPECT_FLOAT_EQ(Look(ann(), ann())->body->occludedColor.w, 0.0f);
  EXPECT_FALSE(Look(ann(), ann())->localMarker->ActiveSelf());
}

TEST_F(CharacterLookTest, AWallBetweenTheCameraAndTheLocalCharacterFadesAndComesBack) {
  WallFader* fader = ann().scene().FindComponent<WallFader>();
  ASSERT_NE(fader, nullptr);
  match.room.StepFor(0.2f);
  const Vec3 here = match.Local(ann())->transform().Position();
  const Vec3 eye = fader->transform().Position();
  // Halfway along the line from the camera to the character's chest, across it.
  const Vec3 mid = (eye + here + Vec3(0.0f, 1.0f, 0.0f)) * 0.5f;
  MeshRenderer* wall = Wall(mid, Vec3(4.0f, 1.0f, 1.0f));
  const std::shared_ptr<Material> own = wall->sharedMaterial();
  MeshRenderer* aside = Wall(mid + Vec3(10.0f, 0.0f, 0.0f), Vec3(4.0f, 1.0f, 1.0f));
  match.room.StepFor(0.1f);
  EXPECT_TRUE(fader->IsFaded(*wall));
  EXPECT_TRUE(wall->sharedMaterial()->transparent);
  EXPECT_FLOAT_EQ(wall->sharedMaterial()->color.w, WallFader::kFadedAlpha);
  EXPECT_FALSE(fader->IsFaded(*aside)) << "a wall off the line keeps its look";
  // The character walks on; the camera follows, the wall is no longer in the way.
  Place(ann(), here + Vec3(0.0f, 0.0f, 12.0f));
  match.room.StepFor(0.1f);
  EXPECT_FALSE(fader->IsFaded(*wall));
  EXPECT_EQ(wall->sharedMaterial(), own) << "its own material back";
}

}  // namespace
}  // namespace gb::test
