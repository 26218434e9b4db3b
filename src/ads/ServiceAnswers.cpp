// Mapping of the two outside services' answers (AddressResponseBody, TimeBeijingResponseBody).
#include "ads/AddressResponseBody.h"
#include "ads/JsonRecord.h"
#include "ads/TimeBeijingResponseBody.h"

std::optional<AddressResponseBody> AddressResponseBody::FromJson(std::string_view body, std::string& why) {
  const json_record::Json root = json_record::parse(body, why);
  if (root.is_discarded()) return std::nullopt;
  if (!root.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  AddressResponseBody out;
  if (!json_record::read(root, "code", out.code, why)) return std::nullopt;
  auto data = root.find("data");
  if (data == root.end() || !data->is_object()) {
    why = "no \"data\" object";
    return std::nullopt;
  }
  AddressData& d = out.data;
  if (!json_record::read(*data, "country", d.country, why) || !json_record::read(*data, "province", d.province, why) ||
      !json_record::read(*data, "city", d.city, why) || !json_record::read(*data, "ip", d.ip, why) ||
      !json_record::read(*data, "server_time", d.server_time, why))
    return std::nullopt;
  return out;
}

std::optional<TimeBeijingResponseBody> TimeBeijingResponseBody::FromJson(std::string_view body, std::string& why) {
  const json_record::Json root = json_record::parse(body, why);
  if (root.is_discarded()) return std::nullopt;
  if (!root.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  TimeBeijingResponseBody out;
  if (!json_record::read(root, "code", out.code, why) || !json_record::read(root, "msg", out.msg, why))
    return std::nullopt;
  return out;
}
