#pragma once
// GLSL sources of the renderer (bodies only: gl::kGlslHeader goes in front, and
// kColourPipeline before the 3D fragment shaders). Kept within the common subset of GLSL 3.30
// core and GLSL ES 3.00 (WebGL 2), so the GLES build changes only the header line.
#include <string>

namespace engine::shaders {

// ---- shared colour pipeline ------------------------------------------------------------------
// Lighting runs in linear light (colours arrive linear from the CPU); the result is scaled by
// the exposure, rolled off by a filmic curve (a fit of the ACES one) and encoded for the
// screen. The sky and fog go through the same curve, so a fogged far wall meets the horizon.
// The screen encoding is gamma 2 (a square root; the CPU decodes with the square), close to
// sRGB and far cheaper than a power per pixel on a software renderer or a small phone GPU.
inline constexpr const char* kColourPipeline = R"(
uniform float uExposure;
vec3 toScreen(vec3 linear) {
  vec3 x = linear * uExposure;
  vec3 mapped = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return sqrt(mapped);
}
)";

// ---- lit meshes, instanced -------------------------------------------------------------------
// Compiled per variant with two defines in front (see ScenePass::programFor): SHADOW_TAPS (0 no
// sun shadows, else 1, 4, 8 or 16 filtered taps) and LAMPS (0 or 1). A variant carries only
// the work it needs: a software rasteriser pays for every instruction of every pixel, used or
// not.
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
out float vGrain;
#if SHADOW_TAPS > 0
uniform mat4 uShadowMatrix0;
uniform mat4 uShadowMatrix1;
out vec3 vShadow0;
out vec3 vShadow1;
#endif
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  // Other meshes come with iShape = (1, 1, 1, 0), which leaves their positions as they are.
  vec4 world = model * vec4(aPosition * iShape.xyz + aNormal * iShape.w, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  // The accent's alpha carries the surface's grain; the colour's alpha is the transparency.
  vColor = vec4(mix(iColor.rgb, iAccent.rgb, aAccent), iColor.a);
  vGrain = iAccent.a;
  vEmission = iEmission;
#if SHADOW_TAPS > 0
  // Orthographic light: no division needed later.
  vShadow0 = (uShadowMatrix0 * world).xyz;
  vShadow1 = (uShadowMatrix1 * world).xyz;
#endif
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
in float vGrain;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec4 uFog;            // start, 1 / (end - start), enabled, unused
uniform vec3 uFogColor;
out vec4 fragColor;

#if SHADOW_TAPS > 0
in vec3 vShadow0;
in vec3 vShadow1;
uniform vec3 uCameraForward;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowTexel;    // texel size of the map (x, y), filter radius in texels per cascade (z, w)
uniform vec4 uShadowCascade;  // split distance, shadow distance, fade length, bias scale of cascade 1
uniform float uShadowBias;    // depth offset against self-shadowing, in shadow depth units
uniform vec2 uShadowDisk[16]; // tap offsets in a unit disc (Poisson spread)
// Per cascade, worked out once on the CPU rather than at every pixel: the half-spread of the
// four-tap tent in map units (xy near, zw far) and the depth bias before the slope (x near, y far).
uniform vec4 uShadowSpread;
uniform vec2 uShadowBiasPerCascade;

float shadowTap(vec2 uv, float ref) { return texture(uShadowMap, vec3(uv, ref)); }

float sunVisibility(vec3 n) {
  float depth = dot(vWorld - uCameraPosition, uCameraForward);
  if (depth >= uShadowCascade.y) return 1.0;
  bool near = depth < uShadowCascade.x;
  vec3 p = near ? vShadow0 : vShadow1;
  // Slope-scaled bias: surfaces at grazing angles to the sun need more, and so does a wide
  // filter (its taps reach further across a tilted receiver).
  float slope = 1.0 + 2.5 * (1.0 - clamp(dot(n, uSunDirection), 0.0, 1.0));
  float ref = p.z - (near ? uShadowBiasPerCascade.x : uShadowBiasPerCascade.y) * slope;
#if SHADOW_TAPS == 4
  // Four bilinear comparisons half a radius apart: a smooth tent. The two cascades sit side by
  // side in one map (x 0..0.5 the near one, 0.5..1 the far one); a point whose taps would
  // reach over its cascade's edge is left lit, so no tap needs clamping.
  vec2 d = near ? uShadowSpread.xy : uShadowSpread.zw;
  vec2 lo = vec2(near ? 0.0 : 0.5, 0.0) + uShadowTexel.xy + d;
  vec2 hi = vec2(near ? 0.5 : 1.0, 1.0) - uShadowTexel.xy - d;
  if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z >= 1.0) return 1.0;
  float lit = 0.25 * (shadowTap(p.xy - d, ref) + shadowTap(p.xy + vec2(d.x, -d.y), ref) +
                      shadowTap(p.xy + vec2(-d.x, d.y), ref) + shadowTap(p.xy + d, ref));
#else
  vec2 lo = vec2(near ? 0.0 : 0.5, 0.0) + uShadowTexel.xy;
  vec2 hi = vec2(near ? 0.5 : 1.0, 1.0) - uShadowTexel.xy;
  if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z >= 1.0) return 1.0;
  float radius = near ? uShadowTexel.z : uShadowTexel.w;
  vec2 step = uShadowTexel.xy * radius;
