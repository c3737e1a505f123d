#pragma once
// NetValue: one typed value that travels over the room service: a remote-call argument,
// an element of instantiation data, a state-stream field or a custom property.
// The Parts' argument types are 32-bit int, 32-bit float, bool and 3-vector; rotations
// travel in streams and text in properties.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

using NetValue = std::variant<std::int32_t, float, bool, Vec3, Quat, std::string>;
using NetValues = std::vector<NetValue>;
// Custom properties of a room; keys are short texts ("ver", and the game's own).
using NetProperties = std::map<std::string, NetValue>;

// The value as an int: ints as they are, texts parsed as a decimal integer, anything
// else none. Lets readers accept "a number or a text", as account values arrive.
std::optional<std::int32_t> NetValueAsInt(const NetValue& value);
// Readable text of a value for logs and UI ("1.10", "42", "(1, 2, 3)").
std::string NetValueToString(const NetValue& value);
const char* NetValueTypeName(const NetValue& value);

// C++ argument types to wire values: int-like to int32, float/double to float, bool,
// Vec3, Quat, texts.
template <class T>
NetValue ToNetValue(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return NetValue(v);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return NetValue(static_cast<std::int32_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return NetValue(static_cast<float>(v));
  } else if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, Quat>) {
    return NetValue(v);
  } else {
    return NetValue(std::string(v));
  }
}

// Reads a wire value back into the C++ type a handler takes; none on a type mismatch.
template <class T>
std::optional<T> FromNetValue(const NetValue& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
  } else if constexpr (std::is_enum_v<D>) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return static_cast<D>(*i);
  } else if constexpr (std::is_integral_v<D>) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return static_cast<D>(*i);
  } else if constexpr (std::is_floating_point_v<D>) {
    if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
  } else if constexpr (std::is_same_v<D, Vec3>) {
    if (auto* p = std::get_if<Vec3>(&v)) return *p;
  } else if constexpr (std::is_same_v<D, Quat>) {
    if (auto* q = std::get_if<Quat>(&v)) return *q;
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
  }
  return std::nullopt;
}

}  // namespace gb
