/*
 * Parses JSON text and reads typed fields from it, reporting failures through return values and
 * `why` instead of exceptions. parse checks the bracket depth before the nlohmann parser sees the
 * text. The read overloads look up one key each, and both integer ones share readInteger, so they
 * keep the same range rules. `why` is written only on failure.
 */
#include "ads/JsonRecord.h"

#include <limits>

namespace json_record {
namespace {

// Nesting depth of brackets outside strings; stops counting once past the limit.
bool depthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // In "a\"b" the backslash sets the flag and the quote after it merely clears it, so the
      // string stays open and brackets inside it are not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      // With a limit of 32, the 33rd open bracket fails at once.
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') --depth;
  }
  return true;
}

// Returns false so that a reader can report and fail in one statement.
bool wrongType(const char* key, const char* expected, std::string& why) {
  why = std::string("\"") + key + "\" is not " + expected;
  return false;
}

// Leaves `out` untouched for a missing key and for a refused value, so the record's default
// survives both.
template <class I>
bool readInteger(const Json& object, const char* key, I& out, std::string& why, const char* expected) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  // The library's is_number_integer is also true for unsigned numbers, hence the second test; this
  // branch takes the signed ones.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    const int64_t v = it->get<int64_t>();
    if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return wrongType(key, expected, why);
    out = static_cast<I>(v);
    return true;
  }
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    // Compared as 64-bit unsigned before narrowing: 3000000000 read into an int32_t exceeds
    // 2147483647 and is refused instead of wrapping to a negative number.
    if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return wrongType(key, expected, why);
    out = static_cast<I>(v);
    return true;
  }
  return wrongType(key, expected, why);
}

}  // namespace

Json parse(std::string_view text, std::string& why) {
  if (!depthWithin(text, kMaxDepth)) {
    why = "nested too deeply";
    return Json(Json::value_t::discarded);
  }
  Json out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) why = "not valid JSON";
  return out;
}

bool read(const Json& object, const char* key, std::string& out, std::string& why) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_string()) return wrongType(key, "a text", why);
  out = it->get<std::string>();
  return true;
}

bool read(const Json& object, const char* key, bool& out, std::string& why) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_boolean()) return wrongType(key, "true or false", why);
  out = it->get<bool>();
  return true;
}

bool read(const Json& object, const char* key, int32_t& out, std::string& why) {
  return readInteger(object, key, out, why, "a 32-bit whole number");
}

bool read(const Json& object, const char* key, int64_t& out, std::string& why) {
  return readInteger(object, key, out, why, "a 64-bit whole number");
}

}  // namespace json_record
