#include "bots/BotBrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/BotAggression.h"
#include "bots/BotDodge.h"
#include "bots/BotGas.h"
#include "characters/WeaponUpgradeRule.h"

namespace gb {
namespace {

constexpr float kPi = 3.14159265f;
// A walker covers this many units a second (the character's run speed).
constexpr float kWalkSpeed = 3.0f;
// A hider holds a room the gas leaves it at least this long.
constexpr float kHideSeconds = 25.0f;
// Projectiles fly at about this speed; the aim leads a moving target by the flight time.
constexpr float kShotSpeed = 20.0f;
// A hit point drop bigger than one gas hit in one frame is fire (or a monster).
constexpr float kGasHit = 1.0f;

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The result's y holds world z. Points closer than 1e-4 give a zero vector, which avoids a
// division by zero and means "do not move" to the callers.
Vec2 FlatDir(const Vec3& from, const Vec3& to) {
  const Vec2 d(to.x - from.x, to.z - from.z);
  const float len = glm::length(d);
  return len > 1e-4f ? d / len : Vec2(0.0f);
}

// Keeps angle differences on the short way round: turning from 3.0 to -3.0 gives -6.0, which wraps
// to about 0.28.
float WrapAngle(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

// Only shortens: a vector below length 1 keeps its length, so a gentle strafe stays gentle.
Vec2 Clamp1(const Vec2& v) {
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

}  // namespace

// Every random choice below draws from this one seeded generator, so adding or reordering a draw
// changes the bot's later choices too.
BotBrain::BotBrain(BotTraits traits, std::uint64_t seed) : traits_(traits), random_(seed, 0x5bd1e995u) {}

const char* BotBrain::GoalName(Goal goal) {
  switch (goal) {
    case Goal::Idle: return "idle";
    case Goal::Escape: return "escape";
    case Goal::Retreat: return "retreat";
    case Goal::Fight: return "fight";
    case Goal::Flee: return "flee";
    case Goal::Item: return "item";
    case Goal::Explore: return "explore";
    case Goal::Hide: return "hide";
  }
  return "idle";
}

float BotBrain::Noise() { return (random_.Value() + random_.Value()) - 1.0f; }

BotCommand BotBrain::Think(const BotView& view, BotPathing& pathing) {
  BotCommand cmd;
  if (!view.alive) {
    goal_ = Goal::Idle;
    targetId_ = 0;
    lastHp_ = -1.0f;
    fullGasAt_ = -1.0;
    return cmd;
  }
  // A match clock that went back is the next match: what it knew of the last one goes.
  if (view.matchTime + 1.0f < lastMatchTime_) ForgetMatch();
  lastMatchTime_ = view.matchTime;
  const float dt = lastTime_ < 0.0 ? 0.0f : std::clamp(static_cast<float>(view.time - lastTime_), 0.0f, 0.25f);
  lastTime_ = view.time;
  Observe(view, dt);
  aggression_ = BotAggression::Of(traits_, view);
  looting_ = BotAggression::Looting(traits_, view);

  const BotView::Seen* target = ChooseTarget(view);
  cmd.aim = Aim(view, target, dt);

  if (std::optional<Vec3> escape = EscapeGoal(view, target)) {
    goal_ = Goal::Escape;
    cmd.move = WalkTo(view, *escape, pathing);
  } else if (target != nullptr && Losing(view, *target)) {
    goal_ = Goal::Retreat;
    cmd.move = AwayFrom(view, target->position, pathing);
  } else if (target != nullptr) {
    goal_ = Goal::Fight;
    cmd.move = FightMove(view, *target, pathing, dt);
  } else if (const BotView::Seen* threat = NearestThreat(view)) {
    goal_ = Goal::Flee;
    cmd.move = AwayFrom(view, threat->position, pathing);
  } else if (std::optional<Vec3> item = ItemGoal(view)) {
    goal_ = Goal::Item;
    cmd.move = WalkTo(view, *item, pathing);
  } else {
    const Vec3 to = ExploreGoal(view);
    cmd.move = Flat(view.position, to) < 0.6f ? Vec2(0.0f) : WalkTo(view, to, pathing);
  }
  Unstick(view, cmd, dt);
  Dodge(view, cmd);
  Buttons(view, cmd);
  return cmd;
}

void BotBrain::ForgetMatch() {
  tracks_.clear();
  visitedRooms_.clear();
  escapeGoal_.reset();
  itemGoal_.reset();
  exploreGoal_.reset();
  holdGoal_.reset();
  holdCheckAt_ = escapeCheckAt_ = 0.0;
  fullGasAt_ = -1.0;
  enemySeenAt_ = playerSeenAt_ = hurtAt_ = gasAt_ = -100.0;
  targetId_ = 0;
}

// --- what it notices

void BotBrain::Observe(const BotView& view, float dt) {
  const BotView::Room* room = RoomAt(view);
  const bool in_gas = room != nullptr && room->state == BotView::Room::State::Danger;
  if (lastHp_ >= 0.0f && view.hp < lastHp_ - 0.01f) {
    const float drop = lastHp_ - view.hp;
    if (!in_gas || drop > kGasHit + 0.01f) {
      hurtAt_ = view.time;
      dodgeDecided_ = false;
    }
  }
  lastHp_ = view.hp;
  if (in_gas) gasAt_ = view.time;
  if (fullGasAt_ < 0.0 && !view.rooms.empty() && BotGas::LongestLeft(view) <= 0.0f) fullGasAt_ = view.time;

  for (const BotView::Seen& e : view.enemies) {
    Track& t = tracks_[e.id];
    if (t.seen > 0.0 && view.time - t.seen < 0.5 && dt > 0.0f) {
      const float since = static_cast<float>(view.time - t.seen);
      const Vec3 v = since > 1e-4f ? (e.position - t.position) / since : Vec3(0.0f);
      t.velocity = glm::mix(t.velocity, v, 0.5f);
    } else {
      t.velocity = Vec3(0.0f);
    }
    t.position = e.position;
    t.seen = view.time;
    enemySeenAt_ = view.time;
    enemySeenPos_ = e.position;
    if (!e.monster) {
      playerSeenAt_ = view.time;
      playerSeenPos_ = e.position;
    }
  }
  if (!view.enemies.empty()) calmSince_ = view.time;
  if (room != nullptr) visitedRooms_.insert(room->tileID);
}

// The result can be null, and callers check for it. A room that contains the position wins over
// the one recorded as current.
const BotView::Room* BotBrain::RoomAt(const BotView& view) const {
  for (const BotView::Room& r : view.rooms) {
    if (r.Contains(view.position)) return &r;
  }
  // In a corridor: the room it entered last.
  return view.FindRoom(view.currentRoom);
}

// --- the gas

// Safe to stay in (or to walk to): the gas leaves it more than the bot's lead once it is
// there.
bool BotBrain::RoomSafe(const BotView& view, const BotView::Room& room) const {
  const float walk = room.Contains(view.position) ? 0.0f : Flat(view.position, room.center) / kWalkSpeed;
  return BotGas::SecondsLeft(view, room) - walk > traits_.gasLead;
}

// A fight it is winning is worth a few more seconds at the gas edge, or a few hit points
// in the gas itself.
bool BotBrain::WorthStaying(const BotView& view, const BotView::Seen* target) const {
  if (target == nullptr || target->monster) return false;
  const float left = BotGas::SecondsLeftAt(view, view.position);
  const float d = Flat(view.position, target->position);
  const bool winning = target->hp < view.hp - 15.0f || target->hp < 25.0f;
  if (!winning || d > 10.0f) return false;
  if (left > 1.5f) return true;
  // In the gas: while the fight costs less than it has.
  return view.hp > 35.0f + (aggression_ < 0.5f ? 15.0f : 0.0f);
}

std::optional<Vec3> BotBrain::EscapeGoal(const BotView& view, const BotView::Seen* target) {
  const BotView::Room* here = RoomAt(view);
  const bool unsafe =
      here != nullptr ? !RoomSafe(view, *here) : BotGas::SecondsLeftAt(view, view.position) <= traits_.gasLead;
  if (!unsafe || WorthStaying(view, target)) {
    escapeGoal_.reset();
    return std::nullopt;
  }
  // Keep the chosen room while it stays safe, so the bot does not dither between two.
  if (escapeGoal_) {
    const BotView::Room* chosen = BotGas::RoomAt(view, *escapeGoal_);
    if (chosen != nullptr && RoomSafe(view, *chosen)) return escapeGoal_;
  }
  // Looked for again at most twice a second while nothing is found.
  if (view.time >= escapeCheckAt_) {
    if (const BotView::Room* best = BotGas::BestHold(view, view.position, traits_.gasLead, view.hp)) {
      escapeGoal_ = best->center;
      return escapeGoal_;
    }
    escapeCheckAt_ = view.time + 0.5;
  }
  // Nothing stays safe any more: the room the gas reaches last is worth its few seconds,
  // but once the gas holds everything there is nowhere to go. A fight goes on.
  escapeGoal_.reset();
  const BotView::Room* last = BotGas::LastRoom(view);
  if (target != nullptr || last == nullptr || last->Contains(view.position) || BotGas::LongestLeft(view) <= 0.0f) {
    return std::nullopt;
  }
  return last->center;
}

// --- fighting

bool BotBrain::WantsToFight(const BotView& view, const BotView::Seen& enemy) const {
  const float d = Flat(view.position, enemy.position);
  const bool hurt_lately = view.time - hurtAt_ < 3.0;
  // Monsters chase whoever they see: everybody fights one that comes close.
  if (enemy.monster) return d < 7.0f || (hurt_lately && d < 10.0f) || aggression_ > 0.8f;
  // Gas everywhere soon: the match is settled by who lasts. One who outlasts the other
  // waits and lets the gas work; of the last two the other has to push; with more left
  // everybody waits for the others to fight it out.
  if (Endgame(view)) {
    if (d < 5.0f) return true;
    if (Outlasts(view, enemy)) return false;
    return hurt_lately || view.livePlayers <= 2;
  }
  // Fighting back whoever shoots at it, even while looting.
  if (traits_.retaliation && hurt_lately) return true;
  if (looting_) return false;
  // The last few: a careful bot lets the gas and the others do the work and takes on only
  // what comes close or is weaker; once the wait in the full gas is over nobody is left to
  // do that work (two careful bots would otherwise stand apart for ever).
  if (traits_.personality == BotTraits::Personality::Defensive && view.livePlayers > 0 && view.livePlayers <= 4 &&
      !WaitedEnough(view)) {
    return d < 6.0f || enemy.hp < view.hp - 20.0f;
  }
  // The keener, the further it goes for a fight; anybody finishes off a weak enemy near.
  const float reach = 3.0f + 13.0f * aggression_;
  return d < reach || (enemy.hp < 30.0f && d < 6.0f + 8.0f * aggression_) || (hurt_lately && d < 6.0f);
}

// Breaking off: hurt below its mark while the enemy is in better shape; a bot with
// nowhere safe to go fights on.
bool BotBrain::Losing(const BotView& view, const BotView::Seen& target) const {
  if (target.monster) return view.hp < 15.0f;
  const float share = view.maxHP > 0.0f ? view.hp / view.maxHP : 1.0f;
  // With the gas about to hold everything, running only leaves it to the gas.
  return share < traits_.retreatAt && target.hp > view.hp + 20.0f && !Endgame(view);
}

const BotView::Seen* BotBrain::ChooseTarget(const BotView& view) {
  const BotView::Seen* best = nullptr;
  const BotView::Seen* current = nullptr;
  float best_d = std::numeric_limits<float>::max();
  for (const BotView::Seen& e : view.enemies) {
    // The filter runs before the current target is recognised, so a target no longer worth
    // fighting is dropped even while in view.
    if (!WantsToFight(view, e)) continue;
    const float d = Flat(view.position, e.position);
    if (e.id == targetId_) current = &e;
    if (d < best_d) {
      best_d = d;
      best = &e;
    }
  }
  // Stay on the current target unless another is much closer.
  if (current != nullptr && (best == current || Flat(view.position, current->position) < best_d / 0.6f)) {
    best = current;
  }
  if (best == nullptr) {
    targetId_ = 0;
    return nullptr;
  }
  if (best->id != targetId_) {
    targetId_ = best->id;
    // Restarts the reaction delay for the new enemy, and the zero below makes Aim draw a fresh
    // error at once.
    targetSince_ = view.time;
    aimNoiseAt_ = 0.0;
  }
  return best;
}

// With the whole level in gas (or nearly), whoever has more hit points (and kits) left wins
// a wait: the gas takes the other first. A keen bot wants a bigger lead before it stops
// pushing.
// The waiting lasts while the gas is still doing the work; long after the last room went
// (the gas does not reach into corridors), everybody seeks the fight again.
bool BotBrain::Endgame(const BotView& view) const {
  return traits_.patient && BotGas::LongestLeft(view) <= traits_.endgameSeconds && !WaitedEnough(view);
}

bool BotBrain::WaitedEnough(const BotView& view) const {
  return fullGasAt_ >= 0.0 && view.time - fullGasAt_ > kLongestGasWait;
}

bool BotBrain::Outlasts(const BotView& view, const BotView::Seen& enemy) const {
  if (enemy.monster || !Endgame(view)) return false;
  const float lead = traits_.personality == BotTraits::Personality::Offensive ? 30.0f : 10.0f;
  return view.hp + ConstData::FirstAidHealPoint * static_cast<float>(view.firstAid) > enemy.hp + lead;
}

const BotView::Seen* BotBrain::NearestThreat(const BotView& view) const {
  // Waiting out the gas: keep away from an enemy it outlasts.
  const BotView::Seen* outlasted = nullptr;
  float nearest_outlasted = 12.0f;
  for (const BotView::Seen& e : view.enemies) {
    const float d = Flat(view.position, e.position);
    if (d < nearest_outlasted && Outlasts(view, e)) {
      nearest_outlasted = d;
      outlasted = &e;
    }
  }
  if (outlasted != nullptr) return outlasted;
  if (aggression_ > 0.5f) return nullptr;
  // While looting it minds its own business unless shot at.
  if (looting_ && view.time - hurtAt_ > 3.0) return nullptr;
  const BotView::Seen* nearest = nullptr;
  float best = traits_.personality == BotTraits::Personality::Hidensive ? 12.0f : 6.0f;
  for (const BotView::Seen& e : view.enemies) {
    const float d = Flat(view.position, e.position);
    if (d < best) {
      best = d;
      nearest = &e;
    }
  }
  return nearest;
}

// Away from a point, by the way that leads there (round walls), into rooms that the gas
// does not reach soon when it can.
Vec2 BotBrain::AwayFrom(const BotView& view, const Vec3& from, BotPathing& pathing) const {
  const Vec2 away = -FlatDir(view.position, from);
  Vec3 best = view.position + Vec3(away.x, 0.0f, away.y) * 6.0f;
  float best_left = BotGas::SecondsLeftAt(view, best);
  // Turned a little either way when straight away leads into the gas.
  for (const float turn : {0.5f, -0.5f}) {
    if (best_left > traits_.gasLead) break;
    const float c = std::cos(turn), s = std::sin(turn);
    const Vec2 dir(away.x * c - away.y * s, away.x * s + away.y * c);
    const Vec3 to = view.position + Vec3(dir.x, 0.0f, dir.y) * 6.0f;
    const float left = BotGas::SecondsLeftAt(view, to);
    if (left > best_left) {
      best_left = left;
      best = to;
    }
  }
  return WalkTo(view, best, pathing);
}

// A zero result means no shot this frame. The held angle still turns towards the target meanwhile,
// so the bot is lined up by the time it may fire.
Vec2 BotBrain::Aim(const BotView& view, const BotView::Seen* target, float dt) {
  if (target == nullptr) return Vec2(0.0f);
  const Track& track = tracks_[target->id];
  const float d = Flat(view.position, target->position);
  // A target 10 units off moving at 4 units/s is led by 2 units at an aimSkill of 1, and by only 1
  // unit at 0.5.
  const Vec3 lead = track.velocity * (d / kShotSpeed) * traits_.aimSkill;
  const Vec2 dir = FlatDir(view.position, target->position + lead);
  const float true_angle = std::atan2(dir.y, dir.x);
  // The bot's own error drifts: a new offset every few tenths of a second, reached smoothly.
  if (view.time >= aimNoiseAt_) {
    aimNoiseGoal_ = Noise() * traits_.aimError;
    aimNoiseAt_ = view.time + 0.25 + 0.3 * random_.Value();
  }
  // Closes part of the gap each frame, 16% at a 0.02 s step; the cap at 1 prevents overshooting on
  // long steps.
  aimNoise_ += (aimNoiseGoal_ - aimNoise_) * std::min(1.0f, dt * 8.0f);
  const float wanted = true_angle + aimNoise_;
  // True only in the frame the target was chosen: the aim starts up to 45 degrees off to either
  // side and has to be brought round.
  if (view.time - targetSince_ < 1e-6) aimAngle_ = true_angle + kPi * 0.5f * (random_.Value() - 0.5f);
  // The turn rate runs from 3 rad/s at aimSkill 0 to 18 at 1, which is 0.36 rad in a 0.02 s step.
  const float turn = (3.0f + 15.0f * traits_.aimSkill) * dt;
  aimAngle_ = WrapAngle(aimAngle_ + std::clamp(WrapAngle(wanted - aimAngle_), -turn, turn));

  const bool reacted = view.time - targetSince_ >= traits_.reactionTime;
  // Measured against the true angle without the bot's error, within about 29 degrees. The shot
  // itself goes along the held angle, error included.
  const bool on_target = std::fabs(WrapAngle(aimAngle_ - true_angle)) < 0.5f;
  if (!reacted || !on_target || !target->clearShot || d > BotTraits::kViewRange) return Vec2(0.0f);
  return Vec2(std::cos(aimAngle_), std::sin(aimAngle_));
}

// The range each gun is best at: the shotgun close, the rifle far.
float BotBrain::PreferredRange(const BotView& view) const {
  float range = 6.0f;
  switch (view.slotGuns[static_cast<std::size_t>(std::clamp(view.currentSlot, 0, ConstData::MaxGuns - 1))]) {
    case 2: range = 9.0f; break;
    case 3: range = 3.5f; break;
    case 4: range = 8.0f; break;
    case 5: range = 5.0f; break;
    case 6: range = 7.0f; break;
    default: break;
  }
  if (traits_.personality != BotTraits::Personality::Offensive) range += 2.0f;
  return range;
}

Vec2 BotBrain::FightMove(const BotView& view, const BotView::Seen& target, BotPathing& pathing, float dt) {
  const float d = Flat(view.position, target.position);
  const float preferred = PreferredRange(view);
  // Round the wall first when one stands between.
  if (d > preferred + 1.5f || !target.clearShot) return WalkTo(view, target.position, pathing);
  const Vec2 to = FlatDir(view.position, target.position);
  Vec2 move(0.0f);
  if (d < preferred - 1.5f) move -= to;
  if (view.time >= strafeUntil_) {
    strafeSign_ = random_.Value() < 0.5f ? -1.0f : 1.0f;
    strafeUntil_ = view.time + 0.6 + 1.0 * random_.Value();
  }
  // Better bots keep moving sideways, which spoils the other side's aim.
  const float strafe = 0.3f + 0.7f * traits_.aimSkill;
  move += Vec2(-to.y, to.x) * strafeSign_ * strafe;
  return Clamp1(move);
}

// --- items and exploring

bool BotBrain::Useful(const BotView& view, const BotView::SeenItem& item) const {
  switch (item.kind) {
    case BotView::SeenItem::Kind::FirstAid: return view.firstAid < ConstData::FirstAidMaxCount;
    // Ammo is wanted up to two clips but at least 30 rounds: a clip of 10 gives 30, a clip of 40
    // gives 80. With slot 0 in hand it is not wanted.
    case BotView::SeenItem::Kind::Ammo: return view.currentSlot != 0 && view.reserve < std::max(30, 2 * view.clipSize);
    case BotView::SeenItem::Kind::Weapon: {
      for (std::size_t i = 0; i < view.slotGuns.size(); ++i) {
        // A gun already carried is worth taking only for its rounds, so this returns before the
        // free-slot and upgrade checks.
        if (view.slotGuns[i] == item.itemID) return i != 0 && view.slotAmmo[i] < 60;
      }
      // Slot 0 is left out of the search for a free slot; only when the others are full does the
      // upgrade rule decide.
      for (std::size_t i = 1; i < view.slotGuns.size(); ++i) {
        if (view.slotGuns[i] == 0) return true;
      }
      return WeaponUpgradeRule::SlotFor(view.slotGuns, item.itemID) >= 0;
    }
  }
  return false;
}

std::optional<Vec3> BotBrain::ItemGoal(const BotView& view) {
  // While looting it walks for anything it sees; later as far as its greed goes.
  const float reach = looting_ ? BotTraits::kViewRange : 5.0f + 20.0f * traits_.itemGreed;
  const bool armed = BotAggression::Armed(view);
  // Drop a goal that is gone (taken by someone) or that takes too long.
  if (itemGoal_) {
    bool still_there = false;
    for (const BotView::SeenItem& it : view.items) {
      if (Flat(it.position, *itemGoal_) < 0.5f && Useful(view, it)) still_there = true;
    }
    if (!still_there || view.time - itemGoalSince_ > 12.0) itemGoal_.reset();
  }
  if (itemGoal_) return itemGoal_;
  const BotView::SeenItem* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const BotView::SeenItem& it : view.items) {
    const float d = Flat(view.position, it.position);
    if (d > reach || !Useful(view, it)) continue;
    bool in_unsafe_room = false;
    for (const BotView::Room& r : view.rooms) {
      if (r.Contains(it.position) && !RoomSafe(view, r)) in_unsafe_room = true;
    }
    if (in_unsafe_room) continue;
    // A gun first while it has only the starting one.
    const float weapon_weight = armed ? 0.7f : 0.35f;
    const float score = it.kind == BotView::SeenItem::Kind::Weapon ? d * weapon_weight : d;
    if (score < best_score) {
      best_score = score;
      best = &it;
    }
  }
  if (best == nullptr) return std::nullopt;
  itemGoal_ = best->position;
  itemGoalSince_ = view.time;
  return itemGoal_;
}

Vec3 BotBrain::ExploreGoal(const BotView& view) {
  // The gas holds everything: it stays put and lets the gas and the others work, until
  // only one other is left or the wait has gone on too long; then it seeks the other
  // where it saw a player last, or where the gas came last, where the other goes too.
  // Monsters are no guide to the other: monsters that do not leave their rooms held two
  // bots by them in corridors, out of the gas's reach, for as long as the match ran.
  if (BotGas::LongestLeft(view) <= 0.0f) {
    if (traits_.patient && view.livePlayers > 2 && !WaitedEnough(view)) {
      goal_ = Goal::Hide;
      return view.position;
    }
    goal_ = Goal::Explore;
    if (view.time - playerSeenAt_ < 6.0 && Flat(view.position, playerSeenPos_) > 1.5f) return playerSeenPos_;
    const BotView::Room* last = BotGas::LastRoom(view);
    if (last != nullptr && !last->Contains(view.position)) return last->center;
  }
  // A keen bot hunts where it last saw somebody.
  if (aggression_ > 0.5f && view.time - enemySeenAt_ < 6.0 && Flat(view.position, enemySeenPos_) > 1.5f) {
    goal_ = Goal::Explore;
    return enemySeenPos_;
  }
  // After the looting a hider holds the nearby room that stays safe longest, and a
  // defensive bot does so once the gas has taken part of the level.
  const bool holds = traits_.personality == BotTraits::Personality::Hidensive ||
                     (traits_.personality == BotTraits::Personality::Defensive && BotGas::OpenShare(view) < 0.8f);
  if (holds && !looting_) {
    // Weighing every room's way is dear: once a second is plenty for a place to wait.
    if (view.time >= holdCheckAt_) {
      holdCheckAt_ = view.time + 1.0;
      const float margin =
          traits_.personality == BotTraits::Personality::Hidensive ? kHideSeconds : traits_.gasLead + 10.0f;
      const BotView::Room* best = BotGas::BestHold(view, view.position, margin, view.hp);
      if (best == nullptr) {
        holdGoal_.reset();
      } else if (!holdGoal_ || !best->Contains(*holdGoal_)) {
        const Vec2 jitter = random_.InsideUnitCircle() * (std::min(best->halfExtent.x, best->halfExtent.y) * 0.6f);
        holdGoal_ = best->center + Vec3(jitter.x, 0.0f, jitter.y);
      }
    }
    if (holdGoal_) {
      goal_ = Goal::Hide;
      return *holdGoal_;
    }
  }
  goal_ = Goal::Explore;
  bool reached = exploreGoal_ && Flat(view.position, *exploreGoal_) < 1.5f;
  bool stale = view.time - exploreSince_ > 20.0;
  if (exploreGoal_ && !reached && !stale) {
    for (const BotView::Room& r : view.rooms) {
      if (r.Contains(*exploreGoal_) && !RoomSafe(view, r)) stale = true;
    }
  }
  if (!exploreGoal_ || reached || stale) {
    // A safe room it has not been to, the nearer the better; any safe room once it has
    // seen them all.
    std::vector<const BotView::Room*> choices;
    for (const BotView::Room& r : view.rooms) {
      if (RoomSafe(view, r) && visitedRooms_.count(r.tileID) == 0) choices.push_back(&r);
    }
    if (choices.empty()) {
      visitedRooms_.clear();
      for (const BotView::Room& r : view.rooms) {
        if (RoomSafe(view, r) && !r.Contains(view.position)) choices.push_back(&r);
      }
    }
    if (choices.empty()) {
      exploreGoal_ = view.dangerCenter;
    } else {
      std::sort(choices.begin(), choices.end(), [&](const BotView::Room* a, const BotView::Room* b) {
        return Flat(view.position, a->center) < Flat(view.position, b->center);
      });
      // Mostly one of the nearest three, now and then any.
      const int pick = random_.Value() < 0.8f ? random_.Range(0, std::min<int>(3, static_cast<int>(choices.size())))
                                              : random_.Range(0, static_cast<int>(choices.size()));
      const BotView::Room& r = *choices[static_cast<std::size_t>(pick)];
      const Vec2 jitter = random_.InsideUnitCircle() * (std::min(r.halfExtent.x, r.halfExtent.y) * 0.5f);
      exploreGoal_ = r.center + Vec3(jitter.x, 0.0f, jitter.y);
    }
    exploreSince_ = view.time;
  }
  return *exploreGoal_;
}

// Only the next corner of the path is used, so this has to be asked again each frame as the bot
// moves.
Vec2 BotBrain::WalkTo(const BotView& view, const Vec3& goal, BotPathing& pathing) const {
  const Vec3 corner = pathing.NextCorner(view.position, goal);
  return FlatDir(view.position, corner);
}

// --- when stuck against a wall, walk a random way for a moment

void BotBrain::Unstick(const BotView& view, BotCommand& cmd, float dt) {
  // For 0.8 s the random direction overrides whatever Think chose, long enough to get clear of the
  // wall.
  if (view.time < unstickUntil_) {
    cmd.move = unstickDir_;
    return;
  }
  // A fight is exempt, as strafing about one spot is normal there. Standing still on purpose is no
  // sign of being stuck either, so the check restarts in both cases.
  const bool trying = glm::length(cmd.move) > 0.5f && goal_ != Goal::Fight;
  if (!trying) {
    stuckCheckAt_ = view.time;
    stuckCheckPos_ = view.position;
    return;
  }
  if (view.time - stuckCheckAt_ < 1.5) return;
  // Less than 0.4 units gained in 1.5 s of trying counts as stuck.
  if (Flat(view.position, stuckCheckPos_) < 0.4f) {
    const float a = random_.Range(0.0f, 2.0f * kPi);
    unstickDir_ = Vec2(std::cos(a), std::sin(a));
    unstickUntil_ = view.time + 0.8;
    // The explore and item goals are dropped so that a new choice can be made; the escape goal
    // stays, since safety still lies there.
    exploreGoal_.reset();
    itemGoal_.reset();
    cmd.move = unstickDir_;
  }
  stuckCheckAt_ = view.time;
  stuckCheckPos_ = view.position;
}

// --- a shot seen coming: noticed after half its reaction time, then one decision (by its
// dodge skill) whether to roll across its line just before it arrives.

void BotBrain::Dodge(const BotView& view, BotCommand& cmd) {
  constexpr float kNoticeHorizon = 1.0f;
  constexpr float kRollBefore = 0.3f;
  const std::optional<BotDodge::Threat> threat = BotDodge::Incoming(view, kNoticeHorizon);
  if (!threat) {
    shotSeenAt_ = -1.0;
    shotDecided_ = false;
    return;
  }
  if (shotSeenAt_ < 0.0) shotSeenAt_ = view.time;
  if (!view.rollReady || view.rolling) return;
  if (view.time - shotSeenAt_ < 0.5 * traits_.reactionTime) return;
  if (!shotDecided_) {
    shotDecided_ = true;
    shotRoll_ = random_.Value() < traits_.dodgeSkill;
  }
  if (!shotRoll_ || threat->eta > kRollBefore) return;
  cmd.move = threat->away;
  cmd.roll = true;
  // The next shot is a decision of its own.
  shotDecided_ = false;
  shotSeenAt_ = -1.0;
}

// --- the buttons

void BotBrain::Buttons(const BotView& view, BotCommand& cmd) {
  const bool under_pressure = targetId_ != 0 || view.time - hurtAt_ < 2.0;
  const float share = view.maxHP > 0.0f ? view.hp / view.maxHP : 1.0f;

  // Reload: an empty clip at once; a part-empty one when nobody is around.
  if (!view.reloading && view.reserve > 0 && view.clipSize > 0) {
    const bool empty = view.clip == 0;
    const bool calm = view.time - calmSince_ > 1.5 && view.clip < view.clipSize;
    if (empty || (calm && !under_pressure)) cmd.reload = true;
  }

  // First aid below the mark, when it is not in the middle of a fight (or is dying), and
  // once out of the gas rather than in it while the gas has anywhere left to leave to.
  const float heal_at = 0.25f + 0.6f * traits_.selfPreservation;
  const bool in_gas = view.time - gasAt_ < 0.05 && BotGas::OpenShare(view) > 0.0f;
  if (view.firstAid > 0 && view.firstAidReady && view.hp <= view.maxHP - 0.8f * ConstData::FirstAidHealPoint &&
      share < heal_at && ((!under_pressure && !in_gas) || share < 0.3f)) {
    cmd.firstAid = true;
  }

  // Roll out of fire: once per hit, with a chance that grows with self-preservation.
  if (view.rollReady && !view.rolling && !cmd.roll) {
    if (view.time - hurtAt_ < 0.3 && !dodgeDecided_) {
      dodgeDecided_ = true;
      if (random_.Value() < 0.2f + 0.7f * traits_.selfPreservation) {
        Vec2 side = cmd.move;
        if (targetId_ != 0) {
          const Track& t = tracks_[targetId_];
          const Vec2 to = FlatDir(view.position, t.position);
          side = Vec2(-to.y, to.x) * strafeSign_;
        }
        if (glm::length(side) > 0.5f) {
          cmd.move = glm::normalize(side);
          cmd.roll = true;
        }
      }
    } else if (goal_ == Goal::Escape && glm::length(cmd.move) > 0.5f) {
      // Out of the gas faster.
      const BotView::Room* here = RoomAt(view);
      if (here != nullptr && here->state == BotView::Room::State::Danger) cmd.roll = true;
    }
  }

  // The best loaded gun: a higher weapon id is a better weapon.
  int best = view.currentSlot;
  for (int i = 0; i < static_cast<int>(view.slotGuns.size()); ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (view.slotGuns[s] == 0 || view.slotAmmo[s] <= 0) continue;
    const auto b = static_cast<std::size_t>(best);
    if (view.slotAmmo[b] <= 0 || view.slotGuns[s] > view.slotGuns[b]) best = i;
  }
  if (best != view.currentSlot && !view.reloading && view.time - lastSwitchAt_ > 1.0) {
    cmd.switchSlot = best;
    lastSwitchAt_ = view.time;
  }

  // Standing on a better weapon with every slot full.
  if (view.replaceOffer != 0 && view.replaceOffer != lastReplaceOffer_) {
    cmd.replaceSlot = WeaponUpgradeRule::SlotFor(view.slotGuns, view.replaceOffer);
  }
  lastReplaceOffer_ = view.replaceOffer;
}

}  // namespace gb
