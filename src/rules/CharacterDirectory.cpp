#include "rules/CharacterDirectory.h"

#include "platform/engine/Scene.h"

namespace gb {

CharacterDirectory& CharacterDirectory::Of(Scene& scene) { return scene.Get<CharacterDirectory>(); }

void CharacterDirectory::Enter(int owner_number, Component& character) {
  byOwner_[owner_number] = Ref<Component>(&character);
}

Component* CharacterDirectory::FindComponent(int owner_number) const {
  auto it = byOwner_.find(owner_number);
  if (it == byOwner_.end()) return nullptr;
  Component* character = it->second.get();
  if (character == nullptr || character->IsDestroyed()) return nullptr;
  return character;
}

}  // namespace gb
