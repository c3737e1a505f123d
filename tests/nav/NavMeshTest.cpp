/*
 * Builds navigation meshes from generated levels and from hand-placed static boxes, then checks
 * what the mesh calls walkable, the paths it finds and how an agent follows them. The scene tests
 * share one order: colliders first, then a surface builds, then NavMesh::Of gives the scene's mesh
 * for queries. One test walks a physics capsule along a path, so mesh and colliders are held
 * against each other. The agent tests add a floor, a wall and a walker to the same fixture. The
 * last test needs no scene and feeds box input straight into separate mesh objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"

namespace gb {
namespace {

// gtest constructs a new fixture for each test, so no test sees the objects or the scene's mesh of
// another.
class NavFixture : public ::testing::Test {
 protected:
  // The game's layers: the generated levels are the game's, and the boxes below sit on
  // the layers the game's level puts floors, walls and props on.
  NavFixture() {
    GameLayers::Name(client);
    // The scene's builder does nothing, so the only geometry is what a test adds itself.
    client.scenes().Register("GameRoom", [](Scene&) {});
    client.scenes().LoadSceneNow("GameRoom");
  }
  Scene& scene() { return client.scene(); }
  // Size is the full extent, not half of it: a floor centred at y = -0.5 and 1 high has its top at
  // y = 0, the height at which the tests query the mesh.
  GameObject* Box(GameObject* parent, const Vec3& centre, const Vec3& size, int layer) {
    GameObject* go = scene().CreateObject("Box", &parent->transform());
    go->transform().SetPosition(centre);
    go->SetLayer(layer);
    auto* b = go->AddComponent<BoxCollider>();
    b->size = size;
    b->isStatic = true;
    return go;
  }
  Client client;
};

TEST_F(NavFixture, EveryRoomOfGeneratedLevelsIsReachableAndEverySpawnPointIsOnTheMesh) {
  // Several seeds give several layouts; the traces name the seed and the room when a check inside
  // the loops fails.
  for (int seed : {7, 1, 2024}) {
    SCOPED_TRACE(seed);
    GameObject* dungeon = scene().CreateObject("Dungeon");
    auto* generator = dungeon->AddComponent<LevelGenerator>();
    GameLevel::SetUp(*generator);
    generator->seed = seed;
    ASSERT_TRUE(generator->Generate());
    auto* surface = dungeon->AddComponent<NavMeshSurface>();
    GameLevel::SetUp(*surface);
    ASSERT_TRUE(surface->BuildNavMesh());
    const NavMesh& mesh = NavMesh::Of(scene());
    // Every path below starts at this one point, so a complete path to each spawn point shows that
    // all rooms hang together. It needs a first room with at least one player spawn point.
    const Vec3 start = generator->Rooms().front()->playerSpawnPoints.front()->Position();
    for (const LevelRoom* room : generator->Rooms()) {
      SCOPED_TRACE(room->id);
      for (const auto* list : {&room->playerSpawnPoints, &room->monsterSpawnPoints, &room->itemSpawnPoints}) {
        for (const Transform* point : *list) {
          const Vec3 p = point->Position();
          EXPECT_TRUE(mesh.IsOnMesh(p)) << point->gameObject().Name();
          EXPECT_TRUE(room->Contains(p));
          const NavPath path = mesh.FindPath(start, p);
          // This has to be fatal, because the next line reads the last corner of the path.
          ASSERT_EQ(path.status, NavPathStatus::Complete) << point->gameObject().Name();
          EXPECT_LT(glm::distance(path.corners.back(), p), 0.3f);
        }
      }
    }
    // The level goes away, and a frame passes, before the next seed puts its own into the same
    // scene.
    scene().Destroy(dungeon);
    client.Tick(0.02f);
  }
}

TEST_F(NavFixture, CharacterFollowingAPathAcrossTheLevelGetsThere) {
  // The mesh and the colliders describe the same level: what the mesh calls walkable,
  // a capsule of the agent's size can walk, through every door and corridor on the way.
  GameObject* dungeon = scene().CreateObject("Dungeon");
  auto* generator = dungeon->AddComponent<LevelGenerator>();
  GameLevel::SetUp(*generator);
  generator->seed = 7;
  ASSERT_TRUE(generator->Generate());
  auto* surface = dungeon->AddComponent<NavMeshSurface>();
  GameLevel::SetUp(*surface);
  ASSERT_TRUE(surface->BuildNavMesh());
  const Vec3 from = generator->Rooms().front()->playerSpawnPoints.front()->Position();
  // Starting from the start point itself, at distance 0, lets any spawn point elsewhere replace
  // it; what remains is the one farthest in a straight line.
  Vec3 to = from;
  for (const LevelRoom* r : generator->Rooms()) {
    for (const Transform* t : r->playerSpawnPoints) {
      if (glm::distance(t->Position(), from) > glm::distance(to, from)) to = t->Position();
    }
  }
  const NavPath path = NavMesh::Of(scene()).FindPath(from, to);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Guards the test's worth: a short path would cross few doors and corridors.
  ASSERT_GT(path.Length(), 80.0f);

  GameObject* walker = scene().CreateObject("Walker");
  walker->SetLayer(layers::kPlayer);
  walker->transform().SetPosition(from);
  auto* cc = walker->AddComponent<CharacterController>();
  // The walker's position is a point on the floor, so the capsule's centre is raised above it.
  cc->center = Vec3(0, 1, 0);
  // 6 units per second over a 0.02 s frame: 0.12 per step.
  const float step = 6.0f * 0.02f;
  // Corner 0 is the start, where the walker already stands.
  std::size_t next = 1;
  // The frame limit ends the test when the walker is stuck. 3000 steps of 0.12 allow about 360
  // units, less the frames spent on switching corners.
  for (int frame = 0; frame < 3000 && next < path.corners.size(); ++frame) {
    const Vec3 p = walker->transform().Position();
    Vec3 to_corner = path.corners[next] - p;
    // Steering is horizontal only; with the height left in, a small difference in y could keep a
    // corner from ever counting as reached.
    to_corner.y = 0.0f;
    // Reaching a corner uses up the frame without a move. It also keeps a vector of almost no
    // length away from the normalize below.
    if (glm::length(to_corner) < 0.15f) {
      ++next;
      continue;
    }
    // At least 0.15 is left here, more than the 0.12 step, so the walker cannot overshoot. The min
    // matters once the step is made larger than that tolerance.
    const Vec3 move = glm::normalize(to_corner) * std::min(step, glm::length(to_corner));
    // A steady 0.1 downwards per frame holds the capsule on the floor while it moves.
    cc->Move(move + Vec3(0, -5.0f * 0.02f, 0));
  }
  EXPECT_EQ(next, path.corners.size()) << "stuck before corner " << next;
  EXPECT_LT(glm::distance(walker->transform().Position(), to), 0.3f);
}

TEST_F(NavFixture, WallsAndPropsBlockAndPathsGoAroundThem) {
  GameObject* level = scene().CreateObject("Level");
  // The floor covers -15 to 15 on both axes. The wall, 24 long around z = -3, runs from -15 to 9
  // and leaves the gap at z = 9 to 15; the prop covers 6 to 10 on x and z, with its top at y = 1.
  Box(level, Vec3(0, -0.5f, 0), Vec3(30, 1, 30), layers::kDefault);
  // A wall across the middle with a gap at its north end.
  Box(level, Vec3(0, 1.5f, -3), Vec3(1, 3, 24), layers::kWall);
  // A prop that must not become floor on its top or inside.
  Box(level, Vec3(8, 0.5f, 8), Vec3(4, 1, 4), layers::kProp);
  auto* surface = level->AddComponent<NavMeshSurface>();
  GameLevel::SetUp(*surface);
  ASSERT_TRUE(surface->BuildNavMesh());
  const NavMesh& mesh = NavMesh::Of(scene());
  EXPECT_GT(mesh.PolygonCount(), 0);
  EXPECT_FALSE(mesh.IsOnMesh(Vec3(0, 0, -3))) << "inside the wall";
  EXPECT_FALSE(mesh.IsOnMesh(Vec3(8, 1, 8))) << "on top of the prop";
  EXPECT_FALSE(mesh.IsOnMesh(Vec3(8, 0, 8))) << "inside the prop";
  // The floor ends at x = -15, so this point is only 0.2 inside it.
  EXPECT_FALSE(mesh.IsOnMesh(Vec3(-14.8f, 0, 0))) << "within the agent radius of the edge";
  EXPECT_TRUE(mesh.IsOnMesh(Vec3(-5, 0, 0)));

  // Both ends lie at z = -5, 14 south of the wall's end at z = 9, which gives the two legs of 14
  // used below.
  const NavPath path = mesh.FindPath(Vec3(-5, 0, -5), Vec3(5, 0, -5));
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Around the wall's north end (z = 9) and back: far longer than the straight 10.
  EXPECT_GT(path.Length(), 2 * 14.0f);
  // A corner at the wall's end may have any x; further south it must be outside the wall's half
  // thickness of 0.5.
  for (const Vec3& c : path.corners) EXPECT_TRUE(c.z > 8.5f || std::fabs(c.x) > 0.5f);
}

TEST_F(NavFixture, TheSurfacesLayersDecideWhatIsFloorWhatBlocksAndWhatIsLeftOut) {
  // Layers of no one's: the surface reads only what its masks name.
  constexpr int kGround = 20;
  constexpr int kFence = 21;
  // One pair of masks with the result it must give. acrossTheFence counts only when a mesh is
  // built.
  struct Case {
    LayerBits walkable;
    LayerBits obstacles;
    bool built;
    bool acrossTheFence;  // the point where the fence stands is walkable
    const char* why;
  };
  // The same two boxes serve every row. In the last row the walkable mask names a layer that
  // neither box is on, so the build has to fail.
  const Case cases[] = {
      {LayerMask::Bit(kGround), LayerMask::Bit(kFence), true, false, "the fence blocks"},
      {LayerMask::Bit(kGround), LayerMask::kNothing, true, true, "a layer in neither mask is left out"},
      {LayerMask::Bit(kGround), LayerMask::kEverything & ~LayerMask::Bit(kGround), true, false,
       "every other layer blocks"},
      {LayerMask::Bit(LayerMask::kDefault), LayerMask::kEverything, false, false, "nothing to walk on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GameObject* level = scene().CreateObject("Level");
    Box(level, Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kGround);
    // The fence is as deep as the floor and covers x = -0.5 to 0.5. The origin is therefore inside
    // it, while (-5, 0, 0) is open ground in every row that builds.
    Box(level, Vec3(0, 1.5f, 0), Vec3(1, 3, 20), kFence);
    auto* surface = level->AddComponent<NavMeshSurface>();
    surface->walkableLayers = c.walkable;
    surface->obstacleLayers = c.obstacles;
    ASSERT_EQ(surface->BuildNavMesh(), c.built);
    if (c.built) {
      EXPECT_EQ(NavMesh::Of(scene()).IsOnMesh(Vec3(0, 0, 0)), c.acrossTheFence);
      EXPECT_TRUE(NavMesh::Of(scene()).IsOnMesh(Vec3(-5, 0, 0)));
    }
    // The next row puts its boxes in the same places, so this level has to go first.
    scene().Destroy(level);
    client.Tick(0.02f);
  }
}

TEST_F(NavFixture, UnreachableTargetGivesPartialPathEndingAtNearestPoint) {
  GameObject* level = scene().CreateObject("Level");
  Box(level, Vec3(0, -0.5f, 0), Vec3(10, 1, 10), layers::kDefault);
  // The first floor ends at x = 5 and this one starts at x = 15.
  Box(level, Vec3(20, -0.5f, 0), Vec3(10, 1, 10), layers::kDefault);  // an island, 10 away
  auto* surface = level->AddComponent<NavMeshSurface>();
  // The surface keeps its own default layers here, without the game's set-up.
  ASSERT_TRUE(surface->BuildNavMesh());
  const NavMesh& mesh = NavMesh::Of(scene());
  const NavPath path = mesh.FindPath(Vec3(0, 0, 0), Vec3(20, 0, 0));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  // The mesh stops short of the floor's edge at x = 5, so the last corner is expected between 3.5
  // and 5.
  EXPECT_LT(path.corners.back().x, 5.0f) << "ends on the start's island";
  EXPECT_GT(path.corners.back().x, 3.5f) << "at its edge nearest the target";
  // The island's target was on the mesh but cut off, which gives a partial path. This one is 75
  // beyond the floor's edge with no mesh near it, which gives none.
  EXPECT_EQ(mesh.FindPath(Vec3(0, 0, 0), Vec3(0, 0, 80)).status, NavPathStatus::Invalid) << "far off the mesh";
}

TEST_F(NavFixture, SettingsOutOfRangeBuildNoMesh) {
  GameObject* level = scene().CreateObject("Level");
  Box(level, Vec3(0, -0.5f, 0), Vec3(10, 1, 10), layers::kDefault);
  // Gathers the geometry without building, so the same input can be tried with one set of settings
  // after another.
  NavMeshBuildInput input = level->AddComponent<NavMeshSurface>()->CollectGeometry();
  // Changes one field of the default settings, so each failure below comes from that field alone.
  const auto with = [](auto change) {
    NavMeshBuildSettings s;
    change(s);
    return s;
  };
  // NaN has its own row because every ordered comparison with it is false: a test such as "height
  // <= 0" would let it pass.
  const NavMeshBuildSettings bad[] = {
      with([](NavMeshBuildSettings& s) { s.detailSampleDistance = 0.0f; }),
      with([](NavMeshBuildSettings& s) { s.cellSize = 0.0f; }),
      with([](NavMeshBuildSettings& s) { s.cellHeight = -1.0f; }),
      with([](NavMeshBuildSettings& s) { s.agentHeight = std::nanf(""); }),
  };
  NavMesh& mesh = NavMesh::Of(scene());
  for (const auto& s : bad) {
    EXPECT_FALSE(mesh.Build(input, s));
    EXPECT_FALSE(mesh.IsBuilt());
    EXPECT_EQ(mesh.LastError(), "build settings out of range");
  }
  // The same input on the same mesh object builds with default settings, so the refusals came from
  // the settings and did not spoil the mesh for later builds.
  EXPECT_TRUE(mesh.Build(input, {}));
  const NavMeshBuildSettings fast =
      with([](NavMeshBuildSettings& s) { s.partition = NavMeshBuildSettings::Partition::Monotone; });
  EXPECT_TRUE(mesh.Build(input, fast));
  EXPECT_TRUE(mesh.IsOnMesh(Vec3(0, 0, 0)));
}

TEST_F(NavFixture, NothingToWalkOnBuildsNoMesh) {
  GameObject* level = scene().CreateObject("Level");
  Box(level, Vec3(0, 1.5f, 0), Vec3(10, 3, 1), layers::kWall);
  auto* surface = level->AddComponent<NavMeshSurface>();
  EXPECT_FALSE(surface->BuildNavMesh());
  EXPECT_FALSE(NavMesh::Of(scene()).IsBuilt());
  // Asking a mesh that was never built for a path is allowed and yields the Invalid status.
  EXPECT_EQ(NavMesh::Of(scene()).FindPath(Vec3(0), Vec3(1)).status, NavPathStatus::Invalid);
}

// A 40 by 40 floor with a wall over x = -0.5 to 0.5 and z = -10 to 10. The walker starts west of
// it, level with its middle.
class AgentTest : public NavFixture {
 protected:
  void SetUp() override {
    GameObject* level = scene().CreateObject("Level");
    Box(level, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), layers::kDefault);
    Box(level, Vec3(0, 1.5f, 0), Vec3(1, 3, 20), layers::kWall);
    // The mesh is there before the agent is added. When this fails, gtest skips the test body, so
    // no test runs with a null agent.
    ASSERT_TRUE(level->AddComponent<NavMeshSurface>()->BuildNavMesh());
    GameObject* go = scene().CreateObject("Walker");
    go->transform().SetPosition(Vec3(-5, 0, 0));
    agent = go->AddComponent<NavMeshAgent>();
    agent->speed = 4.0f;
  }
  NavMeshAgent* agent = nullptr;
};

TEST_F(AgentTest, WalksAroundTheWallToItsDestinationAndStops) {
  ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
  EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
  float last = agent->remainingDistance();
  // Straight through would be 10. Round the wall's end it is two legs of about 10.97, from (-5, 0)
  // to (-0.5, 10) and the like, plus the wall's width of 1: nearly 23.
  EXPECT_GT(last, 20.0f);
  float maxSpeed = 0.0f;
  // 500 ticks are 10 s, enough for 40 units at speed 4, so the limit is met only if the agent
  // hangs.
  for (int i = 0; i < 500 && agent->remainingDistance() > 1e-3f; ++i) {
    client.Tick(0.02f);
    EXPECT_LE(agent->remainingDistance(), last + 1e-3f);
    last = agent->remainingDistance();
    maxSpeed = std::max(maxSpeed, glm::length(agent->velocity()));
    // At most 0.08 is covered per tick, so the agent could not cross the wall, 1 thick, between
    // two checks.
    EXPECT_TRUE(std::fabs(agent->transform().Position().x) > 0.5f || std::fabs(agent->transform().Position().z) > 10.0f)
        << "through the wall";
  }
  EXPECT_NEAR(glm::distance(agent->transform().Position(), Vec3(5, 0, 0)), 0.0f, 0.05f);
  EXPECT_LE(maxSpeed, 4.0f + 1e-3f);
  EXPECT_GT(maxSpeed, 3.5f);
  // The velocity is read one tick after arrival, since the arriving tick may itself still have
  // moved the agent.
  client.Tick(0.02f);
  EXPECT_EQ(glm::length(agent->velocity()), 0.0f);
}

TEST_F(AgentTest, WithoutPositionUpdatesOnlyTheSimulatedPositionMoves) {
  agent->updatePosition = false;
  agent->updateRotation = false;
  const Quat before = agent->transform().Rotation();
  ASSERT_TRUE(agent->SetDestination(Vec3(-5, 0, 10)));
  client.Tick(0.1f);
  EXPECT_EQ(agent->transform().Position(), Vec3(-5, 0, 0)) << "not even placed on the mesh";
  EXPECT_EQ(agent->transform().Rotation(), before);
  EXPECT_GT(agent->nextPosition().z, 0.05f);
  // The body moves itself and hands its position back.
  agent->SetNextPosition(Vec3(-5, 0, 2));
  EXPECT_NEAR(agent->nextPosition().z, 2.0f, 1e-3f);
  // From z = 2 to the destination at z = 10: the handed-in position also shortens the remaining
  // path.
  EXPECT_NEAR(agent->remainingDistance(), 8.0f, 0.05f);
  // A position inside the wall is kept on the mesh.
  agent->SetNextPosition(Vec3(0, 0, 2));
  // The point is equally far from both faces of the wall, but the agent must stay on the west
  // side, where it was.
  EXPECT_LT(agent->nextPosition().x, -0.5f);
}

TEST_F(AgentTest, StopWarpAndUnreachableDestinations) {
  ASSERT_TRUE(agent->SetDestination(Vec3(-5, 0, 10)));
  agent->Stop();
  client.Tick(0.1f);
  EXPECT_LT(glm::distance(agent->transform().Position(), Vec3(-5, 0, 0)), 1e-4f);
  EXPECT_TRUE(agent->hasPath()) << "stopping keeps the path";
  agent->Resume();
  client.Tick(0.1f);
  EXPECT_GT(agent->transform().Position().z, 0.0f);

  // The target is half a unit above the floor and across the wall: a warp needs no path there, and
  // it drops the current one.
  ASSERT_TRUE(agent->Warp(Vec3(10, 0.5f, -10)));
  EXPECT_FALSE(agent->hasPath());
  EXPECT_NEAR(agent->transform().Position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(agent->nextPosition().y, 0.0f, 0.25f) << "on the mesh";
  EXPECT_FALSE(agent->Warp(Vec3(100, 0, 100)));
  EXPECT_FALSE(agent->SetDestination(Vec3(100, 0, 100)));
  // With no path the distance is 0, so 0 by itself does not mean that the agent arrived.
  EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

// A build is kept for the process so that the clients of one match, which build the same
// level, do not each run Recast: each mesh must still be its own, and only the very same
// input and settings may share a build.
TEST(NavMeshBuildKeptTest, SameInputGivesEqualIndependentMeshesAndAnyChangeIsBuiltAfresh) {
  // The bool marks the floor as walkable and the wall as not. With wall_z = -3 the wall covers z =
  // -15 to 9 and the gap is in the north; with 3 it covers -9 to 15 and the gap is in the south.
  const auto level = [](float wall_z) {
    NavMeshBuildInput in;
    in.AddBox(Vec3(0, -0.5f, 0), Quat(1, 0, 0, 0), Vec3(30, 1, 30), true);
    in.AddBox(Vec3(0, 1.5f, wall_z), Quat(1, 0, 0, 0), Vec3(1, 3, 24), false);
    return in;
  };
  const Vec3 from(-5, 0, -5);
  const Vec3 to(5, 0, -5);
  // On the heap so that it can be destroyed while the second mesh is still in use.
  auto first = std::make_unique<NavMesh>();
  NavMesh second;
  ASSERT_TRUE(first->Build(level(-3)));
  ASSERT_TRUE(second.Build(level(-3)));
  EXPECT_EQ(first->Polygons(), second.Polygons());
  const std::vector<Vec3> corners = first->FindPath(from, to).corners;
  EXPECT_EQ(second.FindPath(from, to).corners, corners);
  first.reset();
  EXPECT_EQ(second.FindPath(from, to).corners, corners) << "the second mesh outlives the first";

  NavMesh moved;
  ASSERT_TRUE(moved.Build(level(3)));
  EXPECT_NE(moved.FindPath(from, to).corners, corners) << "the wall's gap moved";
  NavMeshBuildSettings wide;
  wide.agentRadius = 2.0f;
  NavMesh wider;
  // Same geometry, other settings: a build looked up by its input alone would return the wrong
  // mesh here.
  ASSERT_TRUE(wider.Build(level(-3), wide));
  // The point is 1.5 from the floor's edge at x = -15: enough for the default agent, too little
  // for a radius of 2.
  EXPECT_TRUE(second.IsOnMesh(Vec3(-13.5f, 0, 0)));
  EXPECT_FALSE(wider.IsOnMesh(Vec3(-13.5f, 0, 0))) << "a larger agent keeps further from the edge";
}

}  // namespace
}  // namespace gb
