// The HUD as the local player meets it: a headless client with the game's HUD, a floor,
// the player camera and the local control layer, driven by scripted keys and pointer
// events the way a person plays.
#include <gtest/gtest.h>

#include <vector>

#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "characters/Player.h"
#include "characters/PlayerLogic.h"
#include "content/GameContent.h"
#include "content/GameHudBuilder.h"
#include "data/CoreDataManager.h"
#include "hud/DesktopControls.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUILeftBottomPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/PlayerHudLink.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"
#include "support/TestGuns.h"
#include "weapons/Gun.h"

namespace gb {
namespace {

using Axis = GameInput::InputAxis;

// Each test gets a fresh client, and time moves only when the test calls Frame or Run. The raw
// pointers ui, camera and logic are filled by Build while the scene loads, and actor only after
// InitPlayer, so a test body can use all four at once.
class PlayerHudTest : public ::testing::Test {
 protected:
  // The order matters. Prefabs and guns are registered before the scene loads, and LoadSceneNow
  // runs Build through the registered callback, which sets logic. Only then can InitPlayer be
  // called through it and actor be read from the new player.
  PlayerHudTest() {
    GameContent::RegisterPrefabs(client);
    test::RegisterTestGuns(client);
    EXPECT_TRUE(CoreDataManager::Init(client));
    client.scenes().Register("GameRoom", [this](Scene& scene) { Build(scene); });
    client.scenes().LoadSceneNow("GameRoom");
    backends = std::make_unique<HeadlessBackends>(InstallHeadlessBackends(client));
    EXPECT_TRUE(logic->InitPlayer(Vec3(0.0f)));
    actor = logic->player->actor;
    Frame();  // the character starts and takes its default gun
    Frame();
  }

  void Build(Scene& scene) {
    ui = GameHudBuilder::Build(scene);
    GameObject* eye = scene.CreateObject("PlayerCamera");
    eye->transform().SetPosition(Vec3(0.0f, 18.0f, -8.0f));
    eye->transform().LookAt(Vec3(0.0f));
    camera = eye->AddComponent<Camera>();
    GameObject* floor = scene.CreateObject("Floor");
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, the height at which
    // InitPlayer is given the character's position.
    floor->transform().SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    auto* box = floor->AddComponent<BoxCollider>();
    box->size = Vec3(100.0f, 1.0f, 100.0f);
    box->isStatic = true;
    logic = scene.CreateObject("Logic")->AddComponent<PlayerLogic>();
    // The link is made while the scene is built, before the constructor calls InitPlayer, so logic
    // and HUD are already joined when the character appears.
    PlayerHudLink::Connect(*logic, *ui);
    logic->playerCamera = Ref<Camera>(camera);
  }

  void Frame(float dt = 0.02f) { client.Tick(dt); }
  // Steps whole frames only. Adding 0.5 before the cast rounds to the nearest count, so a quotient
  // such as 25.999 for 2.6 s at 0.1 s still gives 26 frames instead of losing one.
  void Run(float seconds, float dt = 0.1f) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) Frame(dt);
  }
  ScriptedInput& Keys() { return backends->input; }
  UiEventSystem& Pointer() { return backends->ui; }
  GameUIGunPanelItem& Slot(int i) { return *ui->gunPanel->Item(i); }
  GameUIRightBottomPanel& Actions() { return *ui->rightBottomPanel; }
  Vec2 CentreOf(const Component& c) { return c.gameObject().GetComponent<RectTransform>()->ScreenRect().Center(); }
  // Where the point at the aiming height over a world point is on the screen.
  Vec2 ScreenOf(const Vec3& world) {
    // The camera looks down at a slant, so the pixel of a floor point and the pixel of the point
    // above it differ. Projecting at the aiming height lets a pointer placed here lead back to the
    // same x and z, which the tests of exact aim directions depend on.
    const Vec3 s = camera->WorldToScreenPoint(world + Vec3(0.0f, PlayerLogic::kAimPlaneHeight, 0.0f));
    return Vec2(s.x, s.y);
  }
  float Aim(Axis a) { return GameInput::Of(client).GetAxis(a); }

  // Members are destroyed in reverse order, so backends goes before the client it was installed
  // in. Keep client declared first.
  Client client;
  std::unique_ptr<HeadlessBackends> backends;
  GameUI* ui = nullptr;
  Camera* camera = nullptr;
  PlayerLogic* logic = nullptr;
  Actor* actor = nullptr;
};

