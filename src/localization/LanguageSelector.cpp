/*
 * Keeps one registered selector behind a static handle that Instance() and onCreate share.
 * Instance() tries that handle, then a search of the loaded objects, and creates a selector only
 * when both fail; onCreate registers the first arrival.
 */
#include "localization/LanguageSelector.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"

engine::Handle<LanguageSelector> LanguageSelector::instance;
std::vector<MLanguage> LanguageSelector::languageList;

void LanguageSelector::reflect(engine::Reflector<LanguageSelector>& r) {
  r.field("language", &LanguageSelector::language);
  r.staticField("instance", [] { return engine::objectRefJson(instance.get()); });
}

LanguageSelector::LanguageSelector() { languageList = AllMLanguages(); }

const std::vector<MLanguage>& LanguageSelector::LanguageList() {
  // The constructor fills the list too, so this covers a caller that asks before a selector
  // exists.
  if (languageList.empty()) languageList = AllMLanguages();
  return languageList;
}

LanguageSelector& LanguageSelector::Instance() {
  if (LanguageSelector* s = instance.get()) return *s;
  if (LanguageSelector* found = engine::world::findObjectOfType<LanguageSelector>()) {
    instance = found;
    return *found;
  }
  return CreateInstance();
}

LanguageSelector& LanguageSelector::CreateInstance() {
  engine::GameObject& go = engine::GameObject::create("LanguageSelector");
  LanguageSelector& selector = go.addComponent<LanguageSelector>();
  // onCreate registers it too, but inside a scene build that call waits for the build to end.
  instance = &selector;
  engine::keepAcrossLoads(go);
  return selector;
}

void LanguageSelector::onCreate() {
  LanguageSelector* registered = instance.get();
  // A later duplicate leaves before touching the handle, so the registered selector's language
  // stays in force; its whole game object goes, other components included.
  if (registered && registered != this) {
    engine::destroy(gameObject());
    return;
  }
  instance = this;
  engine::keepAcrossLoads(gameObject());
}
