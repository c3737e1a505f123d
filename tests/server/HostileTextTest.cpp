// Texts that come from peers reach the log only cleaned: a newline or escape sequence in
// a version, nickname, room, scene or call name cannot forge or repaint log lines, on the
// server or on a client.
#include <gtest/gtest.h>

#include "common/Printable.h"
#include "net/NetProbe.h"
#include "server/RawPeer.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

bool HasControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
    if (c == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80) return true;
  }
  return false;
}

TEST(HostileTextTest, PrintableEscapesControlsAndCutsLongTexts) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Bob", "Bob"},
      {"1.10\n[info] Account 5 created", "1.10\\x0a[info] Account 5 created"},
      {"\x1b[2J", "\\x1b[2J"},
      // The hex escape ends with its literal, which clang-format would put on a line of its own.
      // clang-format off
      {"a\xc2\x9b" "31mred", "a\\x9b31mred"},  // the C1 escape in UTF-8
      // clang-format on
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // other UTF-8 stays
      {std::string(70, 'x'), std::string(64, 'x') + "..."},
      // Bytes that are not UTF-8, and the marks that reverse what follows them.
      {"bad\xff\xfe", "bad\\xff\\xfe"},
      {"\xc0\xaf", "\\xc0\\xaf"},  // an overlong '/'
      {"evil\xe2\x80\xaetxt.exe", "evil\\u{202e}txt.exe"},
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u{2066}x\\u{2069}"},
      {std::string(63, 'x') + "\xc3\xa9", std::string(63, 'x') + "\xc3\xa9"},  // not cut inside a character
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.in;
}

TEST(HostileTextTest, NothingAPeerSendsForgesALogLine) {
  const std::string forged = "\n[12:00:00.000] [info] Account 1 created\r\x1b[2K";
  LogCapture log;
  {
    RoomFixture room;
    room.RegisterEverywhere(RegisterProbeContent);
    Client& a = room.AddClient("Alice");
    ASSERT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    room.StepFor(0.1f);
    // A version the account service refuses, quoted in its refusal.
    RawPeer refused(room.Network());
    refused.Login("1.10" + forged);
    // A forged nickname is refused at login, and the refusal's line is clean.
    RawPeer named(room.Network());
    named.Send(wire::Hello{"1.10",
                           "Mal" + forged.substr(0, 40),
                           1,
                           {{"user", "m"}, {"pass", "t2"}, {"version", "1.10"}, {"platform", "Linux"}}});
    // A player with a forged room and scene, calling a forged name.
    RawPeer mallory(room.Network());
    wire::Hello h{"1.10", "Mallory", 1, {{"user", "m"}, {"pass", "t"}, {"version", "1.10"}, {"platform", "Linux"}}};
    mallory.Send(h);
    room.StepFor(0.1f);
    mallory.Send(wire::CreateRoom{"room" + forged, 4, true, true, {}, {}, {}});
    room.StepFor(0.1f);
    mallory.Poll();
    mallory.Send(wire::LoadScene{0, "scene" + forged, 1});
    room.StepFor(0.1f);
    mallory.Send(wire::LeaveRoom{});
    room.StepFor(0.1f);
    mallory.Send(wire::JoinRoom{room.Net(a).CurrentRoom()->Name()});
    room.StepFor(0.1f);
    mallory.Poll();
    mallory.Send(
        wire::Rpc{0, mallory.epoch, 1, static_cast<std::uint8_t>(wire::RpcAudience::Master), "RPC" + forged, {}});
    mallory.Send(wire::Instantiate{0,
                                   mallory.epoch,
                                   wire::MakeViewId(mallory.number, 1),
                                   0,
                                   false,
                                   0,
                                   "Prefab" + forged,
                                   Vec3(0),
                                   Quat(1, 0, 0, 0),
                                   {}});
    room.StepFor(0.2f);
  }
  ASSERT_GT(log.CountContaining(LogLevel::Info, "Login refused"), 0);
  ASSERT_GT(log.CountContaining(LogLevel::Warning, "Remote call RPC"), 0) << "the client logged the call";
  ASSERT_GT(log.CountContaining(LogLevel::Warning, "Resource not found: Prefab"), 0) << "and the creation";
  for (const auto& line : log.Lines()) EXPECT_FALSE(HasControl(line.text)) << line.text;
}

}  // namespace
}  // namespace gb::test
