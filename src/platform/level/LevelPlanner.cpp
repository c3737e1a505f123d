/*
 * Grows a level plan on a square grid from one seeded random stream. Plan puts a room in the
 * centre cell, then repeatedly lists the free cells that a door leads to, draws one, places a
 * fitting piece there and connects it; afterwards it joins some neighbours that have no corridor
 * yet. Grid tells which room holds a cell, while the layout holds the rooms themselves. The order
 * of the draws and of the candidate lists decides the result, so changing either gives other
 * levels for the same seeds.
 */
#include "platform/level/LevelPlanner.h"

#include "common/Random.h"

namespace gb {
namespace {

// The generator's own stream, so a level does not depend on any other use of the seed.
constexpr std::uint64_t kLevelStream = 0x4c6576656c47656eULL;

// The step to the neighbouring cell on a side: East (1) is x + 1, z + 0.
constexpr int kDx[4] = {0, 1, 0, -1};  // by Side: north, east, south, west
constexpr int kDz[4] = {1, 0, -1, 0};

// Sides go round in a circle, so the opposite is two further: West (3) gives 5 % 4 = 1, East.
int Opposite(int side) { return (side + 2) % 4; }

class Grid {
 public:
  explicit Grid(int radius)
      : radius_(radius), width_(2 * radius + 1), cells_(static_cast<std::size_t>(width_ * width_), -1) {}
  bool Inside(int x, int z) const { return x >= -radius_ && x <= radius_ && z >= -radius_ && z <= radius_; }
  // Does not check its range, so call Inside first. With radius 3 the cell (-3, -3) is entry 0,
  // (0, 0) is 3 + 3 * 7 = 24 and (3, 3) is 48.
  int& At(int x, int z) {
    return cells_[static_cast<std::size_t>(x + radius_) +
                  static_cast<std::size_t>(z + radius_) * static_cast<std::size_t>(width_)];
  }

