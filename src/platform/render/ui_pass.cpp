/*
 * Turns the frame's UI widgets and 3D text meshes into triangle lists and draws them with OpenGL.
 * prepare() walks the widgets in drawing order, appends their triangles to uiVertices_ or
 * worldVertices_, and then uploads changed glyph rows. Drawing, hashing, bounds and difference
 * calls read those lists, so they describe the latest prepare(). init() must have succeeded before
 * anything is drawn. UI positions are target pixels with y down, while the rectangles handed out
 * for scissoring have y up, as GL expects.
 */
#include "platform/render/internal/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/internal/scene_pass.h"
#include "platform/render/internal/shaders.h"
#include "platform/render/panel_style.h"
#include "platform/render/ui_fill.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_system.h"

namespace engine {

// Where a widget lands in the target, in pixels.
struct UiWidgetRect {
  Vec2 min{0, 0}, size{0, 0};
  // In target pixels, not a fraction of the rect. Whoever shifts the whole widget has to shift
  // this as well, or a rotated one turns about the old point.
  Vec2 pivot{0, 0};
  float cosA = 1, sinA = 0;  // rotation about the pivot, counter-clockwise on screen
  float pixelsPerUnit = 1;   // target pixels per canvas unit of this widget's own layout
  float viewportScale = 1;   // target pixels per canvas unit

  // Maps a fraction of the rect to its rotated pixel. The sine signs allow for y pointing down: at
  // 90 degrees (cosA 0, sinA 1) a point 10 right of the pivot, d = (10, 0), lands at (0, -10),
  // which is above it.
  Vec2 at(float s, float t) const {
    const Vec2 d = min + Vec2(s * size.x, t * size.y) - pivot;
    return pivot + Vec2(d.x * cosA + d.y * sinA, -d.x * sinA + d.y * cosA);
  }
};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxGlyphPx = 256;

// Clamps before rounding, so colours brighter than 1 saturate instead of wrapping round in the
// byte; 0.5 becomes 127.5 and is stored as 128. The alpha is scaled before it is clamped.
void packColor(uint8_t out[4], const Color& c, float alphaScale = 1) {
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  out[0] = b(c.r), out[1] = b(c.g), out[2] = b(c.b), out[3] = b(c.a * alphaScale);
}

// What all vertices of one polygon share. The modes are 0 sprite, 1 glyph, 2 panel, 3 panel shadow
// and 4 plain colour; icons rely on the default of 0.
struct VertexStyle {
  Vec2 uvMin{0, 0}, uvMax{0, 0};
  Color color, color2, border;
  Vec4 shape{0, 0, 0, 0};
  float mode = 0, softness = 0;
  Vec2 localHalf{0, 0};  // half size of the shape in pixels (panels)
};

// Cuts the polygon into a fan of triangles round its first point, which is right only for convex
// polygons. A quad gives 6 vertices and an octagon 18. Texture and local coordinates come from the
// unrotated fraction, so a partly filled image shows the matching part of its picture rather than
// a squeezed whole.
void emitPolygon(std::vector<UiVertex>& out, const std::vector<Vec2>& st, const UiWidgetRect& r, const VertexStyle& s) {
  if (st.size() < 3) return;
  auto vertex = [&](Vec2 p) {
    UiVertex v{};
    const Vec2 px = r.at(p.x, p.y);
    v.x = px.x, v.y = px.y;
    v.u = s.uvMin.x + (s.uvMax.x - s.uvMin.x) * p.x;
    v.v = s.uvMin.y + (s.uvMax.y - s.uvMin.y) * p.y;
    // Distance from the shape's centre in unrotated pixels, running from -localHalf to +localHalf:
    // a fraction of 0.25 with a half width of 40 gives -20.
    v.lx = (p.x - 0.5f) * 2 * s.localHalf.x;
    v.ly = (p.y - 0.5f) * 2 * s.localHalf.y;
    packColor(v.color, s.color);
    packColor(v.color2, s.color2);
    packColor(v.border, s.border);
    v.shape[0] = s.shape.x, v.shape[1] = s.shape.y, v.shape[2] = s.shape.z, v.shape[3] = s.shape.w;
    v.mode[0] = s.mode, v.mode[1] = s.softness;
    return v;
  };
  const UiVertex first = vertex(st[0]);
  for (size_t i = 1; i + 1 < st.size(); ++i) {
    out.push_back(first);
    out.push_back(vertex(st[i]));
    out.push_back(vertex(st[i + 1]));
  }
}

const std::vector<Vec2> kUnitQuad = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The UI programs by kind, and the UI_KIND each is built with (the vertex modes it draws).
constexpr int kUiKindDefine[] = {0, 1, 2, 4};
// Gives the index into uiPrograms_ and kUiKindDefine, not the mode itself: mode 4 is index 3, and
// modes 2 and 3 share index 2. Half is added so that the float mode rounds to the nearest number
// before the cast.
int uiKindOf(const UiVertex& v) {
  switch (static_cast<int>(v.mode[0] + 0.5f)) {
    case 0: return 0;  // sprite
    case 1: return 1;  // glyph
    case 4: return 3;  // plain colour
    default: return 2;  // panel or panel shadow
  }
}

}  // namespace

UiPass::UiPass() : atlas_(FontLibrary::instance(), 2048) {}

