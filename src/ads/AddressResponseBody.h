#pragma once
// The IP-region service's answer to GET /getIp: {"code": 0, "data": {"country": …,
// "province": …, "city": …, "ip": …, "server_time": …}}. Only the city and the province are
// used (ADCensor).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct AddressData {
  std::string country;
  std::string province;
  std::string city;
  std::string ip;
  int64_t server_time = 0;  // Unix seconds; 64-bit so that an answer after 2038 still reads
};

struct AddressResponseBody {
  int32_t code = 0;  // not examined
  AddressData data;

  // Nothing (and `why` says what) for a body that is not this JSON: not JSON at all, no
  // "data" object, or a city or province of the wrong type. The fields nothing examines
  // (code, country, ip, server_time) read as empty when their type is wrong.
  static std::optional<AddressResponseBody> FromJson(std::string_view body, std::string& why);
};
