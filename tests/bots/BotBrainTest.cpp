// The bot brain on views made by hand: its personalities, its skill, and the rules that
// keep it alive (gas, healing, reloading), without a scene.
#include <gtest/gtest.h>

#include <cmath>

#include "bots/BotAggression.h"
#include "bots/BotBrain.h"
#include "bots/BotDifficulty.h"
#include "bots/BotGas.h"
#include "characters/WeaponUpgradeRule.h"

namespace gb {
namespace {

using P = BotTraits::Personality;
using Room = BotView::Room;

// Two rooms 20 apart on the x axis, the danger centre in the east one; the bot stands in
// the west one with the default gun, long after the drop (its looting is over).
BotView TwoRooms() {
  BotView v;
  v.alive = true;
  v.matchTime = 40.0f;
  v.selfId = 1;
  v.hp = 100.0f;
  v.position = Vec3(-20.0f, 0.0f, 0.0f);
  v.slotGuns = {1, 0, 0};
  v.slotAmmo = {999, 0, 0};
  v.clip = 12;
  v.clipSize = 12;
  v.reserve = 987;
  v.dangerCenter = Vec3(0.0f);
  v.dangerRadius = 200.0f;
  v.rooms.push_back({1, Vec3(-20.0f, 0.0f, 0.0f), Vec2(6.0f), Room::State::Normal, 20.0f});
  v.rooms.push_back({2, Vec3(0.0f, 0.0f, 0.0f), Vec2(6.0f), Room::State::Normal, 0.0f});
  v.currentRoom = 1;
  return v;
}

BotView::Seen Enemy(int id, Vec3 at, bool monster = false) {
  BotView::Seen e;
  e.id = id;
  e.monster = monster;
  e.position = at;
  e.hp = 100.0f;
  return e;
}

// Runs the brain for `seconds` at 50 frames a second on a fixed view (only time moves);
// `each` sees every command.
template <class F>
void Frames(BotBrain& brain, BotView& view, float seconds, F each) {
  BotPathing straight;
  const int frames = static_cast<int>(seconds * 50.0f);
  for (int i = 0; i < frames; ++i) {
    view.time += 0.02;
    view.matchTime += 0.02f;
    each(brain.Think(view, straight));
  }
}

float AngleTo(const BotView& v, const Vec3& to, const Vec2& dir) {
  // Directions are on the ground: world z becomes the y of a Vec2 and height is ignored. Neither
  // vector may be zero, since normalizing it gives NaN, which fails any less-than check on the
  // result.
  const Vec2 want = glm::normalize(Vec2(to.x - v.position.x, to.z - v.position.z));
  // Rounding can put the dot product of two unit vectors just above 1, where acos gives NaN; the
  // clamp prevents that. The result is in radians, from 0 to pi, without a side.
  return std::acos(std::clamp(glm::dot(want, glm::normalize(dir)), -1.0f, 1.0f));
}

TEST(BotTraits, SkillScalesAimAndReactionAndPersonalitiesDifferInTaste) {
  for (P p : {P::Offensive, P::Defensive, P::Hidensive}) {
    // Each level is compared with the next, so the loop ends at 4 to make 4 against 5 the last
    // pair.
    for (int s = 1; s < 5; ++s) {
      const BotTraits lo = BotTraits::For(p, s), hi = BotTraits::For(p, s + 1);
      EXPECT_LT(hi.aimError, lo.aimError) << BotTraits::Name(p) << s;
      EXPECT_LT(hi.reactionTime, lo.reactionTime);
      EXPECT_GT(hi.aimSkill, lo.aimSkill);
      EXPECT_EQ(hi.aggression, lo.aggression) << "aggression is taste, not skill";
    }
  }
  // Levels outside 1 to 5 are pulled to the nearest end: 0 becomes 1 and 9 becomes 5.
  EXPECT_EQ(BotTraits::For(P::Offensive, 0).skill, 1);
  EXPECT_EQ(BotTraits::For(P::Offensive, 9).skill, 5);
  EXPECT_GT(BotTraits::For(P::Offensive, 3).aggression, BotTraits::For(P::Defensive, 3).aggression);
  EXPECT_GT(BotTraits::For(P::Defensive, 3).aggression, BotTraits::For(P::Hidensive, 3).aggression);
  EXPECT_GT(BotTraits::For(P::Defensive, 3).selfPreservation, BotTraits::For(P::Offensive, 3).selfPreservation);

  // Starts on a different value from the one parsed, so a Parse that returned true without writing
  // its result would be caught.
  P parsed = P::Offensive;
  EXPECT_TRUE(BotTraits::Parse("Hidensive", parsed));
  EXPECT_EQ(parsed, P::Hidensive);
  EXPECT_FALSE(BotTraits::Parse("sneaky", parsed));
}

TEST(BotDifficulty, EasierMeansLowerLevelsAndSlowerReactions) {
  const Difficulty order[] = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};
  float last_reaction = 100.0f;
  int last_sum = 0;
  for (Difficulty d : order) {
    int sum = 0;
    float reaction = 0.0f;
    for (int seat = 0; seat < 6; ++seat) {
      sum += BotDifficulty::Level(d, seat);
      reaction += BotDifficulty::Traits(P::Defensive, d, seat).reactionTime;
      EXPECT_EQ(BotDifficulty::Traits(P::Defensive, d, seat).skill, BotDifficulty::Level(d, seat));
    }
    EXPECT_GT(sum, last_sum) << DifficultyName::Of(d);
    EXPECT_LT(reaction, last_reaction) << DifficultyName::Of(d);
    last_sum = sum;
    last_reaction = reaction;
  }
  Difficulty parsed = Difficulty::Easy;
  EXPECT_TRUE(DifficultyName::Parse("HARD", parsed));
  EXPECT_EQ(parsed, Difficulty::Hard);
  EXPECT_FALSE(DifficultyName::Parse("brutal", parsed));
  EXPECT_EQ(DifficultyName::FromInt(7), Difficulty::Normal) << "a stored value out of range";
}

TEST(WeaponUpgradeRule, ReplacesTheFirstWorseOfSlotsOneAndTwo) {
  struct Case {
    std::array<int, 3> slots;
    int standing_on;
    // The slot to give up, or -1 to keep all three. A higher weapon id counts as better: with {1,
    // 6, 3} and 4 on the floor, slot 1 stays because 6 beats 4, and slot 2 goes because 4 beats 3.
    int slot;
  };
  const Case cases[] = {
      {{1, 3, 4}, 5, 1},   // slot 1 is worse
      {{1, 6, 3}, 4, 2},   // slot 1 is better, slot 2 worse
      {{1, 6, 3}, 2, -1},  // both better: keep
      {{9, 6, 7}, 8, 1},   // slot 0 is never given up, even when it is the worst
      {{1, 4, 4}, 4, -1},  // the same weapon is no upgrade
  };
  for (const Case& c : cases) EXPECT_EQ(WeaponUpgradeRule::SlotFor(c.slots, c.standing_on), c.slot) << c.standing_on;
}

TEST(BotBrain, EveryBotLeavesARoomTheGasReachesInFiveSeconds) {
  for (P p : {P::Offensive, P::Defensive, P::Hidensive}) {
    for (int skill : {1, 3, 5}) {
      BotBrain brain(BotTraits::For(p, skill), 11);
      BotView v = TwoRooms();
      // The west room, 20 from the centre, was warned 15 s ago: 5 s left.
      v.dangerRadius = 27.5f;
      v.rooms[0].state = Room::State::PreDanger;
      v.rooms[0].warnedFor = 15.0f;
      BotCommand last;
      Frames(brain, v, 0.5f, [&](const BotCommand& c) { last = c; });
      EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Escape) << BotTraits::Name(p) << skill;
      EXPECT_LT(AngleTo(v, v.rooms[1].center, last.move), 0.2f) << BotTraits::Name(p) << skill;
    }
  }
}

