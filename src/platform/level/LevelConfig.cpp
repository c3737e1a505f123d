/*
 * Reads the level settings and the room pieces from TOML text into a LevelConfig, or gives back
 * nothing and a message. Load fetches the index text and hands Parse a lookup for the piece texts;
 * Parse reads the settings first, because the limits on a piece's size come from them, then runs
 * ParsePiece on each listed name in order. Reader does the checking for both: a key it does not
 * find leaves the default in place, and the first problem is kept while later ones are ignored.
 * Half-filled results do not get out, since a failure returns an empty optional.
 */
#include "platform/level/LevelConfig.h"

#include <fmt/format.h>

#include <toml++/toml.h>

#include "platform/engine/Resources.h"

namespace gb {
namespace {

// Reads values out of one TOML table, remembering the first problem with its place.
class Reader {
 public:
  Reader(std::string source, std::string* error) : source_(std::move(source)), error_(error) {}
  bool Failed() const { return failed_; }

  // Later calls return early, so callers may go on reading after a problem and the message still
  // names the first one. The failure is recorded even when error_ is null and the text goes
  // nowhere.
  void Fail(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    if (error_ != nullptr) *error_ = fmt::format("{}: {}", source_, what);
  }

  void Number(const toml::table& t, std::string_view key, float& out, float min, float max) {
    const toml::node* n = t.get(key);
    if (n == nullptr) return;
    const auto v = n->value<double>();
    // The range is tested in negated form so that NaN, for which both comparisons are false, is
    // refused too. Whole numbers are accepted: `cellSize = 28` reads as 28.0.
    if (!v || !(*v >= min && *v <= max)) {
      Fail(fmt::format("{} must be a number from {} to {}", key, min, max));
      return;
    }
    out = static_cast<float>(*v);
  }
  void Integer(const toml::table& t, std::string_view key, int& out, int min, int max) {
    const toml::node* n = t.get(key);
    if (n == nullptr) return;
    const auto v = n->value<std::int64_t>();
    // The is_integer test is needed because toml++ would convert a float such as 20.0 to 20
    // without complaint; here it is refused. The range is checked on 64 bits, before the cast to
    // int could cut a large value.
    if (!v || !n->is_integer() || *v < min || *v > max) {
      Fail(fmt::format("{} must be a whole number from {} to {}", key, min, max));
      return;
    }
    out = static_cast<int>(*v);
  }
  // Elements are written as they are read, so after a false result `out` may already hold one or
  // two new numbers and callers must drop it.
  bool Vector(const toml::node& n, Vec3& out, std::string_view what) {
    const toml::array* a = n.as_array();
    if (a == nullptr || a->size() != 3) {
      Fail(fmt::format("{} must be a list of three numbers", what));
      return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      const auto v = (*a)[i].value<double>();
      if (!v) {
        Fail(fmt::format("{} must be a list of three numbers", what));
        return false;
      }
      out[static_cast<int>(i)] = static_cast<float>(*v);
    }
    return true;
  }
  void Colour(const toml::table& t, std::string_view key, Vec4& out) {
    const toml::node* n = t.get(key);
    if (n == nullptr) return;
    const toml::array* a = n->as_array();
    if (a == nullptr || (a->size() != 3 && a->size() != 4)) {
      Fail(fmt::format("colours.{} must be three or four numbers from 0 to 1", key));
      return;
    }
    // With three numbers the alpha keeps its default, so a gas colour given as RGB stays at 0.35.
    for (std::size_t i = 0; i < a->size(); ++i) {
      const auto v = (*a)[i].value<double>();
      if (!v || *v < 0.0 || *v > 1.0) {
        Fail(fmt::format("colours.{} must be three or four numbers from 0 to 1", key));
        return;
      }
      out[static_cast<int>(i)] = static_cast<float>(*v);
    }
  }
  void Points(const toml::table& t, std::string_view key, std::vector<Vec3>& out) {
    const toml::node* n = t.get(key);
    if (n == nullptr) return;
    const toml::array* a = n->as_array();
    if (a == nullptr) {
      Fail(fmt::format("{} must be a list of points", key));
      return;
    }
    for (std::size_t i = 0; i < a->size(); ++i) {
      Vec3 p;
      // The index goes into the name, so a bad third entry is reported as, for example,
      // playerSpawnPoints[2].
      if (!Vector((*a)[i], p, fmt::format("{}[{}]", key, i))) return;
      out.push_back(p);
    }
  }
  void Boxes(const toml::table& t, std::string_view key, std::vector<PieceBox>& out) {
    const toml::node* n = t.get(key);
    if (n == nullptr) return;
    const toml::array* a = n->as_array();
    if (a == nullptr) {
      Fail(fmt::format("{} must be a list of tables with position and size", key));
      return;
    }
    for (std::size_t i = 0; i < a->size(); ++i) {
      const toml::table* box = (*a)[i].as_table();
      const std::string where = fmt::format("{}[{}]", key, i);
      // Both keys are required even though PieceBox has defaults for them.
      if (box == nullptr || box->get("position") == nullptr || box->get("size") == nullptr) {
        Fail(where + " must have a position and a size");
        return;
      }
      PieceBox b;
      if (!Vector(*box->get("position"), b.position, where + ".position")) return;
      if (!Vector(*box->get("size"), b.size, where + ".size")) return;
      if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) {
        Fail(where + ".size must be positive");
        return;
      }
      out.push_back(b);
    }
  }

