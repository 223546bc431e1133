// platform/core/nonempty.hpp
//
// `NonEmpty<T>`: a list with at least one element, its head followed by its tail (`x :| xs`).
//
//   platform::NonEmpty<int> n(1, {2, 3});
//   n.head();                                   // 1
//   n.tail();                                   // {2, 3}
//   n.toList();                                 // {1, 2, 3}
//   platform::show(n);                          // U"1 :| [2,3]"
//   platform::NonEmpty<int>::fromList({}, site);   // throws ErrorCall "NonEmpty.fromList: empty list"
#pragma once

#include <compare>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>

namespace platform {

namespace detail {
// Raises ErrorCall "NonEmpty.fromList: empty list", called as "fromList" at calledAt.
[[noreturn]] void nonEmptyFromEmpty(const SrcLoc& calledAt);
}  // namespace detail

template <class T>
class NonEmpty {
 public:
  using value_type = T;

  NonEmpty(T head, std::vector<T> tail = {}) : items_(std::move(tail)) {  // NOLINT: x :| []
    items_.insert(items_.begin(), std::move(head));
  }
  // The list as a non-empty list. Failure: an empty list raises ErrorCall
  // "NonEmpty.fromList: empty list" with the call stack of one entry ("fromList", calledAt).
  static NonEmpty fromList(std::vector<T> xs, const SrcLoc& calledAt) {
    if (xs.empty()) detail::nonEmptyFromEmpty(calledAt);
    return NonEmpty(std::move(xs));
  }

  [[nodiscard]] const T& head() const noexcept { return items_.front(); }
  [[nodiscard]] std::span<const T> tail() const noexcept {
    return std::span<const T>(items_).subspan(1);
  }
  [[nodiscard]] const std::vector<T>& toList() const& noexcept { return items_; }
  [[nodiscard]] std::vector<T> toList() && noexcept { return std::move(items_); }
  [[nodiscard]] std::size_t size() const noexcept { return items_.size(); }
  [[nodiscard]] auto begin() const noexcept { return items_.begin(); }
  [[nodiscard]] auto end() const noexcept { return items_.end(); }

  friend bool operator==(const NonEmpty&, const NonEmpty&) = default;
  friend auto operator<=>(const NonEmpty& a, const NonEmpty& b) { return a.items_ <=> b.items_; }

 private:
  explicit NonEmpty(std::vector<T> xs) : items_(std::move(xs)) {}
  std::vector<T> items_;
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

}  // namespace platform
