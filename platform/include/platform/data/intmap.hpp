// platform/data/intmap.hpp
//
// `IntMap<V>` and `IntSet`: maps keyed by `Int` and sets of `Int`, walked in ascending signed
// order (negative keys first). Values over `std::map` and `std::set`.
//
//   auto m = platform::IntMap<char>::fromList({{5, 'x'}, {-3, 'y'}});
//   m.toList();                                   // {{-3, 'y'}, {5, 'x'}}
//   platform::IntSet::fromAscList({1, 1, 2}).size();   // 2
//
// The builds from ascending lists take linear time when the order holds; a list out of order
// still gives a valid container (each key once, its first entry kept), in n log n time.
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

namespace platform {

template <class V>
class IntMap {
 public:
  using value_type = std::pair<const Int, V>;
  IntMap() = default;
  static IntMap fromList(const std::vector<std::pair<Int, V>>& xs) {
    IntMap m;
    for (const auto& [k, v] : xs) m.m_.insert_or_assign(k, v);
    return m;
  }
  // Keys strictly ascending (unchecked): linear. Out of order: see the header.
  static IntMap fromDistinctAscList(std::vector<std::pair<Int, V>> xs) {
    IntMap m;
    for (auto& [k, v] : xs) m.m_.emplace_hint(m.m_.end(), k, std::move(v));
    return m;
  }
  [[nodiscard]] IntMap insert(Int k, V v) const {
    IntMap r = *this;
    r.m_.insert_or_assign(k, std::move(v));
    return r;
  }
  [[nodiscard]] std::optional<V> lookup(Int k) const {
    auto it = m_.find(k);
    if (it == m_.end()) return std::nullopt;
    return it->second;
  }
  [[nodiscard]] std::size_t size() const noexcept { return m_.size(); }
  [[nodiscard]] bool empty() const noexcept { return m_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return m_.begin(); }
  [[nodiscard]] auto end() const noexcept { return m_.end(); }
  [[nodiscard]] std::vector<std::pair<Int, V>> toList() const { return {m_.begin(), m_.end()}; }
  friend bool operator==(const IntMap&, const IntMap&) = default;

 private:
  std::map<Int, V> m_;
};

class IntSet {
 public:
  using value_type = Int;
  IntSet() = default;
  static IntSet fromList(const std::vector<Int>& xs) {
    IntSet s;
    s.s_.insert(xs.begin(), xs.end());
    return s;
  }
  // Ascending, repeats allowed (unchecked): linear. Out of order: see the header.
  static IntSet fromAscList(const std::vector<Int>& xs) {
    IntSet s;
    for (Int x : xs) s.s_.emplace_hint(s.s_.end(), x);
    return s;
  }
  [[nodiscard]] bool member(Int x) const { return s_.count(x) != 0; }
  [[nodiscard]] std::size_t size() const noexcept { return s_.size(); }
  [[nodiscard]] bool empty() const noexcept { return s_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return s_.begin(); }
  [[nodiscard]] auto end() const noexcept { return s_.end(); }
  [[nodiscard]] std::vector<Int> toList() const { return {s_.begin(), s_.end()}; }
  friend bool operator==(const IntSet&, const IntSet&) = default;

 private:
  std::set<Int> s_;
};

}  // namespace platform
