/*
 * Pairs each enable with a registry entry and each disable with its removal.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/ComponentRegistry.h"

namespace gb {

void MeshRenderer::OnEnable() { ComponentRegistry<MeshRenderer>::Of(client()).Add(this); }
void MeshRenderer::OnDisable() { ComponentRegistry<MeshRenderer>::Of(client()).Remove(this); }

}  // namespace gb
