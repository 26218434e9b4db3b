/*
 * Describes a mesh renderer to reflection, flattening parts of its shape and material into named
 * fields beside its own shadow flag and layer bits.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/reflect_json.h"
namespace engine {

void MeshRenderer::reflect(Reflector<MeshRenderer>& r) {
  // The lambdas take a const renderer and return a new value, so these four entries give no way to
  // write back.
  r.field("mesh", [](const MeshRenderer& m) { return std::string(meshKindName(m.shape_.kind)); })
      .field("size", [](const MeshRenderer& m) { return toJson(m.shape_.size); })
      .field("color", [](const MeshRenderer& m) { return toJson(m.material_.color); })
      .field("accentColor", [](const MeshRenderer& m) { return toJson(m.material_.accentColor); })
      .field("castShadows", &MeshRenderer::castShadows_)
      .field("layers", &MeshRenderer::layers_);
}

}  // namespace engine
