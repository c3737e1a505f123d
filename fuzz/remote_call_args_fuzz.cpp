// Fuzz target: the arguments of the game's remote calls. Any list of values a peer can put
// on the wire is read against every call of the table without a crash; what a declaration
// takes, it writes back as the very values it read, so reader and writer hold one range.
// sources: src/platform/net/NetArgReader.cpp src/platform/net/NetArgWriter.cpp
// sources: src/platform/net/NetValue.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <tuple>

#include "platform/net/wire/Messages.h"
#include "rules/RemoteCalls.h"

namespace {

template <class Call>
void ReadAndWriteBack(const gb::NetValues& args) {
  std::string error;
  const auto values = Call::Decode(args, error);
  if (!values) {
    if (error.empty()) std::abort();  // a refusal always says why
    return;
  }
  const auto again = std::apply([&error](const auto&... v) { return Call::Encode(error, v...); }, *values);
  if (!again || *again != args) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gb::wire::ReadStream in(std::span<const std::uint8_t>(data, size));
  gb::NetValues args;
  if (!gb::wire::SerializeValues(in, args)) return 0;
  using namespace gb::calls;
  ReadAndWriteBack<character::Hit>(args);
  ReadAndWriteBack<character::Heal>(args);
  ReadAndWriteBack<character::ChangeSkin>(args);
  ReadAndWriteBack<character::DropGun>(args);
  ReadAndWriteBack<gun::FireProjectile>(args);
  ReadAndWriteBack<grenade::Explode>(args);
  ReadAndWriteBack<monster::FireProjectile>(args);
  ReadAndWriteBack<monster::Hit>(args);
  ReadAndWriteBack<match::KillAllNotJoinedPlayers>(args);
  ReadAndWriteBack<match::DangerRoom>(args);
  ReadAndWriteBack<prepare::StartGame>(args);
  return 0;
}
