#pragma once
// KeyBindings: the keyboard keys of the desktop player's actions, per client, changed in
// the settings and kept in the preferences store. The game pad's buttons stay as they are.
#include <array>
#include <optional>
#include <string_view>

#include "platform/input/IInput.h"

namespace gb {

class Client;

class KeyBindings {
 public:
  enum Action : int { Roll = 0, Reload, FirstAid, BigMap, Count };

  static KeyBindings& Of(Client& client);

  Key Get(Action action) const { return keys_[static_cast<std::size_t>(action)]; }
  // A key held by another action moves to this one, and that action takes this one's
  // old key, so two actions never share a key.
  void Set(Action action, Key key);
  void Reset();

  static const char* ActionName(Action action);
  // "Space", "R", "F1" ...
  static const char* KeyName(Key key);
  // Keys an action may take: letters, digits, Space, Return, Tab, Shift, F-keys; not the
  // movement keys nor Escape (the settings), F3 and F11 (the window's own).
  static bool Bindable(Key key);

 private:
  std::array<Key, Count> keys_{Key::Space, Key::R, Key::Q, Key::M};
};

}  // namespace gb