TEST(BotBrain, HoldsAWarnedRoomWhileTheGasIsStillWellAway) {
  BotBrain brain(BotTraits::For(P::Offensive, 3), 11);
  BotView v = TwoRooms();
  v.dangerRadius = 50.0f;
  v.rooms[0].state = Room::State::PreDanger;  // just warned: 20 s left
  Frames(brain, v, 0.5f, [](const BotCommand&) {});
  EXPECT_NE(brain.CurrentGoal(), BotBrain::Goal::Escape) << "the edge is where the late match is played";
  // Most of the warning's 20 s have run out.
  v.rooms[0].warnedFor = 15.0f;
  Frames(brain, v, 0.2f, [](const BotCommand&) {});
  EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Escape);
}

TEST(BotBrain, KeepsAheadOfTheGasBeforeItsRoomIsWarned) {
  BotBrain brain(BotTraits::For(P::Defensive, 3), 3);
  BotView v = TwoRooms();
  // The circle passes the west room (20 from the centre) in (26 - 20) / 1.5 = 4 s.
  v.dangerRadius = 26.0f;
  BotCommand last;
  Frames(brain, v, 0.2f, [&](const BotCommand& c) { last = c; });
  // Both rooms are still Normal here, so the goal can come only from the circle's distance.
  EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Escape);
  EXPECT_GT(last.move.x, 0.9f) << "towards the centre room";
  // Far from the gas it has no reason to run.
  BotBrain calm(BotTraits::For(P::Defensive, 3), 3);
  // With the radius left at 200 the same sum gives (200 - 20) / 1.5 = 120 s, against 4 s above.
  BotView far = TwoRooms();
  Frames(calm, far, 0.2f, [](const BotCommand&) {});
  EXPECT_NE(calm.CurrentGoal(), BotBrain::Goal::Escape);
}

