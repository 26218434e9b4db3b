/*
 * Reads a lenient form of JSON into trees of GoogleJSONObject and GoogleJSONArray, and writes such
 * trees as compact text. A read locates the first opener and the last closer, then ReadObject,
 * ReadArray and ReadValue call one another, passing along one index that each moves past what it
 * consumed. They share the text, the last closer's index and the depth through statics that
 * ReadScope clears, so one read must end before another begins. Scalars are read as strings,
 * quoted or not. The writers recurse likewise, appending to one output string.
 */
#include "localization/GoogleJSONConvert.h"

#include <stdexcept>

std::string_view GoogleJSONConvert::_charary;
size_t GoogleJSONConvert::_aryend = 0;
int GoogleJSONConvert::depth_ = 0;

namespace {

bool isWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isQuote(char c) { return c == '"' || c == '\''; }

std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && isWhite(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Null means either that the key is absent or that its value is of another type; callers cannot
// tell which.
const std::string* GoogleJSONObject::getString(std::string_view key) const {
  const GoogleJSONValue* v = get(key);
  return v ? std::get_if<std::string>(v) : nullptr;
}
std::shared_ptr<GoogleJSONObject> GoogleJSONObject::getObject(std::string_view key) const {
  const GoogleJSONValue* v = get(key);
  auto* p = v ? std::get_if<std::shared_ptr<GoogleJSONObject>>(v) : nullptr;
  // Hands out shared ownership, so the nested object can outlive its parent.
  return p ? *p : nullptr;
}
std::shared_ptr<GoogleJSONArray> GoogleJSONObject::getArray(std::string_view key) const {
  const GoogleJSONValue* v = get(key);
  auto* p = v ? std::get_if<std::shared_ptr<GoogleJSONArray>>(v) : nullptr;
  return p ? *p : nullptr;
}
const std::string* GoogleJSONArray::getString(size_t i) const {
  // An index past the end gives null, just like an element that is not a string.
  return i < items_.size() ? std::get_if<std::string>(&items_[i]) : nullptr;
}

// ---- reading ---------------------------------------------------------------------------

namespace {

// The read state lives in statics; this puts it back when a read ends, however it ends, so
// that no view into the caller's text outlives the call.
struct ReadScope {
  std::string_view& chars;
  size_t& end;
  int& depth;
  ReadScope(std::string_view& c, size_t& e, int& d, std::string_view input) : chars(c), end(e), depth(d) {
    chars = input;
    depth = 0;
  }
  ~ReadScope() {
    chars = {};
    end = 0;
    depth = 0;
  }
};

struct DepthGuard {
  int& depth;
  DepthGuard(int& d, int max) : depth(d) {
    if (++depth > max) {
      // The destructor does not run for an object whose constructor throws, so the count is put
      // back by hand. With a limit of 3, a fourth level raises it to 4, restores 3 and throws.
      --depth;
      throw std::length_error("JSON text nests deeper than " + std::to_string(max) + " levels");
    }
  }
  ~DepthGuard() { --depth; }
};

}  // namespace

// The scans below have no end test of their own: an unclosed string or a missing colon runs on
// until this check throws.
char GoogleJSONConvert::At(size_t i) {
  if (i >= _charary.size())
    throw std::out_of_range("JSON text ends unexpectedly: a scan reached index " + std::to_string(i) +
                            " of a " + std::to_string(_charary.size()) + "-character text");
  return _charary[i];
}

// Expects p on the opening quote and leaves it after the closing one: for "ab", with p at 0, the
// scan stops at 3, gives ab and sets p to 4. Backslash sequences are copied as they stand, not
// decoded.
std::string GoogleJSONConvert::ReadQuoted(size_t& p) {
  const char quote = At(p);
  size_t i = p + 1;
  while (!(At(i) == quote && At(i - 1) != '\\')) ++i;
  std::string out(_charary.substr(p + 1, i - p - 1));
  p = i + 1;
  return out;
}

// close is the closer of the surrounding container, which ends a bare value just as a comma does.
GoogleJSONValue GoogleJSONConvert::ReadValue(size_t& p, char close) {
  while (isWhite(At(p))) ++p;
  const char c = At(p);
  if (isQuote(c)) return ReadQuoted(p);
  if (c == '[') {
    // ReadArray and ReadObject expect the index just after the opener.
    ++p;
    return ReadArray(p);
  }
  if (c == '{') {
    ++p;
    return ReadObject(p);
  }
  size_t stop = p;
  while (At(stop) != close && At(stop) != ',') ++stop;
  // Bare numbers, true and null all stay text; blanks before the delimiter are dropped.
  std::string out(trimEnd(_charary.substr(p, stop - p)));
  // Stops on the delimiter without consuming it, so the calling container still sees its own
  // closer.
  p = stop;
  return out;
}

std::shared_ptr<GoogleJSONObject> GoogleJSONConvert::ReadObject(size_t& p) {
  DepthGuard guard(depth_, kMaxDepth);
  auto obj = std::make_shared<GoogleJSONObject>();
  while (p <= _aryend) {
    const char c = At(p);
    // Commas are skipped like blanks, so leading, doubled and trailing ones make no difference.
    if (isWhite(c) || c == ',') {
      ++p;
      continue;
    }
    if (c == '}') {
      ++p;
      return obj;
    }
    std::string key;
    if (isQuote(c)) {
      // The key ends at the first unescaped matching quote that a colon follows directly.
      size_t i = p + 1;
      while (!(At(i) == c && At(i - 1) != '\\' && At(i + 1) == ':')) ++i;
      // Asking for the colon lets a key contain its own quote character: "a"b":1 gives the key
      // a"b.
      key.assign(_charary.substr(p + 1, i - p - 1));
      // Steps over the closing quote and the colon.
      p = i + 2;
    } else {
      size_t colon = p;
      while (At(colon) != ':') ++colon;
      // An unquoted key is everything up to the colon, blanks before it included.
      key.assign(_charary.substr(p, colon - p));
      p = colon + 1;
    }
    GoogleJSONValue value = ReadValue(p, '}');
    obj->set(std::move(key), std::move(value));
  }
  return obj;
}

std::shared_ptr<GoogleJSONArray> GoogleJSONConvert::ReadArray(size_t& p) {
  DepthGuard guard(depth_, kMaxDepth);
  auto arr = std::make_shared<GoogleJSONArray>();
  while (p <= _aryend) {
    const char c = At(p);
    if (isWhite(c) || c == ',') {
      ++p;
      continue;
    }
    if (c == ']') {
      ++p;
      return arr;
    }
    arr->add(ReadValue(p, ']'));
  }
  return arr;
}

std::shared_ptr<GoogleJSONObject> GoogleJSONConvert::DeserializeObject(std::string_view input) {
  return DeserializeCharToObject(input);
}

// Text around the braces is ignored, so an object wrapped in other characters is still found.
// Returns null when no pair of braces is found.
std::shared_ptr<GoogleJSONObject> GoogleJSONConvert::DeserializeCharToObject(std::string_view input) {
  ReadScope scope(_charary, _aryend, depth_, input);
  size_t e = 0;
  // Scans backwards and stops at index 1, because a closer at index 0 could have no opener before
  // it. That leaves 0 free to mean "none found".
  for (size_t i = input.size(); i-- > 1;)
    if (input[i] == '}') {
      e = i;
      break;
    }
  if (e == 0) return nullptr;
  const size_t s = input.substr(0, e).find('{');
  // At least one character must lie between the braces: {} gives null here, while { } gives an
  // empty object. A nested {} does not pass this test and is read as an empty object.
  if (s == std::string_view::npos || e < s + 2) return nullptr;
  _aryend = e;
  size_t p = s + 1;
  return ReadObject(p);
}

std::shared_ptr<GoogleJSONArray> GoogleJSONConvert::DeserializeArray(std::string_view input) {
  return DeserializeCharsToArray(input);
}

// Works as DeserializeCharToObject does, with brackets: [] as the whole text gives null, and a
// nested [] an empty array.
std::shared_ptr<GoogleJSONArray> GoogleJSONConvert::DeserializeCharsToArray(std::string_view input) {
  ReadScope scope(_charary, _aryend, depth_, input);
  size_t e = 0;
  for (size_t i = input.size(); i-- > 1;)
    if (input[i] == ']') {
      e = i;
      break;
    }
  if (e == 0) return nullptr;
  const size_t s = input.substr(0, e).find('[');
  if (s == std::string_view::npos || e < s + 2) return nullptr;
  _aryend = e;
  size_t p = s + 1;
  return ReadArray(p);
}

// ---- writing ---------------------------------------------------------------------------

namespace {

void writeObject(const GoogleJSONObject& o, std::string& out, int depth);
void writeArray(const GoogleJSONArray& a, std::string& out, int depth);

// Also ends the recursion for a tree that contains itself through its shared pointers.
void checkDepth(int depth) {
  if (depth > GoogleJSONConvert::kMaxDepth)
    throw std::length_error("JSON tree nests deeper than " + std::to_string(GoogleJSONConvert::kMaxDepth) + " levels");
}

void writeObject(const GoogleJSONObject& o, std::string& out, int depth) {
  checkDepth(depth);
  const size_t start = out.size();
  out += '{';
  for (const auto& [key, value] : o) {
    out += '"';
    out += key;
    out += "\":";
    // The second test matters: a null pointer falls through to the last branch and is written as
    // an empty string.
    if (auto* obj = std::get_if<std::shared_ptr<GoogleJSONObject>>(&value); obj && *obj) {
      writeObject(**obj, out, depth + 1);
    } else if (auto* arr = std::get_if<std::shared_ptr<GoogleJSONArray>>(&value); arr && *arr) {
      writeArray(**arr, out, depth + 1);
    } else if (auto* s = std::get_if<std::string>(&value)) {
      out += '"';
      out += *s;
      out += '"';
    } else if (auto* i32 = std::get_if<int32_t>(&value)) {
      out += std::to_string(*i32);
    } else if (auto* i64 = std::get_if<int64_t>(&value)) {
      out += std::to_string(*i64);
    } else {
      out += "\"\"";
    }
    out += ',';
  }
  // Each entry leaves a comma behind, and the last one is removed here. With no entries only the
  // brace has been added, so the size is start + 1 and nothing may be removed.
  if (out.size() > start + 1) out.pop_back();
  out += '}';
}

void writeArray(const GoogleJSONArray& a, std::string& out, int depth) {
  checkDepth(depth);
  const size_t start = out.size();
  out += '[';
  for (const GoogleJSONValue& value : a) {
    if (auto* obj = std::get_if<std::shared_ptr<GoogleJSONObject>>(&value); obj && *obj) {
      writeObject(**obj, out, depth + 1);
    } else if (auto* arr = std::get_if<std::shared_ptr<GoogleJSONArray>>(&value); arr && *arr) {
      writeArray(**arr, out, depth + 1);
    } else if (auto* s = std::get_if<std::string>(&value)) {
      out += '"';
      out += *s;
      out += '"';
    } else {
      out += "\"\"";
    }
    out += ',';
  }
  // The same size test keeps the opening bracket of an empty array.
  if (out.size() > start + 1) out.pop_back();
  out += ']';
}

}  // namespace

std::string GoogleJSONConvert::SerializeObject(const GoogleJSONObject& jsonObject) {
  std::string out;
  // The outermost container counts as level 1, as it does in DepthGuard, so reading and writing
  // accept the same nesting.
  writeObject(jsonObject, out, 1);
  return out;
}

std::string GoogleJSONConvert::SerializeArray(const GoogleJSONArray& jsonArray) {
  std::string out;
  writeArray(jsonArray, out, 1);
  return out;
}
