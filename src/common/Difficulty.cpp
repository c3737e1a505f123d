/*
 * Converts a difficulty to and from text and stored numbers. Parse compares against Of, so a name
 * changed there changes what is accepted, and Parse and FromInt both rely on the enum values
 * running from 0 to kCount - 1.
 */
#include "common/Difficulty.h"

#include <cctype>
#include <string>

namespace gb {

std::string_view DifficultyName::Of(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy: return "easy";
    case Difficulty::Normal: return "normal";
    case Difficulty::Hard: return "hard";
  }
  return "normal";
}

std::string_view DifficultyName::Shown(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy: return "Easy";
    case Difficulty::Normal: return "Normal";
    case Difficulty::Hard: return "Hard";
  }
  return "Normal";
}

bool DifficultyName::Parse(std::string_view text, Difficulty& out) {
  std::string lower(text);
  // tolower is undefined for negative values, which bytes above 0x7f would give where char is
  // signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < kCount; ++i) {
    const auto d = static_cast<Difficulty>(i);
    if (lower == Of(d)) {
      out = d;
      return true;
    }
  }
  return false;
}

Difficulty DifficultyName::FromInt(int value) {
  return value >= 0 && value < kCount ? static_cast<Difficulty>(value) : Difficulty::Normal;
}

}  // namespace gb
