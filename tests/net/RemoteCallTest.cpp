// Declared remote calls: ranged reads and writes in the wire streams and the argument
// reader/writer, the typed Send / Register on NetworkView, and a refused call in a room.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "net/NetProbe.h"
#include "platform/net/NetArgReader.h"
#include "platform/net/NetArgWriter.h"
#include "platform/net/RemoteCall.h"
#include "platform/net/RemoteCallRefusals.h"
#include "platform/net/wire/WireStream.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// NaN compares false with every bound, so a check that only asks whether a value is below the
// minimum or above the maximum would let it through. Infinity is caught by a plain comparison. The
// cases below therefore need both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A call of every argument kind, with ranges whose edges the cases below sit on.
using Sample = RemoteCall<"RPCSample", rpc::Int<-3, 6>, rpc::Float<0, 100>, rpc::Vector<10>, rpc::Bool, rpc::Text<4>>;
using NoArguments = RemoteCall<"RPCNoArguments">;

// Builds an argument list for Sample. The parameters are NetValue, not the declared types, so a
// case can put a wrong kind in any slot. The last two default to valid values, so a case about the
// first three need not spell them out.
NetValues SampleArgs(NetValue a, NetValue b, NetValue c, NetValue d = true, NetValue e = std::string("ab")) {
  return NetValues{std::move(a), std::move(b), std::move(c), std::move(d), std::move(e)};
}

// ------------------------------------------------------------------ wire streams

TEST(RangedWireStream, ValuesOnTheEdgesPassOneStepOutsideFailsEveryStream) {
  // Each refused row puts exactly one field outside its range and keeps the other two inside, so a
  // failure points at that field's check. The one flag holds for measuring, writing and reading
  // alike.
  struct Case {
    const char* what;
    std::int32_t i;
    float f;
    std::uint8_t u;
    bool ok;
  };
  const Case cases[] = {
      {"all at the low edge", -5, -1.5f, 2, true}, {"all at the high edge", 5, 1.5f, 4, true},
      {"int below", -6, 0.0f, 3, false},           {"int above", 6, 0.0f, 3, false},
      {"float below", 0, -1.5001f, 3, false},      {"float above", 0, 1.5001f, 3, false},
      {"float not a number", 0, kNaN, 3, false},   {"float infinite", 0, kInf, 3, false},
      {"byte below", 0, 0.0f, 1, false},           {"byte above", 0, 0.0f, 5, false},
  };
  // One generic body serves all three streams, so they are tested against identical ranges. The
  // fields are references because the reader fills them in. The && chain stops at the first
  // refusal: with int -6, neither the float nor the byte is touched.
  auto serialize = [](auto& s, std::int32_t& i, float& f, std::uint8_t& u) {
    return s.I32(i, -5, 5) && s.F32(f, -1.5f, 1.5f) && s.U8(u, 2, 4);
  };
  for (const Case& c : cases) {
    std::int32_t i = c.i;
    float f = c.f;
    std::uint8_t u = c.u;
    wire::MeasureStream measure;
    EXPECT_EQ(serialize(measure, i, f, u), c.ok) << c.what << ": measured";
    std::vector<std::uint8_t> bytes;
    wire::WriteStream writer(bytes);
    EXPECT_EQ(serialize(writer, i, f, u), c.ok) << c.what << ": written";

    // Read side: the same values written without a range, read back with one.
    std::vector<std::uint8_t> raw;
    // Writes the fields in the same order and widths as the ranged body, so a refusal on reading
    // can only come from a range and not from a misplaced or missing byte.
    wire::WriteStream unranged(raw);
    float finite_or_not = c.f;
    std::int32_t ii = c.i;
    std::uint8_t uu = c.u;
    unranged.I32(ii);
    std::uint32_t fbits = 0;
    // Copies the bit pattern. A conversion to an integer would turn 1.5 into 1, and for NaN or
    // infinity it is undefined.
    std::memcpy(&fbits, &finite_or_not, 4);
    unranged.U32(fbits);  // a NaN or infinity as its bits: the plain writer refuses those
    unranged.U8(uu);
    wire::ReadStream reader{std::span<const std::uint8_t>(raw)};
    std::int32_t ri = 0;
    float rf = 0.0f;
    std::uint8_t ru = 0;
    EXPECT_EQ(serialize(reader, ri, rf, ru), c.ok) << c.what << ": read";
    // Bytes and values are compared for accepted rows only. After a refusal the chain has stopped
    // early, so later fields still hold their initial zeros and the written bytes are not the full
    // record.
    if (c.ok) {
      // Equality here also shows that the ranged float is stored as the same four bytes as its
      // bits written through U32.
      EXPECT_EQ(bytes, raw) << c.what << ": a ranged write is the plain bytes";
      EXPECT_EQ(ri, c.i);
      EXPECT_EQ(rf, c.f);
      EXPECT_EQ(ru, c.u);
    }
  }
}

