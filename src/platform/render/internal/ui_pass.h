#pragma once
// The UI part of a frame and the text standing in the world (platform-internal).
//
// All widgets of all canvases go into one vertex buffer, uploaded once a frame; both atlases stay
// bound, so no texture switch splits it. Widgets of one kind (sprites from the icon atlas,
// glyphs, signed-distance panels, plain colour) are drawn with a shader made for that kind
// alone, as a pixel of a plain overlay should not pay for a panel's rounded corners; runs of a
// kind share a draw wherever they overlap nothing drawn in between, so the picture is the
// same as drawing every widget in order.
// Text layouts are cached per widget and rebuilt when the text, its rect, the window scale or
// the glyph atlas generation changes.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/internal/gl_util.h"
#include "platform/render/sprite_library.h"
#include "platform/render/text_layout.h"

namespace engine {

class Engine;
class GameObject;
struct CameraView;
struct SceneEnvironment;
struct FrameHash;
class TextMesh;
struct UiWidgetRect;

struct UiVertex {
  float x, y;
  float u, v;
  float lx, ly;
  uint8_t color[4];
  uint8_t color2[4];
  uint8_t border[4];
  float shape[4];  // half width, half height, corner radius, border width (pixels)
  float mode[2];   // 0 sprite, 1 glyph, 2 panel, 3 panel shadow, 4 plain colour; softness in pixels
};

class UiPass {
 public:
  UiPass();
  ~UiPass();
  bool init(std::string* error);

  // Lays out and tessellates this frame's widgets and world texts (before any drawing, so
  // the glyph atlas is complete and uploaded once).
  void prepare(Engine& engine, const std::vector<TextMesh*>& worldTexts, int targetWidth, int targetHeight);
  // Adds what the UI (hashUi) and the world texts (hashWorldText) draw: frames with equal
  // hashes look the same.
  void hashUi(FrameHash& h) const;
  void hashWorldText(FrameHash& h) const;
  // The pixels this frame's UI covers, GL's way (x, y from the bottom-left, width, height), in
  // a target of width x height; false when it draws nothing.
  bool uiBounds(int width, int height, int* rect) const;
  // Rectangles of the target (as coverRects) that hold every pixel where this frame's UI
  // differs from one drawn with `before` (this frame's vertices at the time); false when nothing
  // differs.
  bool differenceFrom(const std::vector<UiVertex>& before, int width, int height,
                      std::vector<std::array<int, 4>>& rects) const;
  static constexpr int kCoverTilesX = 16, kCoverTilesY = 9;
  void coverRects(int width, int height, std::vector<std::array<int, 4>>& out) const;
  const std::vector<UiVertex>& vertices() const { return uiVertices_; }
  // The pixels this frame's UI draws, counted once per widget that covers them.
  double drawnArea() const;
  uint64_t atlasGeneration() const { return atlas_.generation(); }
  void drawWorldText(const CameraView& camera, const SceneEnvironment& env, gl::DrawCounter& counter);
  // With `only`, each draw only within those rectangles (the caller has the scissor test on).
  void drawUi(int targetWidth, int targetHeight, gl::DrawCounter& counter,
              const std::vector<std::array<int, 4>>* only = nullptr);
  // Lays out every UI text of the loaded scenes, hidden ones too (a pause panel, the level's
  // end), so their glyphs are drawn into the atlas now rather than in the frame a panel first
  // shows: rasterising a few dozen Chinese glyphs takes longer than a frame. Call before
  // prepare() (which notices if the atlas had to start over).
  void warmGlyphs(Engine& engine, int targetWidth, int targetHeight);
  // Draws nothing visible (one triangle of no area) with every kind's program into the bound
  // target, so a driver that compiles code on first use does it before a kind first shows up
  // (see ScenePass::warmUp).
  void warmUp(gl::DrawCounter& counter);

  GlyphAtlas& atlas() { return atlas_; }
  SpriteLibrary& sprites() { return sprites_; }
  // The sprite atlas's texture: portraits are drawn into their slots of it (see portraits.h);
  // then spritesChanged() makes its smaller mipmap levels again.
  GLuint spriteTexture() const { return spriteTexture_; }
  void spritesChanged();
  size_t uiVertexCount() const { return uiVertices_.size(); }

 private:
  struct CachedLayout {
    uint64_t version = 0;
    Vec2 box{0, 0};
    float fontSize = 0, pixelScale = 0;
    uint64_t generation = 0;
    uint64_t frame = 0;
    TextLayout layout;
  };
  struct WorldVertex {
    float x, y, z;
    float u, v;
    uint8_t color[4];
  };
  void prepareOnce(Engine& engine, const std::vector<TextMesh*>& worldTexts, int targetWidth, int targetHeight);
  void addImage(GameObject& o, const UiWidgetRect& r);
  void addText(GameObject& o, const UiWidgetRect& r);
  void addWorldText(GameObject& o);
  const TextLayout& cachedLayout(uint64_t id, uint64_t version, std::string_view text, const TextLayoutParams& p);
  void uploadAtlas();

  SpriteLibrary sprites_;
  GlyphAtlas atlas_;
  std::unordered_map<uint64_t, CachedLayout> layouts_;
  uint64_t frame_ = 0;
  std::vector<UiVertex> uiVertices_;
  std::vector<UiVertex> ordered_;  // uiVertices_ in the order of the draws
  std::vector<WorldVertex> worldVertices_;
  float viewportScale_ = 1;

  // One program per kind of widget: sprites, glyphs, panels (and their shadows), plain colour.
  static constexpr int kUiKinds = 4;
  GLuint uiPrograms_[kUiKinds] = {0, 0, 0, 0};
  GLuint worldTextProgram_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, worldVao_ = 0, worldVbo_ = 0;
  GLuint spriteTexture_ = 0, glyphTexture_ = 0;
};

}  // namespace engine
