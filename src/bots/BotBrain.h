#pragma once
// BotBrain: the decisions of one computer-controlled player, frame by frame, from what it
// knows (BotView) to what a person would do with the controls (BotCommand). It has no
// scene: perception and output are its controller's, so the rules can be tried on views
// made by hand.
//
// How much it wants a fight follows the match (BotAggression): loot after the drop, then
// its personality's level, rising as the safe area shrinks. Each frame, in order of
// precedence:
//   1. escape  the gas reaches its room within its lead (BotTraits::gasLead; the ring
//              gives each room's time left, BotGas): walk (and roll, in gas) to the room
//              that stays safe longest for the walk, by a way that crosses little gas;
//              a fight it is winning is finished first while there is time;
//   2. retreat losing a fight below its retreat mark: away from the enemy, to heal;
//   3. fight   a visible enemy it wants to fight (its aggression, or whoever hurt it when
//              it retaliates): keep the range of the gun held and strafe; aim with its
//              own error and reaction time and fire while the aim is on;
//   4. flee    an enemy it does not want to fight: walk away from it;
//   5. items   a pickup it can use within its greed range (the nearest gun first while it
//              has only the starting one, ammunition for a low gun, first-aid kits);
//   6. explore a room it has not been to (while looting: where the pickups are), or for
//              a hider the room that stays safe longest, held until the gas comes.
// Besides: it rolls out of the way of a shot it sees coming (by its dodge skill) and out of
// fire, reloads when its clip is empty or nobody is in sight, heals below its
// self-preservation mark when not under pressure and not in the gas, takes its best loaded
// gun and replaces a slot with a better weapon by the upgrade rule.
// All randomness comes from its own generator, so a seed gives the same bot.
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "bots/BotCommand.h"
#include "bots/BotPathing.h"
#include "bots/BotTraits.h"
#include "bots/BotView.h"
#include "common/Random.h"

namespace gb {

class BotBrain {
 public:
  enum class Goal { Idle, Escape, Retreat, Fight, Flee, Item, Explore, Hide };

  // The last gas: from BotTraits::endgameSeconds before the last room turns Danger a
  // patient bot plays the match as a wait (BotBrain.cpp, Endgame), and once the gas holds
  // every room it waits at most this long before it seeks the fight (corridors hold no gas,
  // so a wait could otherwise last for ever).
  static constexpr double kLongestGasWait = 60.0;

  BotBrain(BotTraits traits, std::uint64_t seed);

  BotCommand Think(const BotView& view, BotPathing& pathing);

  const BotTraits& Traits() const { return traits_; }
  Goal CurrentGoal() const { return goal_; }
  // The enemy it is fighting (0: none).
  int TargetId() const { return targetId_; }
  // Its wish for a fight in the last frame (BotAggression).
  float Aggression() const { return aggression_; }
  static const char* GoalName(Goal goal);

 private:
  struct Track {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    double seen = 0.0;
  };

  void ForgetMatch();
  void Observe(const BotView& view, float dt);
  const BotView::Room* RoomAt(const BotView& view) const;
  bool RoomSafe(const BotView& view, const BotView::Room& room) const;
  bool WorthStaying(const BotView& view, const BotView::Seen* target) const;
  std::optional<Vec3> EscapeGoal(const BotView& view, const BotView::Seen* target);
  bool Losing(const BotView& view, const BotView::Seen& target) const;
  const BotView::Seen* ChooseTarget(const BotView& view);
  bool WantsToFight(const BotView& view, const BotView::Seen& enemy) const;
  bool Outlasts(const BotView& view, const BotView::Seen& enemy) const;
  // Every room turns Danger within seconds: the match is settled in the gas.
  bool Endgame(const BotView& view) const;
  bool WaitedEnough(const BotView& view) const;
  const BotView::Seen* NearestThreat(const BotView& view) const;
  Vec2 AwayFrom(const BotView& view, const Vec3& from, BotPathing& pathing) const;
  float PreferredRange(const BotView& view) const;
  void Dodge(const BotView& view, BotCommand& cmd);
  std::optional<Vec3> ItemGoal(const BotView& view);
  bool Useful(const BotView& view, const BotView::SeenItem& item) const;
  Vec3 ExploreGoal(const BotView& view);
  Vec2 Aim(const BotView& view, const BotView::Seen* target, float dt);
  Vec2 FightMove(const BotView& view, const BotView::Seen& target, BotPathing& pathing, float dt);
  Vec2 WalkTo(const BotView& view, const Vec3& goal, BotPathing& pathing) const;
  void Buttons(const BotView& view, BotCommand& cmd);
  void Unstick(const BotView& view, BotCommand& cmd, float dt);
  float Noise();  // in [-1, 1], more often near 0

  BotTraits traits_;
  Random random_;
  Goal goal_ = Goal::Idle;
  double lastTime_ = -1.0;
  float lastMatchTime_ = 0.0f;
  float aggression_ = 0.0f;
  bool looting_ = true;

  // Damage and threats.
  float lastHp_ = -1.0f;
  double hurtAt_ = -100.0;  // by fire (not gas)
  bool dodgeDecided_ = false;
  // A shot seen coming: since when, and whether it was decided to roll.
  double shotSeenAt_ = -1.0;
  bool shotDecided_ = false;
  bool shotRoll_ = false;
  double gasAt_ = -100.0;    // last frame it stood in gas
  double fullGasAt_ = -1.0;  // when it first saw the gas hold every room (negative: not yet)
  // Where it saw anybody last (monsters too), and a player last.
  double enemySeenAt_ = -100.0;
  Vec3 enemySeenPos_{0.0f};
  double playerSeenAt_ = -100.0;
  Vec3 playerSeenPos_{0.0f};
  std::map<int, Track> tracks_;

  // Fighting.
  int targetId_ = 0;
  double targetSince_ = 0.0;
  float aimAngle_ = 0.0f;
  float aimNoise_ = 0.0f;
  float aimNoiseGoal_ = 0.0f;
  double aimNoiseAt_ = 0.0;
  float strafeSign_ = 1.0f;
  double strafeUntil_ = 0.0;

  // Where it goes.
  std::optional<Vec3> escapeGoal_;
  std::optional<Vec3> itemGoal_;
  double itemGoalSince_ = 0.0;
  std::optional<Vec3> exploreGoal_;
  std::optional<Vec3> holdGoal_;
  double holdCheckAt_ = 0.0;
  double escapeCheckAt_ = 0.0;
  double exploreSince_ = 0.0;
  std::set<int> visitedRooms_;

  // Buttons.
  double lastSwitchAt_ = -100.0;
  int lastReplaceOffer_ = 0;
  double calmSince_ = 0.0;

  // Getting unstuck from a wall corner.
  Vec3 stuckCheckPos_{0.0f};
  double stuckCheckAt_ = 0.0;
  double unstickUntil_ = 0.0;
  Vec2 unstickDir_{0.0f};
};

}  // namespace gb
