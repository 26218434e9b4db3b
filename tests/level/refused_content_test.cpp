// A vehicle file the game refuses: every vehicle index still has a drivable stand-in, in the
// level scenes and for the garage entries of menu.json.
#include "level_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"
#include "scenes/menu_content.h"

namespace level_test {
namespace {

std::string shipped(const char* name) {
  std::ifstream in(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets" / name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RefusedVehiclesTest : public LevelTest {
 protected:
  // The process id keeps test processes running at the same time out of each other's directory.
  RefusedVehiclesTest() : dir_(std::filesystem::temp_directory_path() / ("spoton_refused_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~RefusedVehiclesTest() override {
    // The library outlives the test, so a refused file must not carry over into the next one.
    VehicleLibrary::reset();
    std::filesystem::remove_all(dir_);
  }
  // Writes `text` as the vehicle file and has the library read it; true when accepted.
  bool useVehicleFile(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadFile reads it.
    std::ofstream(dir_ / "vehicles.json") << text;
    return VehicleLibrary::loadFile(dir_ / "vehicles.json");
  }
  std::filesystem::path dir_;
};

TEST_F(RefusedVehiclesTest, EveryVehicleIndexDrivesAsTheStandInCar) {
  std::string eightListed = shipped("vehicles.json");
  {
    nlohmann::json j = nlohmann::json::parse(eightListed);
    j["vehicles"].push_back(j["vehicles"][0]);
    j["vehicles"].push_back(j["vehicles"][0]);
    j["vehicles"][1]["massKg"] = "heavy";
    eightListed = j.dump();
  }
  struct Case {
    const char* what;
    std::string text;
    int count;
  } cases[] = {
      {"not JSON", "{\"vehicles\": [", 6},
      {"empty", "", 6},
      {"a list of numbers", "[1, 2, 3]", 6},
      {"a huge mass", [] {
         nlohmann::json j = nlohmann::json::parse(shipped("vehicles.json"));
         // Valid JSON that fits a double but exceeds the largest float, about 3.4e38.
         j["vehicles"][0]["massKg"] = 1e39;
         return j.dump();
       }(), 6},
      {"eight listed, one broken", eightListed, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(useVehicleFile(c.text));
    ASSERT_EQ(VehicleLibrary::count(), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(VehicleLibrary::vehicleSpec(i).name, fallbackVehicleSpec().name) << i;

    std::string menuError;
    EXPECT_TRUE(parseMenuContent(shipped("menu.json"), VehicleLibrary::count(), &menuError)) << menuError;

    for (int car : {0, 2, 5}) {
      SCOPED_TRACE(car);
      choose(1, 0, car);
      load(1);
      ASSERT_TRUE(lm().PlayerSrObj) << "no vehicle is active";
      EXPECT_EQ(lm().AllCars.size(), static_cast<size_t>(c.count));
      EXPECT_TRUE(lm().AllCars[static_cast<size_t>(car)]->activeInHierarchy());
      EXPECT_TRUE(vehicle().gameObject().compareTag("Player"));
    }
  }
}

// Vehicle data of an absurd but finite size, put in place past the file's checks: no layout,
// not even the plain road, can be built for it. The vehicle drives with the built-in data, the
// shipped levels are still judged (and accepted) against the vehicles that can drive, and an
// error says which vehicle was refused; nothing crashes.
TEST_F(RefusedVehiclesTest, AVehicleNoLevelCanBeBuiltForDrivesWithTheBuiltInData) {
  VehicleSpecFile shippedSpecs = parseVehicleSpecs(shipped("vehicles.json"));
  ASSERT_TRUE(shippedSpecs.ok()) << shippedSpecs.error;
  std::vector<VehicleSpec> specs = shippedSpecs.vehicles;
  specs[0].bodySizeM.z = 50000;
  specs[2].bodySizeM.z = 1e6f;
  engine::Log::setStderrEnabled(false);
  engine::Log::clearCaptured();
  for (int car : {0, 2}) {
    SCOPED_TRACE(car);
    VehicleLibrary::useSpecs(specs);
    LevelLibrary::reset();
    choose(1, 3, car);
    load(1);
    ASSERT_TRUE(lm().PlayerSrObj) << "no vehicle is active";
    EXPECT_FLOAT_EQ(vehicle().vehicleSpec().bodySizeM.z, fallbackVehicleSpec().bodySizeM.z);
    EXPECT_EQ(vehicle().vehicleSpec().name, specs[static_cast<size_t>(car)].name);
    EXPECT_EQ(LevelLibrary::loadError(), "") << "the shipped levels hold every vehicle that drives";
    EXPECT_NE(VehicleLibrary::vehicleSpec(1).bodySizeM.z, fallbackVehicleSpec().bodySizeM.z) << "the bus is left as it is";
    bool said = false;
    for (const auto& l : engine::Log::captured())
      said |= l.level == engine::LogLevel::Error && l.text.find("drives with the built-in car's data") != std::string::npos &&
              l.text.find("vehicle " + std::to_string(car) + " (") != std::string::npos;
    EXPECT_TRUE(said);
    // A level built for it directly, as the scenes ask for one.
    const BuiltLevel b = LevelLibrary::built(7, car);
    EXPECT_GT(b.bay.lengthM, 4.0f);
    EXPECT_LT(b.bay.lengthM, 20.0f);
  }
  engine::Log::setStderrEnabled(true);
  LevelLibrary::reset();
}

}  // namespace
}  // namespace level_test
