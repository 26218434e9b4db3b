#pragma once
// The screen, as game code sees it (backed by the current engine's DisplaySystem).
namespace engine {

class Screen {
 public:
  // Headless this is recorded and width()/height() report it at once; with a window the
  // window applies it and reports what it got.
  static void setResolution(int width, int height, bool fullScreen);
  static int width();
  static int height();
  static bool fullScreen();
  // width / height.
  static float aspect();
};

// Graphics quality levels by index; the desktop renderer decides what each index means (the
// settings panel offers 2, 3 and 5).
class QualitySettings {
 public:
  static int qualityLevel();
  static void setQualityLevel(int level, bool applyExpensiveChanges = true);
};

}  // namespace engine
