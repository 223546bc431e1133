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
//
// The keyed walks of `IntMap` (`mapWithKey`, `foldMapWithKey`, `foldrWithKey`, `foldlWithKey`,
// `traverseWithKey`) pass the key first, then the value; they, `Functor`, `Foldable` and
// `Traversable` visit keys in ascending signed order.
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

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

struct IntMapK {
  template <class V>
  using of = IntMap<V>;
};
template <class V>
struct KindOf<IntMap<V>> {
  using type = IntMapK;
  using value = V;
};

// f(k, v) at every key k.
template <class F, class V>
[[nodiscard]] auto mapWithKey(F f, const IntMap<V>& m) {
  using C = std::decay_t<std::invoke_result_t<F&, Int, const V&>>;
  std::vector<std::pair<Int, C>> out;
  out.reserve(m.size());
  for (const auto& [k, v] : m) out.emplace_back(k, f(k, v));
  return IntMap<C>::fromDistinctAscList(std::move(out));
}
// f(k1, v1) <> (... <> (f(kn, vn) <> mempty)), keys ascending.
template <class F, class V>
[[nodiscard]] auto foldMapWithKey(F f, const IntMap<V>& m) {
  using Mo = std::decay_t<std::invoke_result_t<F&, Int, const V&>>;
  std::vector<Mo> parts;
  parts.reserve(m.size());
  for (const auto& [k, v] : m) parts.push_back(f(k, v));
  Mo acc = mempty<Mo>();
  for (std::size_t i = parts.size(); i-- > 0;) acc = mappend(parts[i], acc);
  return acc;
}
namespace detail {
template <class F, class B, class V, class It>
B intMapFoldrLazy(const std::shared_ptr<const std::pair<IntMap<V>, F>>& c, It it, const B& z) {
  if (it == c->first.end()) return z;
  Lazy<B> rest([c, it, z] { return intMapFoldrLazy<F, B, V>(c, std::next(it), z); });
  return c->second(it->first, it->second, rest);
}
}  // namespace detail
// f(k1, v1, f(k2, v2, ... f(kn, vn, z))), keys ascending. When f takes the accumulator as a
// `Lazy<B>`, the fold of the rest is computed only if f forces it; a function taking a plain B
// gets a loop from the greatest key.
template <class F, class B, class V>
[[nodiscard]] B foldrWithKey(F f, B z, const IntMap<V>& m) {
  if constexpr (std::is_invocable_v<F&, Int, const V&, B>) {
    std::vector<const std::pair<const Int, V>*> es;
    es.reserve(m.size());
    for (const auto& e : m) es.push_back(&e);
    for (std::size_t i = es.size(); i-- > 0;) z = f(es[i]->first, es[i]->second, std::move(z));
    return z;
  } else {
    auto c = std::make_shared<const std::pair<IntMap<V>, F>>(m, std::move(f));
    return detail::intMapFoldrLazy<F, B, V>(c, c->first.begin(), z);
  }
}
// f(... f(f(z, k1, v1), k2, v2) ..., kn, vn), a loop from the least key.
template <class F, class B, class V>
[[nodiscard]] B foldlWithKey(F f, B z, const IntMap<V>& m) {
  for (const auto& [k, v] : m) z = f(std::move(z), k, v);
  return z;
}
// Runs f(k, v) in ascending key order and gives the map of their values.
template <class F, class V>
[[nodiscard]] auto traverseWithKey(F f, const IntMap<V>& m) {
  using FB = std::decay_t<std::invoke_result_t<F&, Int, const V&>>;
  using AK = KindOf_t<FB>;
  using B = ValueOf_t<FB>;
  auto acc = Applicative<AK>::pure(std::vector<std::pair<Int, B>>{});
  for (const auto& [k, v] : m)
    acc = platform::liftA2(
        [k](std::vector<std::pair<Int, B>> bs, const B& b) {
          bs.emplace_back(k, b);
          return bs;
        },
        acc, f(k, v));
  return Functor<AK>::fmap(
      [](const std::vector<std::pair<Int, B>>& bs) { return IntMap<B>::fromDistinctAscList(bs); }, acc);
}

template <>
struct Functor<IntMapK> {
  template <class F, class V>
  static auto fmap(F f, const IntMap<V>& m) {
    return mapWithKey([&f](Int, const V& v) { return f(v); }, m);
  }
};
template <>
struct Foldable<IntMapK> {
  template <class F, class B, class V>
  static B foldr(F&& f, B z, const IntMap<V>& m) {
    return foldrWithKey([&f](Int, const V& v, B acc) { return f(v, std::move(acc)); }, std::move(z), m);
  }
};
template <>
struct Traversable<IntMapK> {
  template <class AK, class F, class V>
  static auto traverse(F f, const IntMap<V>& m) {
    return traverseWithKey([&f](Int, const V& v) { return f(v); }, m);
  }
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
