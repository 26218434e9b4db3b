/*
 * Builds dictionary entries from typed records in three layers: records become one item, the item
 * is paired with its own text in the key language, and the pairs fill a new map that the returned
 * dictionary shares.
 */
#include "localization/LanguageFieldTool.h"

std::shared_ptr<MyDictionaryItem> LanguageFieldTool::ToLangDicItem(const std::vector<LanguageField>& fields) {
  LangTextMap texts;
  for (const LanguageField& f : fields) texts.add(f.language, f.explain);
  return std::make_shared<MyDictionaryItem>(texts);
}

std::pair<std::string, std::shared_ptr<MyDictionaryItem>> LanguageFieldTool::ToMultiLangDicPair(
    const std::vector<LanguageField>& fields, MLanguage keyLang) {
  auto item = ToLangDicItem(fields);
  std::string key = item->GetExplain(keyLang);
  return {std::move(key), std::move(item)};
}

MyDictionary LanguageFieldTool::ToMultiLangDic(const std::vector<std::vector<LanguageField>>& allFields,
                                               MLanguage keyLang) {
  auto map = std::make_shared<MyDictionary::Map>();
  for (const auto& fields : allFields) {
    auto [key, item] = ToMultiLangDicPair(fields, keyLang);
    // Checked before the add, while key still holds its text for the message. The throw drops the
    // local map, so no partly filled dictionary gets out.
    if (map->contains(key))
      throw std::invalid_argument("two translator records share the key text \"" + key + "\"");
    map->add(std::move(key), std::move(item));
  }
  return MyDictionary(map);
}
