/*
 * Translates SDL events into InputState's setters. HandleEvent is the single entry: it sends keys
 * through HandleKey for the game and HandleEditKey for text fields, and flips mouse and finger
 * positions to a bottom-left origin. Stick motion goes through HandleAxis and the dead zone in
 * Stick. Fingers and pads are tracked in maps from their SDL ids, filled when they appear and
 * emptied when they go, and the window size has to be kept current through SetScreenSize for the
 * flip to be right.
 */
#include "platform/input/sdl/SdlInput.h"

#include <SDL.h>

#include <cmath>

#include "common/Log.h"

namespace gb {
namespace {

struct KeyMap {
  SDL_Scancode code;
  Key key;
};

// Scancodes name the physical place of a key, so WASD keeps its shape on other keyboard layouts.
// Return and the keypad's Enter share one Key.
const KeyMap kKeyMap[] = {
    {SDL_SCANCODE_0, Key::Alpha0},      {SDL_SCANCODE_1, Key::Alpha1},
    {SDL_SCANCODE_2, Key::Alpha2},      {SDL_SCANCODE_3, Key::Alpha3},
    {SDL_SCANCODE_4, Key::Alpha4},      {SDL_SCANCODE_5, Key::Alpha5},
    {SDL_SCANCODE_6, Key::Alpha6},      {SDL_SCANCODE_7, Key::Alpha7},
    {SDL_SCANCODE_8, Key::Alpha8},      {SDL_SCANCODE_9, Key::Alpha9},
    {SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_S, Key::S},           {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_Q, Key::Q},           {SDL_SCANCODE_E, Key::E},
    {SDL_SCANCODE_R, Key::R},           {SDL_SCANCODE_F, Key::F},
    {SDL_SCANCODE_M, Key::M},           {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},     {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_RIGHT, Key::Right},   {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_RETURN, Key::Return}, {SDL_SCANCODE_KP_ENTER, Key::Return},
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},       {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_F1, Key::F1},         {SDL_SCANCODE_F3, Key::F3},
    {SDL_SCANCODE_F11, Key::F11},
};

struct PadMap {
  SDL_GameControllerButton code;
  PadButton button;
};

// The triggers are absent because SDL reports them as axes; HandleAxis turns them into buttons.
const PadMap kPadMap[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::South},
    {SDL_CONTROLLER_BUTTON_B, PadButton::East},
    {SDL_CONTROLLER_BUTTON_X, PadButton::West},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::North},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DPadRight},
};

}  // namespace

SdlInput::SdlInput() {
  // A failure is only logged: keyboard, mouse and touch go on without pads.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) log::Warning("Game pads are not available: {}", SDL_GetError());
  SDL_StartTextInput();
}

SdlInput::~SdlInput() {
  // Handles are closed while the game controller subsystem is still up; after SDL_QuitSubSystem
  // they may no longer be valid.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::SetScreenSize(int width, int height) {
  // A zero or negative size becomes 1, so the touch scale stays positive.
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void SdlInput::HandleKey(int scancode, bool down) {
  for (const KeyMap& k : kKeyMap) {
    if (k.code == scancode) SetKey(k.key, down);
  }
}

// Takes the keycode, not the scancode, so that Ctrl+A follows the letter printed by the user's
// layout.
void SdlInput::HandleEditKey(int keycode, int modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // The GUI key counts as Ctrl, which makes Command+C copy on a Mac.
  const bool ctrl = (modifiers & (KMOD_CTRL | KMOD_GUI)) != 0;
  EditKey key;
  switch (keycode) {
    case SDLK_LEFT: key = EditKey::Left; break;
    case SDLK_RIGHT: key = EditKey::Right; break;
    case SDLK_HOME: key = EditKey::Home; break;
    case SDLK_END: key = EditKey::End; break;
    case SDLK_BACKSPACE: key = EditKey::Backspace; break;
    case SDLK_DELETE: key = EditKey::Delete; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = EditKey::Return; break;
    // Letters matter only with Ctrl (without, they come as typed text).
    case SDLK_a: key = EditKey::A; break;
    case SDLK_c: key = EditKey::C; break;
    case SDLK_x: key = EditKey::X; break;
    case SDLK_v: key = EditKey::V; break;
    default: return;
  }
  if (!ctrl && (key == EditKey::A || key == EditKey::C || key == EditKey::X || key == EditKey::V)) return;
  AddEdit(key, shift, ctrl);
}

std::string SdlInput::ClipboardText() const {
  char* text = SDL_GetClipboardText();
  std::string out = text != nullptr ? text : "";
  // SDL allocates the returned text and the caller has to release it with SDL_free, hence the copy
  // first.
  SDL_free(text);
  return out;
}

void SdlInput::SetClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) log::Warning("Clipboard not set: {}", SDL_GetError());
}

