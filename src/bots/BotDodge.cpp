#include "bots/BotDodge.h"

namespace gb {

std::optional<BotDodge::Threat> BotDodge::Incoming(const BotView& view, float horizon) {
  std::optional<Threat> soonest;
  const Vec2 me(view.position.x, view.position.z);
  for (const BotView::SeenShot& shot : view.shots) {
    if (shot.own) continue;
    const float speed2 = glm::dot(shot.velocity, shot.velocity);
    if (speed2 < 1e-4f) continue;
    const Vec2 rel = Vec2(shot.position.x, shot.position.z) - me;  // from the bot to the shot
    const float eta = -glm::dot(rel, shot.velocity) / speed2;
    if (eta <= 0.0f || eta > horizon) continue;  // flying away, or not soon
    const Vec2 nearest = rel + shot.velocity * eta;
    if (glm::length(nearest) > kHitWidth) continue;
    if (soonest && soonest->eta <= eta) continue;
    Threat t;
    t.eta = eta;
    t.shotDir = shot.velocity / std::sqrt(speed2);
    Vec2 across(-t.shotDir.y, t.shotDir.x);
    // Away from the line: the side the bot already stands on (either side when dead on).
    if (glm::dot(across, -nearest) < 0.0f) across = -across;
    t.away = across;
    soonest = t;
  }
  return soonest;
}

}  // namespace gb
