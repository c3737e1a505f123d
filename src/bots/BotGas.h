#pragma once
// BotGas: what the gas schedule means for a bot, from what its client shows: the ring
// (centre, radius, speed) and each room's danger state. A room turns Danger when the ring
// has shrunk past it, so its time left is (radius - distance) / speed; the HUD gives the
// same count. These are the facts the brain weighs when it picks where to stand and which
// way to walk.
#include <optional>

#include "bots/BotView.h"

namespace gb {

class BotGas {
 public:
  // Seconds until `room` turns Danger: 0 when it is already, never below 0.
  static float SecondsLeft(const BotView& view, const BotView::Room& room);
  // The room the bot stands in, or for a corridor the room it entered last (null: none).
  static const BotView::Room* RoomAt(const BotView& view, const Vec3& at);
  // Seconds the gas leaves the point `at`: its room's, or in a corridor the ring's own.
  static float SecondsLeftAt(const BotView& view, const Vec3& at);
  // The most seconds any room has left (0 once the gas holds every room).
  static float LongestLeft(const BotView& view);
  // Share of the level's rooms that are not yet Danger (1 before the gas came).
  static float OpenShare(const BotView& view);
  // Units of a straight walk from `from` to `to` that lie in Danger rooms: the hit points a
  // walk at `speed` would cost there, about, is this over the speed.
  static float Exposure(const BotView& view, const Vec3& from, const Vec3& to);
  // The room to hold: one that stays safe at least `margin` seconds, the longer and the
  // nearer the better, and whose way there crosses little gas. `hp` is what the bot can
  // spend on the way (a crossing that would cost more is ruled out). None when no room
  // stays safe that long.
  static const BotView::Room* BestHold(const BotView& view, const Vec3& from, float margin, float hp);
  // The room the gas reaches last (the endgame's meeting place); null without rooms.
  static const BotView::Room* LastRoom(const BotView& view);
};

}  // namespace gb
