/*
 * Drives the UI event system of a headless client and checks which element gets each press, drag,
 * release and click. The recorders and the button's click callback append to one shared log, so a
 * test compares the whole ordered sequence, and an unexpected extra event fails it just as a
 * missing one does. Some tests call the event system directly; others queue mouse, touch or key
 * input on the scripted backend, which takes effect only when the client is ticked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RaycastArea.h"
#include "platform/ui/TextInput.h"

namespace gb {
namespace {

// Logs every pointer event it gets as "name.kind(x,y)".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // Keeps a reference, not a copy, so that several recorders write one sequence in the order of
  // delivery.
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(const PointerEventData& e) override { Note("end", e); }

 private:
  void Note(const char* kind, const PointerEventData& e) {
    // Left is the unmarked case: a left press on "hud" logs "hud.down(640,600)", a right one
    // "hud.downR(640,600)". Any other button logs "M".
    std::string button = e.button == PointerButton::Left ? "" : e.button == PointerButton::Right ? "R" : "M";
    // The casts cut off the fraction, so the expected strings hold whole numbers.
    log_.push_back(gameObject().Name() + "." + kind + button + "(" + std::to_string(static_cast<int>(e.position.x)) +
                   "," + std::to_string(static_cast<int>(e.position.y)) + ")");
  }
  std::vector<std::string>& log_;
};

class PointerEventsTest : public ::testing::Test, public test::UiFixture {
 protected:
  // The UiFixture base is built before this body runs, so the scene and the canvas already exist
  // here.
  PointerEventsTest() {
    // A full-screen background that catches presses without drawing, with a button and
    // a stick area on top of it.
    background = &CreateStretchedElement(scene(), "hud", root());
    background->AddComponent<RaycastArea>();
    background->AddComponent<Recorder>(log);
    // Covers x 1000 to 1100 and y 100 to 200. It has no Recorder, so a press it takes shows in the
    // log only as "click".
    button = Box("fire", Vec2(1000, 100), Vec2(100, 100), background).AddComponent<Button>();
    button->onClick.Add([this] { log.push_back("click"); });
    // Covers 100 to 300 on both axes, clear of the button.
    stick = &Box("stick", Vec2(100, 100), Vec2(200, 200), background);
    stick->AddComponent<RaycastArea>();
    stick->AddComponent<Recorder>(log);
  }
  UiEventSystem& events() { return backends.ui; }
  ScriptedInput& input() { return backends.input; }

  std::vector<std::string> log;
  GameObject* background = nullptr;
  Button* button = nullptr;
  GameObject* stick = nullptr;
};

TEST_F(PointerEventsTest, TopmostElementWinsAndHandlersAreFoundUpwards) {
  // Each point picks one element: (150,150) is in the stick, (1050,150) in the button and
  // (640,600) in neither. The background lies under all three and may win only the last.
  EXPECT_EQ(events().Raycast(Vec2(150, 150)), stick);
  EXPECT_EQ(events().Raycast(Vec2(1050, 150)), &button->gameObject());
  EXPECT_EQ(events().Raycast(Vec2(640, 600)), background);
  // A label-only child of the stick is no target: the stick still takes the press.
  Box("caption", Vec2(0), Vec2(200, 200), stick);
  EXPECT_EQ(events().Raycast(Vec2(150, 150)), stick);
  // A hidden element is not hit.
  stick->SetActive(false);
  EXPECT_EQ(events().Raycast(Vec2(150, 150)), background);
}

TEST_F(PointerEventsTest, BlockingGroupsAndInactiveCanvasesLetPressesThrough) {
  // The stick stays active and merely stops catching rays, so the background behind it is hit.
  stick->AddComponent<InteractionGroup>()->blocksRaycasts = false;
  EXPECT_EQ(events().Raycast(Vec2(150, 150)), background);
  // With the canvas off even the background is no target, hence null and not a fallback element.
  root().SetActive(false);
  EXPECT_EQ(events().Raycast(Vec2(150, 150)), nullptr);
}

TEST_F(PointerEventsTest, PressDragAndReleaseCarryPositions) {
  events().PointerDown(Vec2(200, 200));
  events().PointerMove(Vec2(205, 200));  // under the drag threshold
  // 60 across and 40 up from the press passes the threshold: begin and the first drag come
  // together, both at this position and not at the press.
  events().PointerMove(Vec2(260, 240));
  events().PointerMove(Vec2(900, 500));  // far outside: the drag stays with the stick
  events().PointerUp(Vec2(900, 500));
  // On release, up comes before end. The hud lies under (900,500) but logs nothing, as the press
  // was not its own.
  EXPECT_EQ(log, (std::vector<std::string>{"stick.down(200,200)", "stick.begin(260,240)", "stick.drag(260,240)",
                                           "stick.drag(900,500)", "stick.up(900,500)", "stick.end(900,500)"}));
}

TEST_F(PointerEventsTest, ClickNeedsReleaseOverTheSameButton) {
  events().PointerDown(Vec2(1050, 150));
  // Five units off the press point but still on the button, so this pair gives the single "click".
  events().PointerUp(Vec2(1055, 155));
  events().PointerDown(Vec2(1050, 150));
  events().PointerUp(Vec2(640, 600));  // slid off the button
  // The hud owns this press and so gets its release too. No move is sent in between, so the
  // release itself brings begin and drag at (1050,150) before up and end.
  events().PointerDown(Vec2(640, 600));
  events().PointerUp(Vec2(1050, 150));  // slid onto it
  // The press that began on the button never drags the background behind it.
  EXPECT_EQ(log, (std::vector<std::string>{"click", "hud.down(640,600)", "hud.begin(1050,150)", "hud.drag(1050,150)",
                                           "hud.up(1050,150)", "hud.end(1050,150)"}));
}

TEST_F(PointerEventsTest, DisabledButtonSwallowsThePressWithoutClicking) {
  button->SetInteractable(false);
  events().PointerDown(Vec2(1050, 150));
  events().PointerUp(Vec2(1050, 150));
  EXPECT_TRUE(log.empty()) << "the press does not fall through to the background";
}

TEST_F(PointerEventsTest, OnlyTheLeftButtonClicks) {
  // Neither a click nor a hud entry may come of this pair: the button takes the right press and
  // ignores it.
  events().PointerDown(Vec2(1050, 150), PointerButton::Right);
  events().PointerUp(Vec2(1050, 150), PointerButton::Right);
  // The same press on the hud is logged with its "R", which shows that right presses do arrive and
  // that the missing click is not lost input.
  events().PointerDown(Vec2(640, 600), PointerButton::Right);
  events().PointerUp(Vec2(640, 600), PointerButton::Right);
  EXPECT_EQ(log, (std::vector<std::string>{"hud.downR(640,600)", "hud.upR(640,600)"}));
}

TEST_F(PointerEventsTest, ScriptedMouseIsDeliveredInTheFrame) {
  // Moves and presses wait for the next tick. The second position is 60 by 50 away, enough to
  // begin a drag.
  input().MovePointer(Vec2(640, 600));
  input().PressMouse();
  client.Tick(0.02f);
  input().MovePointer(Vec2(700, 650));
  client.Tick(0.02f);
  input().ReleaseMouse();
  client.Tick(0.02f);
  // An extra frame with no new input must add no event, such as a second up.
  client.Tick(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"hud.down(640,600)", "hud.begin(700,650)", "hud.drag(700,650)",
                                           "hud.up(700,650)", "hud.end(700,650)"}));
}

TEST_F(PointerEventsTest, TwoFingersDragTwoElementsAtOnce) {
  // Covers x 900 to 1100 and y 300 to 500, which overlaps neither the button nor the stick.
  GameObject* aim = &Box("aim", Vec2(900, 300), Vec2(200, 200), background);
  aim->AddComponent<RaycastArea>();
  aim->AddComponent<Recorder>(log);
  input().PutTouch(1, Vec2(150, 150));
  input().PutTouch(2, Vec2(1000, 400));
  client.Tick(0.02f);
  input().MoveTouch(1, Vec2(250, 150));
  input().MoveTouch(2, Vec2(1000, 300));
  client.Tick(0.02f);
  // Only the first finger lifts, so the log closes the stick's drag and leaves the one on "aim"
  // open.
  input().LiftTouch(1);
  client.Tick(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"stick.down(150,150)", "aim.down(1000,400)", "stick.begin(250,150)",
                                           "stick.drag(250,150)", "aim.begin(1000,300)", "aim.drag(1000,300)",
                                           "stick.up(250,150)", "stick.end(250,150)"}));
}

TEST_F(PointerEventsTest, DestroyedPressTargetGetsNoRelease) {
  events().PointerDown(Vec2(150, 150));
  // The target goes while the press is held. The later move and release must not pass to the hud
  // either, though it lies under (300,300), so the log stays at one entry.
  scene().Destroy(stick);
  client.Tick(0.02f);
  events().PointerMove(Vec2(300, 300));
  events().PointerUp(Vec2(300, 300));
  EXPECT_EQ(log, (std::vector<std::string>{"stick.down(150,150)"}));
}

TEST_F(PointerEventsTest, TextFieldTakesTypingWhileFocused) {
  // Placed directly on the canvas after the hud, it is hit first at (450,410).
  auto* nickname = Box("nick", Vec2(400, 400), Vec2(300, 40)).AddComponent<TextInput>();
  nickname->characterLimit = 5;
  std::vector<std::string> ended;
  nickname->onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });

  // No press has given the field focus yet, so this text must be lost and not kept for later.
  input().TypeText("ignored");
  client.Tick(0.02f);
  EXPECT_EQ(nickname->Text(), "");

  events().PointerDown(Vec2(450, 410));
  events().PointerUp(Vec2(450, 410));
  ASSERT_TRUE(nickname->Focused());
  input().TypeText("Zo\xC3\xAB\tbelle");  // a tab is dropped, the limit counts letters
  client.Tick(0.02f);
  // The hex escape ends with its literal, which clang-format would put on a line of its own.
  // clang-format off
  EXPECT_EQ(nickname->Text(), "Zo\xC3\xAB" "be");
  // clang-format on
  for (int i = 0; i < 2; ++i) {
    // One key a frame: the two rounds take off "e" and then "b".
    input().TapKey(Key::Backspace);
    client.Tick(0.02f);
  }
  EXPECT_EQ(nickname->Text(), "Zo\xC3\xAB");
  input().TapKey(Key::Backspace);
  client.Tick(0.02f);
  EXPECT_EQ(nickname->Text(), "Zo") << "a two-byte letter goes at once";
  input().TapKey(Key::Return);
  client.Tick(0.02f);
  EXPECT_FALSE(nickname->Focused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Zo"}));

  // A press elsewhere ends the edit too.
  events().PointerDown(Vec2(450, 410));
  events().PointerUp(Vec2(450, 410));
  // The press alone ends the edit, with no release needed. The second entry in `ended` shows that
  // the callback runs for this way out as well as for Return.
  events().PointerDown(Vec2(640, 600));
  EXPECT_FALSE(nickname->Focused());
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(PointerEventsTest, PanelVisibilityIsItsObjectsActivation) {
  GameObject& banner = Box("banner", Vec2(0, 600), Vec2(1280, 80));
  auto* panel = banner.AddComponent<Panel>();
  panel->Show(false);
  EXPECT_FALSE(panel->Shown());
  EXPECT_FALSE(banner.ActiveInHierarchy());
  // The panel's own object is on again, so only the canvas can hide it below: Shown() follows the
  // whole chain of parents, not the last Show call.
  panel->Show(true);
  root().SetActive(false);
  EXPECT_FALSE(panel->Shown()) << "hidden with its canvas";
}

}  // namespace
}  // namespace gb
