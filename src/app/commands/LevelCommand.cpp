// `gasbound level --seed N [--png FILE]`: generates the level of a seed the way every
// client does, builds its navigation mesh, and prints what it holds as JSON on stdout.
// Everything but "timings" is the same on every run and machine.
// With --view it opens the level in the window instead (app/loop/LevelView.h), and with
// --screenshot FILE [--frames K] it renders K frames of that view, saves a PNG and exits.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/commands/Commands.h"
#include "app/commands/FiniteRange.h"
#include "app/commands/PlanImage.h"
#include "app/loop/LevelView.h"
#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelGeometry.h"
#include "platform/level/LevelRoom.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"

namespace gb::app {
namespace {

struct LevelOptions {
  std::string seed;
  std::string png;
  bool view = false;
  std::string screenshot;
  int frames = 0;
  float zoneTime = 0.0f;
  bool populate = false;
  float cameraDistance = 0.0f;
};

// A generated level with its navigation mesh, in a headless client of its own.
struct LevelRun {
  Client client{ClientOptions{"level", 1}};
  LevelGenerator* generator = nullptr;
  NavMeshSurface* surface = nullptr;
  double generateMs = 0.0;
  double navMeshMs = 0.0;
};

// Decimal, with an optional sign (from_chars alone takes no "+").
std::optional<int> ParseSeed(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool Generate(LevelRun& run, int seed) {
  GameLayers::Name(run.client);
  run.client.scenes().Register("Level", [](Scene&) {});
  run.client.scenes().LoadSceneNow("Level");
  GameObject* dungeon = run.client.scene().CreateObject("Dungeon");
  run.generator = dungeon->AddComponent<LevelGenerator>();
  run.surface = dungeon->AddComponent<NavMeshSurface>();
  GameLevel::SetUp(*run.generator);
  GameLevel::SetUp(*run.surface);
  run.generator->seed = seed;
  auto start = std::chrono::steady_clock::now();
  if (!run.generator->Generate()) return false;
  run.generateMs = MsSince(start);
  start = std::chrono::steady_clock::now();
  run.surface->BuildNavMesh();
  run.navMeshMs = MsSince(start);
  return true;
}

// The point a room is reached at: its first spawn point, else its centre on the floor.
Vec3 RoomAnchor(const LevelRoom& room) {
  for (const auto* list : {&room.playerSpawnPoints, &room.monsterSpawnPoints, &room.itemSpawnPoints}) {
    if (!list->empty()) return list->front()->Position();
  }
  return room.transform().Position();
}

int UnreachableRooms(const LevelRun& run, const NavMesh& mesh) {
  const auto& rooms = run.generator->Rooms();
  if (rooms.empty()) return 0;
  if (!mesh.IsBuilt()) return static_cast<int>(rooms.size());
  const Vec3 start = RoomAnchor(*rooms.front());
  int unreachable = 0;
  for (const LevelRoom* room : rooms) {
    if (mesh.FindPath(start, RoomAnchor(*room)).status != NavPathStatus::Complete) ++unreachable;
  }
  return unreachable;
}

nlohmann::ordered_json Vector(const Vec3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); }

nlohmann::ordered_json Describe(const LevelRun& run, int seed, const NavMesh& mesh) {
  const LevelGenerator& g = *run.generator;
  nlohmann::ordered_json rooms = nlohmann::ordered_json::array();
  for (const LevelRoom* r : g.Rooms()) {
    rooms.push_back({{"id", r->id},
                     {"position", Vector(r->transform().Position())},
                     {"playerSpawnPoints", r->playerSpawnPoints.size()},
                     {"monsterSpawnPoints", r->monsterSpawnPoints.size()},
                     {"itemSpawnPoints", r->itemSpawnPoints.size()}});
  }
  return {{"seed", seed},
          {"hash", g.Hash()},
          {"bounds", {{"center", Vector(g.Bounds().center)}, {"size", Vector(g.Bounds().size)}}},
          {"rooms", rooms},
          {"navigation", {{"polygons", mesh.PolygonCount()}, {"unreachableRooms", UnreachableRooms(run, mesh)}}},
          {"timings", {{"generateMs", run.generateMs}, {"navMeshMs", run.navMeshMs}}}};
}

// The plan: floors, walls and props from above, the navigation mesh over them, spawn
// points as dots (players green, monsters red, items yellow) and room ids.
bool DrawPlan(const LevelRun& run, const NavMesh& mesh, const std::string& path, std::string* error) {
  const LevelBounds& b = run.generator->Bounds();
  const Vec3 lo = b.center - b.Extents();
  const Vec3 hi = b.center + b.Extents();
  PlanImage img(Vec2(lo.x, lo.z), Vec2(hi.x, hi.z), 5.0f, 24);
  img.Fill(Vec4(0.07f, 0.07f, 0.09f, 1.0f));
  Scene& scene = const_cast<Client&>(run.client).scene();
  const auto geometry = scene.FindComponents<LevelGeometry>();
  using Kind = LevelGeometry::Kind;
  for (Kind pass : {Kind::Corridor, Kind::Floor, Kind::Wall, Kind::Prop}) {
    for (const LevelGeometry* g : geometry) {
      if (g->kind == pass) img.FillRect(g->transform().Position(), g->size, g->colour);
    }
  }
  for (const auto& poly : mesh.Polygons()) {
    img.FillPolygon(poly, Vec4(0.2f, 0.5f, 0.95f, 0.25f));
    img.DrawPolygon(poly, Vec4(0.35f, 0.65f, 1.0f, 0.6f));
  }
  for (const LevelRoom* r : run.generator->Rooms()) {
    for (const Transform* t : r->itemSpawnPoints) img.FillCircle(t->Position(), 3.0f, Vec4(0.95f, 0.85f, 0.2f, 1.0f));
    for (const Transform* t : r->monsterSpawnPoints) img.FillCircle(t->Position(), 3.5f, Vec4(0.9f, 0.2f, 0.2f, 1.0f));
    for (const Transform* t : r->playerSpawnPoints) img.FillCircle(t->Position(), 4.0f, Vec4(0.25f, 0.9f, 0.35f, 1.0f));
    const Vec2 at = img.ToPixel(r->transform().Position() + Vec3(-r->size.x * 0.5f + 1.0f, 0, r->size.z * 0.5f - 1.0f));
    img.DrawText(at, std::to_string(r->id), 2, Vec4(1.0f, 1.0f, 1.0f, 0.9f));
  }
  return img.WritePng(path, error);
}

int RunLevel(const LevelOptions& options) {
  const auto seed = ParseSeed(options.seed);
  if (!seed) {
    std::cerr << "gasbound level: bad seed \"" << options.seed
              << "\": expected a whole number from -2147483648 to 2147483647\n";
    return 2;
  }
  if (options.view || !options.screenshot.empty()) {
    LevelViewOptions view;
    view.seed = *seed;
    view.screenshot = options.screenshot;
    // A screenshot needs a few frames for the first picture to settle.
    view.frames = options.frames > 0 ? options.frames : (options.screenshot.empty() ? 0 : 3);
    view.zoneTime = options.zoneTime;
    view.populate = options.populate;
    view.cameraDistance = options.cameraDistance;
    return RunLevelView(view);
  }
  auto run = std::make_unique<LevelRun>();
  if (!Generate(*run, *seed)) {
    std::cerr << "gasbound level: " << run->generator->LastError() << "\n";
    return 1;
  }
  const NavMesh& mesh = NavMesh::Of(run->client.scene());
  std::cout << Describe(*run, *seed, mesh).dump() << "\n";
  if (!options.png.empty()) {
    std::string error;
    if (!DrawPlan(*run, mesh, options.png, &error)) {
      std::cerr << "gasbound level: " << error << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

void AddLevelCommand(CLI::App& app) {
  auto options = std::make_shared<LevelOptions>();
  CLI::App* cmd = app.add_subcommand("level", "Generate the level of a seed and print it as JSON");
  // Taken as text so that a bad seed gets our own message rather than a parser's.
  cmd->add_option("--seed", options->seed, "Level seed, a whole number from -2147483648 to 2147483647")->required();
  CLI::Option* png = cmd->add_option("--png", options->png, "Also draw the level's plan into this PNG file");
  // The window modes print no JSON and draw no plan: asking for both is refused rather
  // than leaving the plan silently unwritten.
  png->excludes(
      cmd->add_flag("--view", options->view, "Open the level in a window with a free camera and the danger zone"));
  png->excludes(cmd->add_option("--screenshot", options->screenshot, "Render the view, save this PNG and exit"));
  cmd->add_option("--frames", options->frames, "Frames to render before the screenshot (default 3)")
      ->check(CLI::Range(1, 1000000));
  cmd->add_option("--zone-time", options->zoneTime, "Seconds of the danger zone already gone by in the view")
      ->check(FiniteRange(0.0, 100000.0));
  cmd->add_flag("--populate", options->populate,
                "Fill the view with a match's objects: 20 characters, 40 monsters, 200 shots, pickups");
  cmd->add_option("--camera-distance", options->cameraDistance,
                  "Start the view's camera this far from the centre (default: the whole level)")
      ->check(FiniteRange(1.0, 10000.0));
  cmd->callback([options] { ExitCode() = RunLevel(*options); });
}

}  // namespace gb::app
