/*
 * Keeps one key per action and turns actions and keys into text. keys_ is indexed by action, so
 * the lists in Reset and ActionName must follow the order of the Action values.
 */
#include "hud/KeyBindings.h"

#include <algorithm>

#include "platform/engine/Client.h"

namespace gb {

KeyBindings& KeyBindings::Of(Client& client) { return client.Get<KeyBindings>(); }

// Swaps keys so that two actions never end up sharing one. From the defaults, giving Q to the
// first action leaves Q, R, Space, M. A key that is not bindable changes nothing.
void KeyBindings::Set(Action action, Key key) {
  if (!Bindable(key)) return;
  const Key old = Get(action);
  for (Key& k : keys_) {
    if (k == key) k = old;
  }
  keys_[static_cast<std::size_t>(action)] = key;
}

void KeyBindings::Reset() { keys_ = {Key::Space, Key::R, Key::Q, Key::M}; }

const char* KeyBindings::ActionName(Action action) {
  static const char* const kNames[] = {"Roll", "Reload", "First aid", "Big map"};
  return kNames[static_cast<int>(action)];
}

const char* KeyBindings::KeyName(Key key) {
  static const char* const kNames[] = {"0",      "1",      "2",         "3",   "4",     "5",    "6",     "7",
                                       "8",      "9",      "W",         "A",   "S",     "D",    "Q",     "E",
                                       "R",      "F",      "M",         "Up",  "Down",  "Left", "Right", "Space",
                                       "Return", "Escape", "Backspace", "Tab", "Shift", "F1",   "F3",    "F11"};
  // Stops the build when a key is added without a name; the order is not checked.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<std::size_t>(Key::Count));
  const auto i = static_cast<std::size_t>(key);
  return i < static_cast<std::size_t>(Key::Count) ? kNames[i] : "?";
}

// Movement keys and 1 to 3 are refused, since they already move the player and pick weapon slots.
bool KeyBindings::Bindable(Key key) {
  switch (key) {
    case Key::Q:
    case Key::E:
    case Key::R:
    case Key::F:
    case Key::M:
    case Key::Space:
    case Key::Return:
    case Key::Tab:
    case Key::LeftShift:
    case Key::F1:
    case Key::Alpha0:
    case Key::Alpha4:
    case Key::Alpha5:
    case Key::Alpha6:
    case Key::Alpha7:
    case Key::Alpha8:
    case Key::Alpha9: return true;
    default: return false;
  }
}

}  // namespace gb
