#pragma once
// Buff: a timed modifier record. Kept for the data it describes; nothing in the game
// creates or applies buffs yet.
namespace gb {

struct Buff {
  enum class Category { None = 0, Status = 1, Gun = 2, Bullet = 3, ActorHit = 4 };
  enum class Priority { Default = 0, Low = 100, Medium = 200, High = 300 };

  int priority = static_cast<int>(Priority::Default);
};

}  // namespace gb
