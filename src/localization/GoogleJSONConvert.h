#pragma once
// A small, lenient JSON reader and writer. Not a full JSON implementation, on purpose:
//  - the reader keeps every scalar as its raw text (numbers, true, false and null stay
//    strings; escape sequences are not decoded) and does not validate;
//  - the writer does not escape, and writes no white space.
// Texts are UTF-8; every delimiter is ASCII, so scanning bytes finds the same places that
// scanning characters would.
//
// Errors: a scan that runs off the end of the text (an unterminated string, a quoted key whose
// closing quote is not followed by ':', an unquoted key without ':') throws std::out_of_range;
// nesting deeper than kMaxDepth throws std::length_error. Text that cannot be framed at all
// gives null.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "localization/OrderedMap.h"

class GoogleJSONObject;
class GoogleJSONArray;

// A value: a string, a nested object or array, a boxed 32- or 64-bit integer, or something
// the writer shows as an empty string (nothing, a bool, a floating-point number).
using GoogleJSONValue = std::variant<std::monostate, std::string, std::shared_ptr<GoogleJSONObject>,
                                     std::shared_ptr<GoogleJSONArray>, int32_t, int64_t, bool, double>;

class GoogleJSONObject {
 public:
  // Sets (adds or replaces) the key's value.
  void put(std::string key, std::string value) { entries_.set(std::move(key), GoogleJSONValue(std::move(value))); }
  void put(std::string key, const char* value) { put(std::move(key), std::string(value)); }
  // Stores the integer's decimal text (a string, not a number).
  void put(std::string key, int value) { put(std::move(key), std::to_string(value)); }
  // Any other kind of value.
  void set(std::string key, GoogleJSONValue value) { entries_.set(std::move(key), std::move(value)); }

  const GoogleJSONValue* get(std::string_view key) const { return entries_.find(key); }
  // The key's value when it is a string, else null.
  const std::string* getString(std::string_view key) const;
  std::shared_ptr<GoogleJSONObject> getObject(std::string_view key) const;
  std::shared_ptr<GoogleJSONArray> getArray(std::string_view key) const;

  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  OrderedMap<std::string, GoogleJSONValue> entries_;
};

class GoogleJSONArray {
 public:
  void add(GoogleJSONValue value) { items_.push_back(std::move(value)); }
  size_t size() const { return items_.size(); }
  const GoogleJSONValue& operator[](size_t i) const { return items_.at(i); }
  const std::string* getString(size_t i) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<GoogleJSONValue> items_;
};

class GoogleJSONConvert {
 public:
  GoogleJSONConvert() = delete;

  // Objects and arrays nested deeper than this are refused rather than read by ever deeper
  // recursion.
  static constexpr int kMaxDepth = 256;

  // The object between the first "{" and the last "}" (text around them is ignored), or null
  // when there is no such pair with something between the braces ("{}" gives null, "{ }" an
  // empty object).
  static std::shared_ptr<GoogleJSONObject> DeserializeObject(std::string_view input);
  static std::shared_ptr<GoogleJSONObject> DeserializeCharToObject(std::string_view input);
  // The same for an array between "[" and "]".
  static std::shared_ptr<GoogleJSONArray> DeserializeArray(std::string_view input);
  static std::shared_ptr<GoogleJSONArray> DeserializeCharsToArray(std::string_view input);

  static std::string SerializeObject(const GoogleJSONObject& jsonObject);
  static std::string SerializeArray(const GoogleJSONArray& jsonArray);

 private:
  // Read state of the one read under way (a single thread reads at a time).
  static std::string_view _charary;
  static size_t _aryend;
  static int depth_;

  static std::shared_ptr<GoogleJSONObject> ReadObject(size_t& p);
  static std::shared_ptr<GoogleJSONArray> ReadArray(size_t& p);
  static std::string ReadQuoted(size_t& p);
  static GoogleJSONValue ReadValue(size_t& p, char stop);
  static char At(size_t i);
};
