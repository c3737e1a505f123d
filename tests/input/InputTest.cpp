/*
 * Drives ScriptedInput with pretend keys, sticks, touches and mouse buttons and reads the answers
 * back through the query calls. Down and up edges live until the frame ends, which is EndFrame on
 * a bare input and Client::Tick for the input that InstallHeadlessBackends puts into a client.
 * Held state and axes are read straight after the change, with no frame in between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Backends.h"

namespace gb {
namespace {

struct AxisCase {
  const char* what;
  std::vector<Key> held;
  Vec2 leftStick;
  float horizontal, vertical;
};

TEST(InputTest, MoveAxesFromKeysAndStick) {
  const AxisCase cases[] = {
      {"nothing", {}, Vec2(0), 0, 0},
      {"D", {Key::D}, Vec2(0), 1, 0},
      {"A and W", {Key::A, Key::W}, Vec2(0), -1, 1},
      {"arrows", {Key::Right, Key::Down}, Vec2(0), 1, -1},
      {"opposite keys cancel", {Key::A, Key::D}, Vec2(0), 0, 0},
      {"W and Up count once", {Key::W, Key::Up}, Vec2(0), 0, 1},
      {"stick alone", {}, Vec2(0.3f, -0.6f), 0.3f, -0.6f},
      {"stick plus key is clamped", {Key::D}, Vec2(0.5f, 0), 1, 0},
  };
  for (const AxisCase& c : cases) {
    // A new input for each row, so keys held by one case can't leak into the next.
    ScriptedInput input;
    for (Key k : c.held) input.PressKey(k);
    input.TiltLeftStick(c.leftStick);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), c.horizontal) << c.what;
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), c.vertical) << c.what;
  }
}

TEST(InputTest, AimAxesAndOverrides) {
  ScriptedInput input;
  input.TiltRightStick(Vec2(-0.5f, 0.25f));
  EXPECT_FLOAT_EQ(input.GetAxis("AimHorizontal"), -0.5f);
  EXPECT_FLOAT_EQ(input.GetAxis("AimVertical"), 0.25f);
  EXPECT_FLOAT_EQ(input.GetAxis("NoSuchAxis"), 0.0f);
  // An explicit value replaces the computed one instead of adding to it: with A held the axis
  // stays 0.7, not -0.3. A is still down when the override is cleared, so the axis falls back to
  // -1.
  input.SetAxis("Horizontal", 0.7f);
  input.PressKey(Key::A);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.7f);
  input.ClearAxis("Horizontal");
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -1.0f);
}

TEST(InputTest, EdgesLastOneFrame) {
  Client client;
  client.scenes().Register("S", [](Scene&) {});
  client.scenes().LoadSceneNow("S");
  ScriptedInput& input = InstallHeadlessBackends(client).input;
  // What one frame's components would read, before each Tick.
  struct Seen {
    bool down, held, up;
  };
  std::vector<Seen> seen;
  const Key two = IInput::NumberKey(2);
  EXPECT_EQ(two, Key::Alpha2);
  // Samples before Tick because Tick ends the frame and drops the edges; read afterwards, the
  // press would never show as down.
  auto frame = [&] {
    seen.push_back({input.GetKeyDown(two), input.GetKey(two), input.GetKeyUp(two)});
    client.Tick(0.02f);
  };
  input.PressKey(two);
  frame();
  frame();
  input.ReleaseKey(two);
  frame();
  frame();
  // A tap puts both edges into one frame without the key counting as held: frame 4 reads down and
  // up but not held, and frame 5 reads nothing.
  input.TapKey(two);
  frame();
  frame();
  const std::vector<std::vector<bool>> expected{{true, true, false},   {false, true, false}, {false, false, true},
                                                {false, false, false}, {true, false, true},  {false, false, false}};
  // Stops here on a mismatch, since the loop below indexes expected by the size of seen.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ((std::vector<bool>{seen[i].down, seen[i].held, seen[i].up}), expected[i]) << "frame " << i;
  }
}

TEST(InputTest, FirstTouchMovesThePointer) {
  ScriptedInput input;
  input.MovePointer(Vec2(10, 10));
  // The first touch takes the pointer over from (10, 10); the second finger and its moves leave it
  // alone.
  input.PutTouch(1, Vec2(100, 200));
  input.PutTouch(2, Vec2(900, 300));
  EXPECT_EQ(input.PointerPosition(), Vec2(100, 200));
  input.MoveTouch(2, Vec2(950, 300));
  EXPECT_EQ(input.PointerPosition(), Vec2(100, 200));
  input.MoveTouch(1, Vec2(120, 210));
  EXPECT_EQ(input.PointerPosition(), Vec2(120, 210));
  input.LiftTouch(1);
  ASSERT_EQ(input.Touches().size(), 1u);
  EXPECT_EQ(input.Touches()[0].id, 2);
}

TEST(InputTest, MouseButtonEdges) {
  ScriptedInput input;
  input.PressMouse(MouseButton::Right);
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Right));
  EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::Left));
  // With no client to tick, the frame is ended by hand: the down edge goes, the held state stays.
  input.EndFrame();
  EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::Right));
  EXPECT_TRUE(input.GetMouseButton(MouseButton::Right));
  input.ReleaseMouse(MouseButton::Right);
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Right));
}

}  // namespace
}  // namespace gb
