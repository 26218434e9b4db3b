#pragma once
// Small pieces the vehicle cameras share.
#include "platform/core/math.h"

namespace engine {

class Component;
class Engine;
class GameObject;

namespace camera_support {

// Raises `position` so that it stays `clearanceMetres` above the solid ground under it
// (triggers and `ignore`'s own body do not count as ground). Returns true when it moved it.
bool keepAboveGround(Engine& engine, Vec3& position, float clearanceMetres, const GameObject* ignore);

// Gives a Camera on the component's object this vertical field of view; 0 or less leaves it.
void applyFieldOfView(Component& camera, float degrees);

// Share of the way to close in a frame of `dt` seconds at `sharpness` per second.
float blend(float sharpness, float dt);

// The body of the vehicle on `target`, if it carries a VehicleController: half its length
// behind the origin and its roof height; a plain object gives zeros.
struct Extent {
  float backMetres = 0;
  float roofMetres = 0;
};
Extent vehicleExtent(const GameObject& target);

}  // namespace camera_support
}  // namespace engine
