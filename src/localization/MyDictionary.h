#pragma once
// The localization dictionary: unique id (the key text) -> item with one text per language.
//   LocalizeDictionary<T>    the id -> item map and its basic operations
//   MultiLangDictionary<T>   adds text lookup by id and language
//   MyDictionary             the concrete dictionary of the module (MyDictionaryItem items)
//
// Maps and items are shared by reference, never copied behind the caller's back: a
// dictionary built from a map, or from another dictionary, uses that very map.
// Ids compare exactly (case-sensitive, no trimming).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "localization/MyDictionaryItem.h"
#include "localization/OrderedMap.h"

class MyLocFileIO;

template <class T>
class LocalizeDictionary {
 public:
  using ItemPtr = std::shared_ptr<T>;
  using Map = OrderedMap<std::string, ItemPtr>;
  using MapPtr = std::shared_ptr<Map>;

  LocalizeDictionary() : dic(std::make_shared<Map>()) {}
  virtual ~LocalizeDictionary() = default;

  const MapPtr& Dic() const { return dic; }

  virtual bool ContainsKey(std::string_view key) const { return dic->contains(key); }
  // An id that is already present throws std::invalid_argument.
  virtual void AddItem(std::string key, ItemPtr item) {
    if (dic->contains(key)) throw std::invalid_argument("dictionary already holds the id \"" + key + "\"");
    dic->add(std::move(key), std::move(item));
  }
  virtual void RemoveItem(std::string_view key) { dic->erase(key); }

  // Reading indexer; a missing id throws std::out_of_range. Set() is the writing one.
  T& operator[](std::string_view key) const {
    if (ItemPtr* p = dic->find(key)) return **p;
    throw std::out_of_range("dictionary has no id \"" + std::string(key) + "\"");
  }
  void Set(std::string key, ItemPtr item) { dic->set(std::move(key), std::move(item)); }

  typename Map::const_iterator begin() const { return dic->begin(); }
  typename Map::const_iterator end() const { return dic->end(); }

 protected:
  MapPtr dic;
};

// id -> (language -> text), as handed to the nested-map constructors.
using LangTextTable = OrderedMap<std::string, LangTextMap>;
using NameTextTable = OrderedMap<std::string, NameTextMapPtr>;

template <class T>
class MultiLangDictionary : public LocalizeDictionary<T> {
 public:
  MultiLangDictionary() = default;
  // A new map; each id gets an item built from its inner map, in the given order.
  MultiLangDictionary(const LangTextTable& table) {
    for (const auto& [id, texts] : table) this->AddItem(id, std::make_shared<T>(texts));
  }
  MultiLangDictionary(const NameTextTable& table) {
    for (const auto& [id, texts] : table) this->AddItem(id, std::make_shared<T>(texts));
  }

  virtual std::string GetExplain(std::string_view key, MLanguage language) const {
    return GetExplain(key, std::string_view(MLanguageName(language)));
  }
  // The id itself when absent (a missing translation shows its key); a present id without
  // that language throws std::out_of_range.
  virtual std::string GetExplain(std::string_view key, std::string_view language) const {
    const auto* item = this->dic->find(key);
    if (!item) return std::string(key);
    return (*item)->GetExplain(language);
  }
  std::string GetExplain(std::string_view key, const char* language) const {
    return GetExplain(key, std::string_view(language));
  }
};

class MyDictionary : public MultiLangDictionary<MyDictionaryItem> {
 public:
  MyDictionary() = default;
  // Keeps the reader in IO() and takes the map its Read() returns.
  explicit MyDictionary(std::shared_ptr<MyLocFileIO> reader);
  // Uses this very map.
  MyDictionary(MapPtr shared);
  // A new map; each id's item shares its inner map.
  MyDictionary(const NameTextTable& table);
  // Built as a MultiLangDictionary first, then its map is taken over.
  MyDictionary(const LangTextTable& table);
  // Shares the other dictionary's map.
  MyDictionary(const MultiLangDictionary<MyDictionaryItem>& other);

  using MultiLangDictionary<MyDictionaryItem>::GetExplain;
  std::string GetExplain(std::string_view key, MLanguage language) const override;

  // The reader that filled this dictionary, or null.
  const std::shared_ptr<MyLocFileIO>& IO() const { return io_; }

 private:
  std::shared_ptr<MyLocFileIO> io_;
};
