/*
 * Checks that a client reads the game's collision matrix under the game's own layer names. Each
 * matrix test loads an empty scene on a fresh client and asks its physics world which layers
 * collide, while a log capture collects the errors of that load. The names have to be given before
 * the scene's world is fetched, and the last test shows what is left when they are not.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "rules/GameLayers.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

// The physics world of a fresh client's first scene, made the way a game scene makes it.
PhysicsWorld& FirstWorld(Client& client) {
  client.scenes().Register("Empty", [](Scene&) {});
  client.scenes().LoadSceneNow("Empty");
  return PhysicsWorld::Of(client.scene());
}

TEST(GameLayersTest, AClientGivenTheNamesReadsTheGamesMatrixWithoutAnError) {
  test::LogCapture log;
  Client client;
  GameLayers::Name(client);
  GameLayers::Name(client);  // again, as a client set up by two builders is
  const CollisionMatrix& m = FirstWorld(client).matrix();
  // The streamed front() is evaluated only when the check fails, so an empty list of errors is
  // never indexed.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  // A few pairs the game's play rests on (assets/Physics/Layers.toml).
  struct Pair {
    int a;
    int b;
    bool meet;
    const char* why;
  };
  const Pair pairs[] = {
      {layers::kRoomTile, layers::kPlayer, true, "a room sees who walks in"},
      {layers::kRoomTile, layers::kWall, false, "room volumes only track characters"},
      {layers::kItem, layers::kPlayerRolling, true, "a rolling character still picks up"},
      {layers::kProjectile, layers::kProjectile, false, "pellets never meet each other"},
      {layers::kProjectile, layers::kPlayerRolling, false, "a roll dodges shots"},
      {layers::kProjectile, layers::kWall, true, "walls stop shots"},
  };
  for (const Pair& p : pairs) EXPECT_EQ(m.Collides(p.a, p.b), p.meet) << p.why;
}

TEST(GameLayersTest, EveryNameLeadsToItsOwnLayer) {
  const LayerNames& n = GameLayers::Names();
  const int all[] = {layers::kDefault, layers::kPlayer, layers::kPlayerRolling, layers::kMonster,   layers::kWall,
                     layers::kProp,    layers::kItem,   layers::kRoomTile,      layers::kProjectile};
  for (int layer : all) {
    // Stops the test here, because the lookup below would otherwise run on an empty name.
    ASSERT_FALSE(n.Name(layer).empty()) << "layer " << layer << " has no name (two share one?)";
    EXPECT_EQ(n.Layer(n.Name(layer)), layer);
  }
}

TEST(GameLayersTest, AClientWithoutTheNamesSaysWhichFileAndLayerItCannotRead) {
  test::LogCapture log;
  Client client;
  const CollisionMatrix& m = FirstWorld(client).matrix();
  ASSERT_EQ(log.CountContaining(LogLevel::Error, "Physics/Layers"), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "unknown layer"), 1);
  // The fallback is visible on this pair because the loaded matrix keeps rooms and walls apart.
  EXPECT_TRUE(m.Collides(layers::kRoomTile, layers::kWall)) << "left as every layer meeting";
}

}  // namespace
}  // namespace gb