// Nothing is done before the checks: the two frames in the constructor must be enough for the
// default gun to reach slot 0, with the slots that hold no gun hidden.
TEST_F(PlayerHudTest, TheWeaponPanelShowsTheDefaultGunOnly) {
  EXPECT_TRUE(Slot(0).gameObject().ActiveSelf());
  EXPECT_FALSE(Slot(1).gameObject().ActiveSelf());
  EXPECT_FALSE(Slot(2).gameObject().ActiveSelf());
  EXPECT_EQ(Slot(0).ammoText->Text(), "12/999");
  EXPECT_EQ(Slot(0).itemIcon->SpriteName(), "Icons/Weapons/HandGun");
  EXPECT_EQ(Slot(0).itemIcon->rectTransform()->sizeDelta, Vec2(96.0f, 48.0f));
  EXPECT_TRUE(Slot(0).itemToggle->IsOn());
  EXPECT_EQ(actor->currentGunIndex, 0);
  EXPECT_EQ(ui->bottomPanel->hpText->Text(), "100/100");
  EXPECT_FALSE(ui->bottomPanel->reloadBar->ActiveSelf());
}

TEST_F(PlayerHudTest, NumberKeysWheelAndBumpersSwitchWeapons) {
  // The 60 comes back as the number after the slash in the slot's text. No key is pressed before
  // the first check, so taking the gun is itself what makes slot 1 current.
  actor->GetGun(1, 2, 60);
  Frame();
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 1);
  EXPECT_TRUE(Slot(1).gameObject().ActiveSelf());
  EXPECT_EQ(Slot(1).ammoText->Text(), "30/60");
  EXPECT_EQ(Slot(1).itemIcon->SpriteName(), "Icons/Weapons/Rifle");
  Keys().TapKey(Key::Alpha1);
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 0);
  Keys().TapKey(Key::Alpha2);
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 1);
  EXPECT_TRUE(Slot(1).itemToggle->IsOn());
  EXPECT_FALSE(Slot(0).itemToggle->IsOn());
  Keys().TapKey(Key::Alpha3);  // an empty slot: the character keeps its gun
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 1);
  // The wheel and the bumpers skip empty slots and wrap around.
  Keys().TurnWheel(-1.0f);
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 0);
  // With only slots 0 and 1 filled, a step either way from one lands on the other: a step down
  // from 0 wraps to 2, finds it empty and goes on to 1.
  Keys().PressPad(PadButton::LeftShoulder);
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 1);
  // The left bumper comes up first, so the next frame sees the right one alone.
  Keys().ReleasePad(PadButton::LeftShoulder);
  Keys().PressPad(PadButton::RightShoulder);
  Frame();
  EXPECT_EQ(actor->currentGunIndex, 0);
}

