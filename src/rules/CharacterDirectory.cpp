#include "rules/CharacterDirectory.h"

#include "platform/engine/Scene.h"

namespace gb {

CharacterDirectory& CharacterDirectory::Of(Scene& scene) { return scene.Get<CharacterDirectory>(); }

}  // namespace gb
