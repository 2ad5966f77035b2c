#pragma once
// A map from text keys that keeps its entries in the order they were added: JSON objects
// decoded into it stay in document order, so "the first entry" is the same on every run.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vf::json {

template <class T>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) : entries_(entries) {}

  // Adds an entry at the end. The caller keeps keys unique (decodeMap does).
  void append(std::string key, T value) { entries_.emplace_back(std::move(key), std::move(value)); }
  void reserve(std::size_t count) { entries_.reserve(count); }

  // The value under the key, or nullptr. Linear: the maps of these documents are small.
  const T* find(std::string_view key) const {
    for (const auto& entry : entries_) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& front() const { return entries_.front(); }
  const std::vector<Entry>& entries() const { return entries_; }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace vf::json
