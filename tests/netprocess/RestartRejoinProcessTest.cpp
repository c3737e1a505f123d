// End to end over ENet: `gasbound server` as its own process and whole game clients in
// one match. Ben's client dies without a word (its link cut, the client gone, as a killed
// process leaves it) and a new client starts from Ben's profile: within the server's grace
// it takes Ben's seat and his own character back (the same view, his hit points, where he
// stood, his guns and their rounds, on his HUD) and agrees with the room about the others
// (their hit points, the shots that name their earlier history) and about his own death
// while he was away; past the grace it logs in afresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "characters/GameInput.h"
#include "common/KillerId.h"
#include "content/GameScenes.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/Spectator.h"
#include "match/GameRoomLogic.h"
#include "netprocess/LiveMatchFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "rules/Damage.h"
#include "rules/HitPlausibility.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"
#include "support/LogCapture.h"
#include "weapons/Gun.h"

namespace gb::test {
namespace {

constexpr int kHandGun = 1;
constexpr int kRifle = 2;
constexpr int kGrenadeLauncher = 4;

class RestartRejoinProcessTest : public LiveMatchFixture {
 protected:
  RestartRejoinProcessTest() : LiveMatchFixture("gb_restart") {}
  // Ben comes last, so that his client is the one to go and come back.
  void StartServer(const std::string& grace, const std::vector<std::string>& names = {"Ann", "Cat", "Ben"}) {
    LiveMatchFixture::StartServer({"--resume-grace", grace});
    for (const std::string& name : names) AddClient(name, true);
  }
  GameClient& BenClient() { return *clients.back(); }
  // Ben's client ends as a killed process leaves it: the server is told nothing.
  void KillBen() {
    ASSERT_TRUE(BenClient().net().DropLink(1000.0));
    clients.pop_back();
    pilots.pop_back();
  }
  void RestartBen() {
    AddClient("Ben", true);
    ASSERT_TRUE(RunUntil([&] { return OwnCharacter(BenClient()) != nullptr; }, 30.0, true));
  }
  std::uint32_t ViewOf(Actor& actor) { return actor.gameObject().GetComponent<NetworkView>()->ViewId(); }
  // The copy of player `number`'s character on client c, dead or alive.
  Actor* CharacterOn(GameClient& c, int number) {
    return ActorManager::Instance(c.client().scene()).FindActor(number, true);
  }
  // A shot of `weapon` from the shooter's own character on `victim`, as its projectile
  // would report it: it names the shooter's place in its hit-point history now.
  void Shoot(GameClient& shooter, int victim, int weapon, float damage) {
    Actor* from = OwnCharacter(shooter);
    ASSERT_NE(from, nullptr);
    Actor* target = CharacterOn(shooter, victim);
    ASSERT_NE(target, nullptr);
    DamageRequest hit;
    hit.target = target;
    hit.inflictor = from;
    hit.attacker = from->OwnerId();
    hit.amount = damage;
    hit.source = HitSource{weapon, from->VitalsSeen()};
    ASSERT_EQ(Damage::Inflict(shooter.client(), hit), Damage::Outcome::Sent);
  }
  // Every client's copy of player `number` has `hp` hit points.
  bool AllSee(int number, float hp) {
    for (auto& c : clients) {
      const Actor* copy = CharacterOn(*c, number);
      if (copy == nullptr || copy->hp != hp) return false;
    }
    return true;
  }
  std::string HitPointsOn(int number) {
    std::string text;
    for (auto& c : clients) {
      const Actor* copy = CharacterOn(*c, number);
      text += copy != nullptr ? std::to_string(copy->hp) + " " : "none ";
    }
    return text;
  }
  GameUI& Hud(GameClient& c) { return *Logic(c)->links.gameUI; }
  // The player's aim stick, held up (fires while held) or let go.
  void Aim(GameClient& c, float up) { GameInput::Of(c.client()).SetAxis(GameInput::InputAxis::AimY, up); }
};

TEST_F(RestartRejoinProcessTest, ARestartedClientTakesItsOwnCharacterBackAndAgreesWithTheRoom) {
  StartServer("20");
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  GameClient& annClient = *clients[0];
  const int ann = annClient.net().LocalNumber();
  const int cat = clients[1]->net().LocalNumber();
  const int benNumber = BenClient().net().LocalNumber();
  Actor* ben = OwnCharacter(BenClient());
  ASSERT_NE(ben, nullptr);
  const std::uint32_t benView = ViewOf(*ben);
  RunUntil([] { return false; }, 1.0);
  // Ann is hurt once, so every shot of hers names place 1 of her history; Ben is hurt by
  // the gas and moved, takes a rifle and fires some of it: the profile keeps all of it.
  OwnCharacter(annClient)->Hit(10.0f, Actor::Gas, KillerId::Gas);
  ben->Hit(25.0f, Actor::Gas, KillerId::Gas);
  ASSERT_TRUE(RunUntil([&] { return AllSee(ann, 90.0f) && AllSee(benNumber, 75.0f); }, 5.0));
  Shoot(annClient, cat, kHandGun, 12.0f);
  ASSERT_TRUE(RunUntil([&] { return AllSee(cat, 88.0f); }, 5.0)) << HitPointsOn(cat);
  // A few hand-gun shots first: its clip comes back in a slot that is not in hand, before
  // that gun's first frame on the restarted client.
  Aim(BenClient(), 1.0f);
  ASSERT_TRUE(RunUntil([&] { return ben->guns[0]->ClipRemain() <= 10; }, 5.0));
  Aim(BenClient(), 0.0f);
  RunUntil([] { return false; }, 0.3);
  const int handClip = ben->guns[0]->ClipRemain();
  ben->GetGun(1, kRifle, 60);
  ASSERT_TRUE(RunUntil([&] { return ben->guns[1] && ben->guns[1]->ClipRemain() == 30; }, 5.0));
  Aim(BenClient(), 1.0f);
  ASSERT_TRUE(RunUntil([&] { return ben->guns[1]->ClipRemain() <= 26; }, 5.0));
  Aim(BenClient(), 0.0f);
  ASSERT_TRUE(ben->GetFirstAid(2));
  const Vec3 stood = ben->transform().Position() + Vec3(1.5f, 0.0f, 0.0f);
  ben->transform().SetPosition(stood);
  RunUntil([] { return false; }, 1.5);  // the record keeps the position at most once a second
  const float hp = ben->hp;
  const int clip = ben->guns[1]->ClipRemain();
  const int reserve = ben->guns[1]->AmmoRemain();
  const std::string ammoText = std::to_string(clip) + "/" + std::to_string(reserve);
  ASSERT_EQ(ben->currentGunIndex, 1);

  bool annSawBenLeave = false;
  bool annSawBenAway = false;
  annClient.net().playerLeftRoom.Add([&](const NetPlayer& p) { annSawBenLeave |= p.number == benNumber; });
  annClient.net().playerAwayChanged.Add([&](int number, bool away) { annSawBenAway |= number == benNumber && away; });
  KillBen();
  // Once the server has noticed, Ann shoots Cat again: the room keeps the hit for Ben's seat.
  // (The next test restarts within about two seconds, well inside the link's time-out, so
  // the server has not noticed yet and takes the seat from the old connection.)
  ASSERT_TRUE(RunUntil([&] { return annSawBenAway; }, 15.0));
  Shoot(annClient, cat, kHandGun, 12.0f);
  ASSERT_TRUE(RunUntil([&] { return AllSee(cat, 76.0f); }, 5.0)) << HitPointsOn(cat);
  LogCapture log;
  RestartBen();
  NetClient& again = BenClient().net();
  EXPECT_TRUE(again.ResumedAfterRestart());
  EXPECT_EQ(again.LocalNumber(), benNumber);
  Actor* back = OwnCharacter(BenClient());
  EXPECT_EQ(ViewOf(*back), benView) << "the character from before, not a new one";
  ASSERT_TRUE(RunUntil([&] { return back->guns[1] && back->guns[1]->ClipRemain() == clip; }, 5.0))
      << "the rifle's clip: " << (back->guns[1] ? back->guns[1]->ClipRemain() : -1) << " instead of " << clip;
  EXPECT_EQ(back->guns[1]->AmmoRemain(), reserve);
  EXPECT_EQ(back->currentGunIndex, 1);
  EXPECT_EQ(back->hp, hp);
  EXPECT_EQ(back->firstAid, 2);
  EXPECT_LT(glm::distance(back->transform().Position(), stood), 0.5f);
  ASSERT_NE(back->guns[0].get(), nullptr);
  EXPECT_EQ(back->guns[0]->gunID, kHandGun);
  EXPECT_EQ(back->guns[0]->ClipRemain(), handClip);
  // His HUD shows both guns, the rifle in hand with its rounds.
  GameUIGunPanel& guns = *Hud(BenClient()).gunPanel;
  for (int slot : {0, 1}) {
    ASSERT_NE(guns.Item(slot), nullptr);
    EXPECT_TRUE(guns.Item(slot)->gameObject().ActiveSelf()) << slot;
    ASSERT_TRUE(guns.Item(slot)->itemIcon->sprite()) << "no icon in slot " << slot;
  }
  EXPECT_EQ(guns.Item(1)->itemIcon->sprite()->name, "Icons/Weapons/Rifle");
  EXPECT_EQ(guns.HighlightedItem(), 1);
  EXPECT_EQ(guns.Item(1)->ammoText->Text(), ammoText);
  EXPECT_EQ(Hud(BenClient()).bottomPanel->hpText->Text(), "75/100");
  EXPECT_EQ(Hud(BenClient()).rightBottomPanel->firstAidText->Text(), "2");
  // And they move on with the gun: a shot shows at once.
  Aim(BenClient(), 1.0f);
  ASSERT_TRUE(RunUntil([&] { return back->guns[1]->ClipRemain() < clip; }, 5.0));
  Aim(BenClient(), 0.0f);
  EXPECT_EQ(guns.Item(1)->ammoText->Text(),
            std::to_string(back->guns[1]->ClipRemain()) + "/" + std::to_string(reserve));

  // The hand gun keeps its clip when it comes into his hand (its first frame loads nothing).
  back->SwitchGun(0);
  RunUntil([] { return false; }, 0.2);
  EXPECT_EQ(back->guns[0]->ClipRemain(), handClip);
  EXPECT_EQ(guns.Item(0)->ammoText->Text(), std::to_string(handClip) + "/999");

  // The room agrees about Cat, before the restart, while away and from now on, and Ben's
  // client judged every shot of Ann's as the others did.
  Shoot(annClient, cat, kHandGun, 12.0f);
  EXPECT_TRUE(RunUntil([&] { return AllSee(cat, 64.0f); }, 5.0)) << HitPointsOn(cat);
  EXPECT_EQ(HitPlausibility::Of(BenClient().client()).Refused(), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "which has"), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "FillAmmo"), 0);
  EXPECT_FALSE(annSawBenLeave);
  // Ann counts one Ben, as before, and he plays on: his moves reach her.
  EXPECT_EQ(Logic(annClient)->roster.liveCount, 3);
  EXPECT_EQ(Logic(BenClient())->roster.liveCount, 3);
  back->transform().SetPosition(stood + Vec3(0.0f, 0.0f, 2.0f));
  NetworkView* onAnn = annClient.net().FindView(benView);
  ASSERT_NE(onAnn, nullptr);
  EXPECT_TRUE(RunUntil(
      [&] { return glm::distance(onAnn->transform().Position(), stood + Vec3(0.0f, 0.0f, 2.0f)) < 0.5f; }, 5.0));
}

