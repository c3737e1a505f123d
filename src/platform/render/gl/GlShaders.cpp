/*
 * Builds the GLSL source of five programs (meshes, volumes, shadow depth, lines and
 * post-processing) as constant text. Shared snippets for the version line, the instance attributes
 * and the fog are joined in front of each stage's own body, so the stages that use a snippet
 * cannot drift apart. A snippet must come before the code that calls its functions, and the
 * version line must come first, as GLSL demands. The pointers at the end expose the joined arrays
 * to the rest of the program.
 */
#include "platform/render/gl/GlShaders.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace gb::gl_shaders {

namespace {

// A program's text from pieces, joined at compile time into one NUL-terminated array.
template <std::size_t... N>
constexpr auto Join(const char (&... pieces)[N]) {
  // Each literal's N counts its own NUL, so one is taken off per piece and a single one added
  // back. "ab" and "c" have N of 3 and 2, giving 5 - 2 + 1 = 4 chars. The braces zero the array,
  // which leaves the last char as the terminator.
  std::array<char, (N + ...) - sizeof...(N) + 1> text{};
  // The comma fold runs left to right, so `at` is where the previous piece ended when the next one
  // is copied.
  std::size_t at = 0;
  ((std::copy_n(pieces, N - 1, text.begin() + at), at += N - 1), ...);
  return text;
}

// The pieces the programs share. Every stage starts with the version line.
constexpr char kVersion[] = "#version 330 core\n";

// The instanced mesh: a vertex's place, the instance's model matrix (four columns) and its
// colour and emission. The buffers' layout (GlRenderer) fixes these locations.
constexpr char kInstance[] = R"(layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
mat4 InstanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
)";

// Distance fog, the same for lit surfaces (per pixel) and volumes (per vertex).
constexpr char kFog[] = R"(uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
vec3 Fogged(vec3 c, vec3 world) {
  float fog = clamp((length(uCameraPos - world) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  return mix(c, uFogColor, fog * 0.85);
}
)";

// The UV attribute is declared here because no other instanced program reads it. vLight carries
// the position in the light's clip space for the shadow lookup.
constexpr auto kMeshVertexText = Join(kVersion, kInstance, R"(layout(location = 1) in vec2 aUv;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLight;
void main() {
  vec4 world = InstanceModel() * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vUv = aUv;
  vColor = iColor;
  vEmission = iEmission.rgb;
  vLight = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)");

// The normal is turned towards the camera, so winding does not affect the shading. Points outside
// the shadow map count as lit; inside it four comparisons are averaged, and full shadow still
// keeps 0.3 of the directional light. Emission is added after lighting, so shadow cannot dim it,
// and fog comes last. A uStripes of 0 turns the stripes off.
constexpr auto kMeshFragmentText = Join(kVersion, kFog, R"(in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLight;
out vec4 oColor;
uniform int uLit;
uniform float uStripes;
uniform float uScroll;
uniform float uTime;
uniform vec3 uLightDir;
uniform sampler2DShadow uShadow;
uniform int uShadows;

float ShadowTerm() {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
  float bias = 0.0015;
  float sum = 0.0;
  sum += texture(uShadow, vec3(p.xy + vec2(-1.0, -1.0) * texel, p.z - bias));
  sum += texture(uShadow, vec3(p.xy + vec2( 1.0, -1.0) * texel, p.z - bias));
  sum += texture(uShadow, vec3(p.xy + vec2(-1.0,  1.0) * texel, p.z - bias));
  sum += texture(uShadow, vec3(p.xy + vec2( 1.0,  1.0) * texel, p.z - bias));
  return sum * 0.25;
}

void main() {
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uCameraPos - vWorld) < 0.0) n = -n;
  vec4 base = vColor;
  if (uStripes > 0.0) {
    float f = fract(vUv.x * uStripes - uTime * uScroll);
    float band = smoothstep(0.0, 0.15, f) * (1.0 - smoothstep(0.5, 0.65, f));
    base.rgb *= 0.7 + 0.5 * band;
    base.a *= mix(0.45, 1.0, vUv.y);
  }
  vec3 c = base.rgb;
  if (uLit == 1) {
    // Large floor tiles give the eye a scale; walls darken towards their foot.
    if (n.y > 0.9) {
      vec2 cell = floor(vWorld.xz / 2.0);
      c *= 0.95 + 0.05 * mod(cell.x + cell.y, 2.0);
    } else {
      c *= mix(0.7, 1.0, clamp(vWorld.y / 2.5, 0.0, 1.0));
    }
    float ndl = max(dot(n, -uLightDir), 0.0);
    float shadow = uShadows == 1 ? ShadowTerm() : 1.0;
    vec3 ambient = mix(vec3(0.30, 0.28, 0.32), vec3(0.52, 0.56, 0.66), n.y * 0.5 + 0.5);
    c = c * (ambient + vec3(1.0, 0.94, 0.84) * ndl * mix(0.3, 1.0, shadow));
  }
  c += vEmission;
  oColor = vec4(Fogged(c, vWorld), base.a);
}
)");

