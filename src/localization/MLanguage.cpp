/*
 * Holds the language list and the mapping between values and names; a new language needs an entry
 * in the list, the name switch and the parser alike.
 */
#include "localization/MLanguage.h"

#include <stdexcept>

const std::vector<MLanguage>& AllMLanguages() {
  static const std::vector<MLanguage> all{MLanguage::CN, MLanguage::EN};
  return all;
}

const std::string& MLanguageName(MLanguage language) {
  static const std::string cn = "CN", en = "EN";
  switch (language) {
    case MLanguage::CN: return cn;
    case MLanguage::EN: return en;
  }
  // Reached by a number cast to the enum, such as 2.
  throw std::invalid_argument("unknown language value " + std::to_string(static_cast<int32_t>(language)));
}

MLanguage ParseMLanguage(std::string_view name) {
  if (name == "CN") return MLanguage::CN;
  if (name == "EN") return MLanguage::EN;
  throw std::invalid_argument("unknown language name \"" + std::string(name) + "\" (expected CN or EN)");
}
