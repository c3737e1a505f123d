/*
 * Turns one frame's view of the game into one bot command. Think first updates its memory of
 * damage, enemies and rooms, then picks a target and aims, then lets the first urgent need steer
 * the legs: gas, fight, flight, item, and at last exploring or hiding. Aiming does not depend on
 * that choice, so a bot can shoot while it runs from the gas. Unsticking and the buttons come
 * last, because they read the chosen goal and may replace the move. Goals, timers and enemy tracks
 * persist between calls, which keeps the bot from changing its mind every frame.
 */
#include "bots/BotBrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/WeaponUpgradeRule.h"

namespace gb {
namespace {

constexpr float kPi = 3.14159265f;
// Seconds the gas is kept ahead: a room counts as unsafe when the circle will pass it
// within this time (warned rooms are unsafe anyway).
constexpr float kGasLeadSeconds = 12.0f;
// Hiders leave about twice as early: at a shrink speed of 0.5 the margin is 12.5 units instead of
// 6.
constexpr float kHiderGasLeadSeconds = 25.0f;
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
    // A negative value marks "no earlier reading", so the first frame of a new life is not
    // compared with the old hit points.
    lastHp_ = -1.0f;
    return cmd;
  }
  // The first call has no earlier time and gets 0; after a long gap the step is cut to 0.25 s, so
  // the aim cannot swing through a huge turn.
  const float dt = lastTime_ < 0.0 ? 0.0f : std::clamp(static_cast<float>(view.time - lastTime_), 0.0f, 0.25f);
  lastTime_ = view.time;
  Observe(view, dt);

  const BotView::Seen* target = ChooseTarget(view);
  // Aim must follow ChooseTarget in the same frame, because it compares the time with the
  // targetSince_ set there.
  cmd.aim = Aim(view, target, dt);

  // Gas outranks a fight: the target keeps being aimed at, but the legs go to safety.
  if (std::optional<Vec3> escape = EscapeGoal(view)) {
    goal_ = Goal::Escape;
    cmd.move = WalkTo(view, *escape, pathing);
  } else if (target != nullptr) {
    goal_ = Goal::Fight;
    cmd.move = FightMove(view, *target, pathing, dt);
  } else if (const BotView::Seen* threat = NearestThreat(view)) {
    goal_ = Goal::Flee;
    // Flight heads for a point 6 units straight away from the threat, worked out anew each frame;
    // the pathing deals with walls on the way.
    const Vec2 away = -FlatDir(view.position, threat->position);
    const Vec3 to = view.position + Vec3(away.x, 0.0f, away.y) * 6.0f;
    cmd.move = WalkTo(view, to, pathing);
  } else if (std::optional<Vec3> item = ItemGoal(view)) {
    goal_ = Goal::Item;
    cmd.move = WalkTo(view, *item, pathing);
  } else {
    // ExploreGoal sets goal_ itself, since it may end in either Explore or Hide.
    const Vec3 to = ExploreGoal(view);
    // Within 0.6 units the bot stands still, which lets a hider wait in its room instead of
    // jittering about the centre.
    cmd.move = Flat(view.position, to) < 0.6f ? Vec2(0.0f) : WalkTo(view, to, pathing);
  }
  // Both calls read goal_, so they come after the choice above. Buttons is last because a dodge
  // roll replaces even an unstick move.
  Unstick(view, cmd, dt);
  Buttons(view, cmd);
  return cmd;
}

// --- what it notices

