/*
 * Turns the command line into an AppOptions in one pass from left to right, starting from the
 * defaults in the struct. Each option that takes a value fetches it through a small local function
 * that also moves the position on, then checks it before storing it. The first bad option ends the
 * parse with a sentence in error, so a caller gets either a complete set of options or nothing.
 */
#include "app_options.h"

#include <charconv>
#include <cstring>

const char* appUsage() {
  return "usage: spoton [--headless] [--automation] [--data-dir DIR] [--config FILE] [--seed N]\n"
         "              [--fullscreen] [--window-size WxH] [--test-scene] [--demo-seconds S] [--demo-level N]\n"
         "              [--demo-vehicle car|bus|truck|INDEX] [--extract-chinese FILE] [--version] [--help]\n"
         "              [--check-level FILE] [--level-code FILE] [--daily-level YYYY-MM-DD]\n"
         "              [--write-icon SIZE FILE]\n";
}

// Showing help or the version does not end the loop, so an unknown option after --help is still an
// error. When an option with a value is repeated, the last one wins.
std::optional<AppOptions> parseAppOptions(int argc, char** argv, std::string& error) {
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      // Advancing i here keeps the loop from reading the value as an option. The next argument is
      // taken whatever it looks like: "--data-dir --headless" names a folder "--headless".
      return std::string(argv[++i]);
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--automation") o.automation = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--test-scene") o.testScene = true;
    else if (a == "--help" || a == "-h") o.showHelp = true;
    else if (a == "--version") o.showVersion = true;
    else if (a == "--data-dir") {
      auto v = value("--data-dir");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (a == "--config") {
      auto v = value("--config");
      if (!v) return std::nullopt;
      o.configFile = *v;
    } else if (a == "--extract-chinese") {
      auto v = value("--extract-chinese");
      if (!v) return std::nullopt;
      o.extractChinese = *v;
    } else if (a == "--write-icon") {
      auto size = value("--write-icon");
      if (!size) return std::nullopt;
      // A second call takes the following argument, so the size must come before the file.
      auto file = value("--write-icon");
      if (!file) return std::nullopt;
      int n = 0;
      const char* end = size->data() + size->size();
      // A number too large for int leaves n at 0, which the lower limit refuses, so no separate
      // overflow test is needed. "64px" fails because reading stops before the end.
      if (std::from_chars(size->data(), end, n).ptr != end || n < 16 || n > 1024) {
        error = "--write-icon needs a size from 16 to 1024 pixels, not \"" + *size + "\"";
        return std::nullopt;
      }
      o.iconSize = n;
      o.iconFile = *file;
    } else if (a == "--check-level" || a == "--level-code" || a == "--daily-level") {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      (a == "--check-level" ? o.checkLevel : a == "--level-code" ? o.levelCode : o.dailyLevel) = *v;
    } else if (a == "--seed") {
      auto v = value("--seed");
      if (!v) return std::nullopt;
      unsigned n = 0;
      auto r = std::from_chars(v->data(), v->data() + v->size(), n);
      // Both tests are needed: ec catches an empty, negative or too large number, and ptr catches
      // trailing text such as "12a".
      if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
        error = "--seed needs a whole number, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.seed = n;
    } else if (a == "--demo-seconds") {
      auto v = value("--demo-seconds");
      if (!v) return std::nullopt;
      char* end = nullptr;
      double d = std::strtod(v->c_str(), &end);
      // Trailing text leaves end on a character other than the terminator, so "5s" fails; an empty
      // value reads as 0 and fails the lower limit.
      if (!end || *end || !(d > 0 && d <= 3600)) {  // written so that "nan" fails too
        error = "--demo-seconds needs a number of seconds above 0 and at most 3600, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.demoSeconds = d;
    } else if (a == "--window-size") {
      auto v = value("--window-size");
      if (!v) return std::nullopt;
      const size_t x = v->find('x');
      int w = 0, h = 0;
      bool ok = x != std::string::npos;
      if (ok) {
        auto rw = std::from_chars(v->data(), v->data() + x, w);
        auto rh = std::from_chars(v->data() + x + 1, v->data() + v->size(), h);
        // Each side must be used up completely. "2340x1080" splits at index 4 into 2340 and 1080;
        // "2340x" has no digits for the height, and "10x20x30" stops at the second x, so both are
        // refused.
        ok = rw.ec == std::errc() && rw.ptr == v->data() + x && rh.ec == std::errc() && rh.ptr == v->data() + v->size();
      }
      if (!ok || w < 320 || h < 180 || w > 8192 || h > 8192) {
        error = "--window-size needs a width and a height in points from 320x180 to 8192x8192, such as 2340x1080, not \"" +
                *v + "\"";
        return std::nullopt;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--demo-level") {
      auto v = value("--demo-level");
      if (!v) return std::nullopt;
      int n = -1;
      auto r = std::from_chars(v->data(), v->data() + v->size(), n);
      if (r.ec != std::errc() || r.ptr != v->data() + v->size() || n < 0 || n > 29) {
        error = "--demo-level needs a level number from 0 to 29, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.demoLevel = n;
    } else if (a == "--demo-vehicle") {
      auto v = value("--demo-vehicle");
      if (!v) return std::nullopt;
      int n = -1;
      auto r = std::from_chars(v->data(), v->data() + v->size(), n);
      // This limits only the form of the number, to 0 through 99; whether such a vehicle exists is
      // not checked here.
      const bool index = r.ec == std::errc() && r.ptr == v->data() + v->size() && n >= 0 && n < 100;
      if (!index && *v != "car" && *v != "bus" && *v != "truck") {
        error = "--demo-vehicle needs car, bus, truck or a vehicle number, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.demoVehicle = *v;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  return o;
}