Vec2 SdlInput::Stick(const Vec2& raw) const {
  // A radial dead zone, then rescaled so the stick still reaches 1.
  const float length = glm::length(raw);
  // Returning here also keeps the division by length below away from 0.
  if (length < kStickDeadZone) return Vec2(0.0f);
  // With the dead zone at 0.2, a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, so motion starts
  // from 0 at the zone's edge without a jump. The min caps a corner such as (1, 1), of length
  // 1.41, at length 1 with its direction kept.
  const float scaled = std::min((length - kStickDeadZone) / (1.0f - kStickDeadZone), 1.0f);
  return raw / length * scaled;
}

void SdlInput::HandleAxis(int axis, int value) {
  // SDL's range is -32768 to 32767, so the lowest value would come out just under -1 without the
  // max.
  const float v = std::max(static_cast<float>(value) / 32767.0f, -1.0f);
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: rawLeft_.x = v; break;
    case SDL_CONTROLLER_AXIS_LEFTY: rawLeft_.y = -v; break;  // SDL's y grows downwards
    case SDL_CONTROLLER_AXIS_RIGHTX: rawRight_.x = v; break;
    case SDL_CONTROLLER_AXIS_RIGHTY: rawRight_.y = -v; break;
    // The analogue triggers are buttons once pressed past half way.
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: SetPadButton(PadButton::LeftTrigger, v > 0.5f); return;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: SetPadButton(PadButton::RightTrigger, v > 0.5f); return;
    default: return;
  }
  // The dead zone needs x and y together but SDL sends one axis per event, so the raw pair is kept
  // and the stick worked out anew from it.
  SetLeftStick(Stick(rawLeft_));
  SetRightStick(Stick(rawRight_));
}

void SdlInput::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats are skipped here, while HandleEditKey below gets them too.
      if (e.key.repeat == 0) HandleKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      // Held keys repeat for text fields, not for the game.
      if (e.type == SDL_KEYDOWN) HandleEditKey(e.key.keysym.sym, e.key.keysym.mod);
      break;
    case SDL_TEXTINPUT: AddTyped(e.text.text); break;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as a made-up mouse; taking those would handle each finger twice.
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        // With a height of 720, SDL's y of 20 from the top becomes 700 from the bottom.
        SetPointer(Vec2(static_cast<float>(e.motion.x), static_cast<float>(height_ - e.motion.y)));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // The click carries its own position, so the pointer is right even if no motion event came
      // before it.
      SetPointer(Vec2(static_cast<float>(e.button.x), static_cast<float>(height_ - e.button.y)));
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) SetMouseButton(MouseButton::Left, down);
      if (e.button.button == SDL_BUTTON_RIGHT) SetMouseButton(MouseButton::Right, down);
      if (e.button.button == SDL_BUTTON_MIDDLE) SetMouseButton(MouseButton::Middle, down);
      break;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        const float turn = e.wheel.preciseY;
        // A flipped wheel reports the opposite sign; negating it keeps + as away from the user.
        AddWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -turn : turn);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window from the top left: (0.25, 0.25) in
      // 1280 by 720 becomes (320, 540).
      const Vec2 p(e.tfinger.x * static_cast<float>(width_), (1.0f - e.tfinger.y) * static_cast<float>(height_));
      const long long finger = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN) {
        // Each landing gets a new, higher id, even if SDL reuses its finger id. The lowest id is
        // therefore the oldest finger still down, which is the one that InputState lets steer the
        // pointer.
        fingers_[finger] = nextTouch_++;
        TouchDown(fingers_[finger], p);
      } else if (auto it = fingers_.find(finger); it != fingers_.end()) {
        if (e.type == SDL_FINGERMOTION) {
          TouchMove(it->second, p);
        } else {
          TouchUp(it->second);
          fingers_.erase(it);
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index, but for a removed one it is the instance id.
      // The map is keyed by instance id so that removal finds its pad.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        // SDL counts opens: a pad announced twice (at start and again) hands back the same
        // handle, and keeping both opens would leave it open after its one removal.
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (!pads_.emplace(id, pad).second) {
          SDL_GameControllerClose(pad);
          break;
        }
        log::Info("Game pad connected: {}", SDL_GameControllerName(pad));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        pads_.erase(it);
        // An unplugged pad sends no more events, so a held button or tilt would stay on for good.
        // The raw sticks are cleared as well, or the next axis event would bring the old tilt
        // back.
        rawLeft_ = rawRight_ = Vec2(0.0f);
        for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) SetPadButton(static_cast<PadButton>(b), false);
        SetLeftStick(Vec2(0.0f));
        SetRightStick(Vec2(0.0f));
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      for (const PadMap& m : kPadMap) {
        if (m.code == e.cbutton.button) SetPadButton(m.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    case SDL_CONTROLLERAXISMOTION: HandleAxis(e.caxis.axis, e.caxis.value); break;
    default: break;
  }
}

}  // namespace gb