TEST_F(PlayerHudTest, HealthAndReloadBars) {
  GameUIBottomPanel& bottom = *ui->bottomPanel;
  bottom.SetHP(150.0f, 200.0f);
  EXPECT_FLOAT_EQ(bottom.hpBar->MaxValue(), 200.0f);
  EXPECT_FLOAT_EQ(bottom.hpBar->Value(), 150.0f);
  EXPECT_EQ(bottom.hpText->Text(), "150/200");
  bottom.SetReloadProgress(0.5f, false);
  EXPECT_TRUE(bottom.reloadBar->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(bottom.reloadProgress->FillAmount(), 0.5f);
  bottom.SetReloadProgress(1.0f, true);
  EXPECT_FALSE(bottom.reloadBar->ActiveInHierarchy());
  // A hit reaches the bar through the character's event.
  actor->Hit(30.0f, Actor::Normal, 5);
  // SetHP above changed only the panel, not the character. The hit therefore gives 100 - 30 = 70
  // out of the character's own maximum of 100, not 120 of 200. No frame runs in between, so the
  // event has to update the bar at once.
  EXPECT_FLOAT_EQ(bottom.hpBar->Value(), 70.0f);
  EXPECT_EQ(bottom.hpText->Text(), "70/100");
}

TEST_F(PlayerHudTest, FirstAidCoolsDownAndTheLastKitDisablesTheButton) {
  Button& aid = *Actions().firstAidButton;
  Image& overlay = *Actions().firstAidCoolDownImage;
  EXPECT_EQ(Actions().firstAidText->Text(), "0");
  EXPECT_FALSE(aid.IsInteractable()) << "no kit";
  actor->GetFirstAid(1);
  actor->Hit(60.0f, Actor::Normal, 5);
  EXPECT_EQ(Actions().firstAidText->Text(), "1");
  EXPECT_TRUE(aid.IsInteractable());
  EXPECT_FALSE(overlay.gameObject().ActiveSelf());

  Keys().TapKey(Key::Q);
  Frame(0.1f);  // the key becomes a click
  Frame(0.1f);  // the click is acted on
  // The hit left 100 - 60 = 40 and the kit gives back 50. The result stays below the maximum of
  // 100, so the full amount of the healing is visible.
  EXPECT_FLOAT_EQ(actor->hp, 90.0f);
  EXPECT_EQ(Actions().firstAidText->Text(), "0");
  EXPECT_FALSE(aid.IsInteractable());
  EXPECT_TRUE(Actions().FirstAidCoolingDown());
  EXPECT_TRUE(overlay.gameObject().ActiveSelf());
  Run(2.5f);
  // Half the overlay after 2.5 s fits a cool-down of 5 s. One frame of 0.1 s is 0.02 of that, so
  // the tolerance allows the count to be one frame off. The next 2.6 s then carry the time past
  // the end.
  EXPECT_NEAR(overlay.FillAmount(), 0.5f, 0.021f);
  Run(2.6f);
  EXPECT_FALSE(Actions().FirstAidCoolingDown());
  EXPECT_FALSE(overlay.gameObject().ActiveSelf());
  EXPECT_TRUE(aid.IsInteractable()) << "the cool-down's end enables it, kit or not";
  // A click without a kit does nothing and starts no cool-down.
  EXPECT_TRUE(aid.Click());
  // The button accepted the click, so the refusal has to come from the handling of it. The
  // character is at 90 of 100, which leaves the missing kit as the only reason not to heal.
  Frame();
  Frame();
  EXPECT_FALSE(Actions().FirstAidCoolingDown());
  EXPECT_FLOAT_EQ(actor->hp, 90.0f);
}

TEST_F(PlayerHudTest, FirstAidAtFullHealthStartsNoCoolDown) {
  // Kits are in hand and the button can be pressed, so full health is the only ground for refusal.
  // The count staying at 3 shows that no kit was spent.
  actor->GetFirstAid(3);
  EXPECT_TRUE(Actions().firstAidButton->Click());
  Frame();
  Frame();
  EXPECT_FALSE(Actions().FirstAidCoolingDown());
  EXPECT_EQ(actor->firstAid, 3);
}

TEST_F(PlayerHudTest, TwoRollClicksInAFrameRollOnceAndTheCoolDownRefusesMore) {
  // A roll needs movement: the end of this test shows that a standing character does not roll.
  GameInput::Of(client).SetAxis(Axis::MoveX, 1.0f);
  int rolls = 0;
  bool was = false;
  // Counts the changes from not rolling to rolling. It has to be called after each frame of
  // interest, because a roll that began and ended between two calls would go uncounted.
  auto count = [&] {
    if (actor->rolling && !was) ++rolls;
    was = actor->rolling;
  };
  EXPECT_TRUE(Actions().rollButton->Click());
  EXPECT_TRUE(Actions().rollButton->Click());
  Keys().TapKey(Key::Space);
  Frame();
  count();
  Frame();
  count();
  EXPECT_EQ(rolls, 1);
  EXPECT_TRUE(Actions().RollCoolingDown());
  EXPECT_FALSE(Actions().rollButton->IsInteractable());
  // The roll ends after 0.5 s; another press within the 2 s cool-down is refused.
  for (int i = 0; i < 40; ++i) {
    // The loop lasts 40 frames of 0.02 s, or 0.8 s, with a press every fifth frame. The later
    // presses come after the 0.5 s roll has ended, so it is the cool-down that refuses them and
    // not the roll still running.
    if (i % 5 == 0) Keys().TapKey(Key::Space);
    Frame(0.02f);
    count();
  }
  EXPECT_EQ(rolls, 1);
  // About 0.04 + 0.8 + 1.5 = 2.34 s have now passed since the clicks, which is beyond the 2 s
  // cool-down.
  Run(1.5f);
  EXPECT_FALSE(Actions().RollCoolingDown());
  EXPECT_TRUE(Actions().rollButton->IsInteractable());
  // Standing still: no roll and no cool-down.
  GameInput::Of(client).SetAxis(Axis::MoveX, 0.0f);
  Keys().TapKey(Key::Space);
  Frame();
  Frame();
  EXPECT_FALSE(actor->rolling);
  EXPECT_FALSE(Actions().RollCoolingDown());
}

TEST_F(PlayerHudTest, APressOnTheLevelAimsAtThePointerAndFires) {
  std::vector<bool> releases;
  ui->clickFireAction.Add([&](Vec3, bool released) { releases.push_back(released); });
  const Vec3 at = actor->transform().Position();
  // A point 4 units along world x from the character should give the aim (1, 0), whatever the
  // distance.
  const Vec2 right_of_character = ScreenOf(at + Vec3(4.0f, 0.0f, 0.0f));
  Keys().MovePointer(right_of_character);
  Keys().PressMouse();
  Frame();
  Frame();
  Frame();
  EXPECT_TRUE(ui->MouseFire());
  EXPECT_NEAR(Aim(Axis::AimX), 1.0f, 1e-3f);
  EXPECT_NEAR(Aim(Axis::AimY), 0.0f, 1e-3f);
  ASSERT_NE(actor->CurrentGun(), nullptr);
  EXPECT_TRUE(actor->CurrentGun()->TriggerIsDown());
  EXPECT_NEAR(actor->transform().Forward().x, 1.0f, 1e-3f);
  // The pointer moves while held: the aim follows it.
  Keys().MovePointer(ScreenOf(at + Vec3(0.0f, 0.0f, 5.0f)));
  Frame();
  Frame();
  // World z maps to AimY as world x maps to AimX. The character has not been told to move, so the
  // position taken at the start still serves as the origin.
  EXPECT_NEAR(Aim(Axis::AimY), 1.0f, 1e-2f);
  // Released: the aim goes to zero and the trigger comes up.
  Keys().ReleaseMouse();
  Frame();
  Frame();
  EXPECT_EQ(Aim(Axis::AimX), 0.0f);
  EXPECT_EQ(Aim(Axis::AimY), 0.0f);
  EXPECT_FALSE(actor->CurrentGun()->TriggerIsDown());
  ASSERT_FALSE(releases.empty());
  EXPECT_TRUE(releases.back());
  EXPECT_EQ(std::count(releases.begin(), releases.end(), true), 1);
  // Five frames run with the button down, three and then two, so asking for four leaves room for
  // one in which nothing is raised.
  EXPECT_GE(std::count(releases.begin(), releases.end(), false), 4) << "once a frame while held";
}

TEST_F(PlayerHudTest, APointerHeldWhenTheSceneGoesLeavesNoAimBehind) {
  Keys().MovePointer(ScreenOf(actor->transform().Position() + Vec3(4.0f, 0.0f, 0.0f)));
  Keys().PressMouse();
  Frame();
  Frame();
  // The aim must really be on before the scene goes, or the zeros checked below would prove
  // nothing.
  ASSERT_GT(Aim(Axis::AimX), 0.9f);
  client.scenes().Register("Next", [](Scene&) {});
  // The change takes effect in the frame that follows, and the mouse button is never released.
  // GameInput is reached through the client, not the scene, so an aim left in it would carry over
  // into the next scene.
  client.scenes().LoadScene("Next");
  Frame();
  EXPECT_EQ(Aim(Axis::AimX), 0.0f) << "the next scene's character must not fire on its own";
  EXPECT_EQ(Aim(Axis::AimY), 0.0f);
}

TEST_F(PlayerHudTest, OnlyThePrimaryButtonOnTheBackgroundFires) {
  int raised = 0;
  ui->clickFireAction.Add([&](Vec3, bool) { ++raised; });
  Keys().MovePointer(ScreenOf(actor->transform().Position() + Vec3(3.0f, 0.0f, 0.0f)));
  Keys().PressMouse(MouseButton::Right);
  Frame();
  Frame();
  Keys().ReleaseMouse(MouseButton::Right);
  Frame();
  EXPECT_EQ(raised, 0);
  // A press on a button is the button's, not the level's.
  const Vec2 reload = CentreOf(*Actions().rollButton);
  // The variable reload holds the centre of the roll button. The press goes straight to the UI
  // event system instead of through the scripted mouse, and MouseFire is checked while the pointer
  // is still down.
  Pointer().PointerDown(reload);
  Frame();
  EXPECT_FALSE(ui->MouseFire());
  Pointer().PointerUp(reload);
  EXPECT_EQ(raised, 0);
}

TEST_F(PlayerHudTest, PointingAtTheCharacterItselfStopsTheAim) {
  // The aim is set beforehand so that the zeros can only come from the call. The pointer lies on
  // the character, which leaves no direction to aim in, and released is false, so it is the
  // position and not a release that stops the aim.
  GameInput::Of(client).SetAxis(Axis::AimX, 1.0f);
  logic->ClickFireAction(Vec3(ScreenOf(actor->transform().Position()), 0.0f), false);
  EXPECT_EQ(Aim(Axis::AimX), 0.0f);
  EXPECT_EQ(Aim(Axis::AimY), 0.0f);
}

TEST_F(PlayerHudTest, ADeadCharacterNeitherRollsNorHeals) {
  actor->GetFirstAid(2);
  GameInput::Of(client).SetAxis(Axis::MoveX, 1.0f);
  // Kits, a movement direction and lost health are all present, so a living character could both
  // roll and heal here. Death is the one thing that stops it.
  actor->Hit(500.0f, Actor::Normal, 9);
  ASSERT_TRUE(actor->Died());
  Keys().TapKey(Key::Space);
  Frame();
  Keys().TapKey(Key::Q);
  Frame();
  Frame();
  EXPECT_FALSE(actor->rolling);
  EXPECT_FALSE(Actions().RollCoolingDown());
  EXPECT_FALSE(Actions().FirstAidCoolingDown());
  EXPECT_EQ(actor->firstAid, 2);
}

TEST_F(PlayerHudTest, TheMapKeyFlipsTheMinimapToggle) {
  std::vector<bool> toggles;
  ui->miniMapToggleAction.Add([&](bool on) { toggles.push_back(on); });
  Keys().TapKey(Key::M);
  Frame();
  Keys().PressPad(PadButton::Back);
  Frame();
  // The key and the pad button flip the same toggle: the first press turns it on and the second
  // turns it off again.
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST_F(PlayerHudTest, TheStickShowOnTouchAndDriveTheCharacter) {
  GameObject& move = *ui->leftBottomPanel->moveStick;
  GameObject& shoot = *ui->rightBottomPanel->shootStick;
  EXPECT_FALSE(move.ActiveSelf());
  EXPECT_FALSE(shoot.ActiveSelf());
  const Vec2 knob = move.transform().GetChild(0)->gameObject().GetComponent<RectTransform>()->ScreenRect().Center();
  Keys().PutTouch(1, knob);
  Frame();  // the first touch brings the sticks
  EXPECT_TRUE(move.ActiveSelf());
  EXPECT_TRUE(shoot.ActiveSelf());
  Keys().LiftTouch(1);
  Frame();
  // The first touch began before the sticks were shown, so it is lifted and a new touch with its
  // own id starts on the knob.
  Keys().PutTouch(2, knob);
  Frame();
  Keys().MoveTouch(2, knob + Vec2(0.0f, 60.0f));
  Frame();
  // A drag of 60 upwards gives 0.6, so the full value of 1 corresponds to a distance of 100.
  EXPECT_NEAR(GameInput::Of(client).GetAxis(Axis::MoveY), 0.6f, 1e-3f);
  const float z = actor->transform().Position().z;
  Run(0.5f);
  EXPECT_GT(actor->transform().Position().z, z + 0.5f);
  Keys().LiftTouch(2);
  Frame();
  EXPECT_EQ(GameInput::Of(client).GetAxis(Axis::MoveY), 0.0f);
}

TEST_F(PlayerHudTest, AReplaceOfferFollowsTheCharactersStepOnEvent) {
  std::vector<int> replaces;
  ui->gunReplaceAction.Add([&](int slot) { replaces.push_back(slot); });
  Button& replace1 = *Slot(1).replaceButton;
  EXPECT_EQ(Slot(0).replaceButton.get(), nullptr) << "the default gun's slot has none";
  EXPECT_FALSE(replace1.gameObject().ActiveSelf());
  // The event is raised by hand, with no weapon lying on the floor. Its flag shows or hides the
  // offer, and slots 1 and 2 get the offer together.
  logic->player->stepOnOffWeaponAction.Raise(4, true);
  EXPECT_TRUE(replace1.gameObject().ActiveSelf());
  EXPECT_TRUE(Slot(2).replaceButton->gameObject().ActiveSelf());
  // Slot 1 holds no gun, so its item is hidden. It is shown here so that the button can take the
  // click.
  ui->gunPanel->ShowHideItem(1, true);
  Frame();
  EXPECT_TRUE(replace1.Click());
  EXPECT_EQ(replaces, (std::vector<int>{1}));
  logic->player->stepOnOffWeaponAction.Raise(4, false);
  EXPECT_FALSE(replace1.gameObject().ActiveSelf());
}

}  // namespace
}  // namespace gb
