#pragma once
// CharacterDirectory: the scene's characters by owner player number, for the code below
// the character layer that needs one (a gun finds its holder, the damage entry a shooter's
// hit-point history). Each entry is looked up as the interface the caller needs
// (Find<GunHolder>, Find<HitHistory>), so no caller names the character class.
//
// It keeps no list of its own: the character layer's registry (ActorManager), the one map of
// the scene's characters, serves its lookups as its Source, so the two never disagree. A
// service of the scene (Of(scene)): until a source serves it, it finds nobody. A destroyed
// character, or one marked for destruction this frame, is absent; a dead one is found.
#include "platform/engine/Component.h"

namespace gb {

class Scene;

class CharacterDirectory {
 public:
  class Source {
   public:
    // The character of `owner_number`, or null (none, or destroyed).
    virtual Component* CharacterOf(int owner_number) const = 0;

   protected:
    ~Source() = default;
  };

  static CharacterDirectory& Of(Scene& scene);

  // Lookups go to `source` from now on (null: to nobody); it must stay until it is replaced.
  void Serve(const Source* source) { source_ = source; }

  // The character of `owner_number` as a T, or null (none, gone, or not a T).
  template <class T>
  T* Find(int owner_number) const {
    Component* character = source_ != nullptr ? source_->CharacterOf(owner_number) : nullptr;
    return character != nullptr ? dynamic_cast<T*>(character) : nullptr;
  }

 private:
  const Source* source_ = nullptr;
};

}  // namespace gb
