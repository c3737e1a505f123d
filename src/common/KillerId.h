#pragma once
// The attacker passed unchanged from a hit to the die event. Positive values are player
// numbers; the rest name what killed a character.
namespace gb {

struct KillerId {
  static constexpr int Gas = -1;            // gas of a dangerous room
  static constexpr int Fall = -2;           // fell below the level
  static constexpr int NotJoined = -3;      // removed by the match controller
  static constexpr int MonsterMax = -1000;  // monsters use -1000 and below (their monsterID)

  static constexpr bool IsMonster(int killer_id) { return killer_id <= MonsterMax; }
};

}  // namespace gb
