/*
 * Polls the action's key in every Update and rewrites the label only when it differs from the key
 * shown last.
 */
#include "hud/KeyCaption.h"

#include <fmt/format.h>

#include "platform/ui/Label.h"

namespace gb {

void KeyCaption::Refresh() {
  const Key key = KeyBindings::Of(client()).Get(action);
  shown_ = key;
  if (label) label->SetText(fmt::format("{}  [{}]", caption, KeyBindings::KeyName(key)));
}

void KeyCaption::Update() {
  if (KeyBindings::Of(client()).Get(action) != shown_) Refresh();
}

}  // namespace gb
