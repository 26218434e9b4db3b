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
#include "platform/text/ascii.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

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
  std::string t = text::asciiLower(trim(s));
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

std::string_view lineOf(std::string_view text, size_t line) {
  for (size_t n = 1; n < line; ++n) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return text.substr(0, text.find('\n'));
}

// A table header, or "key = …" with a key that is no secret. A line without an "=" may be
// the middle of a long value whose key is on an earlier line, so it is not harmless.
bool lineKeyIsHarmless(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() == '[') return true;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string key;
  for (char c : line.substr(0, eq))
    if (c != '"' && c != '\'' && !std::isspace(static_cast<unsigned char>(c))) key += c;
  return !key.empty() && !Config::isSecret(key);
}

// "Integer '1234' is not representable" -> "Integer (value not shown) is not representable".
std::string withoutQuotedParts(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    char q = text.front();
    size_t close = (q == '\'' || q == '"') ? text.find(q, 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
      out += "(value not shown)";
      text.remove_prefix(close + 1);
    } else {
      out += q;
      text.remove_prefix(1);
    }
  }
  return out;
}

// The parser builds and frees nested tables by recursion, so a file nested a hundred thousand
// levels deep ("[a.a.a.…]") overflows the stack inside it. This look at the raw text comes
// first: the dots outside quotes and comments on a line, plus the depth of the table header
// above a key line, bound the nesting that line makes. A float adds one dot, which the limit
// allows for. Returns the first line past the limit, or 0.
size_t lineNestedTooDeep(std::string_view text, int maxDepth) {
  size_t lineNo = 0;
  int headerDepth = 0;
  std::string_view multiLine;  // the closing quotes of a multi-line string we are inside
  while (!text.empty()) {
    ++lineNo;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    int dots = 0;
    char quote = 0;
    size_t i = 0;
    std::string_view body = trim(line);
    const bool header = multiLine.empty() && !body.empty() && body.front() == '[';
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (!multiLine.empty()) {
        if (line.substr(i, 3) == multiLine) {
          multiLine = {};
          i += 2;
        }
        continue;
      }
      if (quote) {
        if (c == '\\' && quote == '"') ++i;
        else if (c == quote) quote = 0;
        continue;
      }
      if (c == '#') break;
      if (line.substr(i, 3) == "\"\"\"" || line.substr(i, 3) == "'''") {
        multiLine = line.substr(i, 3);
        i += 2;
        continue;
      }
      if (c == '"' || c == '\'') quote = c;
      else if (c == '.') ++dots;
    }
    if (header) headerDepth = dots + 1;
    const int depth = header ? headerDepth : headerDepth + dots;
    if (depth > maxDepth + 1) return lineNo;
  }
  return 0;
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
      {"host.rewarded_seconds", "desktop host: seconds before a rewarded video pays"},
      {"host.interstitial_gap_seconds", "desktop host: fewest seconds between two interstitial adverts (0: no cap)"},
      {"ui.safe_area_inset", "canvas units the HUD keeps in from the left and right screen edges (notches, rounded corners)"},
      {"host.support_mailbox", "desktop host: support address before the @ (empty hides the line)"},
      {"support.mail_suffix", "mail domain of the support address, \"@\" included"},
      {"debug.enabled", "debug log of the ad rules and web requests"},
      {"render.dynamic_resolution", "3D scene resolution follows the frame time: auto, on or off"},
      {"render.scene_scale_floor", "lowest 3D scene resolution, percent of the window's (25-100)"},
      {"render.frame_time_ms", "frame time the dynamic resolution holds, in milliseconds"},
      {"render.anti_aliasing", "edge smoothing at quality 3 to 5: auto, multisample, edge or off"},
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
  if (size_t deep = lineNestedTooDeep(toml, kMaxTableDepth)) {
    c.error_ = "Config file " + sourceName + " line " + std::to_string(deep) + ": tables nested more than " +
               std::to_string(kMaxTableDepth) + " levels deep; running with default settings";
    Log::error(c.error_);
    return c;
  }
  toml::table root;
  try {
    root = toml::parse(toml, sourceName);
  } catch (const toml::parse_error& e) {
    const toml::source_position at = e.source().begin;
    // toml++ quotes the character it stumbled on ("..., saw 'S'"); that may be a secret's.
    std::string what(e.description());
    if (size_t saw = what.find(", saw "); saw != std::string::npos) what.resize(saw);
    // Some messages quote the whole value ("'98765…' is not representable in 64 bits"): on a
    // secret's line, or one whose key cannot be told, nothing quoted is repeated.
    if (!lineKeyIsHarmless(lineOf(toml, at.line))) what = withoutQuotedParts(what);
    c.error_ = "Config file " + sourceName + " is malformed at line " + std::to_string(at.line) + ", column " +
               std::to_string(at.column) + ": " + what + "; running with default settings";
    Log::error(c.error_);
    return c;
  }

  std::vector<std::string> skipped;
  // Dotted names for nested tables; arrays and dates have no use here and are skipped. The
  // walk keeps its own list of tables to visit rather than recursing, and refuses nesting past
  // kMaxTableDepth: every known key is two levels deep, and a file nested thousands of levels
  // deep would otherwise take the stack with it.
  struct Pending {
    const toml::table* table;
    std::string prefix;
    int depth;
  };
  std::vector<Pending> pending{{&root, "", 1}};
  while (!pending.empty()) {
    Pending at = std::move(pending.back());
    pending.pop_back();
    for (auto&& [k, node] : *at.table) {
      std::string name = at.prefix.empty() ? std::string(k.str()) : at.prefix + "." + std::string(k.str());
      Value v;
      v.line = static_cast<int>(node.source().begin.line);
      if (const toml::table* sub = node.as_table()) {
        if (at.depth > kMaxTableDepth) {
          c.error_ = "Config file " + sourceName + " line " + std::to_string(v.line) + ": tables nested more than " +
                     std::to_string(kMaxTableDepth) + " levels deep; running with default settings";
          c.values_.clear();
          Log::error(c.error_);
          return c;
        }
        pending.push_back({sub, std::move(name), at.depth + 1});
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
  }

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
  std::string last = text::asciiLower(dot == std::string_view::npos ? key : key.substr(dot + 1));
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