void BotBrain::Observe(const BotView& view, float dt) {
  const BotView::Room* room = RoomAt(view);
  const bool in_gas = room != nullptr && room->state == BotView::Room::State::Danger;
  if (lastHp_ >= 0.0f && view.hp < lastHp_ - 0.01f) {
    const float drop = lastHp_ - view.hp;
    // Inside the gas a small loss is put down to the gas: 50 to 49 is ignored, 50 to 47 counts as
    // a hit. Outside it every loss over 0.01 counts.
    if (!in_gas || drop > kGasHit + 0.01f) {
      hurtAt_ = view.time;
      // Each new hit allows one new dodge decision in Buttons.
      dodgeDecided_ = false;
    }
  }
  lastHp_ = view.hp;

  for (const BotView::Seen& e : view.enemies) {
    Track& t = tracks_[e.id];
    // Speed is measured only between sightings less than half a second apart; across a longer gap
    // the straight line between two positions says little about the current movement.
    if (t.seen > 0.0 && view.time - t.seen < 0.5 && dt > 0.0f) {
      const float since = static_cast<float>(view.time - t.seen);
      const Vec3 v = since > 1e-4f ? (e.position - t.position) / since : Vec3(0.0f);
      // Half old, half new, to smooth jumps: from rest, two readings of 4 give 2 and then 3.
      t.velocity = glm::mix(t.velocity, v, 0.5f);
    } else {
      t.velocity = Vec3(0.0f);
    }
    t.position = e.position;
    t.seen = view.time;
    enemySeenAt_ = view.time;
    enemySeenPos_ = e.position;
  }
  // Moves along while anyone is in view, so the time since calmSince_ is how long the view has
  // been empty.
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

float BotBrain::GasMargin() const {
  const float lead = traits_.personality == BotTraits::Personality::Hidensive ? kHiderGasLeadSeconds : kGasLeadSeconds;
  return lead;
}

// Warned rooms fail at once. For the others, with radius 40, speed 0.5 and a 12 s lead the limit
// is 34: a room at 33 from the danger centre is safe, one at 35 is not.
bool BotBrain::RoomSafe(const BotView& view, const BotView::Room& room) const {
  if (room.state != BotView::Room::State::Normal) return false;
  return room.distanceToDangerCenter < view.dangerRadius - view.dangerSpeed * GasMargin();
}

std::optional<Vec3> BotBrain::EscapeGoal(const BotView& view) {
  const BotView::Room* here = RoomAt(view);
  // Used only when no room is known: then the bot's own distance from the centre is judged by the
  // same margin as a room's.
  const bool gas_near = Flat(view.position, view.dangerCenter) > view.dangerRadius - view.dangerSpeed * GasMargin();
  const bool unsafe = (here != nullptr && !RoomSafe(view, *here)) || (here == nullptr && gas_near);
  if (!unsafe) {
    // Forgotten once safe, so the next alarm chooses from where the bot stands then.
    escapeGoal_.reset();
    return std::nullopt;
  }
  // Keep the chosen room while it stays safe, so the bot does not dither between two.
  if (escapeGoal_) {
    // Only the point is stored, so its room is looked up again each frame; if that room has become
    // unsafe, the search below starts over.
    for (const BotView::Room& r : view.rooms) {
      if (r.Contains(*escapeGoal_) && RoomSafe(view, r)) return escapeGoal_;
    }
  }
  const BotView::Room* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const BotView::Room& r : view.rooms) {
    if (!RoomSafe(view, r)) continue;
    // Near, and towards the centre: the gas comes from outside.
    const float score = Flat(view.position, r.center) + 0.5f * r.distanceToDangerCenter;
    // The lowest score wins: a room 10 away and 30 from the centre scores 25 and beats one 5 away
    // but 50 from the centre, which scores 30.
    if (score < best_score) {
      best_score = score;
      best = &r;
    }
  }
  if (best == nullptr) {
    // Nothing is safe any more: the room the gas reaches last.
    for (const BotView::Room& r : view.rooms) {
      // Warned rooms are still accepted here; only those already in gas are left out. If no room
      // remains, the bot heads for the danger centre itself.
      if (r.state == BotView::Room::State::Danger) continue;
      if (best == nullptr || r.distanceToDangerCenter < best->distanceToDangerCenter) best = &r;
    }
  }
  escapeGoal_ = best != nullptr ? best->center : view.dangerCenter;
  return escapeGoal_;
}

