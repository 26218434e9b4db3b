#pragma once
// Turns the per-language records typed into translator components into dictionary entries.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "localization/MLanguage.h"
#include "localization/MyDictionary.h"

class LanguageFieldTool {
 public:
  LanguageFieldTool() = delete;

  // One item from the records in order; the first record of each language wins.
  static std::shared_ptr<MyDictionaryItem> ToLangDicItem(const std::vector<LanguageField>& fields);
  // The item, keyed by its text in `keyLang` (no such text throws std::out_of_range).
  static std::pair<std::string, std::shared_ptr<MyDictionaryItem>> ToMultiLangDicPair(
      const std::vector<LanguageField>& fields, MLanguage keyLang);
  // One entry per record array, in order; two arrays with the same key text throw
  // std::invalid_argument.
  static MyDictionary ToMultiLangDic(const std::vector<std::vector<LanguageField>>& allFields, MLanguage keyLang);
};
