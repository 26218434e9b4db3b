#pragma once
// TrafficCar: a car that drives a fixed loop round the lot at a walking pace and stops for the
// player. Its route is a closed polyline on the ground (world x, z); the car's body centre
// follows it, facing along the chord between the points half a car length ahead and behind,
// so it swings round a corner instead of snapping to the next heading.
//
// It stops while the player's vehicle stands in the space ahead of it (its width plus a margin
// either side, from its nose to `lookAheadM` beyond) and moves off again `restartSeconds`
// after that space is clear. It is a kinematic body: it pushes and is never pushed, and a
// CollisionItem on the same object makes a hit with it a collision like any other.
//
// Time: scaled game time (it stands still while the game is paused). It waits for the engine to
// be started (LevelManager::isReadytoGo), so the lot is as the intro showed it.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

class TrafficCar : public engine::Behaviour {
  SPOTON_COMPONENT(TrafficCar, engine::Behaviour)
 public:
  std::vector<engine::Vec2> route;  // closed: the last point runs back to the first
  float speedKmh = 8;
  float distanceM = 0;              // along the route from its first point
  float lengthM = 4.4f, widthM = 1.8f;
  float lookAheadM = 4.0f;
  float restartSeconds = 1.0f;
  bool waiting = false;             // stopped for the player
  float clearSeconds = 0;           // the space ahead has been clear this long

  // The pose of the body centre at `distanceM` along `route` (facing along the chord of
  // `lengthM` round it): the position on the ground and the yaw in degrees.
  static engine::Vec2 PointAt(const std::vector<engine::Vec2>& route, float distanceM);
  static float YawAt(const std::vector<engine::Vec2>& route, float distanceM, float lengthM);
  static float RouteLength(const std::vector<engine::Vec2>& route);

  // Whether the player's vehicle is in the space ahead now.
  bool playerAhead() const;
  void placeAt(float distanceM);

  void onStart() override;
  void onUpdate() override;
};
