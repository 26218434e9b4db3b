#pragma once
// What each graphics quality level (QualitySettings in platform/app/screen.h, 0..5) means to
// the desktop renderer. The settings panel offers 2, 3 and 5. Levels outside 0..5 use the
// nearest one.
//
//   level  name        shadows                                 anti-aliasing
//   0      Very Low    none                                    none
//   1      Low         none                                    none
//   2      Medium      1024 map, 1 filtered tap, up to 45 m    none
//   3      High        2048 map, 4 filtered taps, up to 60 m   2x MSAA
//   4      Very High   2048 map, 9 filtered taps, up to 80 m   4x MSAA
//   5      Ultra       4096 map, 9 filtered taps, up to 100 m  4x MSAA
// (Each tap of the shadow map compares four texels with hardware filtering.)
namespace engine {

struct QualityPreset {
  const char* name;
  int shadowMapSize;           // texels per side; 0 = no shadows
  int shadowFilterTaps;        // 1, 4 or 9: more taps give a wider, smoother edge
  float shadowDistanceMetres;  // shadows are drawn this far from the camera
  int msaaSamples;             // 0 = off
};

inline constexpr int kQualityLevelCount = 6;

const QualityPreset& qualityPreset(int level);

}  // namespace engine