TEST(BotBrain, RollsOutOfAPoisonedRoom) {
  BotBrain brain(BotTraits::For(P::Offensive, 3), 5);
  BotView v = TwoRooms();
  v.rooms[0].state = Room::State::Danger;
  bool rolled = false;
  // The flag is kept once seen, because a roll may be asked for in a single frame and the last
  // command alone could miss it.
  Frames(brain, v, 0.2f, [&](const BotCommand& c) { rolled = rolled || c.roll; });
  EXPECT_TRUE(rolled);
}

TEST(BotBrain, OffensiveFightsWhatItSeesAndTheHiderKeepsAway) {
  const Vec3 at(-12.0f, 0.0f, 0.0f);  // 8 units east of the bot
  {
    BotBrain brain(BotTraits::For(P::Offensive, 5), 1);
    BotView v = TwoRooms();
    v.enemies.push_back(Enemy(2, at));
    int firing = 0;
    Frames(brain, v, 1.0f, [&](const BotCommand& c) { firing += c.Firing() ? 1 : 0; });
    EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Fight);
    EXPECT_EQ(brain.TargetId(), 2);
    // One second is 50 frames, so up to 19 may pass without firing, which leaves room for the
    // reaction time. The clip cannot run dry, as nothing takes rounds from the view.
    EXPECT_GT(firing, 30) << "fires most of the second once it has reacted";
  }
  {
    BotBrain brain(BotTraits::For(P::Hidensive, 5), 1);
    BotView v = TwoRooms();
    v.enemies.push_back(Enemy(2, at));
    BotCommand last;
    int firing = 0;
    Frames(brain, v, 1.0f, [&](const BotCommand& c) {
      last = c;
      firing += c.Firing() ? 1 : 0;
    });
    EXPECT_EQ(firing, 0);
    EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Flee);
    // The enemy stands to the east, so keeping away means a move towards negative x.
    EXPECT_LT(last.move.x, -0.9f) << "away from the enemy";
  }
}

TEST(BotBrain, DefensiveHoldsFireUntilHurtThenFightsBack) {
  BotBrain brain(BotTraits::For(P::Defensive, 4), 2);
  BotView v = TwoRooms();
  v.enemies.push_back(Enemy(2, Vec3(-9.0f, 0.0f, 0.0f)));  // 11 away
  int firing = 0;
  Frames(brain, v, 1.0f, [&](const BotCommand& c) { firing += c.Firing() ? 1 : 0; });
  EXPECT_EQ(firing, 0);
  // The same brain and view go on into the second run, with only the hit points and the clock
  // changed. The enemy is still 11 away, so the loss of health is what starts the shooting.
  v.hp -= 10.0f;  // shot at
  Frames(brain, v, 1.0f, [&](const BotCommand& c) { firing += c.Firing() ? 1 : 0; });
  EXPECT_GT(firing, 20);
  EXPECT_EQ(brain.TargetId(), 2);
}

TEST(BotBrain, EverybodyFightsAMonsterThatComesClose) {
  BotBrain brain(BotTraits::For(P::Hidensive, 3), 4);
  BotView v = TwoRooms();
  // The monster is 5 units away. The personality is the one that never fires at the player 8 units
  // away in the test above.
  v.enemies.push_back(Enemy(-1000, Vec3(-15.0f, 0.0f, 0.0f), true));
  int firing = 0;
  Frames(brain, v, 1.5f, [&](const BotCommand& c) { firing += c.Firing() ? 1 : 0; });
  EXPECT_GT(firing, 10);
}

