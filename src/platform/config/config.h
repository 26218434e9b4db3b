#pragma once
// Settings for the outside services and the desktop host: one TOML file, every key of which
// an environment variable can override. The game plays with none of it set.
//
// File: `--config FILE`, else `$XDG_CONFIG_HOME/spoton/config.toml` (default
// `~/.config/spoton/config.toml`). Keys are written "section.key"; the variable for a key is
// SPOTON_ + the key uppercased with dots (and dashes) turned into underscores:
// services.time_key -> SPOTON_SERVICES_TIME_KEY. A variable wins over the file; an empty
// variable counts as not set.
//
// Known keys (assets/config.sample.toml shows them with comments):
//   services.time_host    host of the Beijing-time service ("" = not configured; no scheme)
//   services.region_host  host of the IP-region service ("" = not configured; no scheme)
//   services.time_id      account id at the time service (secret)
//   services.time_key     account key at the time service (secret)
//   services.ca_file      CA bundle for TLS verification ("" = the system's bundle)
//   host.mode             which host application answers: absent, scripted or desktop
//   support.mail_suffix   mail domain of the support address shown on the info panel
//   debug.enabled         true turns on the debug log of the ad rules and web requests
//   render.dynamic_resolution  auto (by quality level), on or off
//   render.scene_scale_floor   lowest 3D scene resolution in percent of the window's
//   render.frame_time_ms       the frame time the dynamic resolution holds
//   render.anti_aliasing       auto, multisample, edge or off (quality levels 3 to 5)
// Other keys are kept and readable, with a warning at load that nothing knows them (most
// likely a typo).
//
// Secrets: a key whose last part ends in "key", "id", "secret", "token" or "password" never has
// its value logged, and describe() shows it as <redacted>. The test is a plain suffix, so
// "valid" counts as a secret too; hiding a harmless value is the cheap mistake.
//
// Errors are the operator's and never stop the game: a missing default file is normal, a
// missing --config file or a malformed one gives one logged error naming the file (and the
// line), and no value of that file is used: keys read from the environment or as defaults.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Config {
 public:
  struct KnownKey {
    const char* key;
    const char* meaning;
  };
  static const std::vector<KnownKey>& knownKeys();

  // `$XDG_CONFIG_HOME/spoton/config.toml`.
  static std::filesystem::path defaultPath();
  // Loads `path`, or the default file when `path` is empty. Never throws.
  static Config load(const std::filesystem::path& path = {});
  // Parses TOML text; `sourceName` names it in messages.
  static Config parse(std::string_view toml, const std::string& sourceName);

  // An empty configuration: every key reads from the environment or as its default.
  Config() = default;

  std::string getString(std::string_view key, std::string_view def = {}) const;
  // A value that is not a whole number in int range gives `def` and a warning.
  int getInt(std::string_view key, int def = 0) const;
  // true/false, also 1/0, yes/no, on/off from the environment.
  bool getBool(std::string_view key, bool def = false) const;
  bool has(std::string_view key) const;

  static bool isSecret(std::string_view key);
  // Tables nested deeper than this refuse the whole file ("a.b.c.d… = 1" counts each part but
  // the last, the key: "[a.b]" is two deep); this many deep is still read.
  static constexpr int kMaxTableDepth = 16;
  // SPOTON_SERVICES_TIME_KEY for services.time_key.
  static std::string envName(std::string_view key);

  // Every known or present key with its value and where it came from, secrets redacted; one
  // line each, for the log and the debug overlay.
  std::string describe() const;

  // The file this came from (empty for parse()), and whether it was read without errors.
  const std::filesystem::path& path() const { return path_; }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  enum class Kind { String, Integer, Float, Bool };
  struct Value {
    Kind kind = Kind::String;
    std::string text;
    int line = 0;
  };
  // What a key reads as: the variable's text, the file's value, or nothing.
  struct Lookup {
    const Value* file = nullptr;
    std::string env;
    bool fromEnv = false;
    bool found() const { return fromEnv || file; }
  };
  Lookup lookup(std::string_view key) const;
  std::string sourceOf(std::string_view key, const Lookup& l) const;

  std::filesystem::path path_;
  std::string sourceName_;
  std::map<std::string, Value, std::less<>> values_;
  std::string error_;
};

}  // namespace engine
