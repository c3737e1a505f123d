/*
 * Builds a call's argument list, appending a value only once it has passed its check. A refused
 * value is not stored, and the error text it leaves makes every later write return false, so the
 * list stops at the last good argument. Callers check Failed before using what Take returns.
 */
#include "platform/net/NetArgWriter.h"

#include <fmt/format.h>

#include <cmath>

namespace gb {

bool NetArgWriter::WriteInt(int v, std::int32_t lo, std::int32_t hi) {
  if (Failed()) return false;
  // Only accepted values are stored, so the size plus one numbers this argument: after two writes,
  // a bad value is argument 3.
  if (v < lo || v > hi) return Fail(fmt::format("argument {}: {} is outside [{}, {}]", values_.size() + 1, v, lo, hi));
  values_.emplace_back(static_cast<std::int32_t>(v));
  return true;
}

bool NetArgWriter::WriteFloat(float v, float lo, float hi) {
  if (Failed()) return false;
  // A NaN fails both comparisons, so the negated form refuses it.
  if (!(v >= lo && v <= hi)) {
    return Fail(fmt::format("argument {}: {} is outside [{}, {}]", values_.size() + 1, v, lo, hi));
  }
  values_.emplace_back(v);
  return true;
}

bool NetArgWriter::WriteBool(bool v) {
  if (Failed()) return false;
  values_.emplace_back(v);
  return true;
}

bool NetArgWriter::WriteVec3(const Vec3& v, float bound) {
  if (Failed()) return false;
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(v[i]) <= bound)) {
      return Fail(fmt::format("argument {}: ({}, {}, {}) is not within {} on every axis", values_.size() + 1, v.x, v.y,
                              v.z, bound));
    }
  }
  values_.emplace_back(v);
  return true;
}

bool NetArgWriter::WriteText(const std::string& v, std::size_t max_bytes) {
  if (Failed()) return false;
  if (v.size() > max_bytes) {
    return Fail(fmt::format("argument {}: a text of {} bytes, at most {}", values_.size() + 1, v.size(), max_bytes));
  }
  values_.emplace_back(v);
  return true;
}

bool NetArgWriter::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  return false;
}

}  // namespace gb