// Mean aiming error while firing and the time of the first shot, by skill.
struct AimFigures {
  float meanError = 0.0f;
  // Negative until a shot is fired; the clock never goes below zero, so no real shot time can be
  // mistaken for it.
  float firstShot = -1.0f;
};

AimFigures Measure(int skill) {
  // Every level gets the same seed, so the figures differ through skill and not through another
  // run of random numbers.
  BotBrain brain(BotTraits::For(P::Offensive, skill), 77);
  BotView v = TwoRooms();
  v.enemies.push_back(Enemy(2, Vec3(-10.0f, 0.0f, 0.0f)));
  AimFigures f;
  int shots = 0;
  float sum = 0.0f;
  Frames(brain, v, 6.0f, [&](const BotCommand& c) {
    // Frames without fire are left out, so the error is that of the shots and not of the aim still
    // swinging towards the target.
    if (!c.Firing()) return;
    if (f.firstShot < 0.0f) f.firstShot = static_cast<float>(v.time);
    sum += AngleTo(v, v.enemies[0].position, c.aim);
    ++shots;
  });
  // A bot that never fires gets 10, more than any angle AngleTo can return, so it fails the upper
  // limits on the error instead of passing with a perfect zero.
  f.meanError = shots > 0 ? sum / static_cast<float>(shots) : 10.0f;
  return f;
}

TEST(BotBrain, HigherSkillAimsCloserAndReactsSooner) {
  const AimFigures one = Measure(1), three = Measure(3), five = Measure(5);
  EXPECT_LT(five.meanError, three.meanError);
  EXPECT_LT(three.meanError, one.meanError);
  // At 10 units, 0.05 radians is about half a unit to the side.
  EXPECT_LT(five.meanError, 0.05f) << "a level-5 bot hits a man-sized target at 10 units";
  EXPECT_GT(one.meanError, 0.1f);
  EXPECT_GE(one.firstShot, BotTraits::For(P::Offensive, 1).reactionTime);
  EXPECT_LT(five.firstShot, one.firstShot);
}

TEST(BotBrain, HealsBelowItsMarkWhenCalmAndTheDefensiveBotEarlier) {
  auto heals_at = [](P p, float hp) {
    BotBrain brain(BotTraits::For(p, 3), 9);
    BotView v = TwoRooms();
    v.hp = hp;
    v.firstAid = 2;
    bool healed = false;
    Frames(brain, v, 0.1f, [&](const BotCommand& c) { healed = healed || c.firstAid; });
    return healed;
  };
  // 55 hit points lie between the two marks, so the same view makes the defensive bot heal and the
  // offensive one wait.
  EXPECT_TRUE(heals_at(P::Defensive, 55.0f));
  EXPECT_FALSE(heals_at(P::Offensive, 55.0f));
  EXPECT_TRUE(heals_at(P::Offensive, 20.0f));
  EXPECT_FALSE(heals_at(P::Defensive, 80.0f)) << "a kit would be half wasted";
}

TEST(BotBrain, ReloadsAnEmptyClipAtOnceAndAPartOneWhenCalm) {
  BotBrain brain(BotTraits::For(P::Offensive, 3), 6);
  BotView v = TwoRooms();
  v.clip = 0;
  BotPathing straight;
  // Calls the brain once without Frames, since the very first command has to reload; a loop would
  // also accept a later one.
  BotCommand first = brain.Think(v, straight);
  EXPECT_TRUE(first.reload);

  BotBrain calm(BotTraits::For(P::Offensive, 3), 6);
  BotView w = TwoRooms();
  w.clip = 5;
  bool reloaded_early = false, reloaded = false;
  // The two runs share one clock: the first covers the time up to 1 s and must see no reload, the
  // second goes on to 2 s and must see one. The wait for a part-full clip of 5 out of 12 therefore
  // ends between them.
  Frames(calm, w, 1.0f, [&](const BotCommand& c) { reloaded_early = reloaded_early || c.reload; });
  Frames(calm, w, 1.0f, [&](const BotCommand& c) { reloaded = reloaded || c.reload; });
  EXPECT_FALSE(reloaded_early);
  EXPECT_TRUE(reloaded);
}