TEST_F(RestartRejoinProcessTest, ACharacterKilledWhileItsClientWasDownIsDeadWhenItComesBack) {
  StartServer("20");
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  GameClient& annClient = *clients[0];
  const int ann = annClient.net().LocalNumber();
  const int benNumber = BenClient().net().LocalNumber();
  RunUntil([] { return false; }, 1.0);
  OwnCharacter(BenClient())->Hit(25.0f, Actor::Gas, KillerId::Gas);
  ASSERT_TRUE(RunUntil([&] { return AllSee(benNumber, 75.0f); }, 5.0));
  RunUntil([] { return false; }, 0.5);

  bool annSawBenAway = false;
  annClient.net().playerAwayChanged.Add([&](int number, bool away) { annSawBenAway |= number == benNumber && away; });
  KillBen();
  // Two grenades of Ann's while Ben is away: the second kills him.
  Shoot(annClient, benNumber, kGrenadeLauncher, 55.0f);
  ASSERT_TRUE(RunUntil([&] { return AllSee(benNumber, 20.0f); }, 5.0)) << HitPointsOn(benNumber);
  RunUntil([] { return false; }, 1.5);  // the launcher's fire rate
  Shoot(annClient, benNumber, kGrenadeLauncher, 55.0f);
  ASSERT_TRUE(RunUntil([&] { return CharacterOn(annClient, benNumber)->Died(); }, 5.0));
  EXPECT_EQ(Logic(annClient)->roster.liveCount, 2);
  // Then Cat leaves the match: Ann is its winner.
  const int cat = clients[1]->net().LocalNumber();
  bool catLeft = false;
  annClient.net().playerLeftRoom.Add([&](const NetPlayer& p) { catLeft |= p.number == cat; });
  Logic(*clients[1])->NextMatch();
  ASSERT_TRUE(RunUntil([&] { return catLeft; }, 5.0));
  EXPECT_EQ(Logic(annClient)->roster.liveCount, 1);

  // Most often the server has not noticed the silence yet and hands the seat over from the
  // old connection; on a slow machine it has, and keeps the seat as for a lost link. The
  // outcome below must be the same either way, so which road was taken is only logged.
  std::printf("Ben restarted %s the server noticed his silence\n", annSawBenAway ? "after" : "before");
  RestartBen();
  Actor* back = OwnCharacter(BenClient());
  ASSERT_TRUE(RunUntil([&] { return Logic(BenClient())->roster.liveCount == 1; }, 5.0))
      << Logic(BenClient())->roster.liveCount;
  EXPECT_TRUE(back->Died());
  EXPECT_EQ(back->hp, CharacterOn(annClient, benNumber)->hp);
  // He sees his death as the others counted it: third of three, by Ann's hand.
  GameUI& hud = Hud(BenClient());
  ASSERT_TRUE(RunUntil([&] { return hud.resultPanel->gameObject().ActiveSelf(); }, 5.0));
  EXPECT_EQ(hud.resultPanel->rankText->Text(), "3");
  EXPECT_EQ(Logic(BenClient())->result.playerRank, 3);
  EXPECT_EQ(Logic(BenClient())->result.deadPlayers, std::vector<std::string>{"Ben"});
  // And goes on as a dead player: watching his killer.
  Spectator* watch = BenClient().client().scene().FindComponent<Spectator>();
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(RunUntil([&] { return watch->Watched() == ann; }, 5.0)) << watch->Watched();
  EXPECT_EQ(Logic(annClient)->result.playerRank, 1);
}

