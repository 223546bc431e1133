// platform/core/nonempty.hpp
//
// `NonEmpty<T>`: a list with at least one element, its head followed by its tail (`x :| xs`). The
// cells are shared: copying a list or taking a suffix of it (`suffix(i)`) copies no element.
//
//   namespace platform = foundry::platform;
//   platform::NonEmpty<int> n(1, {2, 3});
//   n.head();                                   // 1
//   n.tail();                                   // {2, 3}
//   n.toList();                                 // {1, 2, 3}
//   n.suffix(1);                                // 2 :| [3], sharing n's cells
//   platform::show(n);                          // U"1 :| [2,3]"
//   platform::NonEmpty<int>::fromList({}, platform::SrcLoc{});   // throws ErrorCall
//                                                                // "NonEmpty.fromList: empty list"
//   auto ones = platform::NonEmpty<int>::withRest(1, platform::LazyList<int>::repeat(1));
//   ones.rest()[99];                            // 1: the rest may be endless (core/lazylist.hpp)
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
// Raises ErrorCall "NonEmpty.fromList: empty list", called as "fromList" at calledAt.
[[noreturn]] void nonEmptyFromEmpty(const SrcLoc& calledAt);
}  // namespace detail

template <class T>
class NonEmpty {
 public:
  using value_type = T;

  NonEmpty(T head, std::vector<T> tail = {}) {  // NOLINT: x :| []
    tail.insert(tail.begin(), std::move(head));
    block_ = makeCounted<Block>(std::move(tail));
  }
  // The list as a non-empty list. Failure: an empty list raises ErrorCall
  // "NonEmpty.fromList: empty list" with the call stack of one entry ("fromList", calledAt).
  static NonEmpty fromList(std::vector<T> xs, const SrcLoc& calledAt) {
    if (xs.empty()) detail::nonEmptyFromEmpty(calledAt);
    return NonEmpty(makeCounted<Block>(std::move(xs)), 0);
  }

  // x followed by rest, which may be endless (core/lazylist.hpp).
  static NonEmpty withRest(T head, LazyList<T> rest) {
    std::vector<T> items;
    if (rest.endless()) {
      items.push_back(std::move(head));
      return NonEmpty(makeCounted<Block>(std::move(items), std::move(rest)), 0);
    }
    std::vector<T> tail = std::move(rest).vector();
    items.reserve(tail.size() + 1);
    items.push_back(std::move(head));
    for (T& x : tail) items.push_back(std::move(x));
    return NonEmpty(makeCounted<Block>(std::move(items)), 0);
  }

  // const T&, or a bool for a list of bools (whose cells are packed bits).
  [[nodiscard]] typename std::vector<T>::const_reference head() const noexcept { return block_->items[start_]; }
  // Whether the elements go on without end. What needs them all (tail, size, toList, end,
  // suffix, display) raises ErrorCall "NonEmpty: endless list" for such a list.
  [[nodiscard]] bool endless() const noexcept { return block_->more.endless(); }
  // The elements after the head, endless or not.
  [[nodiscard]] LazyList<T> rest() const {
    if (endless()) return block_->more;  // an endless list holds its head alone
    return std::vector<T>(block_->items.begin() + static_cast<std::ptrdiff_t>(start_ + 1), block_->items.end());
  }
  [[nodiscard]] std::span<const T> tail() const {
    finite();
    return std::span<const T>(block_->items).subspan(start_ + 1);
  }
  // The elements from position i on (i < size()), sharing this list's cells: no element is
  // copied. Copies of a list share its cells too.
  [[nodiscard]] NonEmpty suffix(std::size_t i) const {
    FOUNDRY_ASSERT(i < size());
    return NonEmpty(block_, start_ + i);
  }
  [[nodiscard]] std::vector<T> toList() const& {
    finite();
    return std::vector<T>(begin(), end());
  }
  [[nodiscard]] std::vector<T> toList() && {
    finite();
    if (start_ == 0 && block_.owning() && block_->unique()) return std::move(block_->items);
    return std::vector<T>(begin(), end());
  }
  [[nodiscard]] std::size_t size() const {
    finite();
    return block_->items.size() - start_;
  }
  [[nodiscard]] auto begin() const noexcept {
    return block_->items.cbegin() + static_cast<std::ptrdiff_t>(start_);
  }
  [[nodiscard]] auto end() const {
    finite();
    return block_->items.cend();
  }

  // Two endless lists compare as their rests do (core/lazylist.hpp).
  friend bool operator==(const NonEmpty& a, const NonEmpty& b) {
    if (a.endless() || b.endless()) return a.head() == b.head() && a.rest() == b.rest();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend auto operator<=>(const NonEmpty& a, const NonEmpty& b) {
    if (a.endless() || b.endless()) {
      if (auto c = a.head() <=> b.head(); c != 0) return c;
      return a.rest() <=> b.rest();
    }
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // The cells, shared by the list, its copies and its suffixes; moved out only by the one list
  // that holds them alone.
  struct Block : Counted {
    explicit Block(std::vector<T> xs, LazyList<T> m = {}) : items(std::move(xs)), more(std::move(m)) {}
    mutable std::vector<T> items;
    // The endless rest after items, or empty.
    LazyList<T> more;
  };
  void finite() const {
    if (endless()) detail::endlessList("NonEmpty");
  }
  NonEmpty(Ref<Block> block, std::size_t start) : block_(std::move(block)), start_(start) {}
  Ref<Block> block_;
  std::size_t start_ = 0;
};

struct NonEmptyK {
  template <class A>
  using of = NonEmpty<A>;
};
template <class A>
struct KindOf<NonEmpty<A>> {
  using type = NonEmptyK;
  using value = A;
};
template <>
struct Functor<NonEmptyK> {
  template <class F, class A>
  static NonEmpty<ResultOf<F, A>> fmap(F&& f, const NonEmpty<A>& xs) {
    if (xs.endless()) return NonEmpty<ResultOf<F, A>>::withRest(f(xs.head()), mapLazyList(f, xs.rest()));
    std::vector<ResultOf<F, A>> out;
    out.reserve(xs.size());
    for (const A& x : xs) out.push_back(f(x));
    return NonEmpty<ResultOf<F, A>>::fromList(std::move(out), SrcLoc{});
  }
};

// "x :| xs" at precedence 5.
template <IsShow T>
struct Show<NonEmpty<T>> {
  static void showsPrec(int d, const NonEmpty<T>& xs, String& out) {
    showParen(d > 5, out, [&] {
      platform::showsPrec(6, xs.head(), out);
      out += U" :| ";
      showList<T>(xs.tail(), out);
    });
  }
};

}  // namespace foundry::platform
