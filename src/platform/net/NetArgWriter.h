#pragma once
// NetArgWriter: writes the arguments of a remote call, in order, each against its declared
// range (RemoteCall): the writer refuses what every receiver's NetArgReader would, so a
// call that would be refused on arrival is never sent. After the first refusal every later
// write fails too and Error() says which argument and why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/MathTypes.h"
#include "platform/net/NetValue.h"

namespace gb {

class NetArgWriter {
 public:
  bool WriteInt(int v, std::int32_t lo, std::int32_t hi);
  bool WriteFloat(float v, float lo, float hi);
  bool WriteBool(bool v);
  bool WriteVec3(const Vec3& v, float bound);
  bool WriteText(const std::string& v, std::size_t max_bytes);

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // The arguments written so far, in order; the writer is empty after.
  NetValues Take() { return std::move(values_); }

 private:
  bool Fail(std::string why);

  NetValues values_;
  std::string error_;
};

}  // namespace gb
