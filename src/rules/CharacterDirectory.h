#pragma once
// CharacterDirectory: the scene's characters by owner player number, for the code below
// the character layer that needs one (a gun finds its holder, the damage entry a shooter's
// hit-point history). Each entry is looked up as the interface the caller needs
// (Find<GunHolder>, Find<HitHistory>), so no caller names the character class.
//
// A service of the scene (Of(scene)): every scene starts empty. A second character under a
// number already taken replaces the first (one character per client per scene in play); a
// destroyed one, or one marked for destruction this frame, is absent.
#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Scene;

class CharacterDirectory {
 public:
  static CharacterDirectory& Of(Scene& scene);

  void Enter(int owner_number, Component& character);

  // The character of `owner_number` as a T, or null (none, gone, or not a T).
  template <class T>
  T* Find(int owner_number) const {
    Component* character = FindComponent(owner_number);
    return character != nullptr ? dynamic_cast<T*>(character) : nullptr;
  }

 private:
  Component* FindComponent(int owner_number) const;

  std::map<int, Ref<Component>> byOwner_;
};

}  // namespace gb