// The GL context must still be current here. The glDelete calls skip names that are zero.
UiPass::~UiPass() {
  for (GLuint p : uiPrograms_)
    if (p) glDeleteProgram(p);
  if (worldTextProgram_) glDeleteProgram(worldTextProgram_);
  GLuint vaos[] = {uiVao_, worldVao_}, vbos[] = {uiVbo_, worldVbo_}, tex[] = {spriteTexture_, glyphTexture_};
  glDeleteVertexArrays(2, vaos);
  glDeleteBuffers(2, vbos);
  glDeleteTextures(2, tex);
}

// Stops at the first program that fails to build and returns false; what was created up to then is
// left for the destructor.
bool UiPass::init(std::string* error) {
  for (int kind = 0; kind < kUiKinds; ++kind) {
    const std::string defines = "#define UI_KIND " + std::to_string(kUiKindDefine[kind]) + "\n";
    const GLuint p = gl::buildProgram("ui", shaders::kUiVertex, shaders::kUiFragment, error, nullptr, defines.c_str());
    if (!p) return false;
    uiPrograms_[kind] = p;
    glUseProgram(p);
    // Sampler units are stored in the program, so setting them once is enough. The draw calls must
    // keep to the same order: sprites on unit 0, glyphs on unit 1.
    glUniform1i(glGetUniformLocation(p, "uSprites"), 0);
    glUniform1i(glGetUniformLocation(p, "uGlyphs"), 1);
  }
  glUseProgram(0);
  worldTextProgram_ = gl::buildProgram("world text", shaders::kWorldTextVertex, shaders::kWorldTextFragment, error);
  if (!worldTextProgram_) return false;

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // Float attributes. The locations used below have to match the inputs of the UI vertex shader,
  // and the offsets follow UiVertex itself.
  auto f = [](GLuint loc, int n, size_t off) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(off));
  };
  // Byte colours. GL_TRUE makes the shader see 0..255 as 0..1, which undoes packColor().
  auto b = [](GLuint loc, size_t off) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(off));
  };
  f(0, 2, offsetof(UiVertex, x));
  f(1, 2, offsetof(UiVertex, u));
  f(2, 2, offsetof(UiVertex, lx));
  b(3, offsetof(UiVertex, color));
  b(4, offsetof(UiVertex, color2));
  b(5, offsetof(UiVertex, border));
  f(6, 4, offsetof(UiVertex, shape));
  f(7, 2, offsetof(UiVertex, mode));

  glGenVertexArrays(1, &worldVao_);
  glGenBuffers(1, &worldVbo_);
  // Each vertex array remembers the buffer bound when its attribute pointers are set, so the world
  // buffer has to be bound before the pointers below.
  glBindVertexArray(worldVao_);
  glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex),
                        reinterpret_cast<void*>(offsetof(WorldVertex, color)));
  glBindVertexArray(0);

  glGenTextures(1, &spriteTexture_);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites_.atlasWidth(), sprites_.atlasHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               sprites_.atlasPixels().data());
  // Has to come before glGenerateMipmap, which then stops at this level. It also makes the texture
  // complete for the mipmapped filter without any smaller levels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, SpriteLibrary::kMaxMipLevel);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenTextures(1, &glyphTexture_);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  // The glyph atlas has one byte per texel and no padding between rows. GL's default alignment of
  // 4 would misread it at a width that is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.size(), atlas_.size(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.pixels());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The whole atlas has just been uploaded, so uploadAtlas() need only send rows touched from now
  // on.
  atlas_.clearDirty();
  return true;
}

