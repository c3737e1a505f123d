/*
 * Drives toggles, buttons, sliders and interaction groups through direct calls and, for the
 * slider, through pointer events. The fixture supplies the client, the scene, the canvas root and
 * the event system, and each test places its elements with Box and adds the control to them.
 * Listeners record into a log, a counter or a list, so the tests can check the order and number of
 * notifications as well as the final state. Logs are cleared after preparing steps so that only
 * the call under test is seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace gb {
namespace {

class ControlsTest : public ::testing::Test, public test::UiFixture {
 protected:
  // Three toggles in one group, each logging "name:on/off" when it changes.
  std::vector<Toggle*> MakeGroup(bool allow_switch_off) {
    // Each call adds a further group to the same root, so toggles are exclusive only among the
    // three made together.
    auto* group = root().AddComponent<ToggleGroup>();
    group->allowSwitchOff = allow_switch_off;
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
      auto* t = Box("t", Vec2(i * 100.0f, 0), Vec2(90, 90)).AddComponent<Toggle>();
      t->SetGroup(group);
      // The index is captured by value and names the toggle in the log, as all three objects are
      // called "t".
      t->onValueChanged.Add([this, i](bool on) { log.push_back(std::to_string(i) + (on ? ":on" : ":off")); });
      toggles.push_back(t);
    }
    return toggles;
  }
  std::vector<std::string> log;
};

TEST_F(ControlsTest, GroupTogglesAreExclusiveAndTurnOthersOffFirst) {
  auto t = MakeGroup(false);
  t[0]->SetIsOn(true);
  log.clear();
  t[2]->SetIsOn(true);
  // The order matters: a listener hears the old toggle go off before the new one comes on.
  EXPECT_EQ(log, (std::vector<std::string>{"0:off", "2:on"}));
  EXPECT_FALSE(t[0]->IsOn());
  EXPECT_TRUE(t[2]->IsOn());
  // Setting what it already is raises nothing.
  log.clear();
  t[2]->SetIsOn(true);
  EXPECT_TRUE(log.empty());
}

TEST_F(ControlsTest, LastToggleOnStaysOnUnlessTheGroupAllowsNone) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "allowSwitchOff" : "no switch-off");
    auto t = MakeGroup(allow);
    t[1]->SetIsOn(true);
    log.clear();
    // Click returns true in both rounds, even when the group refuses the change. Without
    // switch-off the toggle stays on and the log stays empty; with it the toggle goes off and is
    // logged.
    EXPECT_TRUE(t[1]->Click());
    EXPECT_EQ(t[1]->IsOn(), !allow);
    EXPECT_EQ(log.empty(), !allow);
    log.clear();
    // The first round's toggles are destroyed, and a frame is run, before the next round builds
    // its own.
    for (Toggle* x : t) scene().Destroy(&x->gameObject());
    client.Tick(0.02f);
  }
}

TEST_F(ControlsTest, ToggleWithoutNotifyRaisesNothingButStaysExclusive) {
  auto t = MakeGroup(false);
  t[0]->SetIsOn(true);
  log.clear();
  t[1]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(log.empty());
  // Toggle 0 is switched off by the group here, and the empty log shows that this was silent as
  // well.
  EXPECT_FALSE(t[0]->IsOn());
}

TEST_F(ControlsTest, NothingReactsWhileNotInteractable) {
  auto* button = Box("b", Vec2(0), Vec2(50, 50)).AddComponent<Button>();
  auto* toggle = Box("t", Vec2(100, 0), Vec2(50, 50)).AddComponent<Toggle>();
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  button->SetInteractable(false);
  toggle->SetInteractable(false);
  EXPECT_FALSE(button->Click());
  EXPECT_FALSE(toggle->Click());
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(toggle->IsOn());

  button->SetInteractable(true);
  toggle->SetInteractable(true);
  EXPECT_TRUE(button->Click());
  EXPECT_TRUE(toggle->Click());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(toggle->IsOn());

  // An inactive button is not interactable either.
  button->gameObject().SetActive(false);
  EXPECT_FALSE(button->IsInteractable());
}

TEST_F(ControlsTest, InteractionGroupsSwitchTheirSubtree) {
  GameObject& panel = Box("panel", Vec2(0), Vec2(300, 300));
  GameObject& inner = Box("inner", Vec2(0), Vec2(200, 200), &panel);
  auto* button = Box("b", Vec2(0), Vec2(50, 50), &inner).AddComponent<Button>();
  auto* outer_group = panel.AddComponent<InteractionGroup>();
  auto* inner_group = inner.AddComponent<InteractionGroup>();

  // The inner group is still interactable itself, so this shows that one group switched off
  // further up is enough to block the button.
  outer_group->interactable = false;
  EXPECT_FALSE(button->IsInteractable());
  inner_group->ignoreParentGroups = true;
  EXPECT_TRUE(button->IsInteractable()) << "a group that ignores its parents decides alone";
  inner_group->interactable = false;
  EXPECT_FALSE(button->IsInteractable());
  // The inner group still has ignoreParentGroups set and interactable off. Once it is disabled
  // neither counts: the outer group's false decides first, then its true.
  inner_group->SetEnabled(false);
  EXPECT_FALSE(button->IsInteractable()) << "a disabled group passes the decision up";
  outer_group->interactable = true;
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_TRUE(button->Interactable()) << "the control's own flag was never touched";
}

TEST_F(ControlsTest, SliderValueStaysInRangeAsLimitsMove) {
  auto* hp = Box("hp", Vec2(0), Vec2(200, 20)).AddComponent<Slider>();
  hp->SetMaxValue(100);
  hp->SetValue(100);
  // Maximum first, then the value: 150 of 200 is not cut to the old 100.
  hp->SetMaxValue(200);
  hp->SetValue(150);
  EXPECT_FLOAT_EQ(hp->Value(), 150);
  EXPECT_FLOAT_EQ(hp->NormalizedValue(), 0.75f);
  // The other order clamps.
  hp->SetMaxValue(100);
  // Lowering the maximum pulls the value down at once, from 150 to 100, with no SetValue call.
  EXPECT_FLOAT_EQ(hp->Value(), 100);
  hp->SetValue(-5);
  EXPECT_FLOAT_EQ(hp->Value(), 0);
  std::vector<float> seen;
  hp->onValueChanged.Add([&](float v) { seen.push_back(v); });
  // The value is already 0, so this raises nothing and the listener sees only 40.
  hp->SetValue(0);
  hp->SetValue(40);
  EXPECT_EQ(seen, (std::vector<float>{40}));
}

TEST_F(ControlsTest, SliderFollowsThePointerOnlyWhileInteractable) {
  auto* slider = Box("s", Vec2(100, 100), Vec2(200, 20)).AddComponent<Slider>();
  slider->SetMaxValue(10);
  UiEventSystem& events = backends.ui;
  // The slider spans x 100 to 300 with values 0 to 10. A press at 150 is 50 / 200 of the way,
  // giving 2.5, and 250 gives 7.5. At 900 the pointer is far outside the rect, yet the drag goes
  // on and the value stops at the maximum.
  events.PointerDown(Vec2(150, 110));
  EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
  events.PointerMove(Vec2(250, 110));
  EXPECT_FLOAT_EQ(slider->Value(), 7.5f);
  events.PointerMove(Vec2(900, 110));
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
  events.PointerUp(Vec2(900, 110));
  slider->SetInteractable(false);
  // At x 110 a reacting slider would drop to 0.5, so the unchanged 10 shows that the press was
  // ignored.
  events.PointerDown(Vec2(110, 110));
  events.PointerUp(Vec2(110, 110));
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
}

}  // namespace
}  // namespace gb
