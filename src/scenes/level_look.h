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
#include "scenes/level_paving.h"

namespace engine {
class Engine;
class GameObject;
class MeshRenderer;
struct VehicleSpec;
}  // namespace engine
class PaintMaterial;

namespace level_look {

// The six looks of the level scenes, one per scene: the free-driving weather buttons lead to
// scenes 1 (sunny day), 3 (night) and 2 (snow).
enum class Look { CityDay = 1, Snow = 2, Night = 3, Evening = 4, AutumnPark = 5, Desert = 6 };

// Everything that tells one look from another: sky, light, fog, ground and the colours of the
// scenery.
// How a bay is painted to be entered: either way (no mark), driving in nose first, or reversing in.
enum class BayEntry { Either, Forward, Reverse };

struct Theme {
  Look look = Look::CityDay;
  const char* name = "city day";
  engine::Color ground, groundPatch, road, lot, kerb, pavement, marking, markingYellow, water;
  engine::Color building, buildingTrim, window;
  engine::Color foliage[3], trunk;
  engine::Color skyTop, skyHorizon, fog, ambientSky, ambientGround, sun;
  float sunIntensity = 1, sunPitchDeg = 45, sunYawDeg = -60, exposure = 1;
  float fogStartMetres = 90, fogEndMetres = 380;
  bool lampsLit = false;    // street lamps and lit windows
  bool headlights = false;  // vehicles drive with their lamps on
  bool conifers = false;    // pointed trees (with snow on them in the snow look)
  bool snow = false, desert = false;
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
// The painted lines, arrows and kerbs of road slab `index` of a layout (`slabs`), on its
// placed object `road`; kerbs stay out of every level's bay (as laid out for the vehicle).
void roadLook(engine::Engine& e, engine::GameObject& road, const std::vector<GroundSlab>& slabs, size_t index, int vehicleIndex,
              const Theme& theme);
// A level's lot (asphalt with a pale rim where it meets the grass), on its own level group.
void pavingLook(engine::GameObject& group, const level_paving::LevelPaving& paving, const Theme& theme);
// Turning heads at the dead ends of a road layout's slabs, on the layout's object.
void turningHeadLook(engine::GameObject& track, const std::vector<GroundSlab>& slabs, const Theme& theme);
// Lots of parked cars, lamp posts, trees, fences and signs round the layouts, clear of every
// level's start, bay and obstacles as laid out for the driven vehicle, and of the free-driving
// stand and goal.
void dressGrounds(engine::Engine& e, const LevelContent& content, int vehicleIndex, engine::Vec2 freeGoalSizeM, const Theme& theme);
// A building standing on `o`'s origin, filling `sizeM`.
void buildingLook(engine::Engine& e, engine::GameObject& o, engine::Vec3 sizeM, int variant, const Theme& theme);
// A parking bay's painted frame, its glow ("BayGlow") and the ring of hold segments round its
// lines ("HoldRing", hidden until a hold begins), and an arrow for a bay entered one way; a
// finish marker's floating arrow.
void bayLook(engine::Engine& e, engine::GameObject& bay, engine::Vec2 sizeM, const Theme& theme,
             BayEntry entry = BayEntry::Either, bool mouthAhead = false);
void finishMarkerLook(engine::Engine& e, engine::GameObject& marker, const Theme& theme);

// A vehicle's model (its body painted with `paint`) from its vehicle data, with its lamps
// (headlamps on and shining in the looks that want them); returns the wheel objects in the
// data's order, for the controller to place.
std::vector<engine::Handle<engine::GameObject>> vehicleLook(engine::Engine& e, engine::GameObject& vehicle,
                                                            const engine::VehicleSpec& data, PaintMaterial& paint, const Theme& theme);
// The default paint of each vehicle index.
engine::Color defaultPaint(int vehicleIndex);

}  // namespace level_look