#endif
#if SHADOW_TAPS == 1
  float lit = shadowTap(p.xy, ref);
#elif SHADOW_TAPS == 4
#else
  // A disc of bilinear taps: a wide soft edge with no pattern of steps. The first four taps
  // (spread round the disc) decide most pixels: all lit or all dark means the pixel is away
  // from any edge, and the other taps are skipped.
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) lit += shadowTap(clamp(p.xy + uShadowDisk[i] * step, lo, hi), ref);
  if (lit > 0.0 && lit < 4.0) {
    for (int i = 4; i < SHADOW_TAPS; ++i) lit += shadowTap(clamp(p.xy + uShadowDisk[i] * step, lo, hi), ref);
    lit *= 1.0 / float(SHADOW_TAPS);
  } else {
    lit *= 0.25;
  }
#endif
  // Fade out towards the end of the shadowed distance instead of stopping at a line.
  float fade = clamp((uShadowCascade.y - depth) / uShadowCascade.z, 0.0, 1.0);
  return mix(1.0, lit, fade);
}
#endif

#if LAMPS
uniform vec4 uLampPosition[8];  // xyz, 1 / range^2
uniform vec4 uLampColor[8];     // rgb (linear, times intensity), spot scale
uniform vec4 uLampAxis[8];      // direction of the cone, spot offset
// The view in 16 x 9 tiles, each with the lamps whose light can reach into it: four bits of
// count, then three bits per lamp index. A pixel works through its own tile's lamps only, not
// every lamp in view (a software renderer pays for each lamp at each pixel).
uniform ivec4 uLampTiles[36];
uniform vec4 uLampTileGrid;     // the view's corner in pixels (x, y), tiles per pixel (z, w)
#endif

// x^n for a highlight, without a power per pixel: (1 - (1 - x) n / 8)^8 is close for the
// exponents used here.
float lobe(float x, float n) {
  float t = max(1.0 - (1.0 - x) * n * 0.125, 0.0);
  t *= t;
  t *= t;
  return t * t;
}

// A repeatable pseudo-random value in 0..1 for a cell of the ground (no sine: its precision
// varies between drivers far from the origin).
float cellHash(vec2 p) {
  p = fract(p * vec2(0.1031, 0.1030));
  p += dot(p, p.yx + 33.33);
  return fract((p.x + p.y) * p.x);
}

// The ground's grain: broad patches of lighter and darker (worn asphalt, drifts, dry grass),
// and a fine speckle near the camera that fades before it could shimmer in the distance.
float grainShade(vec2 xz, float eyeDistance) {
  vec2 cell = floor(xz * 0.16), f = fract(xz * 0.16);
  f = f * f * (3.0 - 2.0 * f);
  float patches = mix(mix(cellHash(cell), cellHash(cell + vec2(1.0, 0.0)), f.x),
                      mix(cellHash(cell + vec2(0.0, 1.0)), cellHash(cell + vec2(1.0, 1.0)), f.x), f.y);
  float speckle = cellHash(floor(xz * 5.0)) * clamp(1.0 - eyeDistance * 0.03, 0.0, 1.0);
  return 1.0 + vGrain * ((patches - 0.5) * 0.3 + (speckle - 0.5) * 0.12);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uSunDirection), 0.0);
#if SHADOW_TAPS > 0
  float visible = ndl > 0.0 ? sunVisibility(n) : 1.0;
#else
  float visible = 1.0;
