/*
 * Masks credentials in URLs, or in longer text that quotes them, by replacing them with "***". A
 * first pass rewrites the user info in front of hosts in a copy of the text; a second copies that
 * result out byte by byte and, after each '?' or '&', checks whether a parameter name calls for
 * its value to be masked. Nothing is percent-decoded, so names are judged as written.
 */
#include "platform/web/redact_url.h"

#include <array>
#include <cctype>

#include "platform/text/ascii.h"

namespace engine {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Characters that end a parameter value when it is quoted inside a longer text.
bool endsValue(char c) {
  return c == '&' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || isSpace(c);
}

bool endsName(char c) { return c == '&' || c == '?' || c == '#' || c == '/' || endsValue(c); }

// Matched against whole words only, since a short entry such as "id" would otherwise also hit
// "width"; the fragments below match anywhere in the name.
constexpr std::array<std::string_view, 16> kSecretWords = {
    "id",     "key",    "token",  "secret", "password", "passwd", "pwd",     "pass",
    "sign",   "sig",    "signature", "appid", "appkey", "apikey", "appsecret", "auth"};
constexpr std::array<std::string_view, 4> kSecretFragments = {"key", "token", "secret", "passw"};

// Replaces "user:password@" in front of a host with "***@".
void redactUserInfo(std::string& s) {
  size_t from = 0;
  while (true) {
    size_t scheme = s.find("://", from);
    if (scheme == std::string::npos) return;
    size_t start = scheme + 3;
    size_t end = start;
    while (end < s.size() && s[end] != '/' && s[end] != '?' && s[end] != '#' && !endsValue(s[end])) ++end;
    // The last '@' before the host counts, so a password that itself contains '@' is masked whole.
    size_t at = s.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= start && at < end) {
      s.replace(start, at - start, "***");
      end = start + 3 + (end - at);
    }
    from = end;
  }
}

}  // namespace

bool isSecretParameterName(std::string_view name) {
  if (name.empty()) return false;
  std::string n = text::asciiLower(name);
  for (std::string_view f : kSecretFragments)
    if (n.find(f) != std::string::npos) return true;
  // Split "user_id", "app-sign", "auth.sig" into words and test each one.
  size_t i = 0;
  while (i < n.size()) {
    while (i < n.size() && !std::isalnum(static_cast<unsigned char>(n[i]))) ++i;
    size_t j = i;
    while (j < n.size() && std::isalnum(static_cast<unsigned char>(n[j]))) ++j;
    std::string_view word(n.data() + i, j - i);
    for (std::string_view w : kSecretWords)
      if (word == w) return true;
    i = j;
  }
  return false;
}

std::string redactText(std::string_view text) {
  std::string s(text);
  redactUserInfo(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    out.push_back(c);
    ++i;
    if (c != '?' && c != '&') continue;
    size_t nameEnd = i;
    while (nameEnd < s.size() && s[nameEnd] != '=' && !endsName(s[nameEnd])) ++nameEnd;
    if (nameEnd >= s.size() || s[nameEnd] != '=') continue;
    std::string_view name(s.data() + i, nameEnd - i);
    if (!isSecretParameterName(name)) continue;
    size_t valueEnd = nameEnd + 1;
    while (valueEnd < s.size() && !endsValue(s[valueEnd])) ++valueEnd;
    // An empty value stays visible: "key=" in a log says the key is not configured.
    if (valueEnd == nameEnd + 1) continue;
    out.append(name);
    out.append("=***");
    // Resumes on the character that ended the value, so a following '&' is copied and opens the
    // next parameter.
    i = valueEnd;
  }
  return out;
}

std::string redactUrl(std::string_view url) { return redactText(url); }

}  // namespace engine
