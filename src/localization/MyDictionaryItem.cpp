/*
 * Holds the texts of one dictionary entry in a map keyed by language name and shared through a
 * pointer. The MLanguage overloads turn the enum into its name and forward to the name overloads
 * or the map, so both forms reach the same entry. Each constructor leaves `content` non-null,
 * which the other methods rely on when they dereference it unchecked. Copying an item copies the
 * pointer, so both copies then work on one map.
 */
#include "localization/MyDictionaryItem.h"

#include <stdexcept>

MultiLangDictionaryItem::MultiLangDictionaryItem() : content(std::make_shared<NameTextMap>()) {}

// The null test comes before the move, so a caller's map is adopted and a null one is replaced.
MultiLangDictionaryItem::MultiLangDictionaryItem(NameTextMapPtr shared)
    : content(shared ? std::move(shared) : std::make_shared<NameTextMap>()) {}

MultiLangDictionaryItem::MultiLangDictionaryItem(const LangTextMap& texts) : content(std::make_shared<NameTextMap>()) {
  for (const auto& [lang, text] : texts) content->set(MLanguageName(lang), text);
}

const std::string& MultiLangDictionaryItem::GetExplain(MLanguage language) const {
  return GetExplain(std::string_view(MLanguageName(language)));
}

const std::string& MultiLangDictionaryItem::GetExplain(std::string_view language) const {
  // Only a null pointer means missing; a stored empty text is returned like any other.
  if (const std::string* s = content->find(language)) return *s;
  throw std::out_of_range("dictionary item has no text for language \"" + std::string(language) + "\"");
}

bool MultiLangDictionaryItem::ContainsKey(MLanguage language) const { return content->contains(MLanguageName(language)); }
bool MultiLangDictionaryItem::ContainsKey(std::string_view language) const { return content->contains(language); }

MultiLangDictionaryItem& MultiLangDictionaryItem::AddExplain(MLanguage language, std::string value) {
  return AddExplain(std::string_view(MLanguageName(language)), std::move(value));
}
MultiLangDictionaryItem& MultiLangDictionaryItem::AddExplain(std::string_view language, std::string value) {
  // The result of add is dropped: adding "a" and then "b" under one language leaves "a" and
  // reports nothing.
  content->add(std::string(language), std::move(value));
  return *this;
}

MultiLangDictionaryItem& MultiLangDictionaryItem::SetExplain(MLanguage language, std::string value) {
  return SetExplain(std::string_view(MLanguageName(language)), std::move(value));
}
MultiLangDictionaryItem& MultiLangDictionaryItem::SetExplain(std::string_view language, std::string value) {
  content->set(std::string(language), std::move(value));
  return *this;
}

MultiLangDictionaryItem& MultiLangDictionaryItem::Remove(MLanguage language) {
  return Remove(std::string_view(MLanguageName(language)));
}
MultiLangDictionaryItem& MultiLangDictionaryItem::Remove(std::string_view language) {
  content->erase(language);
  return *this;
}

const std::pair<std::string, std::string>& MultiLangDictionaryItem::operator[](int index) const {
  // With "CN" and "EN" stored in that order, 0 gives CN, 1 gives EN, and 2 or -1 throws.
  if (index < 0 || static_cast<size_t>(index) >= content->size())
    throw std::out_of_range("dictionary item index " + std::to_string(index) + " is out of range (item holds " +
                            std::to_string(content->size()) + " texts)");
  return content->entryAt(static_cast<size_t>(index));
}

MyDictionaryItem::MyDictionaryItem(const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [name, text] : pairs)
    if (!content->add(name, text))
      throw std::invalid_argument("dictionary item built with the language \"" + name + "\" twice");
}

MyDictionaryItem::MyDictionaryItem(std::string englishText, std::string chineseText) {
  // EN goes in first, so index 0 is the English text.
  content->add(MLanguageName(MLanguage::EN), std::move(englishText));
  content->add(MLanguageName(MLanguage::CN), std::move(chineseText));
}

MyDictionaryItem::MyDictionaryItem(MLanguage l1, std::string s1, MLanguage l2, std::string s2) {
  // Tested up front because the add calls below ignore their result and would silently lose s2.
  if (l1 == l2) throw std::invalid_argument("dictionary item built with the language \"" + MLanguageName(l1) + "\" twice");
  content->add(MLanguageName(l1), std::move(s1));
  content->add(MLanguageName(l2), std::move(s2));
}

LangTextMap MyDictionaryItem::ToDictionary() const {
  LangTextMap out;
  // Texts are copied, so later changes to the item do not reach the returned map.
  for (const auto& [name, text] : *content) out.set(ParseMLanguage(name), text);
  return out;
}