TEST(BotBrain, GoesForABetterWeaponAndTakesTheBestLoadedGun) {
  BotBrain brain(BotTraits::For(P::Offensive, 3), 8);
  BotView v = TwoRooms();
  BotView::SeenItem rifle;
  rifle.kind = BotView::SeenItem::Kind::Weapon;
  rifle.itemID = 3;
  rifle.position = v.position + Vec3(0.0f, 0.0f, 4.0f);
  v.items.push_back(rifle);
  BotCommand last;
  Frames(brain, v, 0.1f, [&](const BotCommand& c) { last = c; });
  EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Item);
  // The rifle lies 4 units along world z, which is y in a move command.
  EXPECT_GT(last.move.y, 0.9f);

  v.items.clear();
  v.slotGuns = {1, 3, 0};
  v.slotAmmo = {999, 40, 0};
  bool switched = false;
  Frames(brain, v, 0.1f, [&](const BotCommand& c) { switched = switched || c.switchSlot == 1; });
  EXPECT_TRUE(switched);

  v.slotGuns = {1, 3, 4};
  v.slotAmmo = {999, 40, 30};
  v.currentSlot = 2;
  // Weapon 5 is offered while slot 2 is in hand. The answer is slot 1, whose 3 is the first lower
  // id, so the choice does not follow the gun being held.
  v.replaceOffer = 5;
  int replaced = -1;
  Frames(brain, v, 0.1f, [&](const BotCommand& c) {
    if (c.replaceSlot >= 0) replaced = c.replaceSlot;
  });
  EXPECT_EQ(replaced, 1);
}

TEST(BotBrain, ABotWithNoGunGoesForTheNearestVisibleGunEvenWithOthersAround) {
  auto pickup = [](BotView::SeenItem::Kind kind, int id, Vec3 at) {
    BotView::SeenItem it;
    it.kind = kind;
    it.itemID = id;
    it.position = at;
    return it;
  };
  for (P p : {P::Offensive, P::Defensive, P::Hidensive}) {
    BotBrain brain(BotTraits::For(p, 3), 21);
    BotView v = TwoRooms();
    v.matchTime = 1.0f;  // just dropped
    const Vec3 me = v.position;
    v.items.push_back(pickup(BotView::SeenItem::Kind::FirstAid, 1101, me + Vec3(0.0f, 0.0f, 3.0f)));
    v.items.push_back(pickup(BotView::SeenItem::Kind::Weapon, 2, me + Vec3(10.0f, 0.0f, 0.0f)));
    v.items.push_back(pickup(BotView::SeenItem::Kind::Weapon, 3, me + Vec3(0.0f, 0.0f, -7.0f)));
    // Somebody else dropped in close by and minds his own business.
    v.enemies.push_back(Enemy(2, me + Vec3(-6.0f, 0.0f, 2.0f)));
    BotCommand last;
    int firing = 0;
    Frames(brain, v, 0.3f, [&](const BotCommand& c) {
      last = c;
      firing += c.Firing() ? 1 : 0;
    });
    EXPECT_EQ(brain.CurrentGoal(), BotBrain::Goal::Item) << BotTraits::Name(p);
    EXPECT_LT(AngleTo(v, v.items[2].position, last.move), 0.2f) << BotTraits::Name(p) << ": the shotgun, 7 away";
    EXPECT_EQ(firing, 0) << BotTraits::Name(p) << " loots before it seeks a fight";
  }
}

// Shots at 22 units a second from `distance` away, one every `gap` seconds, flown frame by
// frame at the bot; how many of `trials` bots of `skill` roll out of the way.
int Dodges(int skill, float distance, bool own, int trials) {
  int rolled = 0;
  for (int seed = 0; seed < trials; ++seed) {
    BotBrain brain(BotTraits::For(P::Offensive, skill), 100 + static_cast<std::uint64_t>(seed));
    BotView v = TwoRooms();
    BotView::SeenShot shot;
    shot.position = v.position + Vec3(0.0f, 0.0f, -distance);
    shot.velocity = Vec2(0.0f, 22.0f);
    shot.own = own;
    v.shots.push_back(shot);
    bool this_one = false;
    BotPathing straight;
    for (int frame = 0; frame < 50 && !v.shots.empty(); ++frame) {
      v.time += 0.02;
      const BotCommand c = brain.Think(v, straight);
      if (c.roll) {
        this_one = true;
        EXPECT_GT(std::fabs(c.move.x), 0.9f) << "across the shot's line";
        break;
      }
      v.shots[0].position.z += 22.0f * 0.02f;
      if (v.shots[0].position.z > v.position.z) v.shots.clear();  // it hit
    }
    rolled += this_one ? 1 : 0;
  }
  return rolled;
}

