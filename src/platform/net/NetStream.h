#pragma once
// NetStream: the state stream of one networked object in one send tick. The controller
// writes values in a fixed order (SendNext); every other copy reads them back in that order
// (ReceiveNext). A read past the end or of another type than was written returns the
// type's default and marks the stream failed (the rest of that packet is skipped), so a
// reader that drifted from its writer is logged, not trusted.
#include <cstddef>
#include <string>

#include "platform/net/NetValue.h"

namespace gb {

class NetStream {
 public:
  // A stream to write into.
  NetStream() = default;
  // A stream to read the given values from; `sender` is the writer's player number.
  NetStream(const NetValues& values, int sender) : reading_(true), values_(values), sender_(sender) {}

  bool IsWriting() const { return !reading_; }
  bool IsReading() const { return reading_; }
  int Sender() const { return sender_; }

  template <class T>
  void SendNext(const T& value) {
    if (!reading_) values_.push_back(ToNetValue(value));
  }

  template <class T>
  T ReceiveNext() {
    if (!reading_ || failed_ || next_ >= values_.size()) {
      failed_ = true;
      return T{};
    }
    auto v = FromNetValue<T>(values_[next_]);
    if (!v) {
      failed_ = true;
      return T{};
    }
    ++next_;
    return *v;
  }

  // Whether the next value to read is a T (a reader that accepts more than one form).
  template <class T>
  bool NextIs() const {
    return reading_ && !failed_ && next_ < values_.size() && FromNetValue<T>(values_[next_]).has_value();
  }

  // Writes `value` on the writer, reads into it on a reader.
  template <class T>
  void Serialize(T& value) {
    if (reading_) {
      value = ReceiveNext<T>();
    } else {
      SendNext(value);
    }
  }

  bool Failed() const { return failed_; }
  std::size_t Count() const { return values_.size(); }
  const NetValues& Values() const { return values_; }
  NetValues TakeValues() { return std::move(values_); }

 private:
  bool reading_ = false;
  NetValues values_;
  int sender_ = 0;
  std::size_t next_ = 0;
  bool failed_ = false;
};

}  // namespace gb