// To be called after new pixels were put into the sprite texture's top level, such as a portrait.
// Without it, pictures drawn smaller would still be sampled from the old mipmap levels.
void UiPass::spritesChanged() {
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Lays the text out again only when the version, box, font size, pixel scale or atlas generation
// differs from the stored one. Font, colour, wrapping and alignment are not compared, so `version`
// has to change whenever one of them does. Generation 0 marks an entry that holds no layout yet.
const TextLayout& UiPass::cachedLayout(uint64_t id, uint64_t version, std::string_view text, const TextLayoutParams& p) {
  CachedLayout& c = layouts_[id];
  // Marks the entry as used this frame, on a hit as well as a miss; prepare() erases those left
  // unmarked.
  c.frame = frame_;
  if (c.version == version && c.box == p.box && c.fontSize == p.fontSize && c.pixelScale == p.pixelScale &&
      c.generation == atlas_.generation() && c.generation != 0)
    return c.layout;
  c.layout = layoutText(text, p, FontLibrary::instance(), atlas_);
  c.version = version;
  c.box = p.box;
  c.fontSize = p.fontSize;
  c.pixelScale = p.pixelScale;
  c.generation = c.layout.atlasGeneration;
  return c.layout;
}

// Appends the image's shadow, if it has one, and then its body, since later triangles blend over
// earlier ones.
void UiPass::addImage(GameObject& o, const UiWidgetRect& r) {
  Image* img = o.getComponent<Image>();
  const float alpha = CanvasGroup::alphaAt(o);
  const Color color = img->color();
  // 0.002 * 255 is 0.51, about the lowest alpha that still rounds to 1 in a byte, so what is
  // skipped here could not be seen.
  if (color.a * alpha <= 0.002f) return;
  const SpriteInfo& sprite = sprites_.lookup(img->sprite());
  const PanelStyle* style = o.getComponent<PanelStyle>();
  // A disabled style counts as no style at all, so the sprite's own radius and shade apply.
  if (style && !style->enabled()) style = nullptr;

  UiWidgetRect rect = r;
  if (sprite.kind == SpriteKind::Icon && img->preserveAspect()) {
    // The largest box of the picture's proportions that fits, centred in the rect. In a 200 x 100
    // rect an icon of aspect 1 gets 100 x 100 and moves 50 right; one of aspect 2 fills the rect.
    // The pivot stays, so rotation is still about the widget's own pivot.
    const float high = std::min(rect.size.x / sprite.aspect, rect.size.y);
    const Vec2 kept(high * sprite.aspect, high);
    rect.min += (rect.size - kept) * 0.5f;
    rect.size = kept;
  }
  // The polygons to draw, as fractions of the rect. A Filled image replaces the full quad with
  // what fillRegion() returns, which is nothing at all for an amount of 0.
  std::vector<std::vector<Vec2>> region = {kUnitQuad};
  if (img->type() == ImageType::Filled)
    region = fillRegion(static_cast<int>(img->fillMethod()), img->fillOrigin(), img->fillClockwise(), img->fillAmount());

  VertexStyle s;
  s.color = color;
  s.color.a *= alpha;
  s.color2 = s.color;
  s.border = s.color;
  s.localHalf = rect.size * 0.5f;
  // A plain rectangle with an enabled style is drawn as a panel, because only the panel mode has
  // corners, borders and gradients. Icons ignore the style.
  const bool panel = sprite.kind == SpriteKind::Panel || (style && sprite.kind == SpriteKind::Plain);
  if (panel) {
    // Sizes in canvas units become pixels here. A pill of 200 x 60 pixels gets a radius of 30; a
    // "button" at 1.5 pixels per unit gets 12 * 1.5 = 18.
    float radius = sprite.pill ? std::min(rect.size.x, rect.size.y) * 0.5f : sprite.cornerRadius * r.pixelsPerUnit;
    Color bottom = s.color;
    bottom.r *= sprite.shade, bottom.g *= sprite.shade, bottom.b *= sprite.shade;
    float border = 0;
    if (style) {
      // A negative radius in the style means that the sprite's own radius is kept.
      if (style->cornerRadius >= 0) radius = style->cornerRadius * r.pixelsPerUnit;
      border = style->borderWidth * r.pixelsPerUnit;
      s.border = style->borderColor;
      s.border.a *= alpha;
      // The style's gradient replaces the sprite's shading rather than being multiplied with it.
      if (style->gradient) {
        bottom = style->gradientBottom;
        bottom.a *= alpha;
      }
      if (style->shadow) {
        // At least one pixel, so the shadow's softness is never zero.
        const float soft = std::max(style->shadowSoftness * r.pixelsPerUnit, 1.0f);
        VertexStyle sh;
        sh.color = style->shadowColor;
        // Takes in the image's own alpha as well as the group's, so the shadow fades out together
        // with its panel.
        sh.color.a *= alpha * color.a;
        sh.color2 = sh.border = sh.color;
        sh.mode = 3;
        sh.softness = soft * 0.5f;
        // The quad grows by the softness on each side while `shape` keeps the panel's size, which
        // leaves room for the fade. For a 100 x 40 panel and a softness of 8 pixels the quad is
        // 116 x 56, localHalf is (58, 28) and the shape's half size stays (50, 20).
        sh.localHalf = rect.size * 0.5f + Vec2(soft);
        sh.shape = Vec4(rect.size * 0.5f, radius, 0);
        UiWidgetRect shadowRect = rect;
        shadowRect.min += style->shadowOffset * r.pixelsPerUnit - Vec2(soft);
        shadowRect.size += Vec2(2 * soft);
        // The pivot moves by the same offset, so a rotated panel's shadow turns with it but still
        // falls in the same direction on screen.
        shadowRect.pivot += style->shadowOffset * r.pixelsPerUnit;
        emitPolygon(uiVertices_, kUnitQuad, shadowRect, sh);
      }
    }
    s.color2 = bottom;
    s.shape = Vec4(rect.size * 0.5f, radius, border);
    s.mode = 2;
  } else if (sprite.kind == SpriteKind::Icon) {
    s.uvMin = sprite.uvMin;
    s.uvMax = sprite.uvMax;
    // Only the octagon round the painted part is drawn: the rest would blend in nothing. Its
    // margin covers what filtering reaches: a few texels drawn at full size or larger, and two
    // texels of the smallest mipmap level the size calls for.
    const float texelsPerPixel = SpriteLibrary::kIconSpanTexels / std::max(std::min(rect.size.x, rect.size.y), 1.0f);
    // The mipmap level whose texels are at least as large as a screen pixel. An icon drawn 30
    // pixels wide has 120 / 30 = 4 texels per pixel, so level 2.
    const int level = std::clamp(static_cast<int>(std::ceil(std::log2(std::max(texelsPerPixel, 1.0f)))), 0,
                                 SpriteLibrary::kMaxMipLevel);
    // Converts the margin from texels to a fraction of the icon's square. Level 2 gives 8 + 2 = 10
    // texels, or 10 / 120 = 0.083; level 0 gives 4 texels, or 0.033.
    const float margin = static_cast<float>((2 << level) + 2) / SpriteLibrary::kIconSpanTexels;
    for (auto& poly : region) poly = clipToContent(poly, sprite, margin);
  } else {
    // Plain rectangle: the colour alone, no texture read (dimming overlays cover the screen).
    s.uvMin = s.uvMax = SpriteLibrary::plainUv();
    s.mode = 4;
  }
  for (const auto& poly : region) emitPolygon(uiVertices_, poly, rect, s);
}

// Lays the text out in canvas units and scales the glyph quads to pixels afterwards, so the box,
// font size and glyph positions must all be divided or multiplied by the same viewportScale.
void UiPass::addText(GameObject& o, const UiWidgetRect& r) {
  Text* text = o.getComponent<Text>();
  if (text->text().empty()) return;
  const float alpha = CanvasGroup::alphaAt(o);
  if (text->color().a * alpha <= 0.002f) return;
  TextLayoutParams p;
  p.family = text->fontName();
  // Carries the widget's own scaling into the font size. With 3 pixels per unit under a viewport
  // scale of 2, a size of 20 becomes 30 units and is rasterised at 60 pixels.
  p.fontSize = static_cast<float>(text->fontSize()) * (r.pixelsPerUnit / r.viewportScale);
  p.pixelScale = r.viewportScale;
  p.richText = text->richText();
  p.wrap = text->wrap();
  p.box = r.size / r.viewportScale;
  p.alignment = anchorFraction(text->alignment());
  p.color = text->color();
  // Even keys belong to UI texts and odd ones to world texts, so an object with both keeps two
  // separate layouts.
  const TextLayout& layout = cachedLayout(o.id() * 2, text->version(), text->text(), p);
  // A fractional start would blur the glyphs through linear filtering, as they are already
  // rasterised for this scale.
  const Vec2 origin = glm::round(r.min);
  for (const LaidGlyph& g : layout.glyphs) {
    VertexStyle s;
    s.color = g.color;
    // Group alpha is applied here and not in the layout, so a fading canvas group does not force
    // the text to be laid out anew.
    s.color.a *= alpha;
    s.mode = 1;
    s.uvMin = g.uvMin;
    s.uvMax = g.uvMax;
    UiWidgetRect q;
    q.min = origin + g.min * r.viewportScale;
    q.size = g.size * r.viewportScale;
    q.pivot = q.min;
    if (g.italic) {
      // A slant: the top edge leans right by a fifth of the glyph's height.
      const float lean = q.size.y * 0.2f;
      // A slanted quad is no rectangle, so it cannot go through emitPolygon(). For a glyph 20
      // pixels high the two top corners move 4 right and the bottom ones stay put.
      auto vertex = [&](Vec2 st, float shift) {
        UiVertex v{};
        v.x = q.min.x + st.x * q.size.x + shift;
        v.y = q.min.y + st.y * q.size.y;
        v.u = s.uvMin.x + (s.uvMax.x - s.uvMin.x) * st.x;
        v.v = s.uvMin.y + (s.uvMax.y - s.uvMin.y) * st.y;
        packColor(v.color, s.color);
        v.mode[0] = 1;
        return v;
      };
      const UiVertex a = vertex({0, 0}, lean), b = vertex({1, 0}, lean), c = vertex({1, 1}, 0), d = vertex({0, 1}, 0);
      uiVertices_.insert(uiVertices_.end(), {a, b, c, a, c, d});
      continue;
    }
    emitPolygon(uiVertices_, kUnitQuad, q, s);
  }
}

// Bakes a text mesh into world-space triangles, so that drawWorldText() can draw all of them in
// one call. It checks for itself whether the mesh is enabled, as prepareOnce() passes on every
// mesh it was given.
void UiPass::addWorldText(GameObject& o) {
  TextMesh* tm = o.getComponent<TextMesh>();
  if (!tm || !tm->enabled() || tm->text().empty() || tm->color().a <= 0.002f) return;
  // At least 1, because the pixel scale is worked out by dividing by it.
  const float fontPx = static_cast<float>(std::max(tm->fontSize(), 1));
  TextLayoutParams p;
  p.family = tm->fontName();
  p.fontSize = fontPx;
  // Sharp enough up close without filling the atlas with huge glyphs.
  p.pixelScale = std::clamp(48.0f / fontPx, 0.05f, static_cast<float>(kMaxGlyphPx) / fontPx);
  p.richText = true;
  p.wrap = false;
  const float lineAlign = tm->alignment() == TextAlignment::Left ? 0.0f : tm->alignment() == TextAlignment::Center ? 0.5f : 1.0f;
  p.alignment = Vec2(lineAlign, 0);
  p.color = tm->color();
  const TextLayout& layout = cachedLayout(o.id() * 2 + 1, tm->version(), tm->text(), p);  // apart from a UI text
  // Lines were aligned about x = 0; move the block so that its anchor sits on the origin.
  const Vec2 anchor = anchorFraction(tm->anchor());
  const Vec2 shift(layout.extent.x * (lineAlign - anchor.x), -layout.extent.y * anchor.y);
  const float k = tm->characterSize() / 10.0f;  // world units per font pixel
  const Mat4 model = o.transform().localToWorld();
  for (const LaidGlyph& g : layout.glyphs) {
    // Clockwise from the top left, in the same order as `uvs`. The first two are the top corners,
    // which the italic slant below depends on.
    const Vec2 corners[4] = {g.min, g.min + Vec2(g.size.x, 0), g.min + g.size, g.min + Vec2(0, g.size.y)};
    const Vec2 uvs[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
    WorldVertex v[4];
    for (int i = 0; i < 4; ++i) {
      Vec2 c = corners[i] + shift;
      if (g.italic && (i < 2)) c.x += g.size.y * 0.2f;
      // The layout's y points down and the world's points up, hence the minus sign.
      const Vec4 w = model * Vec4(c.x * k, -c.y * k, 0, 1);
      v[i] = {w.x, w.y, w.z, uvs[i].x, uvs[i].y, {}};
      packColor(v[i].color, g.color);
    }
    worldVertices_.insert(worldVertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
  }
}

// Rebuilds both vertex lists from nothing, so prepare() can safely run it twice in one frame.
// Widgets are appended in the order drawOrder() gives, and drawUi() takes that order as back to
// front.
void UiPass::prepareOnce(Engine& engine, const std::vector<TextMesh*>& worldTexts, int width, int height) {
  uiVertices_.clear();
  worldVertices_.clear();
  const CanvasViewport vp = canvasViewport(Vec2(width, height));
  viewportScale_ = vp.scale;
  setScreenRect(vp.screenIn(Vec2(width, height)));

  for (TextMesh* tm : worldTexts) addWorldText(tm->gameObject());

  if (UiSystem* ui = engine.findSystem<UiSystem>()) {
    for (const UiSystem::Widget& w : ui->drawOrder()) {
      GameObject& o = *w.object;
      RectTransform* rt = o.getComponent<RectTransform>();
      if (!rt || w.rect.empty()) continue;
      UiWidgetRect r;
      r.min = vp.toWindow(w.rect.min);
      r.size = w.rect.size * vp.scale;
      r.pivot = vp.toWindow(w.rect.min + w.rect.size * rt->pivot());
      const float degrees = o.transform().eulerAngles().z;
      // An angle near 360 is no rotation either, as a tiny negative one can be reported that way.
      // Skipping both keeps the sine at exactly 0 and upright widgets free of rounding errors.
      if (std::abs(degrees) > 1e-3f && std::abs(degrees - 360) > 1e-3f) {
        r.cosA = std::cos(glm::radians(degrees));
        r.sinA = std::sin(glm::radians(degrees));
      }
      r.viewportScale = vp.scale;
      // Absolute, so that a mirrored widget does not get negative radii, borders or font sizes.
      r.pixelsPerUnit = vp.scale * std::abs(rt->mapping().scale.y);
      // Image before text: on an object that has both, the text lies on top.
      if (Image* img = o.getComponent<Image>(); img && img->enabled()) addImage(o, r);
      if (Text* t = o.getComponent<Text>(); t && t->enabled()) addText(o, r);
    }
  }
}

void UiPass::prepare(Engine& engine, const std::vector<TextMesh*>& worldTexts, int width, int height) {
  ++frame_;
  // Taken before any layout is made. If it has changed after the pass, layouts from before the
  // restart fail the generation test in cachedLayout() and are made again in the second pass.
  const uint64_t generation = atlas_.generation();
  prepareOnce(engine, worldTexts, width, height);
  // The atlas started over part way through: the widgets done before hold stale glyphs.
  if (atlas_.generation() != generation) prepareOnce(engine, worldTexts, width, height);
  // Forget layouts of widgets that were not drawn this frame.
  for (auto it = layouts_.begin(); it != layouts_.end();)
    it = (it->second.frame != frame_) ? layouts_.erase(it) : std::next(it);
  // Comes last because laying out text is what adds glyphs; the draw calls rely on the texture
  // holding them.
  uploadAtlas();
}

// The vertices carry every position, colour, texture coordinate and shape of the frame's UI;
// the atlas generation tells glyph pages apart.
void UiPass::hashUi(FrameHash& h) const {
  h.addValue(atlas_.generation());
  h.add(uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex));
}
void UiPass::hashWorldText(FrameHash& h) const {
  h.addValue(atlas_.generation());
  h.add(worldVertices_.data(), worldVertices_.size() * sizeof(WorldVertex));
}

namespace {

// Grows the box lo..hi (pixels from the top-left) round the vertices [from, to).
void boxOf(const std::vector<UiVertex>& v, size_t from, size_t to, Vec2& lo, Vec2& hi) {
  for (size_t i = from; i < to; ++i) {
    lo = glm::min(lo, Vec2(v[i].x, v[i].y));
    hi = glm::max(hi, Vec2(v[i].x, v[i].y));
  }
}

// The box as a rectangle of the target, GL's way, a pixel more all round for the soft edges;
// false when it holds no pixel of the target.
bool toRect(const Vec2& lo, const Vec2& hi, int width, int height, int* rect) {
  // With no vertices the box is still inside out (1e30 to -1e30). This test has to precede the
  // casts, as such values do not fit an int.
  if (lo.x > hi.x || lo.y > hi.y) return false;
  const int x0 = std::clamp(static_cast<int>(std::floor(lo.x)) - 1, 0, width);
  const int x1 = std::clamp(static_cast<int>(std::ceil(hi.x)) + 1, 0, width);
  // Turns rows counted from the top into rows counted from the bottom. At height 100 a box from y
  // 10 to 20 gives y0 = 100 - 21 = 79 and y1 = 100 - 9 = 91, which is 12 rows with the extra
  // pixels.
  const int y0 = std::clamp(height - (static_cast<int>(std::ceil(hi.y)) + 1), 0, height);
  const int y1 = std::clamp(height - (static_cast<int>(std::floor(lo.y)) - 1), 0, height);
  if (x1 <= x0 || y1 <= y0) return false;
  rect[0] = x0, rect[1] = y0, rect[2] = x1 - x0, rect[3] = y1 - y0;
  return true;
}

}  // namespace

bool UiPass::uiBounds(int width, int height, int* rect) const {
  Vec2 lo(1e30f), hi(-1e30f);
  boxOf(uiVertices_, 0, uiVertices_.size(), lo, hi);
  return toRect(lo, hi, width, height, rect);
}

namespace {

using Tiles = bool[UiPass::kCoverTilesY][UiPass::kCoverTilesX];

// Marks the tiles (rows from the top) that the triangles [from, to) of `v` reach.
void markTiles(const std::vector<UiVertex>& v, size_t from, size_t to, int width, int height, Tiles& tile) {
  // Clamped so that the extra pixel taken round a triangle cannot index outside the grid.
  auto column = [&](float x) { return std::clamp(static_cast<int>(x * UiPass::kCoverTilesX / width), 0, UiPass::kCoverTilesX - 1); };
  auto row = [&](float y) { return std::clamp(static_cast<int>(y * UiPass::kCoverTilesY / height), 0, UiPass::kCoverTilesY - 1); };
  // Goes by each triangle's bounding box. A slanted triangle may mark tiles it does not touch, but
  // none that it reaches is missed.
  for (size_t i = from; i + 3 <= to; i += 3) {
    Vec2 lo(1e30f), hi(-1e30f);
    boxOf(v, i, i + 3, lo, hi);
    // Without this test the clamping would mark tiles along the border for triangles wholly
    // outside the target.
    if (hi.x < 0 || hi.y < 0 || lo.x > static_cast<float>(width) || lo.y > static_cast<float>(height)) continue;
    for (int r = row(lo.y - 1); r <= row(hi.y + 1); ++r)
      for (int c = column(lo.x - 1); c <= column(hi.x + 1); ++c) tile[r][c] = true;
  }
}

// The marked tiles as rectangles (x, y, width, height, GL's way): runs along each row, then
// runs of rows with the same run.
void tileRects(const Tiles& tile, int width, int height, std::vector<std::array<int, 4>>& out) {
  out.clear();
  // Neighbouring tiles work out their common edge with the same formula, so rectangles meet
  // without gaps or overlap even when the size does not divide evenly.
  auto edgeX = [&](int c) { return c * width / UiPass::kCoverTilesX; };
  auto edgeY = [&](int r) { return r * height / UiPass::kCoverTilesY; };
  // A run of columns c0 up to but not including c1, begun in row r0 and still growing downwards.
  struct Open {
    int c0, c1, r0;
  };
  std::vector<Open> open, next;
  auto close = [&](const Open& o, int rEnd) {
    const int top = edgeY(o.r0), bottom = edgeY(rEnd);
    out.push_back({edgeX(o.c0), height - bottom, edgeX(o.c1) - edgeX(o.c0), bottom - top});
  };
  // Goes one row past the last. That row has no runs, so every rectangle still open is closed
  // there.
  for (int r = 0; r <= UiPass::kCoverTilesY; ++r) {
    next.clear();
    for (int c = 0; r < UiPass::kCoverTilesY && c < UiPass::kCoverTilesX;) {
      if (!tile[r][c]) {
        ++c;
        continue;
      }
      int e = c;
      while (e < UiPass::kCoverTilesX && tile[r][e]) ++e;
      next.push_back({c, e, r});
      c = e;
    }
    // A rectangle grows only while the next row has a run with exactly the same columns. If rows 2
    // and 3 both mark columns 4 to 6 and row 4 marks 4 to 7, the first closes after row 3 and a
    // new one starts at row 4.
    for (const Open& o : open) {
      bool continued = false;
      for (Open& n : next)
        if (n.c0 == o.c0 && n.c1 == o.c1) n.r0 = o.r0, continued = true;
      if (!continued) close(o, r);
    }
    open.swap(next);
  }
}

}  // namespace

// False means that nothing changed or that the target is empty. True can come with no rectangles,
// when all that changed lies outside the target.
bool UiPass::differenceFrom(const std::vector<UiVertex>& before, int width, int height,
                            std::vector<std::array<int, 4>>& rects) const {
  rects.clear();
  if (width <= 0 || height <= 0) return false;
  const std::vector<UiVertex>& now = uiVertices_;
  // Compares raw bytes, which works because vertices start zeroed and modes that leave fields
  // unset still match. Two equal values stored differently merely cause a needless redraw.
  auto same = [](const UiVertex& a, const UiVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // What lies between the longest common start and the longest common end, in whole triangles.
  const size_t shorter = std::min(now.size(), before.size());
  size_t front = 0;
  while (front < shorter && same(now[front], before[front])) ++front;
  if (front == now.size() && front == before.size()) return false;
  // Back to the start of a triangle, since markTiles() reads vertices in threes.
  front -= front % 3;
  // Limited to what the common start left over, so the two never overlap in the shorter list. If 6
  // vertices are inserted after the first 6 of 12, front and back are both 6: `now` marks 6 to 12
  // and `before` marks nothing.
  size_t back = 0;
  while (back < shorter - front && same(now[now.size() - 1 - back], before[before.size() - 1 - back])) ++back;
  back -= back % 3;
  Tiles tile = {};
  if (now.size() == before.size()) {
    // The same triangles: only those that differ, where they were and where they are.
    for (size_t i = front; i + 3 <= now.size() - back; i += 3)
      if (!same(now[i], before[i]) || !same(now[i + 1], before[i + 1]) || !same(now[i + 2], before[i + 2])) {
        // Both places are needed: the new one to show the triangle, the old one to clear away what
        // it left behind.
        markTiles(now, i, i + 3, width, height, tile);
        markTiles(before, i, i + 3, width, height, tile);
      }
  } else {
    // With different counts the indices no longer pair up, so the whole middle part of both lists
    // is marked.
    markTiles(now, front, now.size() - back, width, height, tile);
    markTiles(before, front, before.size() - back, width, height, tile);
  }
  tileRects(tile, width, height, rects);
  return true;
}

// Half the cross product of two edges for each triangle, in square pixels. Overlapping triangles
// are counted each time and parts outside the target count too, so the sum can exceed the target's
// area.
double UiPass::drawnArea() const {
  double area = 0;
  for (size_t i = 0; i + 3 <= uiVertices_.size(); i += 3) {
    const Vec2 a(uiVertices_[i].x, uiVertices_[i].y), b(uiVertices_[i + 1].x, uiVertices_[i + 1].y);
    const Vec2 c(uiVertices_[i + 2].x, uiVertices_[i + 2].y);
    area += 0.5 * std::abs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)));
  }
  return area;
}

