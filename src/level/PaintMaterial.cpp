/*
 * Keeps one program-wide table of paints and pushes a paint's colour to the meshes registered with
 * it.
 */
#include "level/PaintMaterial.h"

#include <map>
#include <memory>

#include "platform/render/mesh_renderer.h"

PaintMaterial& PaintMaterial::named(std::string_view name, engine::Color initialColor) {
  static std::map<std::string, std::unique_ptr<PaintMaterial>, std::less<>> registry;
  // An existing paint is returned as it is; initialColor is then ignored.
  auto it = registry.find(name);
  if (it == registry.end())
    it = registry.emplace(std::string(name), std::unique_ptr<PaintMaterial>(new PaintMaterial(std::string(name), initialColor))).first;
  return *it->second;
}

void PaintMaterial::setColor(const engine::Color& c) {
  color_ = c;
  // Dropping dead handles first keeps the loop below from using an empty one.
  std::erase_if(users_, [](const auto& h) { return !h; });
  for (const auto& h : users_) h->setColor(c);
}

void PaintMaterial::addUser(engine::MeshRenderer& renderer) {
  std::erase_if(users_, [](const auto& h) { return !h; });
  renderer.setColor(color_);
  users_.emplace_back(&renderer);
}
