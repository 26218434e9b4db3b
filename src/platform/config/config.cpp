#include "platform/config/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <functional>
#include <optional>
#include <toml++/toml.h>

#include "platform/core/log.h"
#include "platform/prefs/data_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<long long> parseWhole(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> parseBool(std::string_view s) {
  std::string t = lower(trim(s));
  if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return false;
  return std::nullopt;
}

std::string quoteText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

const std::vector<Config::KnownKey>& Config::knownKeys() {
  static const std::vector<KnownKey> keys{
      {"services.time_host", "host of the Beijing-time service"},
      {"services.region_host", "host of the IP-region service"},
      {"services.time_id", "account id at the time service"},
      {"services.time_key", "account key at the time service"},
      {"services.ca_file", "CA bundle for TLS verification"},
      {"host.mode", "host application: absent, scripted or desktop"},
      {"debug.enabled", "debug log of the ad rules and web requests"},
      {"render.dynamic_resolution", "3D scene resolution follows the frame time: auto, on or off"},
      {"render.scene_scale_floor", "lowest 3D scene resolution, percent of the window's (25-100)"},
      {"render.frame_time_ms", "frame time the dynamic resolution holds, in milliseconds"},
  };
  return keys;
}

fs::path Config::defaultPath() { return xdgBaseDir("XDG_CONFIG_HOME", ".config") / "spoton" / "config.toml"; }

Config Config::load(const fs::path& path) {
  const bool explicitPath = !path.empty();
  const fs::path file = explicitPath ? path : defaultPath();
  std::ifstream in(file, std::ios::binary);
  std::error_code dirEc;
  // A folder opens like a file here and then reads as empty; it is no config file.
  if (!in || fs::is_directory(file, dirEc)) {
    Config c;
    c.path_ = file;
    c.sourceName_ = file.string();
    std::error_code ec;
    if (explicitPath || fs::exists(file, ec)) {
      c.error_ = "Cannot read the config file " + file.string() + "; running with default settings";
      Log::error(c.error_);
    } else {
      Log::info("No config file at " + file.string() + "; using defaults and the environment");
    }
    return c;
  }
  std::stringstream text;
  text << in.rdbuf();
  Config c = parse(text.str(), file.string());
  c.path_ = file;
  return c;
}

Config Config::parse(std::string_view toml, const std::string& sourceName) {
  Config c;
  c.sourceName_ = sourceName;
  toml::table root;
  try {
    root = toml::parse(toml, sourceName);
  } catch (const toml::parse_error& e) {
    const toml::source_position at = e.source().begin;
    // toml++ quotes the character it stumbled on ("..., saw 'S'"); that may be a secret's.
    std::string what(e.description());
    if (size_t saw = what.find(", saw "); saw != std::string::npos) what.resize(saw);
    c.error_ = "Config file " + sourceName + " is malformed at line " + std::to_string(at.line) + ", column " +
               std::to_string(at.column) + ": " + what + "; running with default settings";
    Log::error(c.error_);
    return c;
  }

  std::vector<std::string> skipped;
  // Dotted names for nested tables; arrays and dates have no use here and are skipped.
  std::function<void(const toml::table&, const std::string&)> walk = [&](const toml::table& t, const std::string& prefix) {
    for (auto&& [k, node] : t) {
      std::string name = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
      Value v;
      v.line = static_cast<int>(node.source().begin.line);
      if (const toml::table* sub = node.as_table()) {
        walk(*sub, name);
        continue;
      } else if (const auto* s = node.as_string()) {
        v.kind = Kind::String;
        v.text = s->get();
      } else if (const auto* i = node.as_integer()) {
        v.kind = Kind::Integer;
        v.text = std::to_string(i->get());
      } else if (const auto* f = node.as_floating_point()) {
        v.kind = Kind::Float;
        std::ostringstream os;
        os << f->get();
        v.text = os.str();
      } else if (const auto* b = node.as_boolean()) {
        v.kind = Kind::Bool;
        v.text = b->get() ? "true" : "false";
      } else {
        skipped.push_back(name + " (line " + std::to_string(v.line) + ")");
        continue;
      }
      c.values_[name] = std::move(v);
    }
  };
  walk(root, "");

  for (const std::string& s : skipped)
    Log::warning("Config file " + sourceName + ": " + s + " is not a single value; ignored");
  for (const auto& [key, v] : c.values_) {
    const std::string& name = key;  // a structured binding cannot be captured before C++20 in clang 14
    bool known = std::any_of(knownKeys().begin(), knownKeys().end(), [&](const KnownKey& k) { return name == k.key; });
    if (!known)
      Log::warning("Config file " + sourceName + " line " + std::to_string(v.line) + ": unknown key " + key +
                   " (nothing reads it; a typo?)");
  }
  return c;
}

