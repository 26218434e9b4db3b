#pragma once
// Draws one procedural mesh (see mesh_shape.h) at its object's transform with one material.
// Headless runs keep these as plain data; the desktop renderer draws every enabled renderer of
// an active object, batching those with the same shape into one instanced draw.
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/render/mesh_shape.h"

namespace engine {

class MeshRenderer : public Behaviour {
  SPOTON_COMPONENT(MeshRenderer, Behaviour)
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MeshShape shape, Material material = {}) : shape_(shape), material_(material) {}

  const MeshShape& shape() const { return shape_; }
  void setShape(const MeshShape& s) { shape_ = s; }
  const Material& material() const { return material_; }
  void setMaterial(const Material& m) { material_ = m; }
  Color color() const { return material_.color; }
  void setColor(const Color& c) { material_.color = c; }

  // Where the mesh's centre sits in the object's own space (metres, before scale): lets a
  // builder rest a box on the object's origin, or offset a wheel from its pivot.
  Vec3 offset() const { return offset_; }
  void setOffset(Vec3 v) { offset_ = v; }

  bool castShadows() const { return castShadows_; }
  void setCastShadows(bool on) { castShadows_ = on; }

 private:
  MeshShape shape_;
  Material material_;
  Vec3 offset_{0, 0, 0};
  bool castShadows_ = true;
};

}  // namespace engine
