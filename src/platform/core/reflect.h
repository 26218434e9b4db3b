#pragma once
// Per-class tables of inspectable fields, shared (static) fields and named message handlers.
// The automation interface, tests and scene builders' button bindings all go through them.
//
// This header only forward-declares the JSON type (json_fwd.hpp is declarations only), so the
// many files that define components and register their fields do not parse the JSON library:
// the field tables write each value into a JSON value their caller owns (`writeJson`). A file
// that builds or reads JSON itself includes "platform/core/reflect_json.h".
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/message.h"
#include "platform/core/object.h"

namespace engine {

using Json = nlohmann::json;

// Returns false when the argument cannot be passed to the handler (wrong type).
using MessageHandler = std::function<bool(Component&, const MessageArg&)>;

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  // Each writes the field's value into the JSON value it is given.
  std::vector<std::pair<std::string, std::function<void(const Component&, Json&)>>> fields;
  std::vector<std::pair<std::string, std::function<void(Json&)>>> statics;
  std::map<std::string, MessageHandler, std::less<>> handlers;

  // Own handlers first, then the base classes'.
  const MessageHandler* findHandler(std::string_view method) const;
  // Fields of the base classes first, then the class's own.
  Json fieldsJson(const Component& c) const;
  Json staticsJson() const;
  bool isA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  const TypeInfo* find(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

  template <class C>
  const TypeInfo& define(const char* name, const TypeInfo* base);

  // A type entry without a reflect() function (the engine's own base classes).
  TypeInfo& defineRaw(const char* name, const TypeInfo* base) { return create(name, base); }

 private:
  TypeInfo& create(const char* name, const TypeInfo* base);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

// Registers a class's reflection data now (normally it happens when its first instance is
// made); the automation interface's `inspect_static` needs the class known by name.
template <class C>
void registerType() {
  (void)C::staticType();
}

// ---- values to JSON --------------------------------------------------------------------
// `writeJson(out, v)` writes a value into a JSON value the caller owns: what the field tables
// use, with no JSON library needed where fields are registered. A value of any other type that
// the JSON library converts is taken by the `const Json&` overload where that library is included
// (a computed field that builds its own JSON). `toJson(v)` returns the value (reflect_json.h has
// the templates).
void writeJson(Json& out, bool v);
void writeJson(Json& out, int v);
void writeJson(Json& out, int64_t v);
void writeJson(Json& out, uint32_t v);
void writeJson(Json& out, uint64_t v);
void writeJson(Json& out, double v);
void writeJson(Json& out, float v);
void writeJson(Json& out, const std::string& v);
void writeJson(Json& out, const char* v);
void writeJson(Json& out, const Vec2& v);
void writeJson(Json& out, const Vec3& v);
void writeJson(Json& out, const Color& v);
void writeJson(Json& out, const Json& v);
void writeObjectRef(Json& out, const Object* o);  // {id, path} or null
void writeEmptyArray(Json& out);
Json& appendJson(Json& array);  // a new null element at the end of an array
template <class T>
  requires std::is_enum_v<T>
void writeJson(Json& out, T v) {
  writeJson(out, static_cast<int>(v));
}
// Whole numbers of the other widths (size_t is neither uint32_t nor uint64_t on every target).
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void writeJson(Json& out, T v) {
  if constexpr (std::is_signed_v<T>)
    writeJson(out, static_cast<int64_t>(v));
  else
    writeJson(out, static_cast<uint64_t>(v));
}
template <class T>
void writeJson(Json& out, const Handle<T>& h) {
  writeObjectRef(out, h.get());
}
template <class T>
  requires std::is_base_of_v<Object, T>
void writeJson(Json& out, T* p) {
  writeObjectRef(out, p);
}
template <class T>
void writeJson(Json& out, const std::vector<T>& v) {
  writeEmptyArray(out);
  for (const auto& e : v) writeJson(appendJson(out), e);
}

Json objectRefJson(const Object* o);  // {id, path} or null
Json toJson(bool v);
Json toJson(int v);
Json toJson(int64_t v);
Json toJson(uint32_t v);
Json toJson(uint64_t v);
Json toJson(double v);
// Floats are written with their shortest exact text (0.1f reads back as 0.1, not 0.100000001).
Json toJson(float v);
Json toJson(const std::string& v);
Json toJson(const char* v);
Json toJson(const Vec2& v);
Json toJson(const Vec3& v);
Json toJson(const Color& c);
template <class T>
  requires std::is_enum_v<T>
Json toJson(T v);
template <class T>
Json toJson(const Handle<T>& h);
template <class T>
  requires std::is_base_of_v<Object, T>
Json toJson(T* p);
template <class T>
Json toJson(const std::vector<T>& v);

// ---- message argument conversion ----------------------------------------------------------
namespace detail {
template <class A>
bool convertArg(const MessageArg& in, A& out) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&in)) { out = *s; return true; }
    return false;
  } else if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&in)) { out = *b; return true; }
    if (auto* i = std::get_if<int>(&in)) { out = *i != 0; return true; }
    return false;
  } else if constexpr (std::is_same_v<D, int>) {
    if (auto* i = std::get_if<int>(&in)) { out = *i; return true; }
    if (auto* f = std::get_if<float>(&in)) {
      // Only whole numbers inside the int range convert; casting anything else would be undefined.
      if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return false;
      out = static_cast<int>(*f);
      return static_cast<float>(out) == *f;
    }
    if (auto* b = std::get_if<bool>(&in)) { out = *b ? 1 : 0; return true; }
    return false;
  } else if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&in)) { out = *f; return true; }
    if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return true; }
    return false;
  } else {
    static_assert(sizeof(D) == 0, "handlers take no argument or one string, int, float or bool");
  }
}
}  // namespace detail