 private:
  int radius_;
  int width_;
  std::vector<int> cells_;  // room index, or -1
};

// A piece by weight among those that have a door on `side` (any side when side < 0).
int PickPiece(const LevelConfig& config, Random& rng, int side) {
  // The first pass sums the weights, the second walks them until the draw is used up. Weights 1,
  // 3, 2 and a draw of 4: 4 - 1 = 3, 3 - 3 = 0, and 0 < 2 picks index 2. Both passes must skip the
  // same pieces.
  std::uint32_t total = 0;
  for (const RoomPiece& p : config.pieces) {
    if (side < 0 || p.doors[static_cast<std::size_t>(side)]) total += static_cast<std::uint32_t>(p.weight);
  }
  if (total == 0) return -1;
  std::uint32_t pick = rng.Below(total);
  for (std::size_t i = 0; i < config.pieces.size(); ++i) {
    const RoomPiece& p = config.pieces[i];
    if (side >= 0 && !p.doors[static_cast<std::size_t>(side)]) continue;
    const auto w = static_cast<std::uint32_t>(p.weight);
    if (pick < w) return static_cast<int>(i);
    pick -= w;
  }
  return -1;
}

// Plan asks this before it lists a cell, so that PickPiece never answers -1 for a listed one.
bool AnyPieceHasDoor(const LevelConfig& config, int side) {
  for (const RoomPiece& p : config.pieces) {
    if (p.doors[static_cast<std::size_t>(side)]) return true;
  }
  return false;
}

// Takes the index of room a, not its id, and does nothing when no room lies on that side. Both
// rooms are marked, which later keeps the loop search from joining them twice.
void Connect(LevelLayout& layout, int a, int side) {
  // `side` is the side of room a that the corridor leaves from.
  PlannedRoom& ra = layout.rooms[static_cast<std::size_t>(a)];
  const int bx = ra.gridX + kDx[side];
  const int bz = ra.gridZ + kDz[side];
  for (PlannedRoom& rb : layout.rooms) {
    if (rb.gridX != bx || rb.gridZ != bz) continue;
    ra.connected[static_cast<std::size_t>(side)] = true;
    rb.connected[static_cast<std::size_t>(Opposite(side))] = true;
    // Leaving room 5 by its west side into room 2 makes roomA 2 and roomB 5, so A stays the
    // western or southern one.
    const bool aFirst = side == static_cast<int>(Side::East) || side == static_cast<int>(Side::North);
    PlannedCorridor c;
    c.roomA = aFirst ? ra.id : rb.id;
    c.roomB = aFirst ? rb.id : ra.id;
    c.alongX = side == static_cast<int>(Side::East) || side == static_cast<int>(Side::West);
    layout.corridors.push_back(c);
    return;
  }
}

}  // namespace

LevelLayout LevelPlanner::Plan(const LevelConfig& config, std::uint32_t seed) {
  LevelLayout layout;
  layout.seed = seed;
  if (config.pieces.empty()) return layout;
  Random rng(seed, kLevelStream);
  Grid grid(config.gridRadius);
  // The + 1 makes maxRooms itself a possible target.
  const int target = rng.Range(config.minRooms, config.maxRooms + 1);
  int playerSpawns = 0;

  // The id and the grid entry are both taken from rooms.size() before the room is added: the first
  // room has index 0 and id 1.
  const auto place = [&](int piece, int x, int z) {
    PlannedRoom room;
    room.id = static_cast<int>(layout.rooms.size()) + 1;
    room.piece = piece;
    room.gridX = x;
    room.gridZ = z;
    room.position = Vec3(static_cast<float>(x) * config.cellSize, 0.0f, static_cast<float>(z) * config.cellSize);
    grid.At(x, z) = static_cast<int>(layout.rooms.size());
    layout.rooms.push_back(room);
    playerSpawns += static_cast<int>(config.pieces[static_cast<std::size_t>(piece)].playerSpawnPoints.size());
  };
  place(PickPiece(config, rng, -1), 0, 0);

  struct Candidate {
    int room;
    int side;
  };
  std::vector<Candidate> candidates;
  const auto roomCount = [&] { return static_cast<int>(layout.rooms.size()); };
  // Growth goes on past the target while spawn points are short, but not past maxRooms. With a
  // target of 18, one spawn point a room and 20 wanted, it stops at 20 rooms.
  while (roomCount() < config.maxRooms && (roomCount() < target || playerSpawns < config.minPlayerSpawnPoints)) {
    // Every free cell next to a room with a door facing it, in room and side order.
    candidates.clear();
    for (int i = 0; i < roomCount(); ++i) {
      const PlannedRoom& r = layout.rooms[static_cast<std::size_t>(i)];
      const RoomPiece& piece = config.pieces[static_cast<std::size_t>(r.piece)];
      for (int s = 0; s < 4; ++s) {
        const int x = r.gridX + kDx[s];
        const int z = r.gridZ + kDz[s];
        if (!piece.doors[static_cast<std::size_t>(s)] || !grid.Inside(x, z) || grid.At(x, z) >= 0) continue;
        if (!AnyPieceHasDoor(config, Opposite(s))) continue;
        candidates.push_back({i, s});
      }
    }
    if (candidates.empty()) break;
    // A free cell beside two rooms can be listed once for each, which makes it likelier to be
    // drawn.
    const Candidate c = candidates[rng.Below(static_cast<std::uint32_t>(candidates.size()))];
    const PlannedRoom& from = layout.rooms[static_cast<std::size_t>(c.room)];
    // `from` points into layout.rooms, which place() grows and may move; it must not be read after
    // this call.
    place(PickPiece(config, rng, Opposite(c.side)), from.gridX + kDx[c.side], from.gridZ + kDz[c.side]);
    Connect(layout, c.room, c.side);
  }

  // Loops: neighbours that both have doors towards each other but no corridor yet.
  std::vector<Candidate> loops;
  for (int i = 0; i < roomCount(); ++i) {
    const PlannedRoom& r = layout.rooms[static_cast<std::size_t>(i)];
    // Looking only north and east meets each pair of neighbours once.
    for (int s : {static_cast<int>(Side::North), static_cast<int>(Side::East)}) {
      const int x = r.gridX + kDx[s];
      const int z = r.gridZ + kDz[s];
      if (r.connected[static_cast<std::size_t>(s)] || !grid.Inside(x, z) || grid.At(x, z) < 0) continue;
      const PlannedRoom& other = layout.rooms[static_cast<std::size_t>(grid.At(x, z))];
      if (!config.pieces[static_cast<std::size_t>(r.piece)].doors[static_cast<std::size_t>(s)]) continue;
      if (!config.pieces[static_cast<std::size_t>(other.piece)].doors[static_cast<std::size_t>(Opposite(s))]) continue;
      loops.push_back({i, s});
    }
  }
  for (int k = 0; k < config.extraCorridors && !loops.empty(); ++k) {
    const std::uint32_t pick = rng.Below(static_cast<std::uint32_t>(loops.size()));
    Connect(layout, loops[pick].room, loops[pick].side);
    // Removed so that the next draw cannot pick the same pair again.
    loops.erase(loops.begin() + pick);
  }
  return layout;
}

}  // namespace gb
