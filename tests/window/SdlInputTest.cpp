/*
 * Feeds hand-built SDL events straight into an SdlInput and checks the axes, keys, pointer,
 * touches and pad buttons it reports. The tests never pump SDL's event queue, so they decide
 * exactly what arrives and in which order. EndFrame stands for the frame boundary: press edges and
 * wheel turns last until it, while held keys and buttons live past it. Each test makes its own
 * SdlInput, so no input state carries over.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "SdlEvents.h"
#include "platform/input/sdl/SdlInput.h"

namespace gb {
namespace {

using test::KeyEvent;
using test::MouseEvent;

// SDL gives touch positions as fractions of the window, 0 to 1 with y growing downwards, so a test
// that checks pixels has to call SetScreenSize first.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e;
  // SDL_Event is a union: clearing all of it keeps the fields that are not set below from holding
  // garbage.
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// `value` has to fit a Sint16: SDL's sticks run from -32768 to 32767, its triggers from 0 to
// 32767.
SDL_Event Axis(SDL_GameControllerAxis axis, int value) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value);
  return e;
}

TEST(SdlInputTest, KeysOfTheGame) {
  SdlInput input;
  // One key from the letters and one from the arrows: both sets drive the same pair of axes.
  input.HandleEvent(KeyEvent(SDL_SCANCODE_W, true));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_LEFT, true));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_2, true));
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -1.0f);
  EXPECT_TRUE(input.GetKeyDown(Key::Alpha2));
  EXPECT_FALSE(input.GetKeyDown(Key::Alpha1));
  // Ends the press edge of the 2 key. Without this the check after the repeat would still see the
  // first press.
  input.EndFrame();
  // Key repeats are not new presses.
  input.HandleEvent(KeyEvent(SDL_SCANCODE_2, true, 1));
  EXPECT_FALSE(input.GetKeyDown(Key::Alpha2));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_2, false));
  EXPECT_TRUE(input.GetKeyUp(Key::Alpha2));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_KP_0, true));  // the keypad's numbers are not the top row's
  EXPECT_FALSE(input.GetKey(Key::Alpha0));
}

TEST(SdlInputTest, MouseIsFlippedToTheBottomLeftOriginAndTouchEmulationIgnored) {
  SdlInput input;
  input.SetScreenSize(800, 600);
  input.HandleEvent(MouseEvent(SDL_MOUSEMOTION, 100, 50));
  // Height minus y: 600 - 50 = 550. The click below moves the pointer by itself, to 600 - 60 =
  // 540, with no motion event before it.
  EXPECT_EQ(input.PointerPosition(), Vec2(100, 550));
  input.HandleEvent(MouseEvent(SDL_MOUSEBUTTONDOWN, 120, 60, SDL_BUTTON_RIGHT));
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Right));
  EXPECT_EQ(input.PointerPosition(), Vec2(120, 540));
  // SDL's mouse copy of a touch: the finger arrives as a touch instead.
  input.HandleEvent(MouseEvent(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
}

TEST(SdlInputTest, WheelTurnsAddUpForOneFrame) {
  SdlInput input;
  for (float turn : {1.0f, 2.0f}) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    // Only the fractional field is set and the whole-number `y` stays zero, so the sum 1 + 2 = 3
    // can come from `preciseY` alone.
    e.wheel.preciseY = turn;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    input.HandleEvent(e);
  }
  EXPECT_FLOAT_EQ(input.WheelDelta(), 3.0f);
  input.EndFrame();
  EXPECT_FLOAT_EQ(input.WheelDelta(), 0.0f);
}

TEST(SdlInputTest, FingersAreTouchesWithStableIds) {
  SdlInput input;
  input.SetScreenSize(1000, 500);
  input.HandleEvent(Finger(SDL_FINGERDOWN, 77, 0.1f, 0.2f));
  input.HandleEvent(Finger(SDL_FINGERDOWN, 78, 0.9f, 0.5f));
  input.HandleEvent(Finger(SDL_FINGERMOTION, 77, 0.2f, 0.2f));
  auto touches = input.Touches();
  ASSERT_EQ(touches.size(), 2u);
  // Ids count up from 1 in the order the fingers land and are not SDL's 77 and 78. The second
  // finger therefore keeps id 2 after the first has lifted, although it moves to the front of the
  // list.
  EXPECT_EQ(touches[0].id, 1);
  // The moved finger at (0.2, 0.2) of 1000 x 500 lies at x = 0.2 * 1000 = 200 and, flipped, y = (1
  // - 0.2) * 500 = 400.
  EXPECT_NEAR(touches[0].position.x, 200.0f, 1e-3f);
  EXPECT_NEAR(touches[0].position.y, 400.0f, 1e-3f);
  EXPECT_EQ(input.PointerPosition(), touches[0].position) << "the first finger is the pointer";
  input.HandleEvent(Finger(SDL_FINGERUP, 77, 0.2f, 0.2f));
  input.HandleEvent(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f));  // a lifted finger is gone
  touches = input.Touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].id, 2);
}

TEST(SdlInputTest, SticksHaveADeadZoneAndStillReachFull) {
  SdlInput input;
  struct Case {
    // The numbers fit a dead zone of 0.2 with the rest stretched to full range: 6000 / 32767 is
    // about 0.18 and reads 0, while 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5.
    int raw;
    float expected;
  } cases[] = {{0, 0}, {3000, 0}, {-6000, 0}, {32767, 1}, {-32768, -1}, {static_cast<int>(0.6f * 32767), 0.5f}};
  for (const Case& c : cases) {
    input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, c.raw));
    EXPECT_NEAR(input.GetAxis("Horizontal"), c.expected, 1e-3f) << c.raw;
  }
  input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0));
  // SDL's stick y grows downwards, so the sign has to turn for up to read as +1.
  input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767));  // pushed up
  EXPECT_NEAR(input.GetAxis("AimVertical"), 1.0f, 1e-3f);
  EXPECT_NEAR(input.GetAxis("Vertical"), 0.0f, 1e-6f) << "the right stick aims, it does not move";
}

}  // namespace
}  // namespace gb

namespace gb {
namespace {

// A virtual pad announced twice and then unplugged leaves no open handle behind.
TEST(SdlInputTest, PadAnnouncedTwiceIsClosedOnItsRemoval) {
  SdlInput input;
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  if (index < 0) GTEST_SKIP() << "no virtual game pad can be made here: " << SDL_GetError();
  // A device index may shift when pads come and go; the instance id stays with this pad, so it is
  // taken while the index is still good.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  SDL_Event added;
  std::memset(&added, 0, sizeof added);
  added.type = SDL_CONTROLLERDEVICEADDED;
  // An added event carries the device index, the removed event below the instance id.
  added.cdevice.which = index;
  input.HandleEvent(added);
  // SDL counts the opens of a pad, so a second open without a second close would keep the handle
  // alive after removal.
  input.HandleEvent(added);
  ASSERT_NE(SDL_GameControllerFromInstanceID(id), nullptr) << "the pad is open";
  input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  EXPECT_GT(input.GetAxis("Horizontal"), 0.9f);
  SDL_JoystickDetachVirtual(index);
  SDL_Event removed;
  std::memset(&removed, 0, sizeof removed);
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = id;
  input.HandleEvent(removed);
  EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "no handle is left open";
  // The last axis event was full right and no centring event follows, so the removal itself has to
  // reset the axis.
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f) << "an unplugged stick is centred";
}

TEST(SdlInputTest, PadButtonsAndTriggersAreButtonsWithOneFrameEdges) {
  SdlInput input;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_X;
  input.HandleEvent(e);
  // 20000 / 32767 is about 0.61, past the half-way point where a trigger counts as pressed.
  input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000));
  EXPECT_TRUE(input.GetPadButtonDown(PadButton::West));
  EXPECT_TRUE(input.GetPadButton(PadButton::West));
  EXPECT_TRUE(input.GetPadButtonDown(PadButton::LeftTrigger));
  EXPECT_FALSE(input.GetPadButton(PadButton::South));
  input.EndFrame();
  input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 25000));  // still past half way: no new press
  EXPECT_FALSE(input.GetPadButtonDown(PadButton::LeftTrigger));
  EXPECT_FALSE(input.GetPadButtonDown(PadButton::West));
  EXPECT_TRUE(input.GetPadButton(PadButton::West));
  // The event still names the X button, so only its type changes.
  e.type = SDL_CONTROLLERBUTTONUP;
  input.HandleEvent(e);
  input.HandleEvent(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1000));
  EXPECT_FALSE(input.GetPadButton(PadButton::West));
  EXPECT_FALSE(input.GetPadButton(PadButton::LeftTrigger));
}

}  // namespace
}  // namespace gb