// --- fighting

bool BotBrain::WantsToFight(const BotView& view, const BotView::Seen& enemy) const {
  const float d = Flat(view.position, enemy.position);
  const bool hurt_lately = view.time - hurtAt_ < 3.0;
  // Monsters chase whoever they see: everybody fights one that comes close.
  if (enemy.monster && d < 7.0f) return true;
  switch (traits_.personality) {
    case BotTraits::Personality::Offensive: return true;
    case BotTraits::Personality::Defensive:
      // Close enemies, recent attackers and weak ones: an enemy with 25 hit points at 9 units is
      // attacked unprovoked, a healthy one there is not.
      return d < 7.0f || (traits_.retaliation && hurt_lately) || (enemy.hp < 30.0f && d < 10.0f);
    case BotTraits::Personality::Hidensive: return d < 4.5f || (hurt_lately && d < 7.0f);
  }
  return true;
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

// Think asks this only when ChooseTarget found nobody, so these are enemies the bot would rather
// not fight. A hider fights at under 4.5 units and flees from those farther off, up to 12.
const BotView::Seen* BotBrain::NearestThreat(const BotView& view) const {
  if (traits_.aggression > 0.5f) return nullptr;
  const BotView::Seen* nearest = nullptr;
  // Starts as the alarm radius and shrinks to the nearest distance found, so enemies outside the
  // radius never qualify.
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

Vec2 BotBrain::FightMove(const BotView& view, const BotView::Seen& target, BotPathing& pathing, float dt) {
  const float d = Flat(view.position, target.position);
  // The bot keeps a band of 1.5 units either side of this distance: at 5 it closes in beyond 6.5,
  // backs off under 3.5 and only strafes in between.
  float preferred = 5.0f;
  if (traits_.personality == BotTraits::Personality::Defensive) preferred = 8.0f;
  if (traits_.personality == BotTraits::Personality::Hidensive) preferred = 9.0f;
  // Round the wall first when one stands between.
  if (d > preferred + 1.5f || !target.clearShot) return WalkTo(view, target.position, pathing);
  const Vec2 to = FlatDir(view.position, target.position);
  Vec2 move(0.0f);
  if (d < preferred - 1.5f) move -= to;
  if (view.time >= strafeUntil_) {
    strafeSign_ = random_.Value() < 0.5f ? -1.0f : 1.0f;
    // Holds one strafe direction for 0.6 to 1.6 s, since a new choice every frame would cancel out
    // into trembling.
    strafeUntil_ = view.time + 0.6 + 1.0 * random_.Value();
  }
  // Better bots keep moving sideways, which spoils the other side's aim.
  const float strafe = 0.3f + 0.7f * traits_.aimSkill;
  move += Vec2(-to.y, to.x) * strafeSign_ * strafe;
  // Backing off and a full strafe add up to length 1.41, so the sum is cut back to 1.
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
  // An itemGreed of 0.5 looks 15 units far.
  const float reach = 5.0f + 20.0f * traits_.itemGreed;
  // Drop a goal that is gone (taken by someone) or that takes too long.
  if (itemGoal_) {
    bool still_there = false;
    for (const BotView::SeenItem& it : view.items) {
      // The goal is only a position, so an item within half a unit stands for it. Useful is asked
      // again because the bot's own needs may have changed on the way.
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
    // Weapons are worth a longer walk: one at 10 units scores 6 and beats ammo at 7.
    const float score = it.kind == BotView::SeenItem::Kind::Weapon ? d * 0.6f : d;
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
  // An offensive bot hunts where it last saw somebody.
  if (traits_.aggression > 0.5f && view.time - enemySeenAt_ < 6.0 && Flat(view.position, enemySeenPos_) > 1.5f) {
    goal_ = Goal::Explore;
    return enemySeenPos_;
  }
  if (traits_.personality == BotTraits::Personality::Hidensive) {
    // Hide in the safe room that the gas reaches last, and wait there.
    const BotView::Room* best = nullptr;
    for (const BotView::Room& r : view.rooms) {
      if (!RoomSafe(view, r)) continue;
      // Chosen anew each frame, so a hider moves on when its room stops being safe. With no safe
      // room left it explores like the others.
      if (best == nullptr || r.distanceToDangerCenter < best->distanceToDangerCenter) best = &r;
    }
    if (best != nullptr) {
      goal_ = Goal::Hide;
      return best->center;
    }
  }
  goal_ = Goal::Explore;
  bool reached = exploreGoal_ && Flat(view.position, *exploreGoal_) < 1.5f;
  // The 20 s limit frees a bot from a goal it cannot reach.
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
      // Starts a new round of visits. The room the bot stands in is left out, or it would be the
      // nearest choice and the bot would stay put.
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
      // Not always the exact centre: with half extents 4 and 6 the point lies at most 2 units from
      // it, well inside the room.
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

// --- the buttons

void BotBrain::Buttons(const BotView& view, BotCommand& cmd) {
  const bool under_pressure = targetId_ != 0 || view.time - hurtAt_ < 2.0;
  // Without a maximum the bot counts as unhurt, which avoids dividing by zero.
  const float share = view.maxHP > 0.0f ? view.hp / view.maxHP : 1.0f;

  // Reload: an empty clip at once; a part-empty one when nobody is around.
  if (!view.reloading && view.reserve > 0 && view.clipSize > 0) {
    const bool empty = view.clip == 0;
    // The view must have been empty for 1.5 s, so an enemy slipping behind a corner does not set
    // off a reload.
    const bool calm = view.time - calmSince_ > 1.5 && view.clip < view.clipSize;
    if (empty || (calm && !under_pressure)) cmd.reload = true;
  }

  // First aid below the mark, when it is not in the middle of a fight (or is dying).
  const float heal_at = 0.25f + 0.6f * traits_.selfPreservation;
  // The hit point test saves kits: at least 80% of the healing must be put to use.
  if (view.firstAid > 0 && view.firstAidReady && view.hp <= view.maxHP - 0.8f * ConstData::FirstAidHealPoint &&
      share < heal_at && (!under_pressure || share < 0.3f)) {
    cmd.firstAid = true;
  }

  // Roll out of fire: once per hit, with a chance that grows with self-preservation.
  if (view.rollReady && !view.rolling) {
    if (view.time - hurtAt_ < 0.3 && !dodgeDecided_) {
      // Set before the draw, so a refused dodge is not drawn again in the following frames of the
      // same hit.
      dodgeDecided_ = true;
      if (random_.Value() < 0.2f + 0.7f * traits_.selfPreservation) {
        Vec2 side = cmd.move;
        if (targetId_ != 0) {
          const Track& t = tracks_[targetId_];
          const Vec2 to = FlatDir(view.position, t.position);
          // Rolls across the line to the target, on the side the bot is strafing to; without a
          // target it rolls along its current move.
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
      // Rolling is kept for gas that is already here; in a warned room the bot just walks.
      if (here != nullptr && here->state == BotView::Room::State::Danger) cmd.roll = true;
    }
  }

  // The best loaded gun: a higher weapon id is a better weapon.
  int best = view.currentSlot;
  for (int i = 0; i < static_cast<int>(view.slotGuns.size()); ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (view.slotGuns[s] == 0 || view.slotAmmo[s] <= 0) continue;
    const auto b = static_cast<std::size_t>(best);
    // The current slot is the starting point and keeps its place against equal ids. If it has no
    // ammo, the first loaded gun replaces it, and higher ids then win.
    if (view.slotAmmo[b] <= 0 || view.slotGuns[s] > view.slotGuns[b]) best = i;
  }
  // At most one switch a second, and none during a reload.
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
