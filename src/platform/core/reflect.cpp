/*
 * Answers queries on the per-class reflection tables and converts values to JSON. Lookups for
 * handlers and fields follow the base links from a class to its ancestors, and the registry owns
 * one entry per type name. Field getters write into a slot of the caller's JSON through the
 * writeJson overloads, several of which defer to toJson for types needing special treatment.
 */
#include "platform/core/reflect_json.h"

#include <charconv>
#include <string>

#include "platform/compat.h"
#include "platform/core/game_object.h"

namespace engine {

const MessageHandler* TypeInfo::findHandler(std::string_view method) const {
  // The search goes from the class towards its bases, so a derived handler hides a base handler of
  // the same name.
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->handlers.find(method);
    if (it != t->handlers.end()) return &it->second;
  }
  return nullptr;
}

Json TypeInfo::fieldsJson(const Component& c) const {
  // Bases fill the object first, so a derived field with the same name overwrites the base's
  // value.
  Json out = base ? base->fieldsJson(c) : Json::object();
  for (const auto& [name, get] : fields) get(c, out[name]);
  return out;
}

Json TypeInfo::staticsJson() const {
  Json out = Json::object();
  // Covers this class alone; unlike fieldsJson(), it does not include the bases.
  for (const auto& [name, get] : statics) get(out[name]);
  return out;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [n, t] : types_) out.push_back(t.get());
  return out;
}

TypeInfo& TypeRegistry::create(const char* name, const TypeInfo* base) {
  // Defining a name again reuses its entry, so pointers already handed out, including base links,
  // stay valid. Name and base are overwritten, while existing fields, statics and handlers are
  // kept.
  auto& slot = types_[name];
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = name;
  slot->base = base;
  return *slot;
}

Json toJson(bool v) { return v; }
Json toJson(int v) { return v; }
Json toJson(int64_t v) { return v; }
Json toJson(uint32_t v) { return v; }
Json toJson(uint64_t v) { return v; }
Json toJson(double v) { return v; }
// Floats are written with their shortest exact text (0.1f reads back as 0.1, not 0.100000001).
Json toJson(float v) {
  char buf[32];
  auto r = compat::to_chars(buf, buf + sizeof buf, v);
  return std::stod(std::string(buf, r.ptr));
}
Json toJson(const std::string& v) { return v; }
// A null pointer is mapped to JSON null, since a string cannot be built from it.
Json toJson(const char* v) { return v ? Json(v) : Json(nullptr); }
Json toJson(const Vec2& v) { return Json::array({toJson(v.x), toJson(v.y)}); }
Json toJson(const Vec3& v) { return Json::array({toJson(v.x), toJson(v.y), toJson(v.z)}); }
Json toJson(const Color& c) { return Json::array({toJson(c.r), toJson(c.g), toJson(c.b), toJson(c.a)}); }

void writeJson(Json& out, bool v) { out = v; }
void writeJson(Json& out, int v) { out = v; }
void writeJson(Json& out, int64_t v) { out = v; }
void writeJson(Json& out, uint32_t v) { out = v; }
void writeJson(Json& out, uint64_t v) { out = v; }
void writeJson(Json& out, double v) { out = v; }
// Goes through toJson for the short decimal form; direct assignment would widen 0.1f to
// 0.10000000149.
void writeJson(Json& out, float v) { out = toJson(v); }
void writeJson(Json& out, const std::string& v) { out = v; }
void writeJson(Json& out, const char* v) { out = toJson(v); }
void writeJson(Json& out, const Vec2& v) { out = toJson(v); }
void writeJson(Json& out, const Vec3& v) { out = toJson(v); }
void writeJson(Json& out, const Color& v) { out = toJson(v); }
void writeJson(Json& out, const Json& v) { out = v; }
void writeObjectRef(Json& out, const Object* o) { out = objectRefJson(o); }
void writeEmptyArray(Json& out) { out = Json::array(); }
Json& appendJson(Json& array) {
  array.push_back(nullptr);
  // Use the reference before the next append, because growth may move the elements.
  return array.back();
}

Json objectRefJson(const Object* o) {
  if (!o) return nullptr;
  const GameObject* go = dynamic_cast<const GameObject*>(o);
  // A component has no path of its own, so it reports its own id with the path of the object that
  // carries it. Anything else gets a null path.
  if (!go)
    if (auto* c = dynamic_cast<const Component*>(o)) go = &c->gameObject();
  Json j = {{"id", o->id()}};
  j["path"] = go ? Json(go->path()) : Json(nullptr);
  return j;
}

std::string describeArg(const MessageArg& arg) {
  struct V {
    std::string operator()(std::monostate) const { return "(none)"; }
    // Quotes keep the string "5" distinct from the number 5 in log messages.
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(int i) const { return std::to_string(i); }
    // Prints six decimals, so 1.5 reads 1.500000 and differs visibly from an int.
    std::string operator()(float f) const { return std::to_string(f); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
  };
  return std::visit(V{}, arg);
}

}  // namespace engine