TEST(BotBrain, ASkilledBotRollsOutOfAShotItSeesComingAndAWeakOneMostlyDoesNot) {
  constexpr int kTrials = 40;
  struct Case {
    int skill;
    float distance;
    bool own;
    int at_least;
    int at_most;
  };
  const Case cases[] = {
      {5, 8.0f, false, 30, kTrials},   // level 5 reacts in time and nearly always rolls
      {5, 14.0f, false, 30, kTrials},  //
      {1, 8.0f, false, 0, 2},          // level 1 is hit before it notices
      {1, 14.0f, false, 0, 10},        // and rarely rolls even when it does
      {5, 8.0f, true, 0, 0},           // its own shots are no threat
  };
  for (const Case& c : cases) {
    const int n = Dodges(c.skill, c.distance, c.own, kTrials);
    EXPECT_GE(n, c.at_least) << "skill " << c.skill << " at " << c.distance;
    EXPECT_LE(n, c.at_most) << "skill " << c.skill << " at " << c.distance;
  }
}

TEST(BotAggression, RisesWithTimeGearAndTheShrinkingSafeArea) {
  for (P p : {P::Offensive, P::Defensive, P::Hidensive}) {
    const BotTraits traits = BotTraits::For(p, 3);
    BotView v = TwoRooms();
    float last = -1.0f;
    for (float t : {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 30.0f, 45.0f}) {
      v.matchTime = t;
      const float a = BotAggression::Of(traits, v);
      EXPECT_GE(a, last) << BotTraits::Name(p) << " at " << t;
      last = a;
    }
    v.matchTime = 0.0f;
    EXPECT_EQ(BotAggression::Of(traits, v), 0.0f) << BotTraits::Name(p) << ": nothing but loot at the drop";
    EXPECT_TRUE(BotAggression::Looting(traits, v));
    v.matchTime = 45.0f;
    EXPECT_FALSE(BotAggression::Looting(traits, v));
    const float open = BotAggression::Of(traits, v);
    BotView armed = v;
    armed.slotGuns = {1, 2, 0};
    armed.slotAmmo = {999, 60, 0};
    EXPECT_GT(BotAggression::Of(traits, armed), open) << BotTraits::Name(p) << ": a real gun";
    BotView closing = v;
    closing.rooms[0].state = Room::State::Danger;
    EXPECT_GT(BotAggression::Of(traits, closing), open) << BotTraits::Name(p) << ": half the level in gas";
  }
  // The shape is the personality's: late in the match the offensive bot is the keenest,
  // and the shrinking area pushes the hider hardest.
  BotView late = TwoRooms();
  const auto at = [&](P p) { return BotAggression::Of(BotTraits::For(p, 3), late); };
  EXPECT_GT(at(P::Offensive), at(P::Defensive));
  EXPECT_GT(at(P::Defensive), at(P::Hidensive));
  late.rooms[0].state = Room::State::Danger;
  const float hider_gain = at(P::Hidensive) - BotAggression::Of(BotTraits::For(P::Hidensive, 3), TwoRooms());
  const float offensive_gain = at(P::Offensive) - BotAggression::Of(BotTraits::For(P::Offensive, 3), TwoRooms());
  EXPECT_GT(hider_gain, offensive_gain);
}

TEST(BotGas, TimeLeftExposureAndTheRoomToHold) {
  BotView v = TwoRooms();
  v.rooms.push_back({3, Vec3(-40.0f, 0.0f, 0.0f), Vec2(6.0f), Room::State::Danger, 40.0f});
  v.rooms.push_back({4, Vec3(0.0f, 0.0f, 20.0f), Vec2(6.0f), Room::State::Normal, 20.0f});
  v.dangerRadius = 35.0f;  // 15 units beyond the rooms at 20: 10 s
  EXPECT_FLOAT_EQ(BotGas::SecondsLeft(v, v.rooms[0]), 10.0f);
  EXPECT_FLOAT_EQ(BotGas::SecondsLeft(v, v.rooms[2]), 0.0f) << "already gas";
  v.rooms[0].state = Room::State::PreDanger;
  v.rooms[0].warnedFor = 16.0f;
  EXPECT_FLOAT_EQ(BotGas::SecondsLeft(v, v.rooms[0]), 4.0f) << "a warning gives 20 s at most";
  EXPECT_FLOAT_EQ(BotGas::OpenShare(v), 0.75f);
  EXPECT_FLOAT_EQ(BotGas::LongestLeft(v), 35.0f / 1.5f);
  // Walking east from the gas room: the 6 units inside it count, the rest not.
  EXPECT_NEAR(BotGas::Exposure(v, Vec3(-40.0f, 0.0f, 0.0f), Vec3(-20.0f, 0.0f, 0.0f)), 6.0f, 1.1f);
  EXPECT_FLOAT_EQ(BotGas::Exposure(v, Vec3(-20.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f)), 0.0f);
  // From the west room: the centre room lasts longest and is as near as the north one.
  const BotView::Room* hold = BotGas::BestHold(v, v.position, 5.0f, 100.0f);
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->tileID, 2);
  EXPECT_EQ(BotGas::BestHold(v, v.position, 60.0f, 100.0f), nullptr) << "nothing lasts a minute";
  // From inside the gas room, a bot with 2 hit points cannot afford the walk out east.
  EXPECT_EQ(BotGas::BestHold(v, Vec3(-44.0f, 0.0f, 0.0f), 5.0f, 2.0f), nullptr);
  EXPECT_EQ(BotGas::LastRoom(v)->tileID, 2);
}

