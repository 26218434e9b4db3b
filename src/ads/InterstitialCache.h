#pragma once
// A stand-in for the second advertising network's client library, which is not available
// here. It offers the library's four operations (automatic caching, cache an interstitial for
// a location, is one cached, show it) over a small local cache, and shows through the host
// bridge: host method "ShowInterstitial" with the location as its one argument.
//
// Caching an interstitial takes kCacheSeconds of real (unscaled) time, as a download would;
// until then nothing is cached for that location. Showing a cached one uses it up; with
// automatic caching on, the next one starts caching at once. A show the host does not take
// (no host) keeps the interstitial cached. State is the program's, like a client library's.
#include <string>

class InterstitialCache {
 public:
  static constexpr const char* kDefaultLocation = "Default";
  static constexpr const char* kNetworkName = "LocalInterstitialCache";
  static constexpr const char* kHostMethod = "ShowInterstitial";
  static constexpr double kCacheSeconds = 1.0;

  static void setAutoCacheAds(bool on);
  static bool getAutoCacheAds();
  // Starts caching one for `location` unless one is cached or on its way.
  static void cacheInterstitial(const std::string& location = kDefaultLocation);
  static bool hasInterstitial(const std::string& location = kDefaultLocation);
  // Shows the cached one, if any; nothing otherwise.
  static void showInterstitial(const std::string& location = kDefaultLocation);

  static void reset();
};
