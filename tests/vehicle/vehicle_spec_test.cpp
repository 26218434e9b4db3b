// The vehicle spec file: the shipped one is accepted, and a broken one is refused with a
// message that names the vehicle and the field, leaving every vehicle a drivable fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/log.h"
#include "platform/vehicle/vehicle_library.h"
#include "platform/vehicle/vehicle_spec.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

// Feeds spec text to parseVehicleSpecs and VehicleLibrary, and checks the values that are accepted
// and the wording of each refusal. Most refusal tests take a new copy of the shipped JSON, damage
// one thing in one entry, turn it back into text and search the error for the expected pieces. The
// shipped file is found through SPOTON_SOURCE_DIR, so the working directory does not matter, and
// parsing throws if it cannot be read. VehicleLibrary keeps its loaded list in static state, so
// the test that loads files resets it at the end.
Json shippedFile() {
  std::ifstream in(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets" / "vehicles.json");
  return Json::parse(in);
}

TEST(VehicleSpecFile, ShippedFileHasTheCarBusTruckAndThreeExtras) {
  VehicleSpecFile f = parseVehicleSpecs(shippedFile().dump());
  ASSERT_TRUE(f.ok()) << f.error;
  // Stops the test here if the list is short, since the lines below index into it.
  ASSERT_GE(f.vehicles.size(), 6u);
  EXPECT_EQ(f.vehicles[0].name, "car");
  EXPECT_EQ(f.vehicles[1].name, "bus");
  EXPECT_EQ(f.vehicles[2].name, "truck");
  // The bus and the truck are the long, heavy ones.
  for (int big : {1, 2}) {
    EXPECT_GT(f.vehicles[big].massKg, 4 * f.vehicles[0].massKg);
    EXPECT_GT(f.vehicles[big].wheelbaseM(), 1.5f * f.vehicles[0].wheelbaseM());
    EXPECT_LT(f.vehicles[big].topSpeedKmh, f.vehicles[0].topSpeedKmh);
  }
}

TEST(VehicleSpecFile, TorqueCurveIsInterpolatedAndHeldAtItsEnds) {
  VehicleSpec s = fallbackVehicleSpec();
  s.engine.torqueCurveNm = {{1000, 100}, {3000, 200}};
  // Below the first point the curve holds 100; carrying the slope on would give 75.
  EXPECT_FLOAT_EQ(s.torqueAt(500), 100);
  // 2000 rpm is halfway from 1000 to 3000, so the torque is halfway from 100 to 200.
  EXPECT_FLOAT_EQ(s.torqueAt(2000), 150);
  // Past the last point it holds 200, where the same slope would have reached 500.
  EXPECT_FLOAT_EQ(s.torqueAt(9000), 200);
}

// Each case breaks one thing in the shipped file's bus (vehicle 1) and expects the refusal to
// name the vehicle and the field.
TEST(VehicleSpecFile, BrokenEntriesAreRefusedNamingVehicleAndField) {
  struct Case {
    const char* what;
    // Takes the bus entry by reference and edits it in place.
    std::function<void(Json&)> breakIt;
    const char* expectField;
    const char* expectReason;
  };
  // Positions in the messages count from zero. In the ratios {2.0, 3.0} it is entry [1] that is
  // named, because 3.0 is not below the 2.0 before it; in the torque curve entry [1] is named
  // because 1000 rpm follows 2000. The largest float is about 3.4e38, so 3.5e38 and 1e39 fit a
  // double but not a float.
  const Case cases[] = {
      {"missing mass", [](Json& b) { b.erase("massKg"); }, "\"massKg\"", "missing"},
      {"mass as text", [](Json& b) { b["massKg"] = "heavy"; }, "\"massKg\"", "must be a number"},
      {"negative mass", [](Json& b) { b["massKg"] = -5; }, "\"massKg\"", "between 100 and 60000"},
      {"missing nested field", [](Json& b) { b["suspension"].erase("stiffnessNPerM"); },
       "\"suspension.stiffnessNPerM\"", "missing"},
      {"body size of two numbers", [](Json& b) { b["body"]["sizeM"] = {2, 3}; }, "\"body.sizeM\"", "three numbers"},
      {"centre of mass outside the body", [](Json& b) { b["centreOfMassM"] = {0, 9, 0}; }, "\"centreOfMassM\"",
       "inside the body"},
      {"three wheels", [](Json& b) { b["wheels"].erase(3); }, "\"wheels\"", "between 4 and 16 entries"},
      {"wheel flag as number", [](Json& b) { b["wheels"][2]["driven"] = 1; }, "\"wheels[2].driven\"", "true or false"},
      {"no driven wheel", [](Json& b) { for (auto& w : b["wheels"]) w["driven"] = false; }, "\"wheels\"", "driven"},
      {"gear ratios rising", [](Json& b) { b["gearbox"]["forwardRatios"] = {2.0, 3.0}; },
       "\"gearbox.forwardRatios[1]\"", "below the ratio"},
      {"torque curve out of order", [](Json& b) { b["engine"]["torqueCurveNm"] = {{2000, 10}, {1000, 20}}; },
       "\"engine.torqueCurveNm[1]\"", "higher rpm"},
      {"gearbox that would hunt", [](Json& b) { b["gearbox"]["downshiftRpm"] = 1500; }, "\"gearbox.downshiftRpm\"",
       "hunt"},
      {"steering lock of 80 degrees", [](Json& b) { b["steering"]["lockDeg"] = 80; }, "\"steering.lockDeg\"",
       "between 1 and 60"},
      {"wrong index", [](Json& b) { b["index"] = 7; }, "\"index\"", "position 1"},
      // Finite as doubles, but infinite once kept as floats.
      {"mass past float range", [](Json& b) { b["massKg"] = 1e39; }, "\"massKg\"", "within float range"},
      {"wheel position of 3.5e38", [](Json& b) { b["wheels"][0]["positionM"][0] = 3.5e38; }, "\"wheels[0].positionM[0]\"",
       "within float range"},
      {"torque of -1e300", [](Json& b) { b["engine"]["torqueCurveNm"][0][1] = -1e300; }, "\"engine.torqueCurveNm[0]\"",
       "within float range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read again for each case, so the damage from one case never reaches the next.
    Json file = shippedFile();
    c.breakIt(file["vehicles"][1]);
    VehicleSpecFile f = parseVehicleSpecs(file.dump(), "vehicles.json");
    ASSERT_FALSE(f.ok());
    // One bad entry refuses the whole file: the intact car and truck are not returned either.
    EXPECT_TRUE(f.vehicles.empty());
    // The file name at the front of the message is the second argument given to the parser.
    EXPECT_NE(f.error.find("vehicles.json: vehicle 1 \"bus\""), std::string::npos) << f.error;
    EXPECT_NE(f.error.find(c.expectField), std::string::npos) << f.error;
    EXPECT_NE(f.error.find(c.expectReason), std::string::npos) << f.error;
  }
}

// Finite and of the right sign, but no vehicle: each is refused naming the field and its
// range, where it used to drive (a 1e30 kg car reads NaN positions within 30 frames).
TEST(VehicleSpecFile, AbsurdButFiniteValuesAreRefusedWithTheirRange) {
  struct Case {
    const char* what;
    std::function<void(Json&)> breakIt;
    const char* expect;
  };
  // A value such as 1e30 still fits a float, so the float range check alone would let it through;
  // each field needs limits of its own. The expected text here includes the field and the start of
  // the rule it broke.
  const Case cases[] = {
      {"mass 1e30", [](Json& b) { b["massKg"] = 1e30; }, "field \"massKg\" must be between 100 and 60000 (it is 1e+30)"},
      {"a body 50 km long", [](Json& b) { b["body"]["sizeM"][2] = 50000; }, "field \"body.sizeM\" must lie between"},
      {"a body centre 1 km up", [](Json& b) { b["body"]["centreM"][1] = 1000; }, "field \"body.centreM\" must lie between"},
      {"1,000 wheels",
       [](Json& b) {
         // Copied by value: a reference into the list could be left dangling when push_back makes
         // the list grow.
         const Json w = b["wheels"][0];
         while (b["wheels"].size() < 1000) b["wheels"].push_back(w);
       },
       "field \"wheels\" must hold between 4 and 16 entries (it holds 1000)"},
      {"5,000 gears",
       [](Json& b) {
         Json r = Json::array();
         // The ratios fall by 0.001 each time, from 20.0 to 15.001. They stay positive and in
         // falling order, so their number is the only thing wrong with them.
         for (int i = 0; i < 5000; ++i) r.push_back(20.0 - i * 0.001);
         b["gearbox"]["forwardRatios"] = r;
       },
       "field \"gearbox.forwardRatios\" must hold between 1 and 16 entries"},
      {"torque 1e30", [](Json& b) { b["engine"]["torqueCurveNm"][1][1] = 1e30; }, "field \"engine.torqueCurveNm[1]\" must stay within"},
      {"top speed 1e30", [](Json& b) { b["topSpeedKmh"] = 1e30; }, "field \"topSpeedKmh\" must be between 5 and 400"},
      {"friction 1e30", [](Json& b) { b["tyres"]["friction"] = 1e30; }, "field \"tyres.friction\" must be between"},
      {"stiffness 1e30", [](Json& b) { b["suspension"]["stiffnessNPerM"] = 1e30; },
       "field \"suspension.stiffnessNPerM\" must be between"},
      {"brakes 1e30", [](Json& b) { b["brakes"]["forceN"] = 1e30; }, "field \"brakes.forceN\" must be between"},
      {"steering rate 1e30", [](Json& b) { b["steering"]["rateDegPerS"] = 1e30; }, "field \"steering.rateDegPerS\" must be between"},
      {"a wheel 1 km ahead", [](Json& b) { b["wheels"][0]["positionM"][2] = 1000; }, "field \"wheels[0].positionM\" must lie between"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json file = shippedFile();
    c.breakIt(file["vehicles"][1]);
    VehicleSpecFile f = parseVehicleSpecs(file.dump(), "vehicles.json");
    ASSERT_FALSE(f.ok());
    EXPECT_NE(f.error.find("vehicles.json: vehicle 1 \"bus\": "), std::string::npos) << f.error;
    EXPECT_NE(f.error.find(c.expect), std::string::npos) << f.error;
  }
}

TEST(VehicleSpecFile, FilesThatAreNotASpecListAreRefused) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // The cases get further into the parser one by one: broken JSON, no "vehicles" list, too few
  // entries, then three entries of which the first has an index and a name but no mass. In the
  // last case the error is about vehicle 0, although the two after it are empty.
  const Case cases[] = {
      {"{\"vehicles\": [", "not valid JSON"},
      {"[1, 2, 3]", "\"vehicles\" list"},
      {"{\"vehicles\": [{}, {}]}", "at least the car, the bus and the truck"},
      {"{\"vehicles\": [{\"index\": 0, \"name\": \"car\"}, {}, {}]}", "vehicle 0 \"car\": field \"massKg\" is missing"},
  };
  for (const Case& c : cases) {
    VehicleSpecFile f = parseVehicleSpecs(c.text, "vehicles.json");
    EXPECT_NE(f.error.find(c.expect), std::string::npos) << c.text << " -> " << f.error;
  }
}

TEST(VehicleLibrary, RefusedFileIsLoggedAndEveryVehicleDrivesAsTheFallbackCar) {
  // The refusal below is expected, so it is kept off the console. Messages are still captured, and
  // clearing them first means that the later searches match only what this test logs.
  Log::setStderrEnabled(false);
  Log::clearCaptured();
  auto dir = std::filesystem::temp_directory_path() / "spoton_vehicle_spec_test";
  std::filesystem::create_directories(dir);
  Json file = shippedFile();
  file["vehicles"][2]["brakes"].erase("forceN");
  {
    // The inner scope closes the stream, so the whole text is on disk before loadFile reads it.
    std::ofstream out(dir / "vehicles.json");
    out << file.dump();
  }
  EXPECT_FALSE(VehicleLibrary::loadFile(dir / "vehicles.json"));
  EXPECT_NE(VehicleLibrary::loadError().find("vehicle 2 \"truck\": field \"brakes.forceN\" is missing"),
            std::string::npos);
  EXPECT_TRUE(Log::contains("vehicle 2 \"truck\": field \"brakes.forceN\""));
  // Only the truck was damaged, yet the bus at index 1 is replaced by the fallback as well.
  EXPECT_EQ(VehicleLibrary::vehicleSpec(1).name, fallbackVehicleSpec().name);

  // A good load after a refused one takes over from the fallback without a reset in between.
  EXPECT_TRUE(VehicleLibrary::loadFile(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets" / "vehicles.json"));
  EXPECT_EQ(VehicleLibrary::vehicleSpec(1).name, "bus");
  // An index past the list drives as the car, with a warning.
  EXPECT_EQ(VehicleLibrary::vehicleSpec(42).name, "car");
  EXPECT_TRUE(Log::contains("vehicle index 42"));
  // The checks above are EXPECTs, which carry on after a failure, so this cleanup still runs and
  // later tests start with a fresh library and console logging on.
  VehicleLibrary::reset();
  std::filesystem::remove_all(dir);
  Log::setStderrEnabled(true);
}

}  // namespace
