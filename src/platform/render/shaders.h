/*
 * Holds the GLSL text for lit meshes, their shadows, the sky, the UI and text in the world, as
 * vertex and fragment pairs whose in and out variables must match. The mesh and shadow vertex
 * shaders share attribute locations and the formula that stretches a vertex by iShape, so one
 * instance layout feeds both and a shadow keeps the outline of its mesh. The mesh fragment shader
 * compares against a shadow depth map through uShadowMap. Colours leave with straight alpha, and
 * uFog has one layout in the mesh and text shaders.
 */
#pragma once
// GLSL sources of the renderer (bodies only: gl::kGlslHeader goes in front). Kept within the
// common subset of GLSL 3.30 core and GLSL ES 3.00.
namespace engine::shaders {

// ---- lit meshes, instanced -------------------------------------------------------------------
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aAccent;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iAccent;
layout(location = 12) in vec4 iEmission;  // rgb emission, a smoothness
layout(location = 13) in vec4 iShape;     // rounded boxes: inner half-extents, edge radius
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
out vec4 vShadow;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  // Other meshes come with iShape = (1, 1, 1, 0), which leaves their positions as they are.
  vec4 world = model * vec4(aPosition * iShape.xyz + aNormal * iShape.w, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vColor = mix(iColor, iAccent, aAccent);
  vEmission = iEmission;
  vShadow = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

// Sums ambient, sun, highlight and emission, then blends in fog. sunVisibility returns 1 for fully
// lit; points beside the map or past its far end count as lit, and a tap count other than 0, 1 or
// 4 takes the 3 by 3 loop. The bias grows from 1 times uShadowBias facing the sun to 3.5 times at
// grazing angles. Faces turned from the sun skip the lookup, as their diffuse term is zero anyway.
// With fog from 60 to 320, uFog.y is 1/260, and a point 190 away is half fogged.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
in vec4 vShadow;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec4 uFog;            // start, 1 / (end - start), enabled, unused
uniform vec3 uFogColor;
uniform sampler2DShadow uShadowMap;
uniform int uShadowTaps;      // 0 no shadows, else 1, 4 or 9 filtered taps
uniform float uShadowTexel;   // one shadow-map texel in texture coordinates
uniform float uShadowBias;    // depth offset against self-shadowing, in shadow depth units
out vec4 fragColor;

float sunVisibility(vec3 n) {
  if (uShadowTaps == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Slope-scaled bias: surfaces at grazing angles to the sun need more.
  float bias = uShadowBias * (1.0 + 2.5 * (1.0 - clamp(dot(n, uSunDirection), 0.0, 1.0)));
  float ref = p.z - bias;
  if (uShadowTaps == 1) return texture(uShadowMap, vec3(p.xy, ref));
  if (uShadowTaps == 4) {
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, ref));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, ref));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, ref));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, ref));
    return s * 0.25;
  }
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.2, ref));
  return s / 9.0;
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uSunDirection), 0.0);
  float visible = ndl > 0.0 ? sunVisibility(n) : 1.0;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 v = normalize(uCameraPosition - vWorld);
  vec3 h = normalize(uSunDirection + v);
  float smoothness = vEmission.a;
  float specular = pow(max(dot(n, h), 0.0), mix(8.0, 128.0, smoothness)) * smoothness * 0.7;
  vec3 color = vColor.rgb * (ambient + uSunColor * ndl * visible) + uSunColor * specular * visible * step(0.0, ndl);
  color += vEmission.rgb;
  float fog = clamp((length(uCameraPosition - vWorld) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  color = mix(color, uFogColor, fog);
  fragColor = vec4(color, vColor.a);
}
)";

