/*
 * Turns wire values into ints, readable text and type names. All three functions work from the
 * alternative the variant holds at the moment and leave the value unchanged.
 */
#include "platform/net/NetValue.h"

#include <fmt/format.h>

#include <charconv>

namespace gb {

std::optional<std::int32_t> NetValueAsInt(const NetValue& value) {
  if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
  if (auto* s = std::get_if<std::string>(&value)) {
    std::int32_t out = 0;
    const char* begin = s->data();
    const char* end = s->data() + s->size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // The whole text must be the number: "42" gives 42, while "42a" stops before the end, an empty
    // text has no digits and "3000000000" overflows; these give none.
    if (ec == std::errc() && ptr == end && begin != end) return out;
  }
  return std::nullopt;
}

std::string NetValueToString(const NetValue& value) {
  struct Visitor {
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(float v) const { return fmt::format("{}", v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const Vec3& v) const { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
    std::string operator()(const Quat& q) const { return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

const char* NetValueTypeName(const NetValue& value) {
  static const char* const kNames[] = {"int", "float", "bool", "vector3", "quaternion", "text"};
  // Indexed by the variant's alternative, so the names must keep the order of NetValue's type
  // list: a Vec3 has index 3, "vector3".
  return kNames[value.index()];
}

}  // namespace gb
