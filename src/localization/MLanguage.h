#pragma once
// The languages of the dictionary-based localization module, and the per-language text
// record that translator components carry.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/OrderedMap.h"

// A language's name is its enumerator ("CN", "EN"): the key of item maps and the element
// name in the localization file.
enum class MLanguage : int32_t {
  CN = 0,
  EN = 1,
};

// Every language in value order.
const std::vector<MLanguage>& AllMLanguages();
// "CN" / "EN".
const std::string& MLanguageName(MLanguage language);
// Exactly "CN" or "EN"; anything else (other case included) throws std::invalid_argument.
MLanguage ParseMLanguage(std::string_view name);

// Language name -> text, in insertion order. Items hold theirs by shared pointer because the
// model shares maps by reference (an item built from a map sees later changes to it).
using NameTextMap = OrderedMap<std::string, std::string>;
using NameTextMapPtr = std::shared_ptr<NameTextMap>;
// MLanguage -> text, in insertion order (a value; items copy it into a name-keyed map).
using LangTextMap = OrderedMap<MLanguage, std::string>;

// One text in one language, typed into a translator component in the scene.
struct LanguageField {
  MLanguage language = MLanguage::CN;
  std::string explain;  // may hold several lines; empty when no text was given

  LanguageField() = default;
  LanguageField(MLanguage lang, std::string text) : language(lang), explain(std::move(text)) {}
};
