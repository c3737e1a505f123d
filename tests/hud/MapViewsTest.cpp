/*
 * Tests the two map views from the inside out: first the big map's fit as plain arithmetic, then
 * the minimap's following in an otherwise empty scene, then both in a one-player match. The first
 * needs no client, the second ticks a client by hand, and the third steps a whole room so that key
 * taps and camera moves go through real frames. The match test leans on the first one, reusing the
 * fit function for its expected value.
 */
#include <gtest/gtest.h>

#include "characters/Actor.h"
#include "content/MapViewsBuilder.h"
#include "hud/GameBigMap.h"
#include "hud/GameMiniMap.h"
#include "hud/GameUI.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/IInput.h"
#include "platform/input/ScriptedInput.h"
#include "platform/level/LevelGenerator.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Image.h"
#include "support/MatchRoom.h"

namespace gb {
namespace {

// The size is half the view's height, so it is the larger of depth / 2 and width / aspect / 2. For
// 120 by 60 at 16:9 the width needs 33.75 and the depth only 30; for 40 by 90 the width needs
// 11.25 and the depth 45. The level's height plays no part.
TEST(MapViewsTest, TheBigMapFitsTheLevelsDepthOrWidth) {
  struct Case {
    Vec3 size;
    float aspect, orthographicSize;
  } cases[] = {
      {Vec3(120.0f, 5.0f, 60.0f), 16.0f / 9.0f, 33.75f},  // the width decides
      {Vec3(40.0f, 5.0f, 90.0f), 16.0f / 9.0f, 45.0f},    // the depth decides
      {Vec3(100.0f, 5.0f, 100.0f), 1.0f, 50.0f},
      {Vec3(30.0f, 5.0f, 10.0f), 0.5f, 30.0f},  // a tall view
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(GameBigMap::FitOrthographicSize(c.size, c.aspect), c.orthographicSize) << c.size.x;
  }
}

TEST(MapViewsTest, TheMinimapFollowsItsTargetExactlyAndStaysWithoutOne) {
  Client client;
  client.scenes().Register("S", [](Scene&) {});
  client.scenes().LoadSceneNow("S");
  GameObject* rig = client.scene().CreateObject("MiniMap");
  rig->transform().SetPosition(Vec3(1.0f, 2.0f, 3.0f));
  auto* map = rig->AddComponent<GameMiniMap>();
  client.Tick(0.02f);
  EXPECT_EQ(rig->transform().Position(), Vec3(1.0f, 2.0f, 3.0f)) << "no target: it does not move";
  GameObject* target = client.scene().CreateObject("Character");
  target->transform().SetPosition(Vec3(-7.5f, 0.25f, 12.0f));
  map->followTarget = target;
  client.Tick(0.02f);
  // One short tick must land exactly on the target, height included, so any smoothing or fixed
  // offset would fail here.
  EXPECT_EQ(rig->transform().Position(), Vec3(-7.5f, 0.25f, 12.0f));
  target->transform().SetPosition(Vec3(4.0f, -1.0f, 0.5f));
  client.Tick(0.02f);
  EXPECT_EQ(rig->transform().Position(), Vec3(4.0f, -1.0f, 0.5f));
  // followTarget is not reset by the test, so the minimap has to cope with its target being
  // destroyed.
  client.scene().Destroy(target);
  client.Tick(0.02f);
  client.Tick(0.02f);
  EXPECT_EQ(rig->transform().Position(), Vec3(4.0f, -1.0f, 0.5f)) << "its target gone, it stops";
}

// The map views of a real match: a generated level, the local character, the HUD.
TEST(MapViewsTest, InAMatchTheMinimapFollowsTheCharacterAndTheMapKeyOpensTheWholeLevel) {
  test::MatchRoom m({"Ann"}, test::MatchLevel{7});
  m.Start();
  Client& ann = m.C(0);
  GameRoomLogic& logic = *m.Logic(ann);
  Actor& me = *m.Local(ann);
  ASSERT_TRUE(logic.links.miniMap);
  ASSERT_TRUE(logic.links.bigMap);
  m.room.StepFor(0.1f);
  EXPECT_EQ(logic.links.miniMap->transform().Position(), me.transform().Position());
  EXPECT_TRUE(me.minimapIndicator->ActiveSelf()) << "the local marker shows";
  // The HUD's minimap shows what the minimap camera draws.
  Image* picture = m.Hud(ann)->miniMapPanel->GetComponentInChildren<Image>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->texture(), logic.links.miniMap->miniMapCamera->targetTexture);
  EXPECT_TRUE(logic.links.miniMap->miniMapCamera->ShowsLayer(MapViewsBuilder::kMapOnlyLayer));
  EXPECT_FALSE(logic.links.playerCamera->ShowsLayer(MapViewsBuilder::kMapOnlyLayer)) << "the marker is for maps only";

  EXPECT_FALSE(logic.links.bigMap->ActiveSelf());
  // The reference cast throws if the client's input is not scripted, so the test fails here.
  auto& keys = dynamic_cast<ScriptedInput&>(IInput::Of(ann));
  keys.TapKey(Key::M);
  m.room.StepFor(0.1f);
  ASSERT_TRUE(logic.links.bigMap->ActiveSelf());
  auto* big = logic.links.bigMap->GetComponent<GameBigMap>();
  const LevelBounds& box = logic.links.dungeon->Bounds();
  EXPECT_EQ(logic.links.bigMap->transform().Position(), box.center);
  // The level is generated, so the expected size is computed from its bounds and the camera's own
  // aspect; this checks that both reach the camera.
  EXPECT_FLOAT_EQ(big->bigMapCamera->orthographicSize,
                  GameBigMap::FitOrthographicSize(box.size, big->bigMapCamera->Aspect()));
  EXPECT_TRUE(big->bigMapCamera->Orthographic());
  keys.TapKey(Key::M);
  m.room.StepFor(0.1f);
  EXPECT_FALSE(logic.links.bigMap->ActiveSelf());
}

}  // namespace
}  // namespace gb
