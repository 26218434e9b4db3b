#pragma once
// PaintMaterial: the paint shared by the body panels of one vehicle model. It stands for a
// material asset: one per name for the whole run (never freed, so plain pointers to it stay
// valid), and a colour given to it in one scene is still there when the next scene builds the
// vehicle again. Every mesh that uses it shows its colour.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class MeshRenderer;
}

class PaintMaterial {
 public:
  // The paint of that name, made with `initialColor` on first use.
  static PaintMaterial& named(std::string_view name, engine::Color initialColor);

  const std::string& name() const { return name_; }
  engine::Color color() const { return color_; }
  // Recolours every live mesh that uses the paint.
  void setColor(const engine::Color& c);
  // The mesh takes the paint's colour now and follows later changes.
  void addUser(engine::MeshRenderer& renderer);

  PaintMaterial(const PaintMaterial&) = delete;
  PaintMaterial& operator=(const PaintMaterial&) = delete;

 private:
  PaintMaterial(std::string name, engine::Color c) : name_(std::move(name)), color_(c) {}
  std::string name_;
  engine::Color color_;
  std::vector<engine::Handle<engine::MeshRenderer>> users_;  // meshes of scenes gone read empty
};