// ---- shadow casters: depth only ----------------------------------------------------------------
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 13) in vec4 iShape;
uniform mat4 uLightViewProj;
void main() {
  vec3 local = aPosition * iShape.xyz + aNormal * iShape.w;
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(local, 1.0);
}
)";
// The depth that later comparisons need comes from the rasterised position, not from here. The
// constant colour carries no information; the stage exists because GLSL ES programs need a
// fragment shader.
inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- sky: one triangle over the screen ---------------------------------------------------------
inline constexpr const char* kSkyVertex = R"(
out vec2 vClip;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vClip = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
// Finds the view ray by unprojecting the pixel at the far and near planes and subtracting, which
// cancels the camera's position and leaves a direction. Above the horizon the exponent 0.6 moves
// the blend towards uSkyTop early; below it the ground colour is complete once dir.y reaches
// -0.25. The power 600 draws the small sun disc and the power 12 its wide halo, together adding
// 0.92 of uSunColor at the centre. uSunDirection must be a unit vector, since it is not normalised
// here.
inline constexpr const char* kSkyFragment = R"(
in vec2 vClip;
uniform mat4 uInverseViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProj * vec4(vClip, 1.0, 1.0);
  vec4 near = uInverseViewProj * vec4(vClip, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  float up = dir.y;
  vec3 color = up >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(clamp(up, 0.0, 1.0), 0.6))
                         : mix(uSkyHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
  float sun = max(dot(dir, uSunDirection), 0.0);
  color += uSunColor * (pow(sun, 600.0) * 0.8 + pow(sun, 12.0) * 0.12);
  fragColor = vec4(color, 1.0);
}
)";

// ---- UI: sprites, glyphs and signed-distance panels in one pass --------------------------------
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;   // pixels, origin top-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;      // panels: pixels from the panel's centre
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aColor2;     // panels: fill colour at the bottom edge
layout(location = 5) in vec4 aBorderColor;
layout(location = 6) in vec4 aShape;      // halfSize width, halfSize height, corner radius, border width
layout(location = 7) in vec2 aMode;       // mode, softness
uniform vec2 uTargetSize;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
out vec4 vColor2;
out vec4 vBorderColor;
flat out vec4 vShape;
flat out vec2 vMode;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vColor = aColor;
  vColor2 = aColor2;
  vBorderColor = aBorderColor;
  vShape = aShape;
  vMode = aMode;
  gl_Position = vec4(aPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)";
// Adding 0.5 before the cast rounds the mode, so 2 stored as 1.9999 stays 2. For panels d is the
// distance in pixels to the rounded edge, negative inside, with the radius held to the shorter
// half side, so a large radius makes a pill. Coverage falls from 1 at d = -0.375 to 0 at 0.375.
// With a border of 2, d = -1 shows the border colour and d = -3 the fill. A shadow of softness 8
// fades from full at d = -8 to nothing at 8.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
in vec4 vColor2;
in vec4 vBorderColor;
flat in vec4 vShape;
flat in vec2 vMode;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
out vec4 fragColor;

float roundedBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
  int mode = int(vMode.x + 0.5);
  if (mode == 0) {          // sprite (or plain colour through the atlas's white cell)
    fragColor = texture(uSprites, vUv) * vColor;
  } else if (mode == 1) {   // glyph
    fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
  } else {                  // panel (2) or its shadow (3)
    vec2 halfSize = vShape.xy;
    float d = roundedBox(vLocal, halfSize, min(vShape.z, min(halfSize.x, halfSize.y)));
    if (mode == 3) {
      float soft = max(vMode.y, 1.0);
      float a = 1.0 - smoothstep(-soft, soft, d);
      fragColor = vec4(vColor.rgb, vColor.a * a);
      return;
    }
    float aa = 0.75;
    float coverage = clamp(0.5 - d / aa, 0.0, 1.0);
    float t = clamp(vLocal.y / max(2.0 * halfSize.y, 1.0) + 0.5, 0.0, 1.0);
    vec4 fill = mix(vColor, vColor2, t);
    if (vShape.w > 0.0) {
      float inner = clamp(0.5 - (d + vShape.w) / aa, 0.0, 1.0);
      fill = mix(vBorderColor, fill, inner);
    }
    fragColor = vec4(fill.rgb, fill.a * coverage);
  }
}
)";

// ---- text standing in the world ----------------------------------------------------------------
inline constexpr const char* kWorldTextVertex = R"(
layout(location = 0) in vec3 aPosition;  // world
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
// Nearly clear texels are discarded, so the empty part of a glyph's quad writes neither colour nor
// depth. Fog tints the colour but leaves alpha alone, so distant letters fade into the fog colour
// without their outlines changing. A zero in uFog.z turns the fog off.
inline constexpr const char* kWorldTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uGlyphs;
uniform vec3 uCameraPosition;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  float a = texture(uGlyphs, vUv).r * vColor.a;
  if (a < 0.01) discard;
  float fog = clamp((length(uCameraPosition - vWorld) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), a);
}
)";

}  // namespace engine::shaders