TEST_F(RestartRejoinProcessTest, ACharacterDeadBeforeItsClientWentDownIsDeadWhenItComesBack) {
  StartServer("20");
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  GameClient& annClient = *clients[0];
  const int benNumber = BenClient().net().LocalNumber();
  RunUntil([] { return false; }, 1.0);
  // Ann's grenades kill Ben while his client runs: it sees the death and keeps its rank.
  Shoot(annClient, benNumber, kGrenadeLauncher, 55.0f);
  RunUntil([] { return false; }, 1.5);  // the launcher's fire rate
  Shoot(annClient, benNumber, kGrenadeLauncher, 55.0f);
  ASSERT_TRUE(RunUntil([&] { return Logic(BenClient())->result.playerRank == 3; }, 5.0));
  RunUntil([] { return false; }, 0.5);

  KillBen();
  RestartBen();
  Actor* back = OwnCharacter(BenClient());
  GameUI& hud = Hud(BenClient());
  ASSERT_TRUE(RunUntil([&] { return hud.resultPanel->gameObject().ActiveSelf(); }, 5.0));
  EXPECT_TRUE(back->Died());
  EXPECT_EQ(hud.resultPanel->rankText->Text(), "3");
  EXPECT_EQ(Logic(BenClient())->roster.liveCount, 2);
  // The room counts his death once, and he watches one of the living.
  EXPECT_EQ(Logic(annClient)->roster.liveCount, 2);
  Spectator* watch = BenClient().client().scene().FindComponent<Spectator>();
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(RunUntil([&] { return watch->Watched() != 0 && watch->Watched() != benNumber; }, 5.0));
}

