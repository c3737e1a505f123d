/*
 * Checks that a seed decides a level completely, that the level is playable, and that bad
 * configuration is refused with a useful message. Except for the parse test, every test works
 * through a LevelClient, which sets up a generator as the game does and then generates from a
 * seed. Tests that compare levels use GenerateSummary, which copies the results out as plain
 * values because the rooms go away with their client. The configuration tests expect a failure and
 * look for a telling fragment in the error text.
 */
#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelGeometry.h"
#include "platform/level/LevelRoom.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"

namespace gb {
namespace {

// One client with a scene holding a generator set up as the game sets its own.
struct LevelClient {
  // The scene is empty and exists only to hold the generator. SetUp comes last, so a test can
  // still replace single settings, such as layers or configResource, before it generates.
  explicit LevelClient(const char* name) : client(ClientOptions{name, 99}) {
    GameLayers::Name(client);
    client.scenes().Register("GameRoom", [](Scene&) {});
    client.scenes().LoadSceneNow("GameRoom");
    generator = client.scene().CreateObject("Dungeon")->AddComponent<LevelGenerator>();
    GameLevel::SetUp(*generator);
  }
  LevelGenerator& Generate(int seed) {
    generator->seed = seed;
    // A failure is reported with the generator's own error but does not stop the test, since a
    // function that returns a value cannot use ASSERT.
    EXPECT_TRUE(generator->Generate()) << generator->LastError();
    return *generator;
  }
  Client client;
  // Points into the client's scene, so it is valid only as long as this struct's client lives.
  LevelGenerator* generator;
};

struct Summary {
  std::string hash;
  std::vector<int> ids;
  std::vector<std::string> createdOrder;  // "id:piece" as the hook saw them
  Vec3 center;
  Vec3 size;
};

Summary GenerateSummary(const char* client_name, int seed) {
  LevelClient c(client_name);
  Summary s;
  // The hook is added before Generate because it is raised while the rooms are being made. It
  // captures two locals by reference, and both outlive that call.
  c.generator->roomCreated.Add([&s, &c](LevelRoom& room) {
    // Complete when reported (its spawn points are there), and the next room is not yet.
    EXPECT_FALSE(room.playerSpawnPoints.empty() && room.monsterSpawnPoints.empty());
    // Ids count from 1, so when room 3 is reported the scene must hold exactly three rooms.
    EXPECT_EQ(c.client.scene().FindComponents<LevelRoom>(true).size(), static_cast<std::size_t>(room.id));
    s.createdOrder.push_back(std::to_string(room.id) + ":" + room.piece);
  });
  LevelGenerator& g = c.Generate(seed);
  s.hash = g.Hash();
  for (LevelRoom* r : g.Rooms()) s.ids.push_back(r->id);
  s.center = g.Bounds().center;
  s.size = g.Bounds().size;
  return s;
}

TEST(LevelGeneratorTest, SameSeedInTwoClientsGivesSameLevelWithRoomsNumberedInCreationOrder) {
  // The clients differ in name but share the seed, so a difference between the summaries would
  // mean that something other than the seed has a say in the level.
  const Summary a = GenerateSummary("alice", 7);
  const Summary b = GenerateSummary("bob", 7);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.createdOrder, b.createdOrder);
  EXPECT_EQ(a.center, b.center);
  EXPECT_EQ(a.size, b.size);
  ASSERT_FALSE(a.ids.empty());
  for (std::size_t i = 0; i < a.ids.size(); ++i) EXPECT_EQ(a.ids[i], static_cast<int>(i) + 1);
  ASSERT_EQ(a.createdOrder.size(), a.ids.size());
  for (std::size_t i = 0; i < a.ids.size(); ++i) {
    // An entry reads "id:piece", and the part before the colon must be the position counted from
    // 1. The hook therefore saw the rooms in the same order as the finished list holds them.
    EXPECT_EQ(a.createdOrder[i].substr(0, a.createdOrder[i].find(':')), std::to_string(i + 1));
  }
}

TEST(LevelGeneratorTest, PinnedSeedKeepsItsHash) {
  // The plan is decided by our own generator and integer arithmetic only: this value
  // must be the same on every machine and compiler. Change it only with the pieces.
  EXPECT_EQ(GenerateSummary("pin", 7).hash, "738fb9d73bfecfda");
}

TEST(LevelGeneratorTest, DifferentSeedsGiveDifferentLevels) {
  std::set<std::string> hashes;
  // Zero, a negative seed and the largest int are included. A set drops duplicates, so its size
  // equals the number of seeds only if no two levels share a hash.
  const int seeds[] = {0, 1, 2, 7, 42, -5, 123456789, 2147483647};
  for (int seed : seeds) hashes.insert(GenerateSummary("c", seed).hash);
  EXPECT_EQ(hashes.size(), std::size(seeds));
}

TEST(LevelGeneratorTest, LevelFitsTwentyPlayersAndEveryRoomIsJoined) {
  for (int seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    LevelClient c("c");
    LevelGenerator& g = c.Generate(seed);
    const auto& rooms = g.Rooms();
    EXPECT_GE(rooms.size(), 15u);
    EXPECT_LE(rooms.size(), 25u);
    std::size_t players = 0;
    for (const LevelRoom* r : rooms) players += r->playerSpawnPoints.size();
    EXPECT_GE(players, 20u);
    // Corridors form one connected graph.
    std::set<int> seen{1};
    std::queue<int> open;
    open.push(1);
    while (!open.empty()) {
      const int id = open.front();
      open.pop();
      // A breadth-first walk from room 1. Neighbours are ids, which start at 1, hence the index id
      // - 1. The insert succeeds only on the first visit, so a room is queued once and loops of
      // corridors cannot keep the walk going.
      for (int n : rooms[static_cast<std::size_t>(id - 1)]->neighbours) {
        if (seen.insert(n).second) open.push(n);
      }
    }
    EXPECT_EQ(seen.size(), rooms.size());
  }
}

TEST(LevelGeneratorTest, SpawnPointsLieInsideTheirRoomsVolumeAndClearOfProps) {
  LevelClient c("c");
  LevelGenerator& g = c.Generate(7);
  PhysicsWorld& world = PhysicsWorld::Of(c.client.scene());
  for (const LevelRoom* r : g.Rooms()) {
    SCOPED_TRACE(r->id);
    const auto* volume = r->gameObject().GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
    EXPECT_EQ(r->gameObject().Layer(), layers::kRoomTile);
    for (const auto* list : {&r->playerSpawnPoints, &r->monsterSpawnPoints, &r->itemSpawnPoints}) {
      for (const Transform* t : *list) {
        EXPECT_TRUE(r->Contains(t->Position())) << t->gameObject().Name();
        for (const LevelRoom* other : g.Rooms()) {
          if (other != r) {
            EXPECT_FALSE(other->Contains(t->Position())) << "rooms overlap";
          }
        }
        // A character standing there touches no wall or prop.
        EXPECT_TRUE(
            world.OverlapSphere(t->Position() + Vec3(0, 1, 0), 0.5f, LayerMask::Of({layers::kWall, layers::kProp}))
                .empty())
            << t->gameObject().Name();
      }
    }
  }
}

TEST(LevelGeneratorTest, PiecesGoOnTheLayersTheGeneratorIsGivenAndTheDigestIgnoresThem) {
  // Layers of this test's own, none the game's, so a piece on a layer the builder
  // chose by itself shows.
  const LevelPieceLayers mine{.floor = 11, .wall = 12, .prop = 13, .effect = 14, .room = 15};
  LevelClient game("game");
  const std::string gameHash = game.Generate(5).Hash();
  LevelClient c("c");
  // Replaces the layers that SetUp gave, and has to come before Generate, which puts the pieces on
  // them.
  c.generator->layers = mine;
  LevelGenerator& g = c.Generate(5);
  EXPECT_EQ(g.Hash(), gameHash) << "the level is the same whatever layers its pieces are on";
  const std::map<LevelGeometry::Kind, int> expected{
      {LevelGeometry::Kind::Floor, mine.floor},   {LevelGeometry::Kind::Corridor, mine.floor},
      {LevelGeometry::Kind::Wall, mine.wall},     {LevelGeometry::Kind::Prop, mine.prop},
      {LevelGeometry::Kind::Danger, mine.effect}, {LevelGeometry::Kind::Gas, mine.effect}};
  std::map<LevelGeometry::Kind, int> seen;
  for (const LevelGeometry* piece : c.client.scene().FindComponents<LevelGeometry>(true)) {
    SCOPED_TRACE(piece->gameObject().Name());
    // Floors and corridors share a layer, as do danger and gas. A kind absent from the map makes
    // at() throw and fails the test, so a new kind has to be added above.
    EXPECT_EQ(piece->gameObject().Layer(), expected.at(piece->kind));
    ++seen[piece->kind];
  }
  // Without this check a kind that the level happened to lack would pass unnoticed. Another seed
  // may be used only if its level contains all six kinds.
  EXPECT_EQ(seen.size(), expected.size()) << "the level has every kind of piece";
  for (const LevelRoom* r : g.Rooms()) EXPECT_EQ(r->gameObject().Layer(), mine.room);
}

TEST(LevelGeneratorTest, BoundsCoverEveryRoomAndCentreIsItsMiddle) {
  LevelClient c("c");
  LevelGenerator& g = c.Generate(11);
  const LevelBounds& b = g.Bounds();
  const Vec3 lo = b.center - b.Extents();
  const Vec3 hi = b.center + b.Extents();
  for (const LevelRoom* r : g.Rooms()) {
    const Vec3 p = r->transform().Position();
    // A room's position is the middle of its area, so its edges lie half its size to either side.
    // Only x and z are compared here; the height is checked separately below.
    EXPECT_GE(p.x - r->size.x / 2, lo.x);
    EXPECT_LE(p.x + r->size.x / 2, hi.x);
    EXPECT_GE(p.z - r->size.z / 2, lo.z);
    EXPECT_LE(p.z + r->size.z / 2, hi.z);
  }
  EXPECT_FLOAT_EQ(b.size.y, 3.0f);
  EXPECT_GT(b.size.x, 28.0f);
}

TEST(LevelGeneratorTest, GeneratingAgainReplacesTheLevel) {
  LevelClient c("c");
  c.Generate(3);
  const std::string first = c.generator->Hash();
  c.Generate(4);
  // The old level's objects get a frame to go before the rooms are counted.
  c.client.Tick(0.02f);
  EXPECT_NE(c.generator->Hash(), first);
  EXPECT_EQ(c.client.scene().FindComponents<LevelRoom>().size(), c.generator->Rooms().size());
  EXPECT_EQ(c.generator->Root()->transform().ChildCount(), static_cast<int>(c.generator->Rooms().size()));
  // The generator keeps a single child, the root, which in turn has one child for each room. A
  // root left over from the first level would make this 2.
  EXPECT_EQ(c.generator->transform().ChildCount(), 1);
}

TEST(LevelConfigTest, BadConfigurationIsRefusedWithFileAndEntry) {
  // A piece without faults, used in the first five cases so that only the index or its reference
  // can be the cause. The other five turn this round, with a good index and a faulty piece.
  const std::string goodPiece = "width = 10.0\ndepth = 10.0\nplayerSpawnPoints = [[0.0, 0.0, 0.0]]\n";
  struct Case {
    std::string index;
    std::string piece;
    std::string mentions;
  };
  const Case cases[] = {
      {"pieces = []\n", goodPiece, "pieces must list"},
      {"pieces = [\"../Secrets\"]\n", goodPiece, "plain name"},
      {"pieces = [\"Missing\"]\n", goodPiece, "Rooms/Missing"},
      {"pieces = [\"A\"]\n[level]\nminRooms = 30\nmaxRooms = 20\n", goodPiece, "minRooms"},
      {"pieces = [\"A\"]\n[level]\nmaxRooms = 60\n", goodPiece, "cells"},
      {"pieces = [\"A\"]\n", "width = 100.0\n", "Rooms/A: width"},
      {"pieces = [\"A\"]\n", "doors = [\"up\"]\n", "doors[0]"},
      {"pieces = [\"A\"]\n", "playerSpawnPoints = [[20.0, 0.0, 0.0]]\n", "playerSpawnPoints[0] lies outside"},
      {"pieces = [\"A\"]\n", "props = [{ position = [0.0, 0.0, 0.0] }]\n", "props[0]"},
      {"pieces = [\"A\"]\n", "width = \n", "Rooms/A: line 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto config = LevelConfig::Parse(
        c.index, "Rooms/Pieces",
        [&](const std::string& name) -> std::optional<std::string> {
          // Stands in for the resource files: only "A" exists, so the case that lists "Missing"
          // gets no text, just as for an absent file.
          if (name == "A") return c.piece;
          return std::nullopt;
        },
        &error);
    EXPECT_FALSE(config.has_value()) << c.index << c.piece;
    // Only a fragment is required, enough to show that the message points at the right file or
    // entry while its wording stays free.
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(LevelConfigTest, MissingConfigurationGeneratesNothing) {
  struct Case {
    const char* resource;
    const char* mentions;
  };
  // The first case names a resource that does not exist, and the error must repeat that name. The
  // second names none, so the error must mention the setting itself.
  for (const Case& k : {Case{"Rooms/Nowhere", "Rooms/Nowhere"}, Case{"", "configResource"}}) {
    LevelClient c("c");
    c.generator->configResource = k.resource;
    EXPECT_FALSE(c.generator->Generate());
    EXPECT_NE(c.generator->LastError().find(k.mentions), std::string::npos) << c.generator->LastError();
    // A failed Generate leaves no level and an empty room list, so callers can read Rooms after a
    // failure.
    EXPECT_EQ(c.generator->Level(), nullptr);
    EXPECT_TRUE(c.generator->Rooms().empty());
  }
}

}  // namespace
}  // namespace gb