#endif
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 toEye = uCameraPosition - vWorld;
  float eyeDistance = length(toEye);
  vec3 v = toEye / max(eyeDistance, 1e-4);
  float smoothness = vEmission.a;
  float shininess = mix(8.0, 160.0, smoothness);
  float specular = lobe(max(dot(n, normalize(uSunDirection + v)), 0.0), shininess) * smoothness * 0.9;
  vec3 light = ambient + uSunColor * (ndl * visible);
  vec3 shine = uSunColor * (specular * visible * step(0.0, ndl));
  // Glossy surfaces (glass above all) mirror the sky, more so at a grazing angle: the sky's
  // colour above the horizon, the ground's below, weighted by a cheap Fresnel term.
  float facing = 1.0 - max(dot(n, v), 0.0);
  float fresnel = 0.08 + 0.92 * facing * facing * facing;
  vec3 mirrored = mix(uAmbientGround, uAmbientSky, clamp(reflect(-v, n).y * 0.5 + 0.5, 0.0, 1.0));
  shine += mirrored * (fresnel * smoothness * smoothness * 0.7);
#if LAMPS
  ivec2 tile = clamp(ivec2((gl_FragCoord.xy - uLampTileGrid.xy) * uLampTileGrid.zw), ivec2(0), ivec2(15, 8));
  int tileIndex = tile.y * 16 + tile.x;
  int tileLamps = uLampTiles[tileIndex / 4][tileIndex - (tileIndex / 4) * 4];
  int lampsHere = tileLamps & 15;
  for (int k = 0; k < lampsHere; ++k) {
    int i = (tileLamps >> (4 + 3 * k)) & 7;
    vec3 d = uLampPosition[i].xyz - vWorld;
    float d2 = dot(d, d);
    float window = clamp(1.0 - d2 * uLampPosition[i].w, 0.0, 1.0);
    vec3 l = d * inversesqrt(max(d2, 1e-6));
    float cone = clamp(dot(-l, uLampAxis[i].xyz) * uLampColor[i].w + uLampAxis[i].w, 0.0, 1.0);
    float fall = window * window * cone / (1.0 + d2 * 0.08);
    light += uLampColor[i].rgb * (max(dot(n, l), 0.0) * fall);
    shine += uLampColor[i].rgb * (lobe(max(dot(n, normalize(l + v)), 0.0), shininess) * smoothness * fall);
  }