TEST(BotBrain, InTheLastGasTheStrongerWaitsAndTheWeakerPushes) {
  auto endgame = [] {
    BotView v = TwoRooms();
    v.position = Vec3(0.0f);
    v.rooms[0].state = Room::State::Danger;
    v.rooms[1].distanceToDangerCenter = 3.0f;
    v.dangerRadius = 6.0f;  // the last room has 2 s left
    v.livePlayers = 2;
    return v;
  };
  {
    BotBrain brain(BotTraits::For(P::Defensive, 4), 31);
    BotView v = endgame();
    v.hp = 80.0f;
    BotView::Seen e = Enemy(2, Vec3(8.0f, 0.0f, 0.0f));
    e.hp = 30.0f;
    v.enemies.push_back(e);
    BotCommand last;
    int firing = 0;
    Frames(brain, v, 1.0f, [&](const BotCommand& c) {
      last = c;
      firing += c.Firing() ? 1 : 0;
    });
    EXPECT_EQ(firing, 0) << "the gas takes the weaker first";
    EXPECT_LT(last.move.x, -0.5f) << "and it keeps away";
  }
  {
    BotBrain brain(BotTraits::For(P::Defensive, 4), 31);
    BotView v = endgame();
    v.hp = 30.0f;
    BotView::Seen e = Enemy(2, Vec3(8.0f, 0.0f, 0.0f));
    e.hp = 80.0f;
    v.enemies.push_back(e);
    int firing = 0;
    Frames(brain, v, 1.0f, [&](const BotCommand& c) { firing += c.Firing() ? 1 : 0; });
    EXPECT_GT(firing, 10) << "waiting would lose it the match";
  }
}

// With three left and the last room going, a patient bot does not start a fight at range:
// the gas and the others do the work. Once the gas has held every room for the longest
// wait it goes for the enemy in sight again; an impatient one never waited.
TEST(BotBrain, TheLastGasIsWaitedOutThenFought) {
  auto firing_in = [](const BotTraits& traits, float longest_left, float from, float seconds) {
    BotBrain brain(traits, 17);
    BotView v = TwoRooms();
    v.livePlayers = 3;
    if (longest_left <= 0.0f) {
      for (Room& r : v.rooms) r.state = Room::State::Danger;
      v.dangerRadius = -1.0f;
    } else {
      v.dangerRadius = longest_left * v.dangerSpeed;  // the centre room's time left
    }
    v.enemies.push_back(Enemy(2, Vec3(-10.0f, 0.0f, 0.0f)));  // 10 away, as healthy
    int firing = 0;
    Frames(brain, v, from, [](const BotCommand&) {});
    Frames(brain, v, seconds, [&](const BotCommand& c) { firing += c.Firing() ? 1 : 0; });
    return firing;
  };
  const float wait = static_cast<float>(BotBrain::kLongestGasWait);
  for (const int skill : {1, 3, 5}) {
    const BotTraits traits = BotTraits::For(P::Offensive, skill);
    EXPECT_GT(firing_in(traits, 60.0f, 0.0f, 2.0f), 20) << "level " << skill << ": the gas is far off, it fights";
    EXPECT_EQ(firing_in(traits, traits.endgameSeconds - 5.0f, 0.0f, 5.0f), 0) << "level " << skill;
    EXPECT_EQ(firing_in(traits, 0.0f, 0.0f, wait - 1.0f), 0) << "level " << skill << " waits in the full gas";
    EXPECT_GT(firing_in(traits, 0.0f, wait + 0.5f, 2.0f), 20) << "level " << skill << " has waited long enough";
  }
  // A careful bot among the last few takes on only what comes close, until the wait is over:
  // two of them would otherwise stand apart in the gas for ever.
  BotTraits careful = BotTraits::For(P::Defensive, 4);
  EXPECT_EQ(firing_in(careful, 0.0f, 0.0f, wait - 1.0f), 0) << "a careful bot waits too";
  EXPECT_GT(firing_in(careful, 0.0f, wait + 0.5f, 2.0f), 20) << "and then goes for the last enemy";
  BotTraits impatient = BotTraits::For(P::Offensive, 3);
  impatient.patient = false;
  EXPECT_GT(firing_in(impatient, 0.0f, 0.0f, 2.0f), 20) << "an impatient bot does not wait";
}

