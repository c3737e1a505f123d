#pragma once
// The three streams of the wire format. A message declares its fields once, in
//   template <class S> bool Serialize(S& s)
// and the same function writes it (WriteStream), measures it (MeasureStream) or reads
// it (ReadStream). Every value is little-endian. Reading never trusts the wire: each
// length and count is checked against the bytes left and against the field's limit,
// floats must be finite and bools 0 or 1; the first failure makes the whole read fail.
// The writer and the measurer refuse what the reader would (over a limit, not finite), so
// a message that could not be read back is never sent.
// Ranged forms (U8/I32/F32 with lo and hi) hold a field to its declared range the same way:
// a value outside it fails the read, and the writer and the measurer refuse to send it;
// nothing is clamped, so a value on the wire is either the one sent or no message at all.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace gb::wire {

class WriteStream {
 public:
  static constexpr bool kReading = false;
  explicit WriteStream(std::vector<std::uint8_t>& out) : out_(out) {}

  bool U8(std::uint8_t& v) {
    out_.push_back(v);
    return true;
  }
  bool U16(std::uint16_t& v) { return Raw(v); }
  bool U32(std::uint32_t& v) { return Raw(v); }
  bool I32(std::int32_t& v) {
    auto u = static_cast<std::uint32_t>(v);
    return Raw(u);
  }
  bool F32(float& v) {
    if (!std::isfinite(v)) return false;
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return Raw(u);
  }
  bool Bool(bool& v) {
    std::uint8_t b = v ? 1 : 0;
    return U8(b);
  }
  bool U8(std::uint8_t& v, std::uint8_t lo, std::uint8_t hi) { return v >= lo && v <= hi && U8(v); }
  bool I32(std::int32_t& v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi && I32(v); }
  bool F32(float& v, float lo, float hi) { return v >= lo && v <= hi && F32(v); }
  // Unsigned LEB128: 7 bits a byte, small numbers in one.
  bool Var(std::uint64_t& v) {
    std::uint64_t x = v;
    do {
      std::uint8_t b = static_cast<std::uint8_t>(x & 0x7f);
      x >>= 7;
      if (x != 0) b |= 0x80;
      out_.push_back(b);
    } while (x != 0);
    return true;
  }
  bool Str(std::string& v, std::size_t max_bytes) {
    if (v.size() > max_bytes) return false;
    auto n = static_cast<std::uint16_t>(v.size());
    U16(n);
    out_.insert(out_.end(), v.begin(), v.end());
    return true;
  }
  // A count of a list that follows; the writer refuses lists over the limit, so a
  // message that could not be read back is never sent.
  bool Count(std::uint32_t& n, std::uint32_t max_count) {
    if (n > max_count) return false;
    auto c = static_cast<std::uint16_t>(n);
    return U16(c);
  }
  bool Blob(std::vector<std::uint8_t>& v, std::size_t max_bytes) {
    if (v.size() > max_bytes) return false;
    auto n = static_cast<std::uint16_t>(v.size());
    U16(n);
    out_.insert(out_.end(), v.begin(), v.end());
    return true;
  }

 private:
  template <class U>
  bool Raw(U v) {
    for (std::size_t i = 0; i < sizeof(U); ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return true;
  }
  std::vector<std::uint8_t>& out_;
};

class MeasureStream {
 public:
  static constexpr bool kReading = false;
  std::size_t Bytes() const { return bytes_; }
  bool U8(std::uint8_t&) { return Add(1); }
  bool U16(std::uint16_t&) { return Add(2); }
  bool U32(std::uint32_t&) { return Add(4); }
  bool I32(std::int32_t&) { return Add(4); }
  bool F32(float& v) { return std::isfinite(v) && Add(4); }
  bool Bool(bool&) { return Add(1); }
  bool U8(std::uint8_t& v, std::uint8_t lo, std::uint8_t hi) { return v >= lo && v <= hi && Add(1); }
  bool I32(std::int32_t& v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi && Add(4); }
  bool F32(float& v, float lo, float hi) { return v >= lo && v <= hi && Add(4); }
  bool Var(std::uint64_t& v) {
    std::size_t n = 1;
    for (std::uint64_t x = v >> 7; x != 0; x >>= 7) ++n;
    return Add(n);
  }
  bool Str(std::string& v, std::size_t max_bytes) { return v.size() <= max_bytes && Add(2 + v.size()); }
  bool Count(std::uint32_t& n, std::uint32_t max_count) { return n <= max_count && Add(2); }
  bool Blob(std::vector<std::uint8_t>& v, std::size_t max_bytes) { return v.size() <= max_bytes && Add(2 + v.size()); }