 private:
  std::string source_;
  std::string* error_;
  bool failed_ = false;
};

// Turns the exception toml++ throws on bad syntax into an empty result with the line in the
// message, so callers handle syntax errors and bad values alike.
std::optional<toml::table> ParseToml(const std::string& text, const std::string& source, std::string* error) {
  try {
    return toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    if (error != nullptr) *error = fmt::format("{}: line {}: {}", source, e.source().begin.line, e.description());
    return std::nullopt;
  }
}

// The floor is centred on the piece's origin, so one 16 wide runs from -8 to 8. Points exactly on
// the edge count as outside, and height is not looked at.
bool InsideFloor(const RoomPiece& p, const Vec3& point) {
  return point.x > -p.width / 2 && point.x < p.width / 2 && point.z > -p.depth / 2 && point.z < p.depth / 2;
}

std::optional<RoomPiece> ParsePiece(const std::string& name, const std::string& text, const std::string& source,
                                    const LevelConfig& level, std::string* error) {
  auto doc = ParseToml(text, source, error);
  if (!doc) return std::nullopt;
  Reader r(source, error);
  RoomPiece p;
  p.name = name;
  // Leaves space in the cell for both walls and a further 2 units. With the default settings a
  // side may be at most 28 - 2 - 2 = 24 and at least 4 + 2 = 6.
  const float largest = level.cellSize - 2.0f * level.wallThickness - 2.0f;
  r.Number(*doc, "width", p.width, level.doorWidth + 2.0f, largest);
  r.Number(*doc, "depth", p.depth, level.doorWidth + 2.0f, largest);
  r.Integer(*doc, "weight", p.weight, 1, 1000);
  if (const toml::node* d = doc->get("doors")) {
    const toml::array* a = d->as_array();
    if (a == nullptr) r.Fail("doors must be a list of sides");
    // A given list replaces the default of four open sides: north and west give {true, false,
    // false, true}. An empty list leaves none open, which is refused below.
    p.doors = {false, false, false, false};
    for (std::size_t i = 0; a != nullptr && i < a->size(); ++i) {
      const auto side = (*a)[i].value<std::string_view>();
      // Must stay in the order of Side, because the position found here is used as the index into
      // doors.
      static constexpr std::string_view kSides[] = {"north", "east", "south", "west"};
      bool known = false;
      for (std::size_t s = 0; s < 4; ++s) {
        if (side && *side == kSides[s]) {
          p.doors[s] = true;
          known = true;
        }
      }
      if (!known) r.Fail(fmt::format("doors[{}] must be north, east, south or west", i));
    }
  }
  r.Boxes(*doc, "props", p.props);
  r.Boxes(*doc, "dangers", p.dangers);
  r.Boxes(*doc, "dangerEffects", p.dangerEffects);
  r.Points(*doc, "playerSpawnPoints", p.playerSpawnPoints);
  r.Points(*doc, "monsterSpawnPoints", p.monsterSpawnPoints);
  r.Points(*doc, "itemSpawnPoints", p.itemSpawnPoints);
  if (r.Failed()) return std::nullopt;
  if (p.doors == std::array<bool, 4>{false, false, false, false}) r.Fail("a piece needs at least one door");
  // Spawn points outside the floor would put characters into walls.
  const auto check = [&](const std::vector<Vec3>& points, const char* key) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!InsideFloor(p, points[i])) r.Fail(fmt::format("{}[{}] lies outside the room's floor", key, i));
    }
  };
  check(p.playerSpawnPoints, "playerSpawnPoints");
  check(p.monsterSpawnPoints, "monsterSpawnPoints");
  check(p.itemSpawnPoints, "itemSpawnPoints");
  if (r.Failed()) return std::nullopt;
  return p;
}

}  // namespace

