/*
 * Turns a difficulty and a seat into a bot's traits: the seat picks a skill level from the
 * difficulty's preset, whose factors then scale that level's reaction time and dodge skill.
 */
#include "bots/BotDifficulty.h"

#include <array>

namespace gb {
namespace {

struct Preset {
  std::array<int, 3> levels;  // cycled over the seats
  float reaction;             // times the level's reaction time
  float dodge;                // times the level's dodge skill
};

const Preset& PresetOf(Difficulty difficulty) {
  static const Preset kEasy{{1, 1, 1}, 1.6f, 0.4f};
  static const Preset kNormal{{1, 1, 2}, 1.4f, 0.6f};
  static const Preset kHard{{4, 5, 5}, 1.0f, 1.0f};
  switch (difficulty) {
    case Difficulty::Easy: return kEasy;
    case Difficulty::Normal: return kNormal;
    case Difficulty::Hard: return kHard;
  }
  // A value that no case handles plays as Normal.
  return kNormal;
}

}  // namespace

int BotDifficulty::Level(Difficulty difficulty, int seat) {
  const Preset& p = PresetOf(difficulty);
  const auto n = static_cast<int>(p.levels.size());
  // The second modulo keeps a negative seat in range: on Normal, seat 5 gives index 2 and so level
  // 2, and seat -1 does too.
  return p.levels[static_cast<std::size_t>(((seat % n) + n) % n)];
}

BotTraits BotDifficulty::Traits(BotTraits::Personality personality, Difficulty difficulty, int seat) {
  const Preset& p = PresetOf(difficulty);
  BotTraits t = BotTraits::For(personality, Level(difficulty, seat));
  t.reactionTime *= p.reaction;
  t.dodgeSkill *= p.dodge;
  return t;
}

}  // namespace gb
