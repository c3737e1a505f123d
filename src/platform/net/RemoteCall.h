#pragma once
// RemoteCall: one remote call declared once, with its wire name and, in order, the type and
// the range of each argument. A declaration is a type:
//   using Ping = RemoteCall<"RPCPing", rpc::Int<0, 1000>, rpc::Vector<4096>>;
// and the only way to send or bind it is through it (NetworkView::Send / Register), so the
// name is written once and a call sent with, or bound to a receiver of, another signature
// does not compile. Each argument kind holds its range in one place and is read and written
// by the same two lines (NetArgReader / NetArgWriter): the writer refuses to send what the
// reader would refuse, and a received call with an argument out of range, of the wrong type,
// missing or extra is dropped whole and counted (RemoteCallRefusals), never clamped.
//
// The arguments travel as they always did (int, float, bool and vector values in order), so
// a declaration changes nothing on the wire.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/MathTypes.h"
#include "platform/net/NetArgReader.h"
#include "platform/net/NetArgWriter.h"
#include "platform/net/NetValue.h"

namespace gb {

// A call's wire name as a template argument.
template <std::size_t N>
struct RemoteCallName {
  char text[N]{};
  constexpr RemoteCallName(const char (&name)[N]) {  // NOLINT: implicit, so a literal names a call
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
  constexpr std::string_view View() const { return std::string_view(text, N - 1); }
};

// The argument kinds. Each gives the C++ type a receiver takes and its range.
namespace rpc {

// A 32-bit int in [Lo, Hi].
template <std::int32_t Lo, std::int32_t Hi>
struct Int {
  static_assert(Lo <= Hi);
  using Type = int;
  static constexpr std::int32_t kLo = Lo;
  static constexpr std::int32_t kHi = Hi;
  static bool Read(NetArgReader& r, Type& v) { return r.ReadInt(v, Lo, Hi); }
  static bool Write(NetArgWriter& w, const Type& v) { return w.WriteInt(v, Lo, Hi); }
};

// A finite 32-bit float in [Lo, Hi]. The bounds are whole numbers: clang (and so
// clang-tidy) does not take a float as a template argument yet.
template <std::int32_t Lo, std::int32_t Hi>
struct Float {
  static_assert(Lo <= Hi);
  using Type = float;
  static constexpr float kLo = static_cast<float>(Lo);
  static constexpr float kHi = static_cast<float>(Hi);
  static bool Read(NetArgReader& r, Type& v) { return r.ReadFloat(v, kLo, kHi); }
  static bool Write(NetArgWriter& w, const Type& v) { return w.WriteFloat(v, kLo, kHi); }
};

// A 3-vector whose every component is finite and within [-Bound, Bound] (a whole number).
template <std::int32_t Bound>
struct Vector {
  static_assert(Bound > 0);
  using Type = Vec3;
  static constexpr float kBound = static_cast<float>(Bound);
  static bool Read(NetArgReader& r, Type& v) { return r.ReadVec3(v, kBound); }
  static bool Write(NetArgWriter& w, const Type& v) { return w.WriteVec3(v, kBound); }
};

struct Bool {
  using Type = bool;
  static bool Read(NetArgReader& r, Type& v) { return r.ReadBool(v); }
  static bool Write(NetArgWriter& w, const Type& v) { return w.WriteBool(v); }
};

// A text of at most MaxBytes bytes.
template <std::size_t MaxBytes>
struct Text {
  using Type = std::string;
  static constexpr std::size_t kMaxBytes = MaxBytes;
  static bool Read(NetArgReader& r, Type& v) { return r.ReadText(v, MaxBytes); }
  static bool Write(NetArgWriter& w, const Type& v) { return w.WriteText(v, MaxBytes); }
};

}  // namespace rpc

template <RemoteCallName Name, class... Args>
struct RemoteCall {
  static constexpr std::string_view kName = Name.View();
  static constexpr std::size_t kArity = sizeof...(Args);
  // The values a receiver takes, in order.
  using Values = std::tuple<typename Args::Type...>;

  // The arguments as they go on the wire; none (and `error`) when one is out of its range.
  static std::optional<NetValues> Encode(std::string& error, const typename Args::Type&... values) {
    NetArgWriter writer;
    static_cast<void>((Args::Write(writer, values) && ...));
    if (writer.Failed()) {
      error = writer.Error();
      return std::nullopt;
    }
    return writer.Take();
  }

  // The values of a received call; none (and `error`) when any argument breaks its
  // declaration, or the call has more or fewer than it declares.
  static std::optional<Values> Decode(const NetValues& args, std::string& error) {
    NetArgReader reader(args);
    Values values;
    std::apply([&reader](auto&... v) { static_cast<void>((Args::Read(reader, v) && ...)); }, values);
    if (!reader.Finish()) {
      error = reader.Error();
      return std::nullopt;
    }
    return values;
  }
};

// What NetworkView::Send and Register ask of their arguments: exactly the declared types
// (a float for a float, an int for an int: no silent conversion of a number on its way out).
template <class Call, class... A>
concept CallTakes = std::is_same_v<typename Call::Values, std::tuple<std::remove_cvref_t<A>...>>;

}  // namespace gb
