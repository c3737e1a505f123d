#pragma once
// How hard the computer-controlled players are: a player's setting (the menu's settings,
// `--difficulty` on `gasbound play` and `gasbound match`). The bots turn it into skill
// levels and reaction times (bots/BotDifficulty).
#include <string_view>

namespace gb {

enum class Difficulty { Easy = 0, Normal = 1, Hard = 2 };

struct DifficultyName {
  static constexpr int kCount = 3;
  // "easy", "normal", "hard".
  static std::string_view Of(Difficulty difficulty);
  // "Easy", "Normal", "Hard": as the settings show it.
  static std::string_view Shown(Difficulty difficulty);
  // Any case of the names above; false for anything else.
  static bool Parse(std::string_view text, Difficulty& out);
  // A stored number: out of range gives Normal.
  static Difficulty FromInt(int value);
};

}  // namespace gb
