#pragma once
// RemoteCalls: every remote call of the game, declared once for each kind of object it is
// sent on, with its wire name, its arguments in order and each argument's range. Senders
// and receivers name a call only through this table (NetworkView::Send / Register), so a
// call sent or bound with another signature does not compile, and a call that arrives with
// an argument outside its range is dropped whole and counted (RemoteCallRefusals) before any
// receiver runs. The receivers' own rules (who may send it, the weapon limits) come after.
//
// The ranges hold what honest play sends, with room to spare: a range is a sanity bound on
// what a peer may say, not a rule of the game. Names, argument order and types are the wire
// format: peers and recordings of older builds depend on them.
#include <cstdint>
#include <limits>

#include "common/ConstData.h"
#include "platform/net/RemoteCall.h"
#include "platform/net/wire/Messages.h"

namespace gb::calls {

// ------------------------------------------------------------------ argument kinds

// A place in the world, or a vector between two places: a level spans at most some
// 22 rooms 28 units apart (about 620 units), and a grenade falls some 125 units in its
// fuse; anything beyond this is no place of a match.
inline constexpr std::int32_t kWorldBound = 4096;
using WorldPoint = rpc::Vector<kWorldBound>;
// A point in a target's own space where a hit landed: on or near its body.
inline constexpr std::int32_t kBodyBound = 64;
using BodyPoint = rpc::Vector<kBodyBound>;
// A direction turned into a target's own space: unit length, with room for rounding.
using BodyDirection = rpc::Vector<2>;
// The most one hit deals: the removal of a player that may not play and the fall below
// the level, 9999 each; every weapon deals far less.
inline constexpr std::int32_t kMostDamage = 9999;
using Damage = rpc::Float<0, kMostDamage>;
// Actor::DamageType: Normal (0) or Gas (1).
using DamageKind = rpc::Int<0, 1>;
// Who dealt a hit (KillerId): a player number, gas -1, a fall -2, the removal -3, or a
// monster's id, -1000 and below. Which of these a sender may claim is HitAuthority's rule.
using Attacker = rpc::Int<-1'000'000, wire::kMaxPlayerNumber>;
// Weapon ids of the weapon table (0: a hit no weapon dealt).
using WeaponId = rpc::Int<0, 65535>;
// Resource ids of the resource table: a gun's or a monster's projectile.
using ResourceId = rpc::Int<0, 65535>;
// A shooter's place in its own hit-point history when it fired (Actor::VitalsSeen).
using HistoryIndex = rpc::Int<0, std::numeric_limits<std::int32_t>::max()>;
// Rounds a dropped gun keeps: its clip and reserve, a few hundred at most.
using RoundCount = rpc::Int<0, 1'000'000>;
// The character skins, 1 to 6 (the players' colours).
using SkinId = rpc::Int<1, ConstData::SkinCount>;
// A first-aid kit's points: nothing else heals.
using HealPoints = rpc::Float<0, static_cast<std::int32_t>(ConstData::FirstAidHealPoint)>;
// Rooms of the level are numbered from 1 in creation order (RoomTile).
using TileId = rpc::Int<0, 65535>;
// Any int is a level seed (`--seed` may be negative).
using LevelSeed = rpc::Int<std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()>;

// ------------------------------------------------------------------ the calls

// On a character (Actor).
namespace character {
// damage, damage type, hit position (local), hit direction (local), attacker, the weapon
// and the shooter's place when it fired (HitSource; 0 for hits no player's weapon dealt).
using Hit = RemoteCall<"RPCHit", Damage, DamageKind, BodyPoint, BodyDirection, Attacker, WeaponId, HistoryIndex>;
using Heal = RemoteCall<"RPCHeal", HealPoints>;
using ChangeSkin = RemoteCall<"RPCChangeSkin", SkinId>;
// The character's position, the gun's weapon id, the rounds it held; to the master.
using DropGun = RemoteCall<"RPCDropGun", WorldPoint, WeaponId, RoundCount>;
}  // namespace character

// On a gun (ProjectileGun): projectile id, its damage, the muzzle's place, the direction.
namespace gun {
using FireProjectile = RemoteCall<"RPCFireProjectile", ResourceId, Damage, WorldPoint, WorldPoint>;
}  // namespace gun

// On a grenade (GrenadeBullet): where it went off.
namespace grenade {
using Explode = RemoteCall<"RPCExplode", WorldPoint>;
}  // namespace grenade

// On a monster (Mob).
namespace monster {
// projectile id, its damage (an int on this call), the muzzle's place, the aim: the way
// to the target, level, not normalised.
using FireProjectile = RemoteCall<"RPCFireProjectile", ResourceId, rpc::Int<0, kMostDamage>, WorldPoint, WorldPoint>;
// damage, hit position (local), hit direction (local), attacker.
using Hit = RemoteCall<"RPCHit", Damage, BodyPoint, BodyDirection, Attacker>;
}  // namespace monster

// On the game room's controller (GameRoomLogic), from the master.
namespace match {
using KillAllNotJoinedPlayers = RemoteCall<"RPCKillAllNotJoinedPlayers">;
// The room's tile id; true: warn, false: make it dangerous.
using DangerRoom = RemoteCall<"RPCDangerRoom", TileId, rpc::Bool>;
}  // namespace match

// On the prepare room's controller (PrepareLogic), from the master: the level's seed.
namespace prepare {
using StartGame = RemoteCall<"RPCStartGame", LevelSeed>;
}  // namespace prepare

}  // namespace gb::calls
