#pragma once
// The GLSL 3.30 sources of the window renderer.
namespace gb::gl_shaders {

// Instanced meshes, each instance with its own colour (material colour x tint) and
// emission: flat faces from screen-space derivatives, one directional light with a
// soft (filtered, four-tap) shadow term, a sky/ground ambient, emission, optional
// scrolling stripes, and distance fog.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, for the light's shadow map.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// Volumes' shells (Material::volume): colour, glow, billowing opacity and fog worked out
// per vertex, so a pixel costs one blend and nothing more.
extern const char* const kVolumeVertex;
extern const char* const kVolumeFragment;
// Coloured ribbons (lines), unlit.
extern const char* const kLineVertex;
extern const char* const kLineFragment;
// The post-processing profile over the whole picture.
extern const char* const kPostVertex;
extern const char* const kPostFragment;

}  // namespace gb::gl_shaders