std::optional<LevelConfig> LevelConfig::Parse(
    const std::string& index_text, const std::string& index_name,
    const std::function<std::optional<std::string>(const std::string&)>& piece_text, std::string* error) {
  auto doc = ParseToml(index_text, index_name, error);
  if (!doc) return std::nullopt;
  Reader r(index_name, error);
  LevelConfig c;
  if (const toml::table* level = (*doc)["level"].as_table()) {
    r.Integer(*level, "minRooms", c.minRooms, 1, 200);
    r.Integer(*level, "maxRooms", c.maxRooms, 1, 200);
    r.Integer(*level, "minPlayerSpawnPoints", c.minPlayerSpawnPoints, 1, 1000);
    r.Integer(*level, "gridRadius", c.gridRadius, 1, 20);
    r.Number(*level, "cellSize", c.cellSize, 8.0f, 500.0f);
    r.Integer(*level, "extraCorridors", c.extraCorridors, 0, 100);
    r.Number(*level, "wallHeight", c.wallHeight, 0.5f, 50.0f);
    r.Number(*level, "wallThickness", c.wallThickness, 0.1f, 10.0f);
    r.Number(*level, "floorThickness", c.floorThickness, 0.1f, 10.0f);
    r.Number(*level, "doorWidth", c.doorWidth, 1.0f, 50.0f);
  }
  if (const toml::table* colours = (*doc)["colours"].as_table()) {
    r.Colour(*colours, "floor", c.palette.floor);
    r.Colour(*colours, "corridor", c.palette.corridor);
    r.Colour(*colours, "wall", c.palette.wall);
    r.Colour(*colours, "prop", c.palette.prop);
    r.Colour(*colours, "danger", c.palette.danger);
    r.Colour(*colours, "gas", c.palette.gas);
  }
  if (!r.Failed() && c.minRooms > c.maxRooms) r.Fail("level.minRooms is larger than level.maxRooms");
  // A gridRadius of 3 gives 7 x 7 = 49 cells, enough for the default 22 rooms; a gridRadius of 1
  // gives only 9, so maxRooms must then be lowered as well.
  const int cells = (2 * c.gridRadius + 1) * (2 * c.gridRadius + 1);
  if (!r.Failed() && c.maxRooms > cells) r.Fail("level.maxRooms is more than the grid has cells");
  const toml::array* names = (*doc)["pieces"].as_array();
  if (!r.Failed() && (names == nullptr || names->empty())) r.Fail("pieces must list at least one room piece");
  // Past this point names cannot be null: a missing list either failed just above or was preceded
  // by another problem, and both return here.
  if (r.Failed()) return std::nullopt;
  for (std::size_t i = 0; i < names->size(); ++i) {
    const auto name = (*names)[i].value<std::string>();
    // The name is appended directly to the index's folder, so entries such as ../other or
    // rooms/hall are refused.
    if (!name || name->empty() || name->find_first_of("/\\.") != std::string::npos) {
      r.Fail(fmt::format("pieces[{}] must be a plain name", i));
      return std::nullopt;
    }
    // For an index levels/main the last slash is at 6 and the folder is levels/. Without a slash
    // find_last_of gives npos, adding 1 wraps it to 0, and the folder is empty.
    const std::string source = index_name.substr(0, index_name.find_last_of('/') + 1) + *name;
    const auto text = piece_text(*name);
    if (!text) {
      r.Fail(fmt::format("pieces[{}]: no room piece \"{}\"", i, source));
      return std::nullopt;
    }
    auto piece = ParsePiece(*name, *text, source, c, error);
    // ParsePiece has already written the message under the piece's own source, so r is not told.
    if (!piece) return std::nullopt;
    c.pieces.push_back(std::move(*piece));
  }
  return c;
}

std::optional<LevelConfig> LevelConfig::Load(const Resources& resources, std::string* error, const std::string& index) {
  const auto text = resources.LoadText(index);
  if (!text) {
    if (error != nullptr) *error = fmt::format("{}: not found", index);
    return std::nullopt;
  }
  const std::string folder = index.substr(0, index.find_last_of('/') + 1);
  // The lambda holds references to locals, which works because Parse calls it only while it runs
  // and does not keep it.
  return Parse(
      *text, index, [&](const std::string& name) { return resources.LoadText(folder + name); }, error);
}

}  // namespace gb
