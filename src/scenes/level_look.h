#pragma once
// What the level scenes look like. Every mesh of a level goes through addMesh(), the one place
// where a look is attached to a scene object; the rest of this file only picks shapes and
// colours. Headless runs keep the meshes as plain data.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_shape.h"
#include "scenes/level_content.h"

namespace engine {
class Engine;
class GameObject;
class MeshRenderer;
struct VehicleSpec;
}  // namespace engine
class PaintMaterial;

namespace level_look {

// The colours of one pair of level scenes (1-2, 3-4, 5-6); the second scene of a pair is its
// evening variant.
struct Theme {
  engine::Color ground, road, marking, water, building;
  engine::Color skyTop, skyHorizon, sun;
  float sunIntensity = 1;
};
Theme themeFor(int buildIndex);

enum class Surface { Ground, Road, Marking, Water, BayMarker, FinishMarker, Cone, Barrier, Bollard, ParkedCar, Stone, Stand, Building };
engine::Material material(Surface surface, const Theme& theme);

// Attaches a mesh to the object, its centre `offsetM` from the object's origin.
engine::MeshRenderer& addMesh(engine::GameObject& o, const engine::MeshShape& shape, const engine::Material& material,
                              engine::Vec3 offsetM = {0, 0, 0});

// The sun and sky of the theme.
void addLighting(engine::Engine& e, const Theme& theme);
// The visible shape of an obstacle whose collision box is `sizeM` (standing on the ground).
void obstacleLook(engine::GameObject& o, ObstacleKind kind, engine::Vec3 sizeM, const Theme& theme);
// A parking bay's painted frame and glow; a finish marker's floating arrow.
void bayLook(engine::Engine& e, engine::GameObject& bay, engine::Vec2 sizeM, const Theme& theme);
void finishMarkerLook(engine::Engine& e, engine::GameObject& marker, const Theme& theme);

// A vehicle's body (painted with `paint`), cabin and wheels from its vehicle data; returns the
// wheel objects in the data's order, for the controller to place.
std::vector<engine::Handle<engine::GameObject>> vehicleLook(engine::Engine& e, engine::GameObject& vehicle,
                                                            const engine::VehicleSpec& spec, PaintMaterial& paint);
// The default paint of each vehicle index.
engine::Color defaultPaint(int vehicleIndex);

}  // namespace level_look
