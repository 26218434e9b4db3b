/*
 * Turns the menu's JSON text into checked content and hands out one shared copy. The first call of
 * menuContent() walks the candidate paths, takes the first file that opens and gives its text to
 * parseMenuContent(), with the vehicle library's count as the upper bound for vehicle indexes. A
 * refused file or an empty search ends in defaultMenuContent(), so callers get usable content
 * either way.
 */
#include "scenes/menu_content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/asset_paths.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle_library.h"

namespace {

constexpr const char* kFile = "menu.json";

std::vector<std::filesystem::path> candidates() { return engine::assetCandidates(kFile); }

// A number written as 3.0 or 1e2 is parsed as a float and fails this test, even though its value
// is whole.
bool isInt(const nlohmann::json& j) { return j.is_number_integer() || j.is_number_unsigned(); }

}  // namespace

// These entries do not pass through parseMenuContent(), so when editing them keep the indexes
// unique, 3 or higher, and present in the vehicle library. The starting score stays at the
// struct's own default.
MenuContent defaultMenuContent() {
  MenuContent c;
  c.garage = {
      {3, "suv", 60000, "car", {0.20f, 0.55f, 0.35f, 1}},
      {4, "van", 70000, "bus", {0.85f, 0.55f, 0.15f, 1}},
      {5, "sports car", 120000, "car", {0.80f, 0.15f, 0.20f, 1}},
  };
  return c;
}

std::optional<MenuContent> parseMenuContent(std::string_view text, int vehicleCount, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<MenuContent> {
    if (error) *error = std::string(kFile) + ": " + why;
    return std::nullopt;
  };
  // The last argument turns exceptions off: bad syntax gives a discarded value, which the next
  // line refuses.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  MenuContent out;
  if (doc.contains("startingScore")) {
    const auto& s = doc["startingScore"];
    // Compared as long long before narrowing: 3000000000 is refused here instead of wrapping to a
    // negative int.
    if (!isInt(s) || s.get<long long>() < 0 || s.get<long long>() > 2147483647)
      return fail("field \"startingScore\" must be a whole number of 0 or more");
    out.startingScore = s.get<int>();
  }
  if (!doc.contains("garage") || !doc["garage"].is_array()) return fail("field \"garage\" must be a list");
  std::set<int> seen;
  int n = 0;
  for (const auto& e : doc["garage"]) {
    // Counted from 0, so the first entry is "garage entry 0" in messages.
    const std::string where = "garage entry " + std::to_string(n++);
    if (!e.is_object()) return fail(where + " must be an object");
    GarageEntry g;
    if (!e.contains("carID") || !isInt(e["carID"])) return fail(where + ": field \"carID\" must be a whole number");
    g.carID = e["carID"].get<int>();
    const std::string named = where + " (carID " + std::to_string(g.carID) + ")";
    // With six vehicles in the library, 3, 4 and 5 pass.
    if (g.carID < 3 || g.carID >= vehicleCount)
      return fail(named + ": field \"carID\" must name a garage vehicle of vehicles.json (3.." +
                  std::to_string(vehicleCount - 1) + ")");
    if (!seen.insert(g.carID).second) return fail(named + ": the vehicle is listed twice");
    if (!e.contains("price") || !isInt(e["price"]) || e["price"].get<long long>() <= 0 ||
        e["price"].get<long long>() > 2147483647)
      return fail(named + ": field \"price\" must be a whole number above 0");
    g.price = e["price"].get<int>();
    if (e.contains("name")) {
      if (!e["name"].is_string()) return fail(named + ": field \"name\" must be a text");
      g.name = e["name"].get<std::string>();
    }
    if (e.contains("icon")) {
      if (!e["icon"].is_string() || e["icon"].get<std::string>().empty())
        return fail(named + ": field \"icon\" must be a sprite name");
      g.icon = e["icon"].get<std::string>();
    }
    if (e.contains("color")) {
      const auto& c = e["color"];
      bool ok = c.is_array() && c.size() == 3;
      // The size test comes first and a false `ok` ends the loop, so no missing element is read.
      for (size_t i = 0; ok && i < 3; ++i) ok = c[i].is_number() && c[i].get<double>() >= 0 && c[i].get<double>() <= 1;
      if (!ok) return fail(named + ": field \"color\" must be three numbers in 0..1");
      g.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1};
    }
    out.garage.push_back(std::move(g));
  }
  return out;
}

const MenuContent& menuContent() {
  static const MenuContent content = [] {
    for (const auto& path : candidates()) {
      std::ifstream in(path, std::ios::binary);
      // A path that does not open is skipped, but a file that opens and is refused ends the
      // search, so its error is not hidden by a later candidate.
      if (!in) continue;
      std::ostringstream ss;
      ss << in.rdbuf();
      std::string error;
      if (auto parsed = parseMenuContent(ss.str(), engine::VehicleLibrary::count(), &error)) return *parsed;
      engine::Log::error(error + " (" + path.string() + "); the built-in menu content is used");
      return defaultMenuContent();
    }
    engine::Log::error(std::string(kFile) + " was not found; the built-in menu content is used");
    return defaultMenuContent();
  }();
  return content;
}
