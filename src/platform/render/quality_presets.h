#pragma once
// What each graphics quality level (QualitySettings in platform/app/screen.h, 0..5) means to
// the desktop renderer. The settings panel offers 2, 3 and 5. Levels outside 0..5 use the
// nearest one.
//
//   level  name        sun shadows (two cascades)                  anti-aliasing  scene scale
//   0      Very Low    none                                        none           dynamic
//   1      Low         none                                        none           dynamic
//   2      Medium      2 x 1024 map, 4-tap tent filter, to 45 m    none           dynamic
//   3      High        2 x 1024 map, 8-tap soft disc, to 60 m      2x MSAA        full
//   4      Very High   2 x 1536 map, 16-tap soft disc, to 80 m     4x MSAA        full
//   5      Ultra       2 x 2048 map, 16-tap soft disc, to 100 m    4x MSAA        full
//
// The shadow map holds two cascades fitted to the camera's view: a near one over the first
// few metres (where the vehicle is, a centimetre or two per texel) and a far one out to the
// shadow distance. Each tap is a hardware-filtered comparison of four texels, so even the
// cheapest level draws ramps, not stair steps; the wide filters look at four taps first and
// take the rest only near an edge. Anti-aliasing is multisampling on a GPU and an edge filter
// after the scene on a software renderer (see AntiAliasing in render_system.h); the sample
// count applies to the first. "Dynamic" scene scale: the 3D scene is drawn
// at a lower resolution when a frame would take longer than the frame-time goal (the UI
// always at full resolution); see RenderSystem::setDynamicResolution.
namespace engine {

struct QualityPreset {
  const char* name;
  int shadowMapSize;           // texels per side of one cascade; 0 = no shadows
  int shadowFilterTaps;        // 1, 4, 8 or 16: more taps give a wider, smoother edge
  float shadowDistanceMetres;  // shadows are drawn this far from the camera
  int msaaSamples;             // 0 = no anti-aliasing
  bool dynamicResolution;      // the scene scale follows the frame time by default
};

inline constexpr int kQualityLevelCount = 6;

const QualityPreset& qualityPreset(int level);

}  // namespace engine
