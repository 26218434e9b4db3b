#pragma once
// The reflection tables with the JSON library: what a file needs to register fields of its
// components (their values are turned into JSON when inspected) or to read them as JSON.
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/reflect.h"

namespace engine {

template <class T>
  requires std::is_enum_v<T>
Json toJson(T v) {
  return static_cast<int>(v);
}
template <class T>
Json toJson(const Handle<T>& h) {
  return objectRefJson(h.get());
}
template <class T>
  requires std::is_base_of_v<Object, T>
Json toJson(T* p) {
  return objectRefJson(p);
}
template <class T>
Json toJson(const std::vector<T>& v) {
  Json a = Json::array();
  for (const auto& e : v) a.push_back(toJson(e));
  return a;
}


}  // namespace engine
