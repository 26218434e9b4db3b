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
  auto data = root.find("data");
  if (data == root.end() || !data->is_object()) {
    why = "no \"data\" object";
    return std::nullopt;
  }
  AddressData& d = out.data;
  // The rule reads the city and the province only: those must be sound. The other fields are
  // kept when they read and left empty when they do not, without failing the answer.
  if (!json_record::read(*data, "province", d.province, why) || !json_record::read(*data, "city", d.city, why))
    return std::nullopt;
  std::string ignored;
  if (!json_record::read(root, "code", out.code, ignored)) out.code = 0;
  if (!json_record::read(*data, "country", d.country, ignored)) d.country.clear();
  if (!json_record::read(*data, "ip", d.ip, ignored)) d.ip.clear();
  if (!json_record::read(*data, "server_time", d.server_time, ignored)) d.server_time = 0;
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