TEST_F(RestartRejoinProcessTest, AClientDownWhenItsMatchBeganLeavesThatMatchWhenItComesBack) {
  StartServer("20", {"Ann", "Ben"});
  ASSERT_TRUE(
      RunUntil([&] { return clients[0]->SceneName() == "PrepareRoom" && BenClient().SceneName() == "PrepareRoom"; },
               60.0, true));
  const int benNumber = BenClient().net().LocalNumber();
  KillBen();
  // The countdown runs out without Ben: Ann's match begins.
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 30.0));
  bool benLeft = false;
  clients[0]->net().playerLeftRoom.Add([&](const NetPlayer& p) { benLeft |= p.number == benNumber; });
  AddClient("Ben", true);
  EXPECT_TRUE(RunUntil([&] { return benLeft; }, 10.0, true)) << "within the grace";
  EXPECT_TRUE(RunUntil([&] { return BenClient().SceneName() != "GameRoom"; }, 5.0, true));
  EXPECT_EQ(Logic(*clients[0])->roster.liveCount, 1);
}

TEST_F(RestartRejoinProcessTest, PastTheGraceARestartedClientLogsInAfresh) {
  StartServer("2", {"Ann", "Ben"});
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  const int benNumber = BenClient().net().LocalNumber();
  KillBen();
  // The server notices the silence, keeps the seat for its grace, then removes Ben.
  bool benLeft = false;
  clients[0]->net().playerLeftRoom.Add([&](const NetPlayer& p) { benLeft |= p.number == benNumber; });
  ASSERT_TRUE(RunUntil([&] { return benLeft; }, 30.0));
  AddClient("Ben", true);
  ASSERT_TRUE(
      RunUntil([&] { return BenClient().net().State() == NetState::ConnectedToMaster || BenClient().net().InRoom(); },
               20.0, true));
  EXPECT_FALSE(BenClient().net().ResumedAfterRestart());
  EXPECT_NE(BenClient().SceneName(), "GameRoom");
}

}  // namespace
}  // namespace gb::test
