/*
 * Reads a received argument list front to back through one cursor. Each read gets its value from
 * Next, which checks for an earlier failure, a missing argument and the wrong type; the read then
 * checks the range where there is one and sets its output only on success. The stored error text
 * doubles as the failed state. Callers read in the order of writing and end with Finish.
 */
#include "platform/net/NetArgReader.h"

#include <fmt/format.h>

#include <cmath>

namespace gb {

// The pointer leads into the caller's argument list, not to a copy, so it holds only while that
// list is unchanged. A mismatch leaves the cursor where it is.
template <class T>
const T* NetArgReader::Next(const char* type_name) {
  if (Failed()) return nullptr;
  if (next_ >= args_.size()) {
    Fail(fmt::format("argument {} ({}) is missing, the call has {}", next_ + 1, type_name, args_.size()));
    return nullptr;
  }
  const NetValue& value = args_[next_];
  const T* typed = std::get_if<T>(&value);
  if (typed == nullptr) {
    Fail(fmt::format("argument {} is a {}, not a {}", next_ + 1, NetValueTypeName(value), type_name));
    return nullptr;
  }
  // From here next_ equals the number, counted from 1, of the value returned, which is why the
  // range messages in the callers print it without adding one.
  ++next_;
  return typed;
}

bool NetArgReader::ReadInt(int& v, std::int32_t lo, std::int32_t hi) {
  const std::int32_t* value = Next<std::int32_t>("int");
  if (value == nullptr) return false;
  if (*value < lo || *value > hi)
    return Fail(fmt::format("argument {}: {} is outside [{}, {}]", next_, *value, lo, hi));
  v = *value;
  return true;
}

bool NetArgReader::ReadFloat(float& v, float lo, float hi) {
  const float* value = Next<float>("float");
  if (value == nullptr) return false;
  // Written so that a NaN, which compares false with everything, fails too.
  if (!(*value >= lo && *value <= hi)) {
    return Fail(fmt::format("argument {}: {} is outside [{}, {}]", next_, *value, lo, hi));
  }
  v = *value;
  return true;
}

bool NetArgReader::ReadBool(bool& v) {
  const bool* value = Next<bool>("bool");
  if (value == nullptr) return false;
  v = *value;
  return true;
}

bool NetArgReader::ReadVec3(Vec3& v, float bound) {
  const Vec3* value = Next<Vec3>("vector3");
  if (value == nullptr) return false;
  for (int i = 0; i < 3; ++i) {
    const float c = (*value)[i];
    // Negated so that a NaN component fails as well.
    if (!(std::fabs(c) <= bound)) {
      return Fail(fmt::format("argument {}: ({}, {}, {}) is not within {} on every axis", next_, value->x, value->y,
                              value->z, bound));
    }
  }
  v = *value;
  return true;
}

bool NetArgReader::ReadText(std::string& v, std::size_t max_bytes) {
  const std::string* value = Next<std::string>("text");
  if (value == nullptr) return false;
  if (value->size() > max_bytes) {
    return Fail(fmt::format("argument {}: a text of {} bytes, at most {}", next_, value->size(), max_bytes));
  }
  v = *value;
  return true;
}

bool NetArgReader::Finish() {
  if (Failed()) return false;
  // With three arguments sent and two read, next_ is 2 and the message reads "3 arguments, the
  // call takes 2".
  if (next_ != args_.size()) return Fail(fmt::format("{} arguments, the call takes {}", args_.size(), next_));
  return true;
}

bool NetArgReader::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  return false;
}

}  // namespace gb