// ------------------------------------------------------------------ argument reader

TEST(NetArgReader, EachKindRefusesWhatBreaksItsDeclaration) {
  // Each row must be refused and its reason must contain the given piece. Matching a piece lets a
  // row check only what matters to it, such as the argument's position or the bound that was
  // broken.
  struct Case {
    const char* what;
    NetValues args;
    const char* error;  // a piece of the reason
  };
  // One byte over the declared limit of 4. The parentheses matter: with braces this would be a
  // string of the two characters 5 and 'x'.
  const std::string five(5, 'x');
  const Case cases[] = {
      {"int below its range", SampleArgs(-4, 1.0f, Vec3(0)), "argument 1: -4 is outside [-3, 6]"},
      {"int above its range", SampleArgs(7, 1.0f, Vec3(0)), "argument 1: 7 is outside"},
      {"int that is a float", SampleArgs(1.0f, 1.0f, Vec3(0)), "argument 1 is a float, not a int"},
      {"float below its range", SampleArgs(0, -0.001f, Vec3(0)), "argument 2: -0.001 is outside [0, 100]"},
      {"float above its range", SampleArgs(0, 100.5f, Vec3(0)), "argument 2: 100.5 is outside"},
      {"float not a number", SampleArgs(0, kNaN, Vec3(0)), "argument 2: nan is outside"},
      {"float infinite", SampleArgs(0, kInf, Vec3(0)), "argument 2: inf is outside"},
      {"float that is an int", SampleArgs(0, 5, Vec3(0)), "argument 2 is a int, not a float"},
      {"vector beyond its bound on x", SampleArgs(0, 1.0f, Vec3(10.5f, 0, 0)), "argument 3: (10.5, 0, 0)"},
      {"vector beyond its bound below on z", SampleArgs(0, 1.0f, Vec3(0, 0, -11)), "is not within 10"},
      {"vector with a NaN", SampleArgs(0, 1.0f, Vec3(0, kNaN, 0)), "argument 3: (0, nan, 0)"},
      {"vector infinite", SampleArgs(0, 1.0f, Vec3(kInf, 0, 0)), "argument 3"},
      {"vector that is a bool", SampleArgs(0, 1.0f, true), "argument 3 is a bool, not a vector3"},
      {"bool that is an int", SampleArgs(0, 1.0f, Vec3(0), 1), "argument 4 is a int, not a bool"},
      {"text over its length", SampleArgs(0, 1.0f, Vec3(0), true, five), "argument 5: a text of 5 bytes, at most 4"},
      {"an argument missing", NetValues{0, 1.0f, Vec3(0), true}, "argument 5 (text) is missing, the call has 4"},
      {"no arguments at all", NetValues{}, "argument 1 (int) is missing"},
      {"an argument too many",
       [] {
         // Starts from five valid values and adds a sixth, so the count is the only thing wrong
         // with the call.
         NetValues v = SampleArgs(0, 1.0f, Vec3(0));
         v.emplace_back(1);
         return v;
       }(),
       "6 arguments, the call takes 5"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a reason left by an earlier row cannot satisfy the check on this one.
    std::string error;
    EXPECT_FALSE(Sample::Decode(c.args, error).has_value()) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// The counterpart of the refusals above: bounds are inclusive. The first row takes the int at -3,
// the float at 0, a vector touching both -10 and 10, and an empty text. The second takes 6, 100,
// 10 and a text of exactly 4 bytes.
TEST(NetArgReader, TheEdgesOfEveryRangeAreIn) {
  for (const NetValues& args : {SampleArgs(-3, 0.0f, Vec3(-10.0f, 10.0f, 0.0f), false, std::string()),
                                SampleArgs(6, 100.0f, Vec3(10.0f), true, std::string("abcd"))}) {
    std::string error;
    const auto values = Sample::Decode(args, error);
    ASSERT_TRUE(values.has_value()) << error;
    // Getting the argument by type also insists that the input held that very kind, so the decoded
    // value is compared without any conversion.
    EXPECT_EQ(std::get<0>(*values), std::get<std::int32_t>(args[0]));
    EXPECT_EQ(std::get<1>(*values), std::get<float>(args[1]));
    EXPECT_EQ(std::get<2>(*values), std::get<Vec3>(args[2]));
    EXPECT_EQ(std::get<3>(*values), std::get<bool>(args[3]));
    EXPECT_EQ(std::get<4>(*values), std::get<std::string>(args[4]));
  }
}

// The sending side must apply the same declaration as the receiving side. Each refused call breaks
// one argument only: 7 against a maximum of 6, a NaN, -10.01 against a bound of 10, and five bytes
// against four.
TEST(NetArgWriter, RefusesWhatTheReaderWouldAndWritesTheSameValuesOtherwise) {
  std::string error;
  EXPECT_FALSE(Sample::Encode(error, 7, 1.0f, Vec3(0), true, std::string()).has_value());
  EXPECT_NE(error.find("argument 1: 7 is outside [-3, 6]"), std::string::npos) << error;
  EXPECT_FALSE(Sample::Encode(error, 0, kNaN, Vec3(0), true, std::string()).has_value());
  EXPECT_FALSE(Sample::Encode(error, 0, 1.0f, Vec3(0, -10.01f, 0), true, std::string()).has_value());
  EXPECT_FALSE(Sample::Encode(error, 0, 1.0f, Vec3(0), true, std::string("abcde")).has_value());

  // What goes on the wire is exactly the values, in order, of the types the untyped
  // sender gave them: a peer of an older build reads it as before.
  const auto wire = Sample::Encode(error, 2, 12.5f, Vec3(1, 2, 3), false, std::string("ok"));
  ASSERT_TRUE(wire.has_value()) << error;
  const NetValues untyped{ToNetValue(2), ToNetValue(12.5f), ToNetValue(Vec3(1, 2, 3)), ToNetValue(false),
                          ToNetValue(std::string("ok"))};
  // Compares kinds as well as values: a 2 encoded as a float would not equal the int 2.
  EXPECT_EQ(*wire, untyped);
  // A call without arguments encodes to an empty list, which is a success and distinct from the
  // empty optional of a refusal.
  EXPECT_TRUE(NoArguments::Encode(error)->empty());
}

// ------------------------------------------------------------------ compile-time signatures

struct Receiver : Component {
  // These bodies are never run. Only the signatures matter, as member pointers handed to Bindable
  // below.
  void Right(int, float, Vec3, bool, std::string) {}
  void ByReference(const int&, const float&, const Vec3&, const bool&, const std::string&) {}
  void WrongType(int, int, Vec3, bool, std::string) {}
  void TooFew(int, float) {}
};

// True when the Send expression compiles for these argument types; a requires expression is never
// evaluated, so no view is needed and nothing is sent. A mismatch gives false only if Send rejects
// it in its constraints. An error inside its body would stop the build instead.
template <class Call, class... A>
concept Sendable = requires(NetworkView& view, const A&... args) {
  view.Send<Call>(RpcTarget::All, args...);
};
// The method is a template argument so that a static_assert can name it directly, with its full
// signature deduced.
template <class Call, auto Method>
concept Bindable = requires(NetworkView& view, Receiver* r) {
  view.Register<Call>(r, Method);
};

// A call sent or bound with another signature does not compile: these are the constraints
// Send and Register put on their arguments, checked here without building the calls.
static_assert(Sendable<Sample, int, float, Vec3, bool, std::string>);
// An ordinary function call would convert the double silently, so this holds only because Send
// asks for the declared type itself.
static_assert(!Sendable<Sample, int, double, Vec3, bool, std::string>, "a double for a float");
static_assert(!Sendable<Sample, float, float, Vec3, bool, std::string>, "a float for an int");
static_assert(!Sendable<Sample, int, float, Vec3, bool>, "an argument short");
static_assert(!Sendable<Sample, int, float, Vec3, bool, std::string, int>, "an argument over");
static_assert(Sendable<NoArguments>);
static_assert(!Sendable<NoArguments, int>);
static_assert(Bindable<Sample, &Receiver::Right>);
static_assert(Bindable<Sample, &Receiver::ByReference>);
// WrongType differs from Right in its second parameter alone, where an int could be made from the
// float by truncation. The binding must refuse that conversion.
static_assert(!Bindable<Sample, &Receiver::WrongType>, "an int receiver for a float argument");
static_assert(!Bindable<Sample, &Receiver::TooFew>);

// ------------------------------------------------------------------ in a room

// The probe of the room tests, with one declared call of a range, bound through it.
using Note = RemoteCall<"RPCNote", rpc::Int<0, 100>>;

// Alice joins first and creates a room object; Bob's copy of it gets a second, declared receiver.
// Tests call from Alice's view and compare what reached that receiver with the refusal counters of
// each client.
class DeclaredCallInRoomTest : public ::testing::Test {
 protected:
  DeclaredCallInRoomTest() { room.RegisterEverywhere(RegisterProbeContent); }

  // The setup is here and not in the constructor because ASSERT macros return from the function,
  // which a constructor does not allow. A fatal failure here also keeps the test body from running
  // with null pointers.
  void SetUp() override {
    ASSERT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    ASSERT_TRUE(room.ConnectAndJoin(b));
    ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby" && Probe(b) != nullptr; }));
    object = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
    ASSERT_NE(object, nullptr);
    // Bob's copy exists only once the creation has travelled to him, so the room must be stepped
    // before his view is looked up.
    room.StepFor(0.1f);
    onB = room.Net(b).FindView(object->GetComponent<NetworkView>()->ViewId());
    ASSERT_NE(onB, nullptr);
    // A second receiver, declared: the probe's own untyped one also runs, so the test sees
    // which calls the declared one let through.
    onB->Register<Note>(onB, [this](const RpcCall& call) { declared.push_back(std::get<std::int32_t>(call.args[0])); });
  }
  NetProbe* Probe(Client& c) { return c.scene().FindComponent<NetProbe>(); }

  // Must stay declared before the clients: members are initialized in declaration order, and both
  // references come from calls on it.
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  GameObject* object = nullptr;
  NetworkView* onB = nullptr;
  std::vector<int> declared;
};

// Seven calls go out. 5, 100 and 0 pass; 101, -1, the float and the empty call are refused, which
// gives the count of 4.
TEST_F(DeclaredCallInRoomTest, OutOfRangeCallsAreDroppedAndCountedTheRestArrive) {
  NetworkView* fromA = object->GetComponent<NetworkView>();
  // Alice's client sends raw values, as a modified client would.
  for (int v : {5, 101, -1, 100, 0}) fromA->RpcWithValues(std::string(Note::kName), RpcTarget::Others, {v});
  fromA->RpcWithValues(std::string(Note::kName), RpcTarget::Others, {2.0f});
  // Sent last on purpose: the check on the last reason below expects this call's missing argument.
  fromA->RpcWithValues(std::string(Note::kName), RpcTarget::Others, {});
  room.StepFor(0.2f);

  EXPECT_EQ(declared, (std::vector<int>{5, 100, 0})) << "in order, the refused ones left out";
  const RemoteCallRefusals& refusals = RemoteCallRefusals::Of(b);
  EXPECT_EQ(refusals.Refused(), 4u);
  EXPECT_EQ(refusals.Refused(Note::kName), 4u);
  EXPECT_EQ(refusals.Refused("RPCVector"), 0u);
  EXPECT_NE(refusals.LastReason().find("RPCNote: argument 1 (int) is missing"), std::string::npos)
      << refusals.LastReason();
  // Logged against the sender: the four refusals, and the two calls the probe's own untyped
  // receiver could not take (a float, nothing).
  EXPECT_EQ(room.Net(b).PeerLog().Count(room.Net(a).LocalNumber()), 6u);
  // Refusals are counted by the client that receives the call. The sender's count stays at zero,
  // although the bad calls came from it.
  EXPECT_EQ(RemoteCallRefusals::Of(a).Refused(), 0u);
}

// RpcTarget::All also runs the call on the sender, so the range check has to come before that
// local run as well as before the wire. With 101 refused and 42 accepted, each side sees exactly
// one call.
TEST_F(DeclaredCallInRoomTest, AnOutOfRangeSendIsNotSentAnywhere) {
  NetworkView* fromA = object->GetComponent<NetworkView>();
  fromA->Send<Note>(RpcTarget::All, 101);
  fromA->Send<Note>(RpcTarget::All, 42);
  room.StepFor(0.2f);
  EXPECT_EQ(declared, std::vector<int>{42});
  EXPECT_EQ(object->GetComponent<NetProbe>()->CountCalls("RPCNote"), 1) << "the sender ran the good one only";
  // A call stopped on the way out is counted apart from one refused on arrival, so the two
  // counters tell which side caught it.
  EXPECT_EQ(RemoteCallRefusals::Of(a).NotSent(), 1u);
  EXPECT_EQ(RemoteCallRefusals::Of(b).Refused(), 0u) << "nothing out of range went on the wire";
}

}  // namespace
}  // namespace gb::test
