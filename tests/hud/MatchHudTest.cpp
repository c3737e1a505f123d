// The HUD's reading of a match on real clients: a room on the in-process server, each
// client with the game's own scene, HUD and characters, the hits going round the server
// as in play. What a player reads is checked in the UI's kept state (texts, colours,
// which elements show), as the drawer would show it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "characters/Actor.h"
#include "common/KillerId.h"
#include "common/Palette.h"
#include "content/GameHudBuilder.h"
#include "content/MatchHudBuilder.h"
#include "content/MonsterPrefab.h"
#include "hud/DamageIndicator.h"
#include "hud/DeathPanel.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUITopPanel.h"
#include "hud/GasLine.h"
#include "hud/HudShape.h"
#include "hud/KillFeedPanel.h"
#include "hud/MatchHud.h"
#include "hud/MonsterBars.h"
#include "hud/NameTags.h"
#include "hud/ShotFeedback.h"
#include "hud/Spectator.h"
#include "match/GameRoomLogic.h"
#include "monsters/Mob.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/IInput.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCameraRig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiEventSystem.h"
#include "rules/RoomTile.h"
#include "support/MatchRoom.h"
#include "support/TestGuns.h"

namespace gb::test {
namespace {

MatchHud& HudOf(MatchRoom& m, Client& c) {
  MatchHud* hud = m.Hud(c)->gameObject().GetComponent<MatchHud>();
  EXPECT_NE(hud, nullptr);
  return *hud;
}

const NameTags::Tag* TagOn(MatchRoom& m, Client& viewer, Client& owner) {
  return HudOf(m, viewer).nameTags->TagOf(m.Number(owner));
}

ScriptedInput& Keys(Client& c) { return dynamic_cast<ScriptedInput&>(IInput::Of(c)); }

class MatchHudTest : public ::testing::Test {
 protected:
  void StartWith(std::vector<std::string> names) {
    m = std::make_unique<MatchRoom>(names);
    m->room.RegisterEverywhere([](Client& c) { RegisterTestGuns(c); });
    m->Start();
    m->room.StepFor(0.5f);
  }
  void HitFrom(Client& shooter, Client& victim, float damage) {
    Actor* target = m->ActorOn(shooter, victim);
    ASSERT_NE(target, nullptr);
    target->Hit(damage, Actor::Normal, m->Number(shooter), AnyDamageShot(m->ActorOn(shooter, shooter)));
    m->room.StepFor(0.2f);
  }
  std::unique_ptr<MatchRoom> m;
};

TEST_F(MatchHudTest, EveryLivingCharacterHasATagWithItsNameAccentAndHealthThatEveryClientAgreesOn) {
  StartWith({"Ann", "Ben", "Cid"});
  Client& ann = m->C(0);
  Client& ben = m->C(1);
  Client& cid = m->C(2);
  std::set<std::string> colours;
  for (Client* owner : {&ann, &ben, &cid}) {
    const NameTags::Tag* mine = TagOn(*m, *owner, *owner);
    ASSERT_NE(mine, nullptr) << owner->Name();
    const Vec4 accent = mine->name->Color();
    colours.insert(std::to_string(accent.x) + "," + std::to_string(accent.y) + "," + std::to_string(accent.z));
    for (Client* viewer : {&ann, &ben, &cid}) {
      const NameTags::Tag* tag = TagOn(*m, *viewer, *owner);
      ASSERT_NE(tag, nullptr) << viewer->Name() << " sees no tag over " << owner->Name();
      EXPECT_EQ(tag->name->PlainText(), owner->Name());
      EXPECT_EQ(tag->name->Color(), accent) << viewer->Name() << " colours " << owner->Name() << " otherwise";
      // The arrow marks the viewer's own character only.
      EXPECT_EQ(tag->arrow->gameObject().ActiveSelf(), viewer == owner) << viewer->Name() << "/" << owner->Name();
    }
  }
  EXPECT_EQ(colours.size(), 3u) << "three players, three accents";

  // The tag stands over the character's head, where the camera shows it (Ben apart from
  // the others, whose tags would lift his clear of theirs).
  m->Local(ben)->transform().SetPosition(m->Local(ann)->transform().Position() + Vec3(6.0f, 0.0f, 0.0f));
  m->room.StepFor(0.5f);
  MatchHud& hud = HudOf(*m, ann);
  const Actor* ben_there = m->ActorOn(ann, ben);
  const Vec3 head =
      hud.camera->WorldToScreenPoint(ben_there->transform().Position() + Vec3(0, NameTags::kHeadHeight, 0));
  const Vec2 placed = TagOn(*m, ann, ben)->root->GetComponent<RectTransform>()->ScreenPosition();
  EXPECT_NEAR(placed.x, head.x, 1.0f);
  EXPECT_NEAR(placed.y, head.y, 1.0f);

  // The bar follows the hit points, in the palette's colours, once the hit came round.
  const Palette& colours_now = Palette::Of(PaletteKind::Standard);
  struct Step {
    float damage;
    float share;
    Vec4 colour;
  };
  for (const Step& s : {Step{0.0f, 1.0f, colours_now.HealthFull()}, Step{45.0f, 0.55f, colours_now.HealthAmber()},
                        Step{30.0f, 0.25f, colours_now.HealthRed()}}) {
    if (s.damage > 0.0f) HitFrom(ann, ben, s.damage);
    for (Client* viewer : {&ann, &ben, &cid}) {
      const NameTags::Tag* tag = TagOn(*m, *viewer, ben);
      EXPECT_NEAR(tag->health.fill->FillAmount(), s.share, 1e-4f) << viewer->Name();
      EXPECT_EQ(tag->health.fill->Color(), s.colour) << viewer->Name() << " at " << s.share;
    }
  }
  // The HUD's own bar takes the same colour.
  EXPECT_EQ(m->Hud(ben)->bottomPanel->hpBar->fillColor, colours_now.HealthRed());
  EXPECT_EQ(m->Hud(ann)->bottomPanel->hpBar->fillColor, colours_now.HealthFull());

  HudOf(*m, ann).nameTags->SetStateText(m->Number(cid), "Reconnecting...");
  m->room.StepFor(0.1f);
  EXPECT_EQ(TagOn(*m, ann, cid)->state->PlainText(), "Reconnecting...");
  EXPECT_TRUE(TagOn(*m, ann, cid)->state->gameObject().ActiveSelf());
  const float state_y = TagOn(*m, ann, cid)->state->rectTransform()->anchoredPosition.y;
  EXPECT_GT(TagOn(*m, ann, cid)->name->rectTransform()->anchoredPosition.y, state_y) << "the name stays on top";

  HitFrom(ann, ben, 9999.0f);
  EXPECT_EQ(TagOn(*m, ann, ben), nullptr) << "a body has no tag";
  EXPECT_EQ(TagOn(*m, cid, ben), nullptr);
}

// Where characters crowd (everyone starts on one spot of the prepare room), the tag made
// last used to cover the others, the local one too: the local ring then sat under another
// player's name. Now the local tag draws over every other and the others rise clear of it.
TEST_F(MatchHudTest, CrowdedCharactersKeepTheLocalTagOnTopAndEveryNameReadable) {
  StartWith({"Ann", "Ben", "Cid", "Dan"});
  const Vec3 spot = m->Local(m->C(0))->transform().Position();
  for (int i = 0; i < m->Count(); ++i) {
    m->Local(m->C(i))->transform().SetPosition(spot + Vec3(0.15f * static_cast<float>(i), 0.0f, 0.0f));
  }
  m->room.StepFor(1.0f);
  const auto plate_box = [](const NameTags::Tag& tag) {
    Rect r = tag.plate->rectTransform()->ScreenRect();
    const Rect bar = tag.health.back->rectTransform()->ScreenRect();
    const Vec2 lo = glm::min(r.min, bar.min);
    return Rect{lo, glm::max(r.Max(), bar.Max()) - lo};
  };
  const auto overlap = [](const Rect& a, const Rect& b) {
    return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
  };
  for (int v = 0; v < m->Count(); ++v) {
    Client& viewer = m->C(v);
    const NameTags::Tag* mine = TagOn(*m, viewer, viewer);
    ASSERT_NE(mine, nullptr) << viewer.Name();
    EXPECT_EQ(mine->name->PlainText(), viewer.Name());
    // The local tag stays over its own character.
    const Vec3 head =
        HudOf(*m, viewer)
            .camera->WorldToScreenPoint(m->Local(viewer)->transform().Position() + Vec3(0, NameTags::kHeadHeight, 0));
    EXPECT_NEAR(mine->root->GetComponent<RectTransform>()->ScreenPosition().y, head.y, 1.0f) << viewer.Name();
    std::vector<const NameTags::Tag*> tags;
    for (int o = 0; o < m->Count(); ++o) {
      const NameTags::Tag* tag = TagOn(*m, viewer, m->C(o));
      ASSERT_NE(tag, nullptr) << viewer.Name() << " sees no tag over " << m->C(o).Name();
      EXPECT_EQ(tag->name->PlainText(), m->C(o).Name());
      tags.push_back(tag);
    }
    for (std::size_t a = 0; a < tags.size(); ++a) {
      for (std::size_t b = a + 1; b < tags.size(); ++b) {
        EXPECT_FALSE(overlap(plate_box(*tags[a]), plate_box(*tags[b])))
            << "on " << viewer.Name() << "'s screen " << tags[a]->name->PlainText() << " and "
            << tags[b]->name->PlainText() << " overlap";
      }
    }
    // Drawn in the order visited: the local plate after every other tag's.
    int order = 0, mine_at = -1, last_other = -1;
    UiEventSystem::ForEachElement(viewer, [&](GameObject& object, Canvas&) {
      ++order;
      for (const NameTags::Tag* tag : tags) {
        if (&object != &tag->plate->gameObject()) continue;
        if (tag == mine) mine_at = order;
        else last_other = std::max(last_other, order);
      }
    });
    EXPECT_GT(mine_at, last_other) << viewer.Name() << "'s own tag is drawn under another's";
  }
}

// Monsters carry no name; a hurt one shows a small health bar on every client while it
// lives, an unhurt one nothing.
TEST_F(MatchHudTest, AHurtMonsterShowsItsHealthBarOnEveryClientUntilItDies) {
  StartWith({"Ann", "Ben"});
  Client& ann = m->C(0);
  Client& ben = m->C(1);
  const Vec3 at = m->Local(ann)->transform().Position() + Vec3(3.0f, 0.0f, 0.0f);
  GameObject* made = m->Net(ann).InstantiateRoomObject(MonsterPrefab::kPath, at, kIdentityRotation);
  ASSERT_NE(made, nullptr);
  const std::uint32_t view = made->GetComponent<NetworkView>()->ViewId();
  const auto mob_on = [&](Client& viewer) -> Mob* {
    NetworkView* v = m->Net(viewer).FindView(view);
    return v != nullptr ? v->gameObject().GetComponent<Mob>() : nullptr;
  };
  ASSERT_TRUE(m->room.StepUntil([&] { return mob_on(ben) != nullptr; }));
  m->room.StepFor(1.0f);
  for (Client* viewer : {&ann, &ben}) {
    EXPECT_EQ(HudOf(*m, *viewer).monsterBars->BarOf(*mob_on(*viewer)), nullptr) << "unhurt: " << viewer->Name();
  }
  const Palette& colours = Palette::Of(PaletteKind::Standard);
  struct Step {
    float share;  // of its health left after the hit
    Vec4 colour;
  };
  for (const Step& s :
       {Step{0.8f, colours.HealthFull()}, Step{0.5f, colours.HealthAmber()}, Step{0.2f, colours.HealthRed()}}) {
    Mob& mob = *mob_on(ann);
    mob.Hit(mob.hp - s.share * mob.hpMax, m->Number(ann));
    m->room.StepFor(0.3f);
    for (Client* viewer : {&ann, &ben}) {
      const Mob& copy = *mob_on(*viewer);
      const MonsterBars::Bar* bar = HudOf(*m, *viewer).monsterBars->BarOf(copy);
      ASSERT_NE(bar, nullptr) << viewer->Name() << " at " << s.share;
      EXPECT_NEAR(bar->health.fill->FillAmount(), s.share, 1e-3f) << viewer->Name();
      EXPECT_EQ(bar->health.fill->Color(), s.colour) << viewer->Name() << " at " << s.share;
      const Vec3 head =
          HudOf(*m, *viewer)
              .camera->WorldToScreenPoint(copy.transform().Position() + Vec3(0, MonsterBars::kHeadHeight, 0));
      const Vec2 placed = bar->root->GetComponent<RectTransform>()->ScreenPosition();
      EXPECT_NEAR(placed.x, head.x, 1.0f);
      EXPECT_NEAR(placed.y, head.y, 1.0f);
    }
  }
  Mob& mob = *mob_on(ann);
  mob.Hit(mob.hp + 10.0f, m->Number(ann));
  m->room.StepFor(0.3f);
  for (Client* viewer : {&ann, &ben}) {
    const Mob* copy = mob_on(*viewer);
    if (copy != nullptr) EXPECT_EQ(HudOf(*m, *viewer).monsterBars->BarOf(*copy), nullptr) << "dead";
  }
}

TEST_F(MatchHudTest, TheShooterSeesItsHitAtOnceWhileHitPointsWaitForTheServer) {
  StartWith({"Ann", "Ben"});
  Client& ann = m->C(0);
  Client& ben = m->C(1);
  Actor* target = m->ActorOn(ann, ben);
  ShotFeedback& shots = *HudOf(*m, ann).shotFeedback;
  target->Hit(12.0f, Actor::Normal, m->Number(ann), AnyDamageShot(m->ActorOn(ann, ann)));
  // a second pellet a moment later
  target->Hit(18.0f, Actor::Normal, m->Number(ann), AnyDamageShot(m->ActorOn(ann, ann)));
  int live = 0;
  for (const auto& n : shots.Numbers()) {
    if (!n.live) continue;
    ++live;
    EXPECT_EQ(n.label->PlainText(), "30") << "the pellets add up in one number";
  }
  EXPECT_EQ(live, 1);
  EXPECT_EQ(target->hp, 100.0f) << "feedback only: hit points change when the hit comes back";
  m->room.Step(0.02f);
  bool marker = false;
  for (const auto& mk : shots.Markers()) marker = marker || (mk.live && mk.shape->gameObject().ActiveSelf());
  EXPECT_TRUE(marker);
  m->room.StepFor(0.2f);
  EXPECT_EQ(target->hp, 70.0f);
  // Nobody else's hits show: Ben's client saw no shot of its own.
  for (const auto& n : HudOf(*m, ben).shotFeedback->Numbers()) EXPECT_FALSE(n.live);
  m->room.StepFor(1.0f);
  for (const auto& n : shots.Numbers()) EXPECT_FALSE(n.live) << "the number has faded";
}

TEST_F(MatchHudTest, TheVictimSeesTheSideTheDamageCameFromAndTheGasApart) {
  StartWith({"Ann", "Ben"});
  Client& ann = m->C(0);
  Client& ben = m->C(1);
  struct Case {
    const char* where;
    Vec3 shooterOffset;  // where Ann stands, seen from Ben
    int edge;            // left, right, bottom, top
  };
  const Case cases[] = {{"right", Vec3(6, 0, 0), 1},
                        {"left", Vec3(-6, 0, 0), 0},
                        {"beyond (up the screen)", Vec3(0, 0, 6), 3},
                        {"nearer the camera", Vec3(0, 0, -6), 2}};
  Actor* ann_self = m->Local(ann);
  Actor* ben_self = m->Local(ben);
  for (const Case& c : cases) {
    ben_self->transform().SetPosition(ann_self->transform().Position() - c.shooterOffset);
    m->room.StepFor(2.0f);  // the edge of the last case fades, the new place arrives everywhere
    HitFrom(ann, ben, 5.0f);
    const auto& strength = HudOf(*m, ben).damageIndicator->EdgeStrength();
    const auto strongest = std::max_element(strength.begin(), strength.end()) - strength.begin();
    EXPECT_EQ(strongest, c.edge) << c.where;
    EXPECT_GT(strength[static_cast<std::size_t>(c.edge)], 0.6f) << c.where;
  }
  m->room.StepFor(2.0f);
  // Gas has no side: its own glow, no edge.
  ben_self->Hit(1.0f, Actor::Gas, KillerId::Gas);
  m->room.StepFor(0.1f);
  DamageIndicator& hurt = *HudOf(*m, ben).damageIndicator;
  EXPECT_GT(hurt.GasStrength(), 0.5f);
  for (float s : hurt.EdgeStrength()) EXPECT_EQ(s, 0.0f);
  EXPECT_TRUE(hurt.gasGlow->gameObject().ActiveSelf());
  EXPECT_FALSE(hurt.lowHealthGlow->gameObject().ActiveSelf());
  HitFrom(ann, ben, 70.0f);  // under 30 %: the pulse starts
  EXPECT_TRUE(hurt.lowHealthGlow->gameObject().ActiveSelf());
}

TEST_F(MatchHudTest, KillsReachTheFeedTheDeadLearnWhoAndWatchTheKillerAndTheWinnerIsShown) {
  StartWith({"Ann", "Ben", "Cid"});
  Client& ann = m->C(0);
  Client& ben = m->C(1);
  Client& cid = m->C(2);
  HitFrom(ann, ben, 40.0f);
  HitFrom(cid, ben, 15.0f);
  HitFrom(ann, ben, 9999.0f);
  const std::string weapon = HudOf(*m, ann).WeaponOf(m->Number(ann));
  EXPECT_FALSE(weapon.empty()) << "Ann holds her first gun";
  for (Client* c : {&ann, &ben, &cid}) {
    const KillFeed& feed = HudOf(*m, *c).killFeed->Feed();
    ASSERT_EQ(feed.Lines().size(), 1u) << c->Name();
    EXPECT_EQ(KillFeed::Plain(feed.Lines().front()), "Ann [" + weapon + "] Ben") << c->Name();
    EXPECT_EQ(feed.Lines().front().local, c != &cid) << c->Name();
    EXPECT_EQ(m->MessageText(*c), "Ann killed Ben") << "the message line stays as it was";
  }
  Label& eliminated = *HudOf(*m, ann).killFeed->eliminated;
  EXPECT_TRUE(eliminated.gameObject().ActiveSelf());
  EXPECT_EQ(eliminated.PlainText(), "You eliminated Ben");
  EXPECT_FALSE(HudOf(*m, cid).killFeed->eliminated->gameObject().ActiveSelf());

  DeathPanel& death = *HudOf(*m, ben).deathPanel;
  EXPECT_TRUE(death.panel->ActiveSelf());
  EXPECT_FALSE(HudOf(*m, ann).deathPanel->panel->ActiveSelf());
  EXPECT_EQ(death.killedBy->PlainText(), "Killed by Ann with " + weapon);
  EXPECT_EQ(death.recapTitle->PlainText(), "Damage taken in the last 10 s: 100");
  EXPECT_EQ(death.recapLines[0]->PlainText(), "Ann  " + weapon + "   85  (2 hits)");
  EXPECT_EQ(death.recapLines[1]->PlainText(), "Cid  " + HudOf(*m, ben).WeaponOf(m->Number(cid)) + "   15  (1 hit)");
  EXPECT_FALSE(death.recapLines[2]->gameObject().ActiveSelf());

  // Ben's camera stays on his body a moment, then follows his killer.
  Spectator& watch = *HudOf(*m, ben).spectator;
  FollowCameraRig& rig = *HudOf(*m, ben).cameraRig;
  EXPECT_EQ(rig.Target(), &m->Local(ben)->transform());
  m->room.StepFor(Spectator::kDelay + 0.1f);
  EXPECT_EQ(watch.Watched(), m->Number(ann));
  EXPECT_EQ(rig.Target(), &m->ActorOn(ben, ann)->transform());
  Keys(ben).TapKey(Key::Tab);
  m->room.Step(0.02f);
  EXPECT_EQ(watch.Watched(), m->Number(cid)) << "Tab goes to the next living player";
  EXPECT_EQ(rig.Target(), &m->ActorOn(ben, cid)->transform());
  // F folds the result and death panels away to watch, and brings them back.
  ASSERT_TRUE(m->ResultShown(ben));
  Keys(ben).TapKey(Key::F);
  m->room.Step(0.02f);
  EXPECT_FALSE(m->ResultShown(ben));
  EXPECT_FALSE(death.panel->ActiveSelf());
  Keys(ben).TapKey(Key::F);
  m->room.Step(0.02f);
  EXPECT_TRUE(m->ResultShown(ben));
  EXPECT_TRUE(death.panel->ActiveSelf());

  // The watched player falls: the camera goes to the one who killed him.
  HitFrom(ann, cid, 9999.0f);
  m->room.StepFor(Spectator::kDelay + 0.1f);
  EXPECT_EQ(watch.Watched(), m->Number(ann));
  EXPECT_EQ(watch.caption->PlainText().rfind("Ann won the match", 0), 0u) << watch.caption->PlainText();
  EXPECT_TRUE(m->ResultShown(ann));
  EXPECT_TRUE(HudOf(*m, ann).winnerBanner->ActiveInHierarchy());
  EXPECT_FALSE(HudOf(*m, cid).winnerBanner->ActiveInHierarchy());
  // The banner and the Watch button cover none of the panels beside them.
  const auto rect_of = [](GameObject& object) { return object.GetComponent<RectTransform>()->ScreenRect(); };
  const auto overlap = [](const Rect& a, const Rect& b) {
    return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
  };
  GameUI& ui = *m->Hud(ann);
  EXPECT_FALSE(overlap(rect_of(*HudOf(*m, ann).winnerBanner), rect_of(ui.topPanel->gameObject())))
      << "the Winner banner over the counts";
  EXPECT_FALSE(overlap(rect_of(HudOf(*m, ann).spectator->watchButton->gameObject()),
                       rect_of(ui.resultPanel->nextMatchButton->gameObject())))
      << "Watch over Next Match";
}

TEST_F(MatchHudTest, GasLineCountsTheZoneDownToTheRoomAndPointsAtTheSafestRoom) {
  MatchLevel level;
  level.rooms = {Vec3(0.0f), Vec3(40.0f, 0.0f, 0.0f), Vec3(-30.0f, 0.0f, 0.0f)};
  m = std::make_unique<MatchRoom>(std::vector<std::string>{"Ann", "Ben"}, level);
  m->Start();
  Client& ann = m->C(0);
  Actor* me = m->Local(ann);
  GameRoomLogic& logic = *m->Logic(ann);
  // Into the far room, and wait until its volume has been entered.
  me->transform().SetPosition(Vec3(40.0f, 0.1f, 0.0f));
  ASSERT_TRUE(m->room.StepUntil([&] { return me->currentRoom && me->currentRoom->tileID == 2; }));
  m->room.StepFor(0.5f);
  GasLine& gas = *HudOf(*m, ann).gasLine;
  const float d = me->currentRoom->distanceToDangerCenter;
  const int seconds = static_cast<int>(std::ceil((logic.zone.radius - d) / logic.zone.decreaseSpeed));
  EXPECT_EQ(gas.text->PlainText(), "Gas reaches this room in " + std::to_string(seconds) + " s");
  EXPECT_TRUE(gas.text->gameObject().ActiveSelf());
  // It counts down with the zone.
  m->room.StepFor(3.0f);
  EXPECT_EQ(gas.text->PlainText(), "Gas reaches this room in " + std::to_string(seconds - 3) + " s");
  // The arrow points at the middle room, to the left on the screen.
  ASSERT_GE(gas.TargetRoom(), 0);
  EXPECT_EQ(logic.zone.tiles[static_cast<std::size_t>(gas.TargetRoom())]->tileID, 1);
  EXPECT_TRUE(gas.arrow->gameObject().ActiveSelf());
  EXPECT_NEAR(std::abs(gas.arrow->angle), 3.14159f, 0.2f) << "pointing left";
  // Once the room is in gas.
  me->currentRoom->StartDanger();
  m->room.StepFor(0.1f);
  EXPECT_EQ(gas.text->PlainText(), "In the gas: move to the centre");
}

// The frame that loads a scene is drawn before any of its components has started, so the
// match's HUD stays undrawn until its set-up says so; the prepare room's shows at once,
// without the empty banner box.
TEST(MatchHudShowTest, NothingOfTheMatchHudIsDrawnBeforeItsSetUp) {
  for (bool prepare_room : {false, true}) {
    Client client;
    GameUI* ui = nullptr;
    MatchHud* hud = nullptr;
    client.scenes().Register("Room", [&](Scene& s) {
      ui = GameHudBuilder::Build(s);
      hud = MatchHudBuilder::Build(s, *ui, nullptr, nullptr, prepare_room);
    });
    client.scenes().LoadSceneNow("Room");
    const auto drawn = [&] {
      int elements = 0;
      bool banner = false;
      UiEventSystem::ForEachElement(client, [&](GameObject& object, Canvas&) {
        ++elements;
        banner = banner || object.Name() == "InfoBannerPanel";
      });
      return std::pair{elements, banner};
    };
    EXPECT_EQ(drawn().first > 0, prepare_room) << (prepare_room ? "prepare room" : "match");
    EXPECT_FALSE(drawn().second) << "no banner before a text is given";
    hud->Show();
    EXPECT_GT(drawn().first, 0);
    ui->ShowInfo("Start in 3 seconds", -1.0f);
    EXPECT_TRUE(drawn().second);
  }
}

}  // namespace
}  // namespace gb::test
