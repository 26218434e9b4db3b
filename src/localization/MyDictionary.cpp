/*
 * Fills the dictionary from a reader, a shared map or a nested table. Every route leaves dic
 * pointing at a map, so lookups use it without a null check.
 */
#include "localization/MyDictionary.h"

#include "localization/MyLocFileIO.h"

MyDictionary::MyDictionary(std::shared_ptr<MyLocFileIO> reader) : io_(std::move(reader)) {
  // Tests the member because the parameter has already been moved from.
  if (!io_) throw std::invalid_argument("MyDictionary needs a reader");
  dic = io_->Read();
}

MyDictionary::MyDictionary(MapPtr shared) {
  // A null argument keeps the empty map made by the base constructor.
  if (shared) dic = std::move(shared);
}

MyDictionary::MyDictionary(const NameTextTable& table) {
  for (const auto& [id, texts] : table) AddItem(id, std::make_shared<MyDictionaryItem>(texts));
}

MyDictionary::MyDictionary(const LangTextTable& table)
    : MyDictionary(MultiLangDictionary<MyDictionaryItem>(table)) {}

// The map outlives the source dictionary, which may be a temporary, as in the constructor above.
MyDictionary::MyDictionary(const MultiLangDictionary<MyDictionaryItem>& other) { dic = other.Dic(); }

std::string MyDictionary::GetExplain(std::string_view key, MLanguage language) const {
  const auto* item = dic->find(key);
  if (!item) return std::string(key);
  return (*item)->GetExplain(language);
}
