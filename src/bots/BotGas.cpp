/*
 * Answers questions about gas from one view, keeping no state between calls. SecondsLeft turns the
 * ring and a room's state into a time, on which the point, longest and hold queries build.
 * BestHold weighs that time against the walk and the gas that Exposure samples along it.
 */
#include "bots/BotGas.h"

#include <algorithm>
#include <limits>

namespace gb {
namespace {

// A walker's speed in units a second: one unit of gas walked costs about a third of a hit
// point (1 hit point a second).
constexpr float kWalkSpeed = 3.0f;
constexpr float kSampleStep = 1.0f;
// A warned room turns Danger at most this long after the warning.
constexpr float kWarnedSeconds = 20.0f;

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

float BotGas::SecondsLeft(const BotView& view, const BotView::Room& room) {
  if (room.state == BotView::Room::State::Danger) return 0.0f;
  // The floor avoids dividing by zero; a ring that stands still gives a very long time instead.
  const float speed = std::max(view.dangerSpeed, 1e-3f);
  // A warning can only shorten the ring's estimate: with 12 s by the ring and 15 s since the
  // warning, 5 s are left.
  const float left = std::max(0.0f, (view.dangerRadius - room.distanceToDangerCenter) / speed);
  return room.state == BotView::Room::State::PreDanger ? std::min(left, std::max(0.0f, kWarnedSeconds - room.warnedFor))
                                                       : left;
}

const BotView::Room* BotGas::RoomAt(const BotView& view, const Vec3& at) {
  for (const BotView::Room& r : view.rooms) {
    if (r.Contains(at)) return &r;
  }
  return nullptr;
}

float BotGas::SecondsLeftAt(const BotView& view, const Vec3& at) {
  if (const BotView::Room* room = RoomAt(view, at)) return SecondsLeft(view, *room);
  const float speed = std::max(view.dangerSpeed, 1e-3f);
  return std::max(0.0f, (view.dangerRadius - Flat(at, view.dangerCenter)) / speed);
}

float BotGas::LongestLeft(const BotView& view) {
  float longest = 0.0f;
  for (const BotView::Room& r : view.rooms) longest = std::max(longest, SecondsLeft(view, r));
  return longest;
}

float BotGas::OpenShare(const BotView& view) {
  // Without rooms nothing is closed, and the division below would be by zero.
  if (view.rooms.empty()) return 1.0f;
  int open = 0;
  for (const BotView::Room& r : view.rooms) open += r.state != BotView::Room::State::Danger ? 1 : 0;
  return static_cast<float>(open) / static_cast<float>(view.rooms.size());
}

float BotGas::Exposure(const BotView& view, const Vec3& from, const Vec3& to) {
  const float length = Flat(from, to);
  // The start is not sampled but the end is, so even a walk shorter than one step tests its
  // destination. Points outside every room count as free of gas.
  const int steps = std::max(1, static_cast<int>(length / kSampleStep));
  float in_gas = 0.0f;
  for (int i = 1; i <= steps; ++i) {
    const Vec3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps));
    const BotView::Room* room = RoomAt(view, p);
    if (room != nullptr && room->state == BotView::Room::State::Danger) in_gas += length / static_cast<float>(steps);
  }
  return in_gas;
}

const BotView::Room* BotGas::BestHold(const BotView& view, const Vec3& from, float margin, float hp) {
  const BotView::Room* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const BotView::Room& r : view.rooms) {
    const float walk = r.Contains(from) ? 0.0f : Flat(from, r.center) / kWalkSpeed;
    const float left = SecondsLeft(view, r) - walk;
    if (left < margin) continue;
    const float cost = Exposure(view, from, r.center) / kWalkSpeed;
    // Cost is in seconds of gas, about one hit point each, so the way must leave over a fifth of
    // `hp`; at zero `hp` every room is ruled out.
    if (cost >= hp * 0.8f) continue;
    // A second of walking against a second of safety bought, and gas at a premium.
    const float score = walk - 0.35f * std::min(left, margin + 30.0f) + 4.0f * cost;
    // Lowest score wins. With margin 10 and no gas, a 5 s walk to 60 s of safety scores 5 - 0.35 *
    // 40 = -9 and beats staying put with 20 s, at -7.
    if (score < best_score) {
      best_score = score;
      best = &r;
    }
  }
  return best;
}

const BotView::Room* BotGas::LastRoom(const BotView& view) {
  const BotView::Room* best = nullptr;
  for (const BotView::Room& r : view.rooms) {
    if (best == nullptr || r.distanceToDangerCenter < best->distanceToDangerCenter) best = &r;
  }
  return best;
}

}  // namespace gb
