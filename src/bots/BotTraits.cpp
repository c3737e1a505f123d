#include "bots/BotTraits.h"

#include <algorithm>
#include <cctype>

namespace gb {
namespace {

// Taste: what each personality wants, the same at every skill level.
struct Taste {
  float aggression;
  float selfPreservation;
  float itemGreed;
  bool retaliation;
  float lootSeconds;
  float zoneAggression;
  float gasLead;
  float retreatAt;
};

// The offensive bot loots briefly and then hunts; the defensive one loots longer, fights
// what comes near and holds the safe rooms; the hider loots, keeps away and waits where
// the gas comes last until the shrinking area forces the fight on it.
Taste TasteOf(BotTraits::Personality personality) {
  switch (personality) {
    case BotTraits::Personality::Offensive: return {0.9f, 0.25f, 0.6f, true, 11.0f, 0.1f, 6.5f, 0.3f};
    case BotTraits::Personality::Defensive: return {0.3f, 0.65f, 0.5f, true, 14.0f, 0.4f, 8.0f, 0.4f};
    case BotTraits::Personality::Hidensive: return {0.0f, 0.55f, 0.6f, true, 16.0f, 0.8f, 12.0f, 0.45f};
  }
  return {0.5f, 0.4f, 0.5f, true, 10.0f, 0.3f, 8.0f, 0.3f};
}

// A level-1 bot's aiming error, times the line's.
constexpr float kNoviceAimError = 1.5f;
// A novice sees that the match has come to a wait later than the others.
constexpr float kNoviceEndgameSeconds = 30.0f;

// Linear from level 1 to level 5.
float Scale(int skill, float at_one, float at_five) {
  const float t = static_cast<float>(skill - BotTraits::kMinSkill) /
                  static_cast<float>(BotTraits::kMaxSkill - BotTraits::kMinSkill);
  return at_one + (at_five - at_one) * t;
}

}  // namespace

BotTraits BotTraits::For(Personality personality, int skill) {
  BotTraits t;
  t.personality = personality;
  t.skill = std::clamp(skill, kMinSkill, kMaxSkill);
  const Taste taste = TasteOf(personality);
  t.aggression = taste.aggression;
  t.selfPreservation = taste.selfPreservation;
  t.itemGreed = taste.itemGreed;
  t.retaliation = taste.retaliation;
  t.lootSeconds = taste.lootSeconds;
  t.zoneAggression = taste.zoneAggression;
  t.gasLead = taste.gasLead;
  t.retreatAt = taste.retreatAt;
  // Skill: a level-1 bot sprays about 30 degrees around its target and needs most of a
  // second to react; a level-5 bot is within 2 degrees and reacts like a quick person.
  t.aimSkill = Scale(t.skill, 0.25f, 0.95f);
  t.aimError = Scale(t.skill, 0.35f, 0.035f);
  // A novice's aim is worse than the line from level 1 to 5 gives: the step from a first
  // match to a second is the biggest a player makes.
  if (t.skill == kMinSkill) t.aimError *= kNoviceAimError;
  t.reactionTime = Scale(t.skill, 0.9f, 0.15f);
  t.endgameSeconds = t.skill == kMinSkill ? kNoviceEndgameSeconds : BotTraits::kEndgameSeconds;
  // Seeing a shot coming and rolling out of its way is a skill: rare at level 1, the rule
  // at level 5.
  t.dodgeSkill = Scale(t.skill, 0.08f, 0.9f);
  // A weak player cuts the gas a little finer than a strong one.
  t.gasLead = taste.gasLead * Scale(t.skill, 0.85f, 1.15f);
  // Better bots also heal and dodge at the right moment rather than late.
  t.selfPreservation = std::clamp(t.selfPreservation * Scale(t.skill, 0.6f, 1.15f), 0.0f, 1.0f);
  return t;
}

std::string_view BotTraits::Name(Personality personality) {
  switch (personality) {
    case Personality::Offensive: return "offensive";
    case Personality::Defensive: return "defensive";
    case Personality::Hidensive: return "hidensive";
  }
  return "offensive";
}

bool BotTraits::Parse(std::string_view text, Personality& out) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (Personality p : {Personality::Offensive, Personality::Defensive, Personality::Hidensive}) {
    if (lower == Name(p)) {
      out = p;
      return true;
    }
  }
  return false;
}

}  // namespace gb
