#pragma once
// One entry of the localization dictionary: its texts by language name, in the order they
// were added. Three classes share this file because they form one small tree:
//   DictionaryItem            the empty base of all items
//   MultiLangDictionaryItem   the texts and their operations
//   MyDictionaryItem          the concrete item the module stores (extra constructors)
//
// Misuse raises errors: reading a language that has no text (std::out_of_range), an index
// past the end (std::out_of_range), building an item with a repeated or unknown language
// (std::invalid_argument).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "localization/MLanguage.h"

class DictionaryItem {
 public:
  virtual ~DictionaryItem() = default;
};

class MultiLangDictionaryItem : public DictionaryItem {
 public:
  MultiLangDictionaryItem();
  // Shares `content` (not copied): later changes to that map show in the item. A null
  // pointer gets a new empty map.
  MultiLangDictionaryItem(NameTextMapPtr content);
  // A new map with each pair as (language name, text), in the given order.
  MultiLangDictionaryItem(const LangTextMap& texts);

  const NameTextMapPtr& Content() const { return content; }

  // The text stored under the language; throws std::out_of_range when there is none.
  const std::string& GetExplain(MLanguage language) const;
  const std::string& GetExplain(std::string_view language) const;
  bool ContainsKey(MLanguage language) const;
  bool ContainsKey(std::string_view language) const;

  // Stores the text only when the language has none yet (the first text wins).
  MultiLangDictionaryItem& AddExplain(MLanguage language, std::string value);
  MultiLangDictionaryItem& AddExplain(std::string_view language, std::string value);
  // Stores or replaces the text (also what writing through an indexer does).
  MultiLangDictionaryItem& SetExplain(MLanguage language, std::string value);
  MultiLangDictionaryItem& SetExplain(std::string_view language, std::string value);
  // Removes the language's text if there is one.
  MultiLangDictionaryItem& Remove(MLanguage language);
  MultiLangDictionaryItem& Remove(std::string_view language);

  // Reading indexers: the stored text (missing: std::out_of_range). Writes go through SetExplain.
  const std::string& operator[](MLanguage language) const { return GetExplain(language); }
  const std::string& operator[](std::string_view language) const { return GetExplain(language); }
  const std::string& operator[](const char* language) const { return GetExplain(std::string_view(language)); }
  // The index-th (language name, text) pair in the item's order; out of range throws.
  const std::pair<std::string, std::string>& operator[](int index) const;

  NameTextMap::const_iterator begin() const { return content->begin(); }
  NameTextMap::const_iterator end() const { return content->end(); }

 protected:
  NameTextMapPtr content;
};

class MyDictionaryItem : public MultiLangDictionaryItem {
 public:
  MyDictionaryItem() = default;
  MyDictionaryItem(const LangTextMap& texts) : MultiLangDictionaryItem(texts) {}
  MyDictionaryItem(NameTextMapPtr content) : MultiLangDictionaryItem(std::move(content)) {}
  // Pairs added in order; a repeated name throws std::invalid_argument.
  MyDictionaryItem(const std::vector<std::pair<std::string, std::string>>& pairs);
  // English first: "EN" -> englishText, then "CN" -> chineseText.
  MyDictionaryItem(std::string englishText, std::string chineseText);
  // l1 -> s1, then l2 -> s2; equal languages throw std::invalid_argument.
  MyDictionaryItem(MLanguage l1, std::string s1, MLanguage l2, std::string s2);

  // A new MLanguage-keyed map of every text; a name other than "CN"/"EN" throws.
  LangTextMap ToDictionary() const;
};
