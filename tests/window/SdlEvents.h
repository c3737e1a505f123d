#pragma once
// SDL events as a keyboard and mouse deliver them, for tests that feed SdlInput.
#include <SDL.h>

#include <cstring>

namespace gb::test {

inline SDL_Event KeyEvent(SDL_Scancode code, bool down, int repeat = 0) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = static_cast<Uint8>(repeat);
  return e;
}

// A key press as a text field reads it: the key's symbol, the held modifiers and whether
// it is a repeat of a held key.
inline SDL_Event EditKeyEvent(SDL_Keycode sym, Uint16 modifiers = KMOD_NONE, int repeat = 0) {
  SDL_Event e = KeyEvent(SDL_GetScancodeFromKey(sym), true, repeat);
  e.key.keysym.sym = sym;
  e.key.keysym.mod = modifiers;
  return e;
}

inline SDL_Event TextEvent(const char* utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// Window coordinates: y grows downwards, as SDL reports them.
inline SDL_Event MouseEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

}  // namespace gb::test
