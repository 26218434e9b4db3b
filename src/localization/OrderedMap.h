#pragma once
// A map that enumerates its entries in insertion order, with hashed lookup. The dictionary
// model promises that order ("CN" then "EN" as added), which std::map and std::unordered_map
// do not keep.
//
// Removing an entry keeps the order of the others. Lookups accept anything the key compares
// with (std::string_view for string keys), so no temporary strings are built.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace localization_detail {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class K>
struct KeyHash {
  using type = std::hash<K>;
  using eq = std::equal_to<K>;
};
template <>
struct KeyHash<std::string> {
  using type = StringHash;
  using eq = std::equal_to<>;
};

}  // namespace localization_detail

template <class K, class V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  template <class Q>
  bool contains(const Q& key) const {
    return index_.find(key) != index_.end();
  }
  template <class Q>
  V* find(const Q& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  template <class Q>
  const V* find(const Q& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  // Throws std::out_of_range when the key is absent.
  template <class Q>
  const V& at(const Q& key) const {
    if (const V* v = find(key)) return *v;
    throw std::out_of_range("key not found");
  }
  template <class Q>
  V& at(const Q& key) {
    if (V* v = find(key)) return *v;
    throw std::out_of_range("key not found");
  }
  // Adds at the end; returns false (and changes nothing) when the key is already present.
  bool add(K key, V value) {
    if (contains(key)) return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  // Replaces the value in place, or adds at the end.
  void set(K key, V value) {
    if (V* v = find(key)) {
      *v = std::move(value);
      return;
    }
    add(std::move(key), std::move(value));
  }
  template <class Q>
  bool erase(const Q& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    const size_t i = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& [k, idx] : index_)
      if (idx > i) --idx;
    return true;
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const value_type& entryAt(size_t i) const { return entries_.at(i); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
  std::unordered_map<K, size_t, typename localization_detail::KeyHash<K>::type,
                     typename localization_detail::KeyHash<K>::eq>
      index_;
};
