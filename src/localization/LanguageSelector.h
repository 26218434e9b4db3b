#pragma once
// Holds the language that the dictionary-based translators show. One selector lives at a
// time and survives scene loads; a selector that a later scene brings along removes itself.
// The language is chosen once per run: by the selector of the first scene that carries one,
// or CN when the first reader of Instance() has to create it.
#include <vector>

#include "localization/MLanguage.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class LanguageSelector : public engine::Behaviour {
  SPOTON_COMPONENT(LanguageSelector, engine::Behaviour)

 public:
  LanguageSelector();

  // The registered selector; when none is (or it was destroyed), the first one of the loaded
  // scenes is registered, or else a new one is created. Always yields a selector (needs a
  // running engine).
  static LanguageSelector& Instance();
  // Every language in value order (CN, EN).
  static const std::vector<MLanguage>& LanguageList();

  MLanguage language = MLanguage::CN;

  void onCreate() override;

 private:
  static LanguageSelector& CreateInstance();
  static engine::Handle<LanguageSelector> instance;
  static std::vector<MLanguage> languageList;
};
