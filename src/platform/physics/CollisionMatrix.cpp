/*
 * Keeps one 32-bit mask per layer and fills the masks pair by pair or from TOML text. Set writes
 * the rows of both layers, so the table stays symmetric and one row is enough to answer a lookup.
 * LoadToml works on a local matrix and copies it over this one only after the whole text has
 * passed.
 */
#include "platform/physics/CollisionMatrix.h"

#include <fmt/format.h>

#include <toml++/toml.h>

namespace gb {

CollisionMatrix::CollisionMatrix() { SetAll(true); }

bool CollisionMatrix::Collides(int a, int b) const {
  // Out-of-range layers meet nothing; the check has to come before rows_ is indexed.
  if (a < 0 || b < 0 || a >= LayerMask::kMaxLayers || b >= LayerMask::kMaxLayers) return false;
  return LayerMask::Contains(rows_[static_cast<std::size_t>(a)], b);
}

LayerBits CollisionMatrix::MaskOf(int layer) const {
  if (layer < 0 || layer >= LayerMask::kMaxLayers) return 0;
  return rows_[static_cast<std::size_t>(layer)];
}

void CollisionMatrix::Set(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= LayerMask::kMaxLayers || b >= LayerMask::kMaxLayers) return;
  auto& ra = rows_[static_cast<std::size_t>(a)];
  auto& rb = rows_[static_cast<std::size_t>(b)];
  if (collide) {
    ra |= LayerMask::Bit(b);
    rb |= LayerMask::Bit(a);
  } else {
    ra &= ~LayerMask::Bit(b);
    rb &= ~LayerMask::Bit(a);
  }
}

void CollisionMatrix::SetAll(bool collide) { rows_.fill(collide ? LayerMask::kEverything : 0u); }

std::optional<std::string> CollisionMatrix::LoadToml(std::string_view text, std::string_view source,
                                                     const LayerNames& names) {
  toml::table doc;
  try {
    doc = toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    return fmt::format("{}: line {}: {}", source, e.source().begin.line, e.description());
  }
  CollisionMatrix result;
  const toml::table* collides = doc["collides"].as_table();
  if (collides == nullptr) {
    // A text without the key is valid and resets the matrix to all meet; the key with another type
    // is an error.
    if (doc.contains("collides")) return fmt::format("{}: [collides] must be a table", source);
    *this = result;
    return std::nullopt;
  }
  // Layers without an entry keep a full mask, so only listed layers restrict anything. An empty
  // list gives 0, which meets nothing.
  std::array<LayerBits, LayerMask::kMaxLayers> allowed;
  allowed.fill(LayerMask::kEverything);
  for (const auto& [key, value] : *collides) {
    const int layer = names.Layer(key.str());
    if (layer < 0) return fmt::format("{}: [collides] names an unknown layer \"{}\"", source, key.str());
    const toml::array* list = value.as_array();
    if (list == nullptr) return fmt::format("{}: collides.{} must be a list of layer names", source, key.str());
    LayerBits bits = 0;
    for (const toml::node& item : *list) {
      const auto name = item.value<std::string_view>();
      const int other = name ? names.Layer(*name) : -1;
      if (other < 0) {
        return fmt::format("{}: collides.{} holds \"{}\", which is not a layer", source, key.str(),
                           name ? *name : std::string_view("(not a string)"));
      }
      bits |= LayerMask::Bit(other);
    }
    allowed[static_cast<std::size_t>(layer)] = bits;
  }
  // A pair needs both masks: if Pickup lists Walker but Walker lists only Default, the two do not
  // meet. A listed layer meets itself only if its list holds its own name.
  for (int a = 0; a < LayerMask::kMaxLayers; ++a) {
    for (int b = 0; b < LayerMask::kMaxLayers; ++b) {
      const bool meet = LayerMask::Contains(allowed[static_cast<std::size_t>(a)], b) &&
                        LayerMask::Contains(allowed[static_cast<std::size_t>(b)], a);
      result.Set(a, b, meet);
    }
  }
  *this = result;
  return std::nullopt;
}

}  // namespace gb
