#include "scenes/level_content.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/asset_paths.h"
#include "platform/core/log.h"

namespace {

using nlohmann::json;

// Collects the first problem; every reader returns a default once one is found.
class Reader {
 public:
  explicit Reader(std::string_view source) : source_(source) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  void fail(const std::string& where, const std::string& what) {
    if (!failed()) error_ = std::string(source_) + ": " + where + ": " + what;
  }

  const json* member(const json& o, const std::string& where, const char* name, bool required = true) {
    if (!o.is_object()) {
      fail(where, "must be an object");
      return nullptr;
    }
    auto it = o.find(name);
    if (it == o.end()) {
      if (required) fail(where, std::string("field \"") + name + "\" is missing");
      return nullptr;
    }
    return &*it;
  }

  float number(const json& o, const std::string& where, const char* name, float fallback, bool required = true) {
    const json* v = member(o, where, name, required);
    if (!v) return fallback;
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
      fail(where, std::string("field \"") + name + "\" must be a number");
      return fallback;
    }
    return v->get<float>();
  }

  std::optional<engine::Vec2> pair(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      fail(where, "field \"" + field + "\" must be [x, z]");
      return std::nullopt;
    }
    return engine::Vec2(v[0].get<float>(), v[1].get<float>());
  }

  GroundPlacement placement(const json& o, const std::string& where, const std::string& prefix) {
    GroundPlacement p;
    if (!o.is_object()) {
      fail(where, prefix.empty() ? "must be an object" : "field \"" + prefix + "\" must be an object");
      return p;
    }
    const std::string field = prefix.empty() ? "position" : prefix + ".position";
    if (const json* pos = member(o, where, "position"))
      if (auto v = pair(*pos, where, field)) p.position = *v;
    p.yawDeg = number(o, where, "yaw", 0, false);
    return p;
  }

  GroundSlab slab(const json& o, const std::string& where) {
    GroundSlab s;
    s.place = placement(o, where, "");
    if (const json* size = member(o, where, "size"))
      if (auto v = pair(*size, where, "size")) {
        if (v->x <= 0 || v->y <= 0) fail(where, "field \"size\" must be positive");
        s.sizeM = *v;
      }
    return s;
  }

  ObstacleSpec obstacle(const json& o, const std::string& where) {
    ObstacleSpec ob;
    ob.place = placement(o, where, "");
    const json* kind = member(o, where, "kind");
    if (!kind) return ob;
    const std::string k = kind->is_string() ? kind->get<std::string>() : "";
    if (k == "cone") ob.kind = ObstacleKind::Cone;
    else if (k == "barrier") ob.kind = ObstacleKind::Barrier;
    else if (k == "bollard") ob.kind = ObstacleKind::Bollard;
    else if (k == "parked_car") ob.kind = ObstacleKind::ParkedCar;
    else fail(where, "field \"kind\" must be one of cone, barrier, bollard, parked_car");
    return ob;
  }

  template <class T, class F>
  std::vector<T> list(const json& o, const std::string& where, const char* name, F each, bool required = true) {
    std::vector<T> out;
    const json* v = member(o, where, name, required);
    if (!v) return out;
    if (!v->is_array()) {
      fail(where, std::string("field \"") + name + "\" must be an array");
      return out;
    }
    for (size_t i = 0; i < v->size() && !failed(); ++i)
      out.push_back(each((*v)[i], where + ": " + name + " " + std::to_string(i)));
    return out;
  }

 private:
  std::string_view source_;
  std::string error_;
};

}  // namespace

const char* obstacleKindName(ObstacleKind kind) {
  switch (kind) {
    case ObstacleKind::Cone: return "cone";
    case ObstacleKind::Barrier: return "barrier";
    case ObstacleKind::Bollard: return "bollard";
    case ObstacleKind::ParkedCar: return "parked_car";
  }
  return "cone";
}

