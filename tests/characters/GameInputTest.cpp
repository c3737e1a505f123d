/*
 * Checks how input reaches the game: clicks that last one frame, axes that hold their value, and
 * the on-screen stick that writes them. The click tests set a click either inside the updates or
 * just before them, and ClickReader records frame by frame whether it was visible. The stick tests
 * move a UIJoystick and read the axes back from the GameInput of the same client.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "characters/GameInput.h"
#include "characters/UIJoystick.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiFixture.h"

namespace gb {
namespace {

using Axis = GameInput::InputAxis;
using Button = GameInput::InputButton;

// A reader in the active scene, as PlayerLogic is: it notes each frame whether it saw the
// roll click, and may run a writer of its own during the updates first.
class ClickReader : public Component {
 public:
  std::function<void()> duringUpdate;
  // One entry per Update, so the index is the number of ticks since the list was last cleared.
  std::vector<bool> seen;
  void Update() override {
    // The writer runs before the read below, so a click made here must still read as false in the
    // same frame.
    if (duringUpdate) duringUpdate();
    seen.push_back(GameInput::Of(client()).IsButtonClick(Button::Roll));
  }
};

class GameInputTest : public ::testing::Test {
 protected:
  GameInputTest() {
    for (Client* c : {&a, &b}) {
      c->scenes().Register("One", [](Scene&) {});
      c->scenes().Register("Two", [](Scene&) {});
      c->scenes().LoadSceneNow("One");
    }
    reader = a.scene().CreateObject("Reader")->AddComponent<ClickReader>();
    GameInput::CreateInstance(a);
    a.Tick(0.02f);  // the GameInput object and the reader start
    // Drops the warm-up frame, so that entry 0 belongs to the first tick of the test itself.
    reader->seen.clear();
  }
  int FramesSeen() const {
    int n = 0;
    for (bool s : reader->seen) n += s ? 1 : 0;
    return n;
  }

  Client a{ClientOptions{"a", 1}};
  Client b{ClientOptions{"b", 2}};
  ClickReader* reader = nullptr;
};

TEST_F(GameInputTest, AClickDuringTheUpdatesIsSeenForTheWholeNextFrameOnly) {
  // Captured by reference and advanced by the loop below, which lets the writer act in frame 1
  // alone. The click then shows in frame 2, whatever the order of components within a frame.
  int frame = 0;
  // Two clicks of one button in one frame count once.
  reader->duringUpdate = [&] {
    if (frame == 1) {
      GameInput::Of(a).SetButtonClick(Button::Roll);
      GameInput::Of(a).SetButtonClick(Button::Roll);
    }
  };
  for (frame = 0; frame < 5; ++frame) a.Tick(0.02f);
  EXPECT_EQ(reader->seen, (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(GameInputTest, AClickBeforeTheUpdatesIsSeenInThatFrameOnly) {
  bool click = false;
  // Stands for input that arrives ahead of the updates. The flag is cleared on each run, so
  // setting it gives one click, in the next tick; that is the second tick, and the reader sees it
  // there without a frame's delay.
  a.AddFrameHook(Client::FramePhase::BeforeUpdate, [&] {
    if (click) GameInput::Of(a).SetButtonClick(Button::Roll);
    click = false;
  });
  a.Tick(0.02f);
  click = true;
  a.Tick(0.02f);
  a.Tick(0.02f);
  a.Tick(0.02f);
  EXPECT_EQ(reader->seen, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(FramesSeen(), 1);
}

TEST_F(GameInputTest, ClickedEveryFrameIsSeenEveryFrameButNeverTwiceForOneClick) {
  reader->duringUpdate = [&] { GameInput::Of(a).SetButtonClick(Button::Roll); };
  for (int i = 0; i < 4; ++i) a.Tick(0.02f);
  reader->duringUpdate = nullptr;
  for (int i = 0; i < 3; ++i) a.Tick(0.02f);
  // Frame 0's click shows in frame 1, ..., frame 3's in frame 4; then nothing.
  EXPECT_EQ(reader->seen, (std::vector<bool>{false, true, true, true, true, false, false}));
}

TEST_F(GameInputTest, ButtonsAreIndependentAndAxesKeepTheirValue) {
  GameInput& in = GameInput::Of(a);
  in.SetAxis(Axis::AimX, 0.25f);
  in.SetAxis(Axis::MoveY, -1.0f);
  reader->duringUpdate = [&] { in.SetButtonClick(Button::Reload); };
  a.Tick(0.02f);
  reader->duringUpdate = nullptr;
  a.Tick(0.02f);  // the reload click is visible during this frame's updates only
  // Read between ticks: the click has already expired once its frame is over.
  EXPECT_FALSE(in.IsButtonClick(Button::Reload));
  EXPECT_FALSE(in.IsButtonClick(Button::Roll));
  for (int i = 0; i < 10; ++i) a.Tick(0.02f);
  EXPECT_FLOAT_EQ(in.GetAxis(Axis::AimX), 0.25f);
  EXPECT_FLOAT_EQ(in.GetAxis(Axis::MoveY), -1.0f);
  EXPECT_FLOAT_EQ(in.GetAxis(Axis::MoveX), 0.0f);
  // Axes are not reset from frame to frame, so letting go needs an explicit call.
  in.ReleaseAll();
  EXPECT_FLOAT_EQ(in.GetAxis(Axis::AimX), 0.0f);
}

TEST_F(GameInputTest, EachClientHasItsOwnAndItSurvivesSceneChanges) {
  GameInput& ia = GameInput::Of(a);
  GameInput& ib = GameInput::Of(b);
  EXPECT_NE(&ia, &ib);
  ia.SetAxis(Axis::MoveX, 1.0f);
  EXPECT_FLOAT_EQ(ib.GetAxis(Axis::MoveX), 0.0f);
  EXPECT_EQ(&GameInput::Of(a), &ia);
  // A second creation returns the existing object instead of replacing it, which would lose the
  // axis values.
  EXPECT_EQ(&GameInput::CreateInstance(a), &ia);

  a.scenes().LoadScene("Two");
  // The scene change is carried out during this tick. GameInput comes through with its value
  // because it lives in the persistent scene, not in the one being replaced.
  a.Tick(0.02f);
  EXPECT_EQ(&GameInput::Of(a), &ia);
  EXPECT_FLOAT_EQ(GameInput::Of(a).GetAxis(Axis::MoveX), 1.0f);
  EXPECT_EQ(a.scenes().Persistent().FindObject("GameInput"), &ia.gameObject());
}

// A stick on a canvas at the reference resolution (one screen pixel per canvas unit).
class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest() {
    GameObject& knob = ui.Box("Knob", Vec2(200.0f, 150.0f), Vec2(80.0f, 80.0f));
    knob.AddComponent<Image>();  // the knob's picture is what the pointer hits
    stick = knob.AddComponent<UIJoystick>();
    ui.client.Tick(0.02f);  // Start takes the rest position
    rest = Vec2(stick->StartPos());
  }
  // Calls the stick directly, without the event system. Offsets are taken from the rest position,
  // not from where the previous drag left the knob.
  void Drag(const Vec2& offset) {
    PointerEventData e;
    e.position = rest + offset;
    stick->OnDrag(e);
  }
  Vec2 KnobOffset() const { return stick->gameObject().GetComponent<RectTransform>()->ScreenPosition() - rest; }
  float X() { return GameInput::Of(ui.client).GetAxis(Axis::MoveX); }
  float Y() { return GameInput::Of(ui.client).GetAxis(Axis::MoveY); }

  test::UiFixture ui;
  UIJoystick* stick = nullptr;
  Vec2 rest{0.0f};
};

// The offset is shortened along its own direction, not cut per axis. (300, 400) is 500 long, so it
// is scaled by 100 / 500 to (60, 80), and dividing by the range of 100 gives axes of 0.6 and 0.8.
// Cutting per axis would give (1, 1) and make diagonals faster.
TEST_F(JoystickTest, DeflectionIsLimitedToTheMovementRange) {
  struct Case {
    Vec2 drag;
    Vec2 knob;
    float x, y;
  } cases[] = {
      // One case a line (clang-format would pack two to a line).
      // clang-format off
      {Vec2(250, 0), Vec2(100, 0), 1.0f, 0.0f},
      {Vec2(30, 40), Vec2(30, 40), 0.3f, 0.4f},
      {Vec2(300, 400), Vec2(60, 80), 0.6f, 0.8f},
      {Vec2(-20, 0), Vec2(-20, 0), -0.2f, 0.0f},
      {Vec2(0, -1000), Vec2(0, -100), 0.0f, -1.0f},
      // clang-format on
  };
  EXPECT_EQ(rest, Vec2(200.0f, 150.0f));
  EXPECT_EQ(stick->MovementRange, 100);
  // The stick is not released between cases, so each result must depend on the current drag alone.
  for (const Case& c : cases) {
    Drag(c.drag);
    EXPECT_NEAR(KnobOffset().x, c.knob.x, 1e-3f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(KnobOffset().y, c.knob.y, 1e-3f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(X(), c.x, 1e-5f);
    EXPECT_NEAR(Y(), c.y, 1e-5f);
    // The small margin allows for float rounding at full deflection.
    EXPECT_LE(glm::length(Vec2(X(), Y())), 1.0f + 1e-6f);
  }
}

TEST_F(JoystickTest, PointerEventsDriveItAndReleaseGivesExactlyZero) {
  UiEventSystem& events = ui.backends.ui;
  // Goes through the real hit test, so the press has to land on the knob's picture.
  events.PointerDown(rest);
  EXPECT_EQ(X(), 0.0f);  // a press alone moves nothing
  events.PointerMove(rest + Vec2(30.0f, 40.0f));
  EXPECT_NEAR(X(), 0.3f, 1e-5f);
  EXPECT_NEAR(Y(), 0.4f, 1e-5f);
  events.PointerMove(rest + Vec2(-37.3f, 12.9f));
  events.PointerUp(rest + Vec2(-37.3f, 12.9f));
  // Compared exactly, since a small remainder left by the uneven offsets would keep the character
  // creeping.
  EXPECT_EQ(X(), 0.0f);
  EXPECT_EQ(Y(), 0.0f);
  EXPECT_EQ(KnobOffset(), Vec2(0.0f));
}

TEST_F(JoystickTest, AnAimStickFeedsTheAimAxesAndHidingItLetsGo) {
  // The axes are looked up when the stick moves, so they can be changed after Start.
  stick->horizontalAxis = Axis::AimX;
  stick->verticalAxis = Axis::AimY;
  Drag(Vec2(0.0f, 50.0f));
  GameInput& in = GameInput::Of(ui.client);
  EXPECT_NEAR(in.GetAxis(Axis::AimY), 0.5f, 1e-5f);
  EXPECT_EQ(in.GetAxis(Axis::MoveY), 0.0f);
  // No release event follows when a stick is hidden in mid-drag. As axes keep their value, the
  // stick has to zero its own on being switched off, or the aim would stay at 0.5.
  stick->gameObject().SetActive(false);
  EXPECT_EQ(in.GetAxis(Axis::AimY), 0.0f);
}

}  // namespace
}  // namespace gb
