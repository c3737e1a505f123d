#pragma once
// The attacker passed unchanged from a hit to the die event. Positive values are player
// numbers; the rest name what killed a character.
namespace gb::KillerId {

inline constexpr int Gas = -1;          // gas of a dangerous room
inline constexpr int Fall = -2;         // fell below the level
inline constexpr int NotJoined = -3;    // removed by the match controller
inline constexpr int MonsterMax = -1000;  // monsters use -1000 and below (their monsterID)

inline constexpr bool IsMonster(int killer_id) { return killer_id <= MonsterMax; }

}  // namespace gb::KillerId
