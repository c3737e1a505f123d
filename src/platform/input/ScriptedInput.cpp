/*
 * Presses keys for a script, adding the matching edit where a text field would expect one.
 */
#include "platform/input/ScriptedInput.h"

namespace gb {
namespace {

bool EditKeyOf(Key key, EditKey& out) {
  switch (key) {
    case Key::Backspace: out = EditKey::Backspace; return true;
    case Key::Return: out = EditKey::Return; return true;
    case Key::Left: out = EditKey::Left; return true;
    case Key::Right: out = EditKey::Right; return true;
    default: return false;
  }
}

}  // namespace

void ScriptedInput::PressKey(Key key) {
  EditKey edit;
  // Must come before SetKey: afterwards GetKey is true and a fresh press would add no edit.
  if (!GetKey(key) && EditKeyOf(key, edit)) AddEdit(edit, GetKey(Key::LeftShift), false);
  SetKey(key, true);
}

void ScriptedInput::TapKey(Key key) {
  PressKey(key);
  SetKey(key, false);
}

}  // namespace gb