// Once the wait in the full gas is over the last two go where they saw each other last, or
// else to the room the gas came to last, where the other goes too. A monster in sight is
// nobody to meet: the bot that walked to the monsters it saw stood by them in a corridor
// (out of the gas) while the other did the same elsewhere, and the match never ended.
TEST(BotBrain, TheLastTwoMeetWhereTheOtherWasSeenOrInTheLastRoomNotAtAMonster) {
  // The bot walks by its own commands (3 units a second, no walls); the view moves with it.
  auto walk = [](BotBrain& brain, BotView& v, float seconds) {
    BotPathing straight;
    for (int i = 0; i < static_cast<int>(seconds * 50.0f); ++i) {
      v.time += 0.02;
      v.matchTime += 0.02f;
      const BotCommand c = brain.Think(v, straight);
      v.position += Vec3(c.move.x, 0.0f, c.move.y) * (3.0f * 0.02f);
    }
  };
  auto full_gas_in_a_corridor = []() {
    BotView v = TwoRooms();
    for (Room& r : v.rooms) r.state = Room::State::Danger;
    v.dangerRadius = -1.0f;
    v.livePlayers = 2;
    v.position = Vec3(-10.0f, 0.0f, -12.0f);  // between the rooms, south of them
    // It stands at its room's door and does not come out (as monsters in the gas did).
    v.enemies.push_back(Enemy(-2000, Vec3(-10.0f, 0.0f, -19.5f), true));
    return v;
  };
  const Room last_room = TwoRooms().rooms[1];
  for (const int skill : {1, 4}) {
    SCOPED_TRACE(skill);
    const BotTraits traits = BotTraits::For(P::Defensive, skill);
    BotBrain brain(traits, 23);
    BotView v = full_gas_in_a_corridor();
    walk(brain, v, static_cast<float>(BotBrain::kLongestGasWait) + 15.0f);
    EXPECT_TRUE(last_room.Contains(v.position)) << "at " << v.position.x << "," << v.position.z;

    // The other seen a moment ago to the west: it goes there, not to the monster nor
    // the last room.
    BotBrain seeker(traits, 23);
    BotView w = full_gas_in_a_corridor();
    walk(seeker, w, 1.0f);
    w.enemies.push_back(Enemy(2, Vec3(-24.0f, 0.0f, -12.0f)));
    walk(seeker, w, 0.5f);
    w.enemies.pop_back();
    const Vec3 before = w.position;
    walk(seeker, w, 2.0f);
    EXPECT_LT(w.position.x, before.x - 3.0f) << "towards where the other was seen";
  }
}

TEST(BotBrain, TheSameSeedGivesTheSameBot) {
  auto trace = [](std::uint64_t seed) {
    BotBrain brain(BotTraits::For(P::Offensive, 2), seed);
    BotView v = TwoRooms();
    // The enemy is off both axes, 6 units along x and 3 along z, so neither recorded component is
    // trivially zero when the bot faces it.
    v.enemies.push_back(Enemy(2, Vec3(-14.0f, 0.0f, 3.0f)));
    std::vector<float> out;
    Frames(brain, v, 2.0f, [&](const BotCommand& c) {
      out.push_back(c.aim.x);
      out.push_back(c.move.y);
    });
    return out;
  };
  EXPECT_EQ(trace(5), trace(5));
  // One differing value among the 200 recorded, two for each of 100 frames, is enough here, while
  // equal seeds must match exactly.
  EXPECT_NE(trace(5), trace(6));
}

}  // namespace
}  // namespace gb