LevelContent parseLevelContent(std::string_view jsonText, std::string_view sourceName) {
  LevelContent c;
  json root = json::parse(jsonText, nullptr, false);
  Reader r(sourceName);
  if (root.is_discarded()) {
    c.error = std::string(sourceName) + ": not valid JSON";
    return c;
  }
  if (!root.is_object()) {
    c.error = std::string(sourceName) + ": must be an object";
    return c;
  }
  auto slab = [&r](const json& o, const std::string& where) { return r.slab(o, where); };
  auto obstacle = [&r](const json& o, const std::string& where) { return r.obstacle(o, where); };
  auto point = [&r](const json& o, const std::string& where) { return r.pair(o, where, "position").value_or(engine::Vec2(0, 0)); };

  if (const json* tracks = r.member(root, "file", "tracks")) {
    c.track1 = r.list<GroundSlab>(*tracks, "tracks", "track1", slab);
    c.track2 = r.list<GroundSlab>(*tracks, "tracks", "track2", slab);
    c.track2Obstacles = r.list<ObstacleSpec>(*tracks, "tracks", "track2Obstacles", obstacle);
  }
  c.crashZones = r.list<GroundSlab>(root, "file", "crashZones", slab, false);
  c.stones = r.list<engine::Vec2>(root, "file", "stones", point, false);
  c.stonePiles = r.list<engine::Vec2>(root, "file", "stonePiles", point, false);
  if (const json* free = r.member(root, "file", "freeDriving")) {
    if (const json* spawn = r.member(*free, "freeDriving", "spawn")) c.freeSpawn = r.placement(*spawn, "freeDriving", "spawn");
    if (const json* goal = r.member(*free, "freeDriving", "goal")) c.freeGoal = r.placement(*goal, "freeDriving", "goal");
  }
  c.levels = r.list<LevelLayout>(root, "file", "levels", [&r](const json& o, const std::string& where) {
    LevelLayout l;
    if (const json* start = r.member(o, where, "start")) l.start = r.placement(*start, where, "start");
    if (const json* bay = r.member(o, where, "bay")) l.bay = r.placement(*bay, where, "bay");
    l.timeLimitSeconds = r.number(o, where, "timeLimitSeconds", 60);
    if (!r.failed() && l.timeLimitSeconds <= 0) r.fail(where, "field \"timeLimitSeconds\" must be positive");
    l.obstacles = r.list<ObstacleSpec>(o, where, "obstacles", [&r](const json& ob, const std::string& w) { return r.obstacle(ob, w); }, false);
    return l;
  });
  if (!r.failed() && c.levels.size() != LevelContent::kLevelCount)
    r.fail("file", "field \"levels\" must list " + std::to_string(LevelContent::kLevelCount) + " levels, it has " +
                       std::to_string(c.levels.size()));
  c.error = r.error();
  return c;
}

LevelContent fallbackLevelContent() {
  LevelContent c;
  c.track1.push_back({{{0, 60}, 0}, {12, 160}});
  c.track2 = c.track1;
  c.freeSpawn = {{0, -12}, 0};
  c.freeGoal = {{0, 120}, 0};
  LevelLayout l;
  l.start = {{0, 0}, 0};
  l.bay = {{0, 30}, 0};
  l.timeLimitSeconds = 60;
  c.levels.assign(LevelContent::kLevelCount, l);
  return c;
}

// ---- the library ----------------------------------------------------------------------------

namespace {

struct Library {
  bool loaded = false;
  LevelContent content;
  std::string error;
};

Library& lib() {
  static Library l;
  return l;
}

std::vector<std::filesystem::path> candidates() { return engine::assetCandidates("levels.json"); }

bool readInto(Library& l, const std::filesystem::path& path) {
  l.loaded = true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    l.error = path.string() + ": cannot be read";
  } else {
    std::ostringstream text;
    text << in.rdbuf();
    LevelContent c = parseLevelContent(text.str(), path.filename().string());
    if (c.ok()) {
      l.content = std::move(c);
      l.error.clear();
      return true;
    }
    l.error = c.error + " (file " + path.string() + ")";
  }
  engine::Log::error("level layouts refused, every level is a straight road to a bay: " + l.error);
  l.content = fallbackLevelContent();
  return false;
}

}  // namespace

std::filesystem::path LevelLibrary::defaultPath() {
  std::error_code ec;
  for (const auto& p : candidates())
    if (std::filesystem::exists(p, ec)) return p;
  auto all = candidates();
  return all.empty() ? std::filesystem::path("levels.json") : all.back();
}

const LevelContent& LevelLibrary::content() {
  Library& l = lib();
  if (!l.loaded) readInto(l, defaultPath());
  return l.content;
}

std::string LevelLibrary::loadError() {
  content();
  return lib().error;
}

bool LevelLibrary::loadFile(const std::filesystem::path& path) { return readInto(lib(), path); }

void LevelLibrary::reset() { lib() = Library{}; }
