#pragma once
// Reading the answers of the outside services (and the built-in calendars) into records.
//
// The rules are those of a plain record mapper, made strict where a lenient one would let a
// broken answer count: a key the record has no field for is skipped; a missing key leaves the
// field at 0, false or empty; but a key that is present with another type than the field's
// (a text where a number belongs, 3.5 for a whole number, a number past the field's range,
// null) makes the whole record unreadable, so the caller treats the answer as a failure.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace json_record {

using Json = nlohmann::json;

// Deeper nesting than this is refused before parsing; no answer of ours comes near it.
inline constexpr int kMaxDepth = 32;

// Parses `text` as one JSON value. On failure returns a discarded value and says why in `why`
// (never quoting the text itself, which may be large or hostile).
Json parse(std::string_view text, std::string& why);

// Each returns false when `key` is present with the wrong type (then `why` names the key).
bool read(const Json& object, const char* key, std::string& out, std::string& why);
bool read(const Json& object, const char* key, bool& out, std::string& why);
bool read(const Json& object, const char* key, int32_t& out, std::string& why);
bool read(const Json& object, const char* key, int64_t& out, std::string& why);

}  // namespace json_record
