/*
 * Taps a key as a press and a release through SetKey.
 */
#include "platform/input/ScriptedInput.h"

namespace gb {

void ScriptedInput::TapKey(Key key) {
  SetKey(key, true);
  SetKey(key, false);
}

}  // namespace gb
