#pragma once
// Names a body record inside the physics world: a slot and the generation it had when the
// reference was taken, so a reference to a removed body never reaches the slot's next owner.
#include <cstdint>

namespace engine::physics_detail {

struct BodyRef {
  uint32_t slot = 0;        // 0 never names a body
  uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  bool operator==(const BodyRef&) const = default;
};

}  // namespace engine::physics_detail