 private:
  bool Add(std::size_t n) {
    bytes_ += n;
    return true;
  }
  std::size_t bytes_ = 0;
};

class ReadStream {
 public:
  static constexpr bool kReading = true;
  explicit ReadStream(std::span<const std::uint8_t> in) : in_(in) {}

  std::size_t Remaining() const { return in_.size() - pos_; }
  bool AtEnd() const { return pos_ == in_.size(); }

  bool U8(std::uint8_t& v) {
    if (Remaining() < 1) return false;
    v = in_[pos_++];
    return true;
  }
  bool U16(std::uint16_t& v) { return Raw(v); }
  bool U32(std::uint32_t& v) { return Raw(v); }
  bool I32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!Raw(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool F32(float& v) {
    std::uint32_t u = 0;
    if (!Raw(u)) return false;
    std::memcpy(&v, &u, 4);
    return std::isfinite(v);
  }
  bool Bool(bool& v) {
    std::uint8_t b = 0;
    if (!U8(b) || b > 1) return false;
    v = b == 1;
    return true;
  }
  // A NaN compares false both ways, so the float form also refuses it.
  bool U8(std::uint8_t& v, std::uint8_t lo, std::uint8_t hi) { return U8(v) && v >= lo && v <= hi; }
  bool I32(std::int32_t& v, std::int32_t lo, std::int32_t hi) { return I32(v) && v >= lo && v <= hi; }
  bool F32(float& v, float lo, float hi) { return F32(v) && v >= lo && v <= hi; }
  // At most ten bytes; bits beyond 64 and overlong encodings are refused.
  bool Var(std::uint64_t& v) {
    std::uint64_t x = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!U8(b)) return false;
      if (shift == 63 && b > 1) return false;
      x |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) {
        if (b == 0 && shift != 0) return false;  // a trailing zero byte: not the shortest form
        v = x;
        return true;
      }
    }
    return false;
  }
  bool Str(std::string& v, std::size_t max_bytes) {
    std::uint16_t n = 0;
    if (!U16(n) || n > max_bytes || n > Remaining()) return false;
    v.assign(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  bool Count(std::uint32_t& n, std::uint32_t max_count) {
    std::uint16_t c = 0;
    if (!U16(c) || c > max_count) return false;
    // Each element takes at least one byte: a count beyond the bytes left is a lie.
    if (c > Remaining()) return false;
    n = c;
    return true;
  }
  bool Blob(std::vector<std::uint8_t>& v, std::size_t max_bytes) {
    std::uint16_t n = 0;
    if (!U16(n) || n > max_bytes || n > Remaining()) return false;
    v.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return true;
  }

 private:
  template <class U>
  bool Raw(U& v) {
    if (Remaining() < sizeof(U)) return false;
    U r = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) r = static_cast<U>(r | (static_cast<U>(in_[pos_ + i]) << (8 * i)));
    v = r;
    pos_ += sizeof(U);
    return true;
  }
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

// Variable-length numbers (state streams are the bulk of the traffic): unsigned, and
// signed in zigzag order (0, -1, 1, -2, ...), each refusing what does not fit its type.
template <class S>
bool VarU32(S& s, std::uint32_t& v) {
  std::uint64_t x = v;
  if (!s.Var(x) || x > 0xffffffffu) return false;
  v = static_cast<std::uint32_t>(x);
  return true;
}
template <class S>
bool VarI32(S& s, std::int32_t& v) {
  const auto u = static_cast<std::uint32_t>(v);
  std::uint32_t zig = (u << 1) ^ static_cast<std::uint32_t>(v >> 31);
  if (!VarU32(s, zig)) return false;
  v = static_cast<std::int32_t>((zig >> 1) ^ (~(zig & 1) + 1));
  return true;
}

// A list of elements, each serialised by `element(stream, item)`.
template <class S, class T, class F>
bool SerializeList(S& s, std::vector<T>& list, std::uint32_t max_count, F element) {
  auto n = static_cast<std::uint32_t>(list.size());
  if (!s.Count(n, max_count)) return false;
  if constexpr (S::kReading) list.resize(n);
  for (auto& item : list) {
    if (!element(s, item)) return false;
  }
  return true;
}

}  // namespace gb::wire
