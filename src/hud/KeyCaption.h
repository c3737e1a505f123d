#pragma once
// KeyCaption: a button's caption that names the key its action is bound to ("Roll  [Space]")
// and follows a rebinding made in the settings, which are open during a match too.
#include <string>

#include "hud/KeyBindings.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Label;

class KeyCaption : public Component {
 public:
  Ref<Label> label;
  std::string caption;
  KeyBindings::Action action = KeyBindings::Roll;

  // Writes the caption now, so a caption is right before its first frame.
  void Refresh();
  void Update() override;

 private:
  Key shown_ = Key::Count;
};

}  // namespace gb
