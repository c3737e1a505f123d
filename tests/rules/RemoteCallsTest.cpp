// The game's table of remote calls: every call goes through the wire and back with the
// same values and the bytes an untyped sender wrote, the ranges hold what the game's own
// data sends, and a value out of its range is refused on arrival and counted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "characters/Player.h"
#include "common/ConstData.h"
#include "common/KillerId.h"
#include "content/WeaponTable.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/net/wire/Codec.h"
#include "rules/RemoteCalls.h"

namespace gb::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The call as the wire carries it, encoded and decoded as a whole message.
wire::Rpc ThroughTheWire(const std::string& name, NetValues args) {
  wire::Rpc sent{3, 1, 77, 0, name, std::move(args)};
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(wire::Encode(sent, bytes));
  const wire::Decoded decoded = wire::Decode(std::span<const std::uint8_t>(bytes));
  EXPECT_EQ(decoded.status, wire::DecodeStatus::Ok);
  const wire::Rpc* rpc = std::get_if<wire::Rpc>(&decoded.message);
  return rpc != nullptr ? *rpc : wire::Rpc{};
}

// Encodes `values` with the declaration, sends them through the wire and decodes them
// again; the result must be the values, and the bytes those of the untyped sender.
template <class Call, class... T>
void ExpectRoundTrip(const T&... values) {
  SCOPED_TRACE(std::string(Call::kName));
  std::string error;
  const std::optional<NetValues> args = Call::Encode(error, values...);
  ASSERT_TRUE(args.has_value()) << error;
  EXPECT_EQ(*args, (NetValues{ToNetValue(values)...})) << "the wire format is what it was";
  const wire::Rpc arrived = ThroughTheWire(std::string(Call::kName), *args);
  EXPECT_EQ(arrived.name, Call::kName);
  const auto decoded = Call::Decode(arrived.args, error);
  ASSERT_TRUE(decoded.has_value()) << error;
  EXPECT_EQ(*decoded, std::make_tuple(values...));
}

TEST(RemoteCalls, EveryCallGoesThroughTheWireAndBack) {
  const Vec3 at(-130.5f, 1.2f, 310.25f);
  const Vec3 local(0.0f, 1.2f, 0.5f);
  const Vec3 back(0.0f, 0.0f, -1.0f);
  ExpectRoundTrip<calls::character::Hit>(12.0f, 0, local, back, 4, 1, 17);
  ExpectRoundTrip<calls::character::Hit>(9999.0f, 0, local, back, KillerId::NotJoined, 0, 0);
  ExpectRoundTrip<calls::character::Hit>(1.0f, 1, local, back, KillerId::Gas, 0, 0);
  ExpectRoundTrip<calls::character::Hit>(10.0f, 0, local, back, -1000, 0, 0);
  ExpectRoundTrip<calls::character::Heal>(ConstData::FirstAidHealPoint);
  ExpectRoundTrip<calls::character::ChangeSkin>(6);
  ExpectRoundTrip<calls::character::DropGun>(at, 3, 66);
  ExpectRoundTrip<calls::gun::FireProjectile>(1802, 8.0f, at, Vec3(0.6f, 0.0f, 0.8f));
  ExpectRoundTrip<calls::grenade::Explode>(Vec3(4.0f, -80.0f, 2.0f));
  ExpectRoundTrip<calls::monster::FireProjectile>(1900, 10, at, Vec3(-40.0f, 0.0f, 25.0f));
  ExpectRoundTrip<calls::monster::Hit>(55.0f, local, back, 2);
  ExpectRoundTrip<calls::match::KillAllNotJoinedPlayers>();
  ExpectRoundTrip<calls::match::DangerRoom>(22, true);
  ExpectRoundTrip<calls::prepare::StartGame>(std::numeric_limits<int>::min());
  ExpectRoundTrip<calls::prepare::StartGame>(2147483646);
}

// Two calls share a name and differ by the kind of object they go on: each is its own
// declaration, and the one of a monster does not take a character's arguments.
TEST(RemoteCalls, TheCharacterAndTheMonsterFormsOfACallAreApart) {
  EXPECT_EQ(calls::character::Hit::kName, calls::monster::Hit::kName);
  EXPECT_EQ(calls::gun::FireProjectile::kName, calls::monster::FireProjectile::kName);
  std::string error;
  const auto character_hit = calls::character::Hit::Encode(error, 12.0f, 0, Vec3(0), Vec3(0), 4, 1, 0);
  ASSERT_TRUE(character_hit.has_value());
  EXPECT_FALSE(calls::monster::Hit::Decode(*character_hit, error).has_value());
  // A gun's damage is a float, a monster's an int.
  const auto gun_shot = calls::gun::FireProjectile::Encode(error, 1802, 8.0f, Vec3(0), Vec3(1, 0, 0));
  ASSERT_TRUE(gun_shot.has_value());
  EXPECT_FALSE(calls::monster::FireProjectile::Decode(*gun_shot, error).has_value());
  EXPECT_NE(error.find("argument 2 is a float, not a int"), std::string::npos) << error;
}