// Uses the same tiles as differenceFrom(), but for the whole UI. The rectangles do not overlap, so
// drawing once in each blends no pixel twice.
void UiPass::coverRects(int width, int height, std::vector<std::array<int, 4>>& out) const {
  out.clear();
  if (width <= 0 || height <= 0) return;
  Tiles tile = {};
  markTiles(uiVertices_, 0, uiVertices_.size(), width, height, tile);
  tileRects(tile, width, height, out);
}

void UiPass::uploadAtlas() {
  if (atlas_.dirtyBegin() == atlas_.dirtyEnd()) return;
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Whole rows are sent, since the changed part is tracked by row only; full rows also lie in one
  // piece in memory, starting at y0 * size.
  const int y0 = atlas_.dirtyBegin(), rows = atlas_.dirtyEnd() - atlas_.dirtyBegin();
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, atlas_.size(), rows, GL_RED, GL_UNSIGNED_BYTE,
                  atlas_.pixels() + static_cast<size_t>(y0) * atlas_.size());
  atlas_.clearDirty();
}

// Tests against the scene's depth without writing its own, so text is hidden by nearer objects but
// the empty parts of its quads hide nothing. With culling off it shows from behind as well.
void UiPass::drawWorldText(const CameraView& camera, const SceneEnvironment& env, gl::DrawCounter& counter) {
  if (worldVertices_.empty()) return;
  glUseProgram(worldTextProgram_);
  glUniformMatrix4fv(glGetUniformLocation(worldTextProgram_, "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(camera.viewProjection));
  glUniform3f(glGetUniformLocation(worldTextProgram_, "uCameraPosition"), camera.position.x, camera.position.y,
              camera.position.z);
  // The second value is the inverse of the fog's length: from 50 to 250 it is 0.005. The lower
  // limit avoids dividing by zero when start and end coincide. The third switches fog on or off.
  glUniform4f(glGetUniformLocation(worldTextProgram_, "uFog"), env.fogStart,
              1.0f / std::max(env.fogEnd - env.fogStart, 1e-3f), env.fog ? 1.0f : 0.0f, 0);
  const Vec3 fog = env.screenFogColor();
  glUniform3f(glGetUniformLocation(worldTextProgram_, "uFogColor"), fog.x, fog.y, fog.z);
  glUniform1i(glGetUniformLocation(worldTextProgram_, "uGlyphs"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(worldVao_);
  glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(worldVertices_.size() * sizeof(WorldVertex)),
               worldVertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(worldVertices_.size()));
  counter.drawCalls++;
  counter.triangles += static_cast<long long>(worldVertices_.size() / 3);
  glBindVertexArray(0);
  // Must be switched on again, because with depth writes off even glClear leaves the depth buffer
  // untouched.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// With `only`, everything is drawn once inside each of its rectangles, and an empty list draws
// nothing. This sets the scissor boxes but does not enable the scissor test; without that they
// have no effect.
void UiPass::drawUi(int width, int height, gl::DrawCounter& counter, const std::vector<std::array<int, 4>>* only) {
  if (uiVertices_.empty()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glActiveTexture(GL_TEXTURE0);
  // Runs of triangles of one kind, gathered into as few draws as the drawing order allows: a
  // run may join an earlier draw of its kind when it overlaps nothing drawn after that draw
  // (blending of things that do not overlap does not depend on their order).
  struct Run {
    // Positions in uiVertices_, not in ordered_.
    size_t first, end;
    Vec2 lo, hi;  // pixel bounds, a pixel wider all round
  };
  struct Draw {
    int kind;
    std::vector<Run> runs;
  };
  std::vector<Draw> draws;
  for (size_t first = 0; first < uiVertices_.size();) {
    const int kind = uiKindOf(uiVertices_[first]);
    size_t end = first;
    Run run{first, first, Vec2(1e30f), Vec2(-1e30f)};
    while (end + 3 <= uiVertices_.size() && uiKindOf(uiVertices_[end]) == kind) end += 3;
    // Takes at least one step even if fewer than three vertices remain, so that the loop ends.
    end = std::max(end, std::min(first + 3, uiVertices_.size()));
    for (size_t i = first; i < end; ++i) {
      run.lo = glm::min(run.lo, Vec2(uiVertices_[i].x, uiVertices_[i].y) - Vec2(1));
      run.hi = glm::max(run.hi, Vec2(uiVertices_[i].x, uiVertices_[i].y) + Vec2(1));
    }
    run.end = end;
    auto overlaps = [&](const Draw& d) {
      for (const Run& r : d.runs)
        if (r.lo.x < run.hi.x && run.lo.x < r.hi.x && r.lo.y < run.hi.y && run.lo.y < r.hi.y) return true;
      return false;
    };
    // Looks back past the draws this run does not touch. Take two labelled buttons side by side:
    // the second panel touches neither earlier draw and joins the first panel's. Its label touches
    // only that draw, so it may join the first label's, giving two draws instead of four.
    size_t from = draws.size();
    while (from > 0 && !overlaps(draws[from - 1])) --from;
    if (from > 0) --from;  // the last draw it overlaps: it may join that one, not one before
    size_t into = from;
    while (into < draws.size() && draws[into].kind != kind) ++into;
    if (into == draws.size()) draws.push_back({kind, {}});
    draws[into].runs.push_back(run);
    first = end;
  }
  // Copies the runs so that each draw is one unbroken range. uiVertices_ itself keeps the widgets'
  // order, which hashUi() and differenceFrom() compare between frames.
  ordered_.clear();
  for (const Draw& d : draws)
    for (const Run& r : d.runs) ordered_.insert(ordered_.end(), uiVertices_.begin() + static_cast<long>(r.first),
                                                 uiVertices_.begin() + static_cast<long>(r.end));
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered_.size() * sizeof(UiVertex)), ordered_.data(),
               GL_STREAM_DRAW);
  bool sized[kUiKinds] = {};
  GLint at = 0;
  for (const Draw& d : draws) {
    GLsizei count = 0;
    for (const Run& r : d.runs) count += static_cast<GLsizei>(r.end - r.first);
    const GLuint p = uiPrograms_[d.kind];
    glUseProgram(p);
    // A program may serve several draws, but its target size need only be set once per call.
    if (!sized[d.kind]) {
      glUniform2f(glGetUniformLocation(p, "uTargetSize"), static_cast<float>(width), static_cast<float>(height));
      sized[d.kind] = true;
    }
    if (only) {
      for (const auto& r : *only) {
        glScissor(r[0], r[1], r[2], r[3]);
        glDrawArrays(GL_TRIANGLES, at, count);
        counter.drawCalls++;
      }
    } else {
      glDrawArrays(GL_TRIANGLES, at, count);
      counter.drawCalls++;
    }
    // Advances once per draw, not per rectangle, as each rectangle repeats the same range.
    at += count;
  }
  counter.triangles += static_cast<long long>(uiVertices_.size() / 3);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Lays out the scene's texts merely to get their glyphs into the atlas ahead of time; the layouts
// are thrown away. Line breaks do not change which glyphs are needed, so wrapping is off. Nothing
// is uploaded here: the next prepare() sends the changed rows.
void UiPass::warmGlyphs(Engine& engine, int width, int height) {
  const float scale = canvasViewport(Vec2(width, height)).scale;
  for (GameObject* o : engine.allSceneObjects(true)) {
    const Text* text = o->getComponent<Text>();
    if (!text || text->text().empty()) continue;
    TextLayoutParams p;
    p.family = text->fontName();
    p.fontSize = static_cast<float>(text->fontSize());
    p.pixelScale = scale;
    p.richText = text->richText();
    p.wrap = false;
    layoutText(text->text(), p, FontLibrary::instance(), atlas_);
  }
}

// Draws once with each UI program under the same blending as drawUi(), since drivers may put off
// part of their work until a program's first draw. Needs a successful init().
void UiPass::warmUp(gl::DrawCounter& counter) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glActiveTexture(GL_TEXTURE0);
  // Three identical vertices make a triangle without area, so no pixel changes.
  const UiVertex none[3] = {};
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof none, none, GL_STREAM_DRAW);
  for (const GLuint p : uiPrograms_) {
    glUseProgram(p);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    counter.drawCalls++;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace engine
