#pragma once
// The Beijing-time service's answer to GET /api/time/getapi.php: {"code": 0, "msg": <Unix
// seconds>}; a "msg" of 0 means the service gave no time (it limits how often it answers).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TimeBeijingResponseBody {
  int32_t code = 0;  // not examined
  int64_t msg = 0;

  // Nothing (and `why` says what) for a body that is not this JSON. A "msg" that is not a whole
  // number (a text, a fraction, a number past 64 bits) is refused here, so it never counts as
  // a time; a missing "msg" reads as 0.
  static std::optional<TimeBeijingResponseBody> FromJson(std::string_view body, std::string& why);
};