template <class C>
class Reflector {
 public:
  explicit Reflector(TypeInfo& info) : info_(info) {}

  // A member field, written with writeJson.
  template <class V>
  Reflector& field(const char* name, V C::*member) {
    info_.fields.emplace_back(name, [member](const Component& c, Json& out) { writeJson(out, static_cast<const C&>(c).*member); });
    return *this;
  }
  // A computed field.
  template <class F>
    requires std::is_invocable_v<F, const C&>
  Reflector& field(const char* name, F getter) {
    info_.fields.emplace_back(name, [getter](const Component& c, Json& out) { writeJson(out, getter(static_cast<const C&>(c))); });
    return *this;
  }
  // A shared (static) field of the class.
  template <class V>
  Reflector& staticField(const char* name, V* variable) {
    info_.statics.emplace_back(name, [variable](Json& out) { writeJson(out, *variable); });
    return *this;
  }
  template <class F>
    requires std::is_invocable_v<F>
  Reflector& staticField(const char* name, F getter) {
    info_.statics.emplace_back(name, [getter](Json& out) { writeJson(out, getter()); });
    return *this;
  }

  // Named message handlers: a member function with no argument or one string, int, float or
  // bool. A handler with no argument also answers a message that carries one.
  template <class B>
    requires std::is_base_of_v<B, C>
  Reflector& handler(const char* name, void (B::*fn)()) {
    info_.handlers[name] = [fn](Component& c, const MessageArg&) {
      (static_cast<C&>(c).*fn)();
      return true;
    };
    return *this;
  }
  template <class B, class A>
    requires std::is_base_of_v<B, C>
  Reflector& handler(const char* name, void (B::*fn)(A)) {
    info_.handlers[name] = [fn](Component& c, const MessageArg& arg) {
      std::decay_t<A> value{};
      if (!detail::convertArg(arg, value)) return false;
      (static_cast<C&>(c).*fn)(value);
      return true;
    };
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class C>
const TypeInfo& TypeRegistry::define(const char* name, const TypeInfo* base) {
  TypeInfo& info = create(name, base);
  Reflector<C> r(info);
  C::reflect(r);
  return info;
}

}  // namespace engine
