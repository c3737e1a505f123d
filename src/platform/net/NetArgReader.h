#pragma once
// NetArgReader: reads the arguments of a remote call that arrived, in order, each against
// its declared range (RemoteCall). The arguments come from another client: a value of the
// wrong type, outside its range, not finite, or missing is a failed read, never a clamp,
// and so is an argument left over at the end. After the first failure every later read
// fails too and Error() says which argument broke and why, for the refusal's log line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/MathTypes.h"
#include "platform/net/NetValue.h"

namespace gb {

class NetArgReader {
 public:
  explicit NetArgReader(const NetValues& args) : args_(args) {}

  bool ReadInt(int& v, std::int32_t lo, std::int32_t hi);
  bool ReadFloat(float& v, float lo, float hi);
  bool ReadBool(bool& v);
  // Each component finite and within [-bound, bound].
  bool ReadVec3(Vec3& v, float bound);
  bool ReadText(std::string& v, std::size_t max_bytes);
  // Every argument was read: false (and Error()) when the sender put more.
  bool Finish();

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  // The next argument when it holds a T; none (and Error()) otherwise.
  template <class T>
  const T* Next(const char* type_name);
  bool Fail(std::string why);

  const NetValues& args_;
  std::size_t next_ = 0;
  std::string error_;
};

}  // namespace gb
