#pragma once
// A map from text keys that keeps its entries in the order they were added: JSON objects
// decoded into it stay in document order, so "the first entry" is the same on every run.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vf::json {

template <class T>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) : entries_(entries) { indexAll(); }

  // Adds an entry at the end. The caller keeps keys unique (decodeMap does).
  void append(std::string key, T value) {
    entries_.emplace_back(std::move(key), std::move(value));
    if (!index_.empty()) {
      index_.emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() > kLinearEntries) {
      indexAll();
    }
  }
  void reserve(std::size_t count) { entries_.reserve(count); }

  // The value under the key, or nullptr. A few entries are searched in order; larger maps (a
  // crafted document may hold hundreds of thousands of layers, looked up once per element)
  // through an index of positions.
  const T* find(std::string_view key) const {
    if (!index_.empty()) {
      const auto found = index_.find(key);
      return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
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

  // The index follows from the entries.
  bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

 private:
  static constexpr std::size_t kLinearEntries = 16;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };

  void indexAll() {
    if (entries_.size() <= kLinearEntries) return;
    index_.clear();
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
      index_.emplace(entries_[i].first, i);
  }

  std::vector<Entry> entries_;
  // Key -> position in entries_, once there are more than kLinearEntries. The keys are copies:
  // entries_ may move its strings when it grows.
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace vf::json
