#pragma once
// BotDodge: the shots a bot sees coming at it. A shot is a threat when its straight line
// passes within a body's width of the bot before long; a roll (which shots do not meet)
// taken sideways to that line just before it arrives dodges it. Whether the bot notices
// in time and rolls is its skill's (BotTraits::dodgeSkill, reactionTime); this only reads
// the geometry.
#include <optional>

#include "bots/BotView.h"

namespace gb {

class BotDodge {
 public:
  // A shot that passes nearer than this hits (a character's radius and the shot's).
  static constexpr float kHitWidth = 0.75f;
  // Shots further out in time than this are not worth a roll yet.
  static constexpr float kHorizon = 0.6f;

  struct Threat {
    float eta = 0.0f;    // seconds until it is nearest
    Vec2 away{0.0f};     // the roll's direction: across the shot's line, away from it
    Vec2 shotDir{0.0f};  // where the shot flies
  };
  // The soonest shot (not its own) that would hit it within `horizon` seconds.
  static std::optional<Threat> Incoming(const BotView& view, float horizon = kHorizon);
};

}  // namespace gb