// The waves are sampled at world positions, so the pattern runs on across neighbouring instances.
// With an alpha of 0.4 and uBillow 0.5, alpha moves between 0.2 and 0.6; with uBillow 0 it stays
// at 0.4 and emission is scaled by a constant 0.6.
constexpr auto kVolumeVertexText = Join(kVersion, kInstance, kFog, R"(uniform float uTime;
uniform float uBillow;
out vec4 vColor;
void main() {
  vec4 world = InstanceModel() * vec4(aPos, 1.0);
  // Two slow crossing waves, 0 to 1, drifting with time: denser and thinner banks.
  float wave = 0.5 + 0.25 * sin(world.x * 0.55 + uTime * 0.8) +
               0.25 * sin(world.z * 0.47 + world.x * 0.21 - uTime * 0.6);
  float alpha = clamp(iColor.a * (1.0 + uBillow * (2.0 * wave - 1.0)), 0.0, 1.0);
  vec3 c = iColor.rgb + iEmission.rgb * (0.6 + 0.8 * wave * uBillow);
  vColor = vec4(Fogged(c, world.xyz), alpha);
  gl_Position = uViewProj * world;
}
)");

constexpr auto kVolumeFragmentText = Join(kVersion, R"(in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)");

// Must place vertices exactly where the mesh program's vLight does, or surfaces would shadow
// themselves; the bias in ShadowTerm absorbs only small differences.
constexpr auto kDepthVertexText = Join(kVersion, kInstance, R"(uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * InstanceModel() * vec4(aPos, 1.0);
}
)");

// Depth is written by the fixed pipeline, so the stage has no output.
constexpr auto kDepthFragmentText = Join(kVersion, R"(void main() {}
)");

// Positions are already in world space. Location 1 is a colour here but a UV in the mesh program,
// so the two vertex layouts are not interchangeable.
constexpr auto kLineVertexText = Join(kVersion, R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)");

constexpr auto kLineFragmentText = Join(kVersion, R"(in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)");

// Needs no vertex buffer: vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle that
// covers the whole screen. Clipping leaves vUv running from 0 to 1 across the visible part.
constexpr auto kPostVertexText = Join(kVersion, R"(out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)");

// The same sum as PostProcessProfile::Apply.
constexpr auto kPostFragmentText = Join(kVersion, R"(in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform float uExposure;
uniform float uSaturation;
uniform float uContrast;
uniform vec3 uTint;
uniform float uVignette;
uniform vec3 uVignetteColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb * uExposure;
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(grey), c, uSaturation);
  c = (c - 0.5) * uContrast + 0.5;
  c *= uTint;
  vec2 d = vUv - 0.5;
  float edge = clamp(dot(d, d) * 2.0, 0.0, 1.0);
  c = mix(c, uVignetteColor, edge * uVignette);
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)");

}  // namespace

// These point into static constexpr arrays, so they are set at compile time and can be read even
// during another file's static initialisation. The header's extern declarations give these
// constants external linkage.
const char* const kMeshVertex = kMeshVertexText.data();
const char* const kMeshFragment = kMeshFragmentText.data();
const char* const kVolumeVertex = kVolumeVertexText.data();
const char* const kVolumeFragment = kVolumeFragmentText.data();
const char* const kDepthVertex = kDepthVertexText.data();
const char* const kDepthFragment = kDepthFragmentText.data();
const char* const kLineVertex = kLineVertexText.data();
const char* const kLineFragment = kLineFragmentText.data();
const char* const kPostVertex = kPostVertexText.data();
const char* const kPostFragment = kPostFragmentText.data();

}  // namespace gb::gl_shaders
