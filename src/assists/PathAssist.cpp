/*
 * Plans a way into the bay once, at level start, and lays it on the ground as flat glowing strips.
 * onStart passes through a row of tests, any of which leaves the level without a path, then solves
 * the layout for the chosen vehicle and hands the result to draw. draw keeps no state of its own,
 * so it can lay any planned path under a root of its own.
 */
#include "assists/PathAssist.h"

#include <cmath>
#include <tuple>

#include "assists/AssistSettings.h"
#include "autodrive/daily_level.h"
#include "autodrive/level_solver.h"
#include "platform/core/game_object.h"
#include "platform/core/world_create.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shape.h"
#include "scenes/level_content.h"
#include "state/PrefKeys.h"

using namespace engine;

void PathAssist::reflect(Reflector<PathAssist>& r) {
  r.field("pieces", &PathAssist::pieces).field("turnMarks", &PathAssist::turnMarks).field("alpha", &PathAssist::alpha);
}

void PathAssist::onStart() {
  if (!AssistSettings::on(AssistSettings::Switch::PathAssist) || PlayerPrefs::InScratch()) return;
  const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
  if (mode != 1 && mode != 2) return;
  // Each of the two modes keeps its level number under its own key.
  const int level = PlayerPrefs::GetInt(mode == 1 ? PrefKeys::LevelID : PrefKeys::LevelIDTIME);
  // The number is used as an index into the level table below, so the range test has to come
  // first.
  if (level < 0 || level > kLastLevel) return;
  const autodrive::ParkingProblem problem =
      autodrive::problemForLayout(LevelLibrary::content().levels[static_cast<size_t>(level)], PlayerPrefs::GetInt(PrefKeys::CarID));
  if (!problem.ok()) return;
  autodrive::HybridAStar planner(problem);
  const autodrive::PlannedPath path = autodrive::planWithAttempts(planner, problem.start);
  if (!path.found || path.points.size() < 2) return;

  alpha = PlayerPrefs::GetInt(PrefKeys::LevelStars(level)) > 0 ? kFaintAlpha : kFullAlpha;
  std::tie(pieces, turnMarks) = draw(gameObject().engine(), path, alpha, "SolverPath");
}

std::pair<int, int> PathAssist::draw(Engine& e, const autodrive::PlannedPath& path, float alpha, const std::string& rootName) {
  int pieces = 0, turnMarks = 0;  auto glow = [alpha](Color c) {
    // The emission is half the base colour and does not depend on alpha; only the surface colour
    // carries it.
    Material m = Material::ofColor({c.r, c.g, c.b, alpha}, 0);
    m.emission = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1};
    return m;
  };
  const Material forward = glow({0.2f, 0.85f, 0.35f, 1}), backward = glow({1.0f, 0.6f, 0.1f, 1}), turn = glow({0.95f, 0.2f, 0.15f, 1});
  GameObject& root = world::createObject(e, rootName);
  // A piece every half metre or so, from one plan point to one further on.
  const auto& pts = path.points;
  size_t from = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    const bool cusp = pts[i].direction != pts[from].direction;
    const double len = (pts[i].pose.p() - pts[from].pose.p()).norm();
    // Points closer than half a metre are skipped, except at a change of direction and at the last
    // point, which would otherwise be lost. With points 0.2 m apart in one direction, a piece ends
    // at every third, 0.6 m long.
    if (!cusp && len < 0.5 && i + 1 < pts.size()) continue;
    const autodrive::P2 a = pts[from].pose.p(), b = pts[i].pose.p(), mid = (a + b) * 0.5;
    if (len > 0.01) {
      GameObject& piece = world::createObject(e, "Piece" + std::to_string(pieces++), &root);
      piece.transform().setPosition({static_cast<float>(mid.x), 0.04f, static_cast<float>(mid.y)});
      // The plan's y is the world's z, and yaw 0 looks along +z, hence x before y: a step of (1,
      // 0) gives 90 degrees.
      piece.transform().setEulerAngles({0, static_cast<float>(std::atan2(b.x - a.x, b.y - a.y) * 180 / autodrive::kPi), 0});
      MeshRenderer& m = piece.addComponent<MeshRenderer>();
      m.setShape(MeshShape::plane(0.16f, static_cast<float>(len)));
      m.setMaterial(pts[from].direction > 0 ? forward : backward);
      m.setCastShadows(false);
    }
    if (cusp) {
      GameObject& mark = world::createObject(e, "Turn" + std::to_string(turnMarks++), &root);
      // One centimetre above the strips, so that the mark is not level with the pieces it
      // overlaps.
      mark.transform().setPosition({static_cast<float>(b.x), 0.05f, static_cast<float>(b.y)});
      MeshRenderer& m = mark.addComponent<MeshRenderer>();
      m.setShape(MeshShape::plane(0.6f, 0.6f));
      m.setMaterial(turn);
      m.setCastShadows(false);
    }
    from = i;
  }
  return {pieces, turnMarks};
}