// One bad value of each kind of argument, in a call that is otherwise fine.
TEST(RemoteCalls, AValueOutsideItsRangeIsRefused) {
  const Vec3 local(0.0f, 1.2f, 0.5f);
  const Vec3 back(0.0f, 0.0f, -1.0f);
  const Vec3 far(0.0f, 0.0f, 5000.0f);
  auto hit = [&](NetValue damage, NetValue type, NetValue pos, NetValue dir, NetValue from) {
    return NetValues{damage, type, pos, dir, from, 1, 0};
  };
  struct Case {
    const char* what;
    bool (*decode)(const NetValues&, std::string&);
    NetValues args;
  };
  auto decoder = []<class Call>(Call*) {
    return +[](const NetValues& args, std::string& error) { return Call::Decode(args, error).has_value(); };
  };
  const auto character_hit = decoder(static_cast<calls::character::Hit*>(nullptr));
  const Case cases[] = {
      {"negative damage", character_hit, hit(-30.0f, 0, local, back, 2)},
      {"damage beyond any hit", character_hit, hit(10000.0f, 0, local, back, 2)},
      {"damage not a number", character_hit, hit(kNaN, 0, local, back, 2)},
      {"a damage type other than normal or gas", character_hit, hit(10.0f, 2, local, back, 2)},
      {"a hit far outside the body", character_hit, hit(10.0f, 0, Vec3(0, 0, 65), back, 2)},
      {"a direction longer than a unit", character_hit, hit(10.0f, 0, local, Vec3(3, 0, 0), 2)},
      {"an attacker number no player has", character_hit, hit(10.0f, 0, local, back, 4096)},
      {"an attacker below every monster", character_hit, hit(10.0f, 0, local, back, -1'000'001)},
      {"a weapon id beyond the table's", character_hit, NetValues{10.0f, 0, local, back, 2, 70000, 0}},
      {"a negative place in a history", character_hit, NetValues{10.0f, 0, local, back, 2, 1, -1}},
      {"a heal larger than a kit", decoder(static_cast<calls::character::Heal*>(nullptr)), NetValues{50.5f}},
      {"a negative heal", decoder(static_cast<calls::character::Heal*>(nullptr)), NetValues{-1.0f}},
      {"skin 0", decoder(static_cast<calls::character::ChangeSkin*>(nullptr)), NetValues{0}},
      {"skin 7", decoder(static_cast<calls::character::ChangeSkin*>(nullptr)), NetValues{7}},
      {"a drop far off the level", decoder(static_cast<calls::character::DropGun*>(nullptr)), NetValues{far, 2, 30}},
      {"a drop of negative rounds", decoder(static_cast<calls::character::DropGun*>(nullptr)),
       NetValues{Vec3(0), 2, -1}},
      {"a shot from far off the level", decoder(static_cast<calls::gun::FireProjectile*>(nullptr)),
       NetValues{1802, 8.0f, far, back}},
      {"a projectile id beyond the table's", decoder(static_cast<calls::gun::FireProjectile*>(nullptr)),
       NetValues{-1, 8.0f, Vec3(0), back}},
      {"a blast at infinity", decoder(static_cast<calls::grenade::Explode*>(nullptr)),
       NetValues{Vec3(std::numeric_limits<float>::infinity(), 0, 0)}},
      {"a monster shot of negative damage", decoder(static_cast<calls::monster::FireProjectile*>(nullptr)),
       NetValues{1900, -10, Vec3(0), Vec3(1, 0, 0)}},
      {"a monster hit of negative damage", decoder(static_cast<calls::monster::Hit*>(nullptr)),
       NetValues{-50.0f, local, back, 3}},
      {"a negative room", decoder(static_cast<calls::match::DangerRoom*>(nullptr)), NetValues{-1, false}},
      {"a room's flag that is an int", decoder(static_cast<calls::match::DangerRoom*>(nullptr)), NetValues{3, 1}},
      {"arguments to a call that takes none", decoder(static_cast<calls::match::KillAllNotJoinedPlayers*>(nullptr)),
       NetValues{1}},
      {"a seed that is a float", decoder(static_cast<calls::prepare::StartGame*>(nullptr)), NetValues{7.0f}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.decode(c.args, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The ranges hold what the game's own data and rules send, so honest play is never refused.
TEST(RemoteCalls, TheRangesHoldEverythingTheGameSends) {
  using calls::Damage;
  using calls::ResourceId;
  using calls::WeaponId;
  auto within = [](auto arg, auto value) { return value >= decltype(arg)::kLo && value <= decltype(arg)::kHi; };
  for (const WeaponStats& weapon : WeaponTable::All()) {
    EXPECT_TRUE(within(WeaponId{}, weapon.gunID)) << weapon.resource;
    EXPECT_TRUE(within(ResourceId{}, weapon.bulletID)) << weapon.resource;
    EXPECT_TRUE(within(Damage{}, weapon.bulletDamage)) << weapon.resource;
  }
  EXPECT_TRUE(within(WeaponId{}, WeaponTable::kLaser.gunID));
  Client client;
  ASSERT_TRUE(CoreDataManager::Init(client));
  CoreDataTables& tables = CoreDataManager::Tables(client);
  for (int id : tables.resourceData.GetIDs()) EXPECT_TRUE(within(ResourceId{}, id)) << id;
  for (int id : tables.weaponPrefab.GetIDs()) EXPECT_TRUE(within(WeaponId{}, id)) << id;
  EXPECT_TRUE(within(Damage{}, Player::kFallDamage));
  EXPECT_TRUE(within(Damage{}, ConstData::RoomDangerDamage));
  EXPECT_EQ(calls::SkinId::kHi, ConstData::SkinCount);
  EXPECT_TRUE(within(calls::Attacker{}, KillerId::MonsterMax));
  EXPECT_EQ(calls::HealPoints::kHi, ConstData::FirstAidHealPoint);
}

}  // namespace
}  // namespace gb::test