#endif
  vec3 albedo = vColor.rgb;
  if (vGrain > 0.0) albedo *= grainShade(vWorld.xz, eyeDistance);
  vec3 color = albedo * light + shine + vEmission.rgb;
  float fog = clamp((eyeDistance - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  color = mix(color, uFogColor, fog);
  fragColor = vec4(toScreen(color), vColor.a);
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
inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- sky: a grid over the screen, shaded at its corners ---------------------------------------
// The sky's colour changes slowly across the view (a gradient, a haze band, the sun's glow), so
// it is worked out, tone curve and all, at the corners of a grid of kSkyColumns x kSkyRows cells
// and blended between them; each pixel only adds the sun's small disc. A software renderer
// shades a full screen of sky at a fraction of what the whole sum at every pixel cost. The view
// ray is linear across the screen (centre + x * right + y * up). The vertices come from
// gl_VertexID alone (six per cell), so the grid needs no buffer. The vertex shader is compiled
// with kColourPipeline in front of it (skyVertexSource) and the grid's size defined (skyDefines).
inline constexpr int kSkyColumns = 12;
inline constexpr int kSkyRows = 24;
inline constexpr int kSkyVertexCount = kSkyColumns * kSkyRows * 6;
inline constexpr const char* kSkyVertex = R"(
uniform vec3 uRayCentre;
uniform vec3 uRayRight;
uniform vec3 uRayUp;
uniform vec3 uSkyTop;       // linear
uniform vec3 uSkyHorizon;   // linear
uniform vec3 uGround;       // linear
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec3 vRay;
out vec3 vColor;            // on the screen already
void main() {
  const int columns = SKY_COLUMNS;
  const int rows = SKY_ROWS;
  int cell = gl_VertexID / 6;
  int corner = gl_VertexID - cell * 6;
  // Two triangles per cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
  vec2 offset = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : 0.0, corner == 2 || corner >= 4 ? 1.0 : 0.0);
  vec2 p = (vec2(float(cell - (cell / columns) * columns), float(cell / columns)) + offset) /
           vec2(float(columns), float(rows)) * 2.0 - 1.0;
  vRay = uRayCentre + p.x * uRayRight + p.y * uRayUp;
  vec3 dir = normalize(vRay);
  float up = dir.y;
  // A gradient from the horizon to the zenith (eased: most of the change low in the sky), a
  // band of haze just above the horizon, and the ground colour below it.
  float height = sqrt(clamp(up, 0.0, 1.0));
  vec3 color = up >= 0.0 ? mix(uSkyHorizon, uSkyTop, height) : mix(uSkyHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
  float haze = max(1.0 - abs(up) * 3.5, 0.0);
  haze *= haze;
  color = mix(color, uSkyHorizon * 1.08, haze * haze * 0.35);
  // The sun's wide glow, strongest low in the sky.
  float sun = max(dot(dir, uSunDirection), 0.0);
  float glow = sun * sun;
  glow *= glow;
  glow *= glow;
  color += uSunColor * (glow * 0.12 * (1.0 - height));
  vColor = toScreen(color);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
in vec3 vColor;
uniform vec3 uSunDirection;
uniform vec3 uSunDisc;      // the sun's disc as it shows on the screen
out vec4 fragColor;
void main() {
  float disc = clamp((dot(normalize(vRay), uSunDirection) - 0.9993) * 2000.0, 0.0, 1.0);
  fragColor = vec4(mix(vColor, uSunDisc, disc), 1.0);
}
)";
inline std::string skyVertexSource() { return std::string(kColourPipeline) + kSkyVertex; }
inline std::string skyDefines() {
  return "#define SKY_COLUMNS " + std::to_string(kSkyColumns) + "\n#define SKY_ROWS " + std::to_string(kSkyRows) + "\n";
}

// ---- UI: sprites, glyphs and signed-distance panels from one vertex buffer ---------------------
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
// Compiled once per kind of widget with UI_KIND defined in front (0 sprites, 1 glyphs, 2 panels
// and their shadows, 4 plain colour; see UiPass): a software rasteriser runs every branch of a
// shader for every pixel, so one shader for all kinds would make each pixel pay for all of them.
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
#if UI_KIND == 4            // plain colour
  fragColor = vColor;
#elif UI_KIND == 0          // sprite
  fragColor = texture(uSprites, vUv) * vColor;
#elif UI_KIND == 1          // glyph
  fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
#else                       // panel (mode 2) or its shadow (mode 3)
  vec2 halfSize = vShape.xy;
  float d = roundedBox(vLocal, halfSize, min(vShape.z, min(halfSize.x, halfSize.y)));
  if (vMode.x > 2.5) {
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
#endif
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
inline constexpr const char* kWorldTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uGlyphs;
uniform vec3 uCameraPosition;
uniform vec4 uFog;
uniform vec3 uFogColor;       // as on the screen
out vec4 fragColor;
void main() {
  float a = texture(uGlyphs, vUv).r * vColor.a;
  if (a < 0.01) discard;
  float fog = clamp((length(uCameraPosition - vWorld) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), a);
}
)";

// ---- edge filter: anti-aliasing after the scene is drawn ---------------------------------------
// Where a multisampled frame is dear (a software renderer shades and stores every sample), the
// scene is drawn once without samples and this pass smooths its edges: it finds where the
// brightness changes sharply, estimates the direction of the edge from the four diagonal
// neighbours and blends along that edge. Flat areas cost five reads and are left untouched. One
// triangle over the screen; it also stretches a scene drawn at a lower resolution.
inline constexpr const char* kEdgeFilterVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
inline constexpr const char* kEdgeFilterFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one texel of the scene in texture coordinates
out vec4 fragColor;
float brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  // The centre and its diagonal neighbours read unfiltered (a plain read is the cheapest there is).
  ivec2 at = ivec2(vUv / uTexel);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec3 centre = texelFetch(uScene, at, 0).rgb;
  float nw = brightness(texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float ne = brightness(texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float sw = brightness(texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float se = brightness(texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float m = brightness(centre);
  float lo = min(m, min(min(nw, ne), min(sw, se)));
  float hi = max(m, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.05, hi * 0.125)) {
    fragColor = vec4(centre, 1.0);
    return;
  }
  // Across the edge the brightness changes fastest; the blend runs along it.
  vec2 along = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float soften = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
  along *= 1.0 / (min(abs(along.x), abs(along.y)) + soften);
  along = clamp(along, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 inner = 0.5 * (texture(uScene, vUv - along * (1.0 / 6.0)).rgb + texture(uScene, vUv + along * (1.0 / 6.0)).rgb);
  vec3 outer = 0.5 * inner + 0.25 * (texture(uScene, vUv - along * 0.5).rgb + texture(uScene, vUv + along * 0.5).rgb);
  // The wider blend is kept unless it reached past the edge into something else.
  float b = brightness(outer);
  fragColor = vec4(b < lo || b > hi ? inner : outer, 1.0);
}
)";

// A layer drawn over transparent black (its colours premultiplied by coverage) laid over the
// target pixel for pixel, with the blend (one, one minus source alpha); the full-screen
// triangle of kEdgeFilterVertex.
inline constexpr const char* kLayerFragment = R"(
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace engine::shaders