std::string Config::envName(std::string_view key) {
  std::string out = "SPOTON_";
  for (char ch : key) {
    unsigned char u = static_cast<unsigned char>(ch);
    out += (ch == '.' || ch == '-') ? '_' : static_cast<char>(std::toupper(u));
  }
  return out;
}

bool Config::isSecret(std::string_view key) {
  size_t dot = key.rfind('.');
  std::string last = lower(dot == std::string_view::npos ? key : key.substr(dot + 1));
  for (const char* suffix : {"key", "id", "secret", "token", "password"})
    if (endsWith(last, suffix)) return true;
  return false;
}

Config::Lookup Config::lookup(std::string_view key) const {
  Lookup l;
  if (const char* env = std::getenv(envName(key).c_str()); env && *env) {
    l.env = env;
    l.fromEnv = true;
  }
  if (auto it = values_.find(key); it != values_.end()) l.file = &it->second;
  return l;
}

std::string Config::sourceOf(std::string_view key, const Lookup& l) const {
  if (l.fromEnv) return "environment variable " + envName(key);
  return sourceName_ + " line " + std::to_string(l.file->line);
}

bool Config::has(std::string_view key) const { return lookup(key).found(); }

std::string Config::getString(std::string_view key, std::string_view def) const {
  Lookup l = lookup(key);
  if (l.fromEnv) return l.env;
  if (l.file) return l.file->text;
  return std::string(def);
}

int Config::getInt(std::string_view key, int def) const {
  Lookup l = lookup(key);
  if (!l.found()) return def;
  const std::string& text = l.fromEnv ? l.env : l.file->text;
  std::optional<long long> v;
  if (l.fromEnv || l.file->kind == Kind::Integer || l.file->kind == Kind::String) v = parseWhole(text);
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
    Log::warning("Config " + std::string(key) + " from " + sourceOf(key, l) + " is not a whole number" +
                 (isSecret(key) ? std::string() : " (" + quoteText(text) + ")") + "; using " + std::to_string(def));
    return def;
  }
  return static_cast<int>(*v);
}

bool Config::getBool(std::string_view key, bool def) const {
  Lookup l = lookup(key);
  if (!l.found()) return def;
  const std::string& text = l.fromEnv ? l.env : l.file->text;
  std::optional<bool> v;
  if (l.fromEnv || l.file->kind != Kind::Float) v = parseBool(text);
  if (!v) {
    Log::warning("Config " + std::string(key) + " from " + sourceOf(key, l) + " is not true or false" +
                 (isSecret(key) ? std::string() : " (" + quoteText(text) + ")") + "; using " + (def ? "true" : "false"));
    return def;
  }
  return *v;
}

std::string Config::describe() const {
  std::vector<std::string> keys;
  for (const KnownKey& k : knownKeys()) keys.emplace_back(k.key);
  for (const auto& [key, v] : values_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());

  std::string out = "Configuration from " + (sourceName_.empty() ? std::string("no file") : sourceName_) +
                    (error_.empty() ? "" : " (not used: " + error_ + ")") + "\n";
  for (const std::string& key : keys) {
    Lookup l = lookup(key);
    out += "  " + key + " = ";
    if (!l.found()) {
      out += "(not set)\n";
      continue;
    }
    if (isSecret(key)) out += "<redacted>";
    else if (l.fromEnv || l.file->kind == Kind::String) out += quoteText(l.fromEnv ? l.env : l.file->text);
    else out += l.file->text;
    out += "  (" + sourceOf(key, l) + ")\n";
  }
  return out;
}

}  // namespace engine
