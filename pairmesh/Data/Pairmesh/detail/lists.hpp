// pairmesh/Data/Pairmesh/detail/lists.hpp: the list engine (alignment, zip, repetition and unzip
// of on-demand lists), the padding zips of lists, and the implementations for lists, `ZipList`
// and `NonEmpty`, for Internal.hpp; not to be included directly.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/list.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/these.hpp>

#include "Data/Pairmesh/detail/core.hpp"

namespace foundry::data_pairmesh_internal {

namespace detail {

template <class R>
using Elem = std::ranges::range_value_t<std::remove_cvref_t<R>>;

// One input list read on demand: the list (held, or viewed when it was an lvalue) and, once the
// walk has started, its position. Comparing the position with the end examines the list there.
template <class V>
class ListWalk {
 public:
  using value_type = std::ranges::range_value_t<V>;
  explicit ListWalk(V v) : view_(std::move(v)) {}
  bool atEnd() {
    if (!it_) it_.emplace(std::ranges::begin(view_));
    return *it_ == std::ranges::end(view_);
  }
  std::ranges::range_value_t<V> take() {
    std::ranges::range_value_t<V> x = **it_;
    ++*it_;
    return x;
  }

 private:
  V view_;
  std::optional<std::ranges::iterator_t<V>> it_;
};
template <class R>
using WalkOf = ListWalk<std::views::all_t<R>>;
template <class R>
WalkOf<R> walkOf(R&& r) {
  return WalkOf<R>(std::views::all(std::forward<R>(r)));
}

// The state of a result list that reads two lists: held in one heap block, so that moving the
// result never moves the positions of its inputs.
template <class R1, class R2>
struct TwoWalks {
  WalkOf<R1> a;
  WalkOf<R2> b;
  bool rightDone = false;
  platform::Int index = 0;
  TwoWalks(R1&& x, R2&& y) : a(walkOf(std::forward<R1>(x))), b(walkOf(std::forward<R2>(y))) {}
};
template <class R1, class R2>
auto twoWalks(R1&& x, R2&& y) {
  return std::make_shared<TwoWalks<R1, R2>>(std::forward<R1>(x), std::forward<R2>(y));
}

// The next element of the list alignment: the right list is examined first; once it has ended,
// the left list's rest follows as This (the right one no more examined); otherwise an ended left
// list gives That for the right's rest, and two elements give These.
template <class S>
auto alignStep(S& s) {
  using A = typename decltype(s.a)::value_type;
  using B = typename decltype(s.b)::value_type;
  using T = platform::These<A, B>;
  if (!s.rightDone && s.b.atEnd()) s.rightDone = true;
  if (s.rightDone) {
    if (s.a.atEnd()) return std::optional<T>();
    return std::optional<T>(T::This(s.a.take()));
  }
  if (s.a.atEnd()) return std::optional<T>(T::That(s.b.take()));
  A x = s.a.take();
  return std::optional<T>(T(std::move(x), s.b.take()));
}
// The next pair of the list zip: the left list is examined first, and an ended left list ends the
// zip without examining the right one.
template <class S>
auto zipStep(S& s) {
  using P = std::pair<typename decltype(s.a)::value_type, typename decltype(s.b)::value_type>;
  if (s.a.atEnd() || s.b.atEnd()) return std::optional<P>();
  auto x = s.a.take();
  return std::optional<P>(P(std::move(x), s.b.take()));
}

// The lists of the two components of one list's elements, read by one walk: each result takes
// the next element's component from its queue, or walks one element further, queueing the other
// component for the other result. split(x) gives the pair of an element (computed once).
template <class V, class Split>
struct UnzipState {
  using P = std::decay_t<std::invoke_result_t<Split&, std::ranges::range_value_t<V>>>;
  using A = typename P::first_type;
  using B = typename P::second_type;
  ListWalk<V> walk;
  Split split;
  std::deque<A> firsts;
  std::deque<B> seconds;
  UnzipState(V v, Split s) : walk(std::move(v)), split(std::move(s)) {}
  // The next element's pair, its components queued; false at the end.
  bool pull() {
    if (walk.atEnd()) return false;
    P p = split(walk.take());
    firsts.push_back(std::move(p.first));
    seconds.push_back(std::move(p.second));
    return true;
  }
};
template <class Split, class R>
auto unzipList(Split split, R&& xs) {
  using St = UnzipState<std::views::all_t<R>, Split>;
  auto s = std::make_shared<St>(std::views::all(std::forward<R>(xs)), std::move(split));
  auto left = platform::unfold<typename St::A>([s]() -> std::optional<typename St::A> {
    if (s->firsts.empty() && !s->pull()) return std::nullopt;
    auto x = std::move(s->firsts.front());
    s->firsts.pop_front();
    return x;
  });
  auto right = platform::unfold<typename St::B>([s]() -> std::optional<typename St::B> {
    if (s->seconds.empty() && !s->pull()) return std::nullopt;
    auto y = std::move(s->seconds.front());
    s->seconds.pop_front();
    return y;
  });
  return std::pair(std::move(left), std::move(right));
}
}  // namespace detail

// The zip of two forward lists as a forward view: a position is a position in each list, its
// element the pair of theirs (copied when looked at); the end is where the left list ends (the
// right one then not examined) or else the right one.
template <class V1, class V2>
class ForwardZip : public std::ranges::view_interface<ForwardZip<V1, V2>> {
 public:
  ForwardZip(V1 a, V2 b) : a_(std::move(a)), b_(std::move(b)) {}
  class iterator {
   public:
    using value_type = std::pair<std::ranges::range_value_t<V1>, std::ranges::range_value_t<V2>>;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    iterator() = default;
    iterator(std::ranges::iterator_t<V1> i, std::ranges::sentinel_t<V1> ei, std::ranges::iterator_t<V2> j,
             std::ranges::sentinel_t<V2> ej)
        : i_(std::move(i)), ei_(std::move(ei)), j_(std::move(j)), ej_(std::move(ej)) {}
    value_type operator*() const { return value_type(*i_, *j_); }
    iterator& operator++() {
      ++i_;
      ++j_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& x, const iterator& y) { return x.i_ == y.i_; }
    friend bool operator==(const iterator& x, std::default_sentinel_t) { return x.i_ == x.ei_ || x.j_ == x.ej_; }

   private:
    std::ranges::iterator_t<V1> i_{};
    std::ranges::sentinel_t<V1> ei_{};
    std::ranges::iterator_t<V2> j_{};
    std::ranges::sentinel_t<V2> ej_{};
  };
  iterator begin() { return iterator(std::ranges::begin(a_), std::ranges::end(a_), std::ranges::begin(b_), std::ranges::end(b_)); }
  std::default_sentinel_t end() const { return {}; }

 private:
  V1 a_;
  V2 b_;
};

// The endless list whose every element is x: a forward view that hands out one shared value.
template <class A>
class Repeated : public std::ranges::view_interface<Repeated<A>> {
 public:
  Repeated() = default;
  explicit Repeated(A x) : x_(std::make_shared<const A>(std::move(x))) {}
  class iterator {
   public:
    using value_type = A;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    iterator() = default;
    explicit iterator(const A* x) : x_(x) {}
    const A& operator*() const { return *x_; }
    iterator& operator++() { return *this; }
    iterator operator++(int) { return *this; }
    friend bool operator==(const iterator&, const iterator&) = default;

   private:
    const A* x_ = nullptr;
  };
  iterator begin() const { return iterator(x_.get()); }
  std::unreachable_sentinel_t end() const { return {}; }

 private:
  std::shared_ptr<const A> x_;
};

// ---- Lists --------------------------------------------------------------------------------------------
// Arguments are any input ranges (an lvalue read in place, which must outlive the result; an
// rvalue moved into it); results are on-demand lists (views), each element computed when it is
// first looked at, reading the arguments no further than that element needs.

template <>
struct Pairmesh<platform::ListK> {
  template <class R1, class R2>
  static auto align(R1&& xs, R2&& ys) {
    using T = platform::These<detail::Elem<R1>, detail::Elem<R2>>;
    auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
    return platform::unfold<T>([s] { return detail::alignStep(*s); });
  }
  template <class F, class R1, class R2>
  static auto alignWith(F f, R1&& xs, R2&& ys) {
    using T = platform::These<detail::Elem<R1>, detail::Elem<R2>>;
    using C = platform::ResultOf<F, T>;
    auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
    return platform::unfold<C>([s, f = std::move(f)]() -> std::optional<C> {
      auto t = detail::alignStep(*s);
      if (!t) return std::nullopt;
      return f(*t);
    });
  }
};
template <>
struct Align<platform::ListK> {
  template <class A>
  static std::vector<A> nil() {
    return {};
  }
};
template <>
struct Zip<platform::ListK> {
  // Two forward lists (vectors, views over memory, `repeat`) give a forward view; any others a
  // single-pass one.
  template <class R1, class R2>
  static auto zip(R1&& xs, R2&& ys) {
    using V1 = std::views::all_t<R1>;
    using V2 = std::views::all_t<R2>;
    if constexpr (std::ranges::forward_range<V1> && std::ranges::forward_range<V2>) {
      return ForwardZip<V1, V2>(std::views::all(std::forward<R1>(xs)), std::views::all(std::forward<R2>(ys)));
    } else {
      using P = std::pair<detail::Elem<R1>, detail::Elem<R2>>;
      auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
      return platform::unfold<P>([s] { return detail::zipStep(*s); });
    }
  }
  template <class F, class R1, class R2>
  static auto zipWith(F f, R1&& xs, R2&& ys) {
    using C = platform::ResultOf<F, detail::Elem<R1>, detail::Elem<R2>>;
    auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
    return platform::unfold<C>([s, f = std::move(f)]() -> std::optional<C> {
      if (s->a.atEnd() || s->b.atEnd()) return std::nullopt;
      auto x = s->a.take();
      auto y = s->b.take();
      return f(x, y);
    });
  }
};
template <>
struct Repeat<platform::ListK> {
  template <class A>
  static Repeated<A> repeat(A x) {
    return Repeated<A>(std::move(x));
  }
};
template <>
struct Unzip<platform::ListK> {
  // f is applied once per element; both results read its value.
  template <class F, class R>
  static auto unzipWith(F f, R&& xs) {
    return detail::unzipList([f = std::move(f)](const auto& x) { return f(x); }, std::forward<R>(xs));
  }
  template <class R>
  static auto unzip(R&& ps) {
    return detail::unzipList(detail::Id{}, std::forward<R>(ps));
  }
};

// ---- The padding zips of lists -------------------------------------------------------------------------

// f(Just x, y) for the element y at each position of ys and x of xs there, f(Nothing, y) where xs
// has ended: as long as ys. The right list is examined first at each step, and its end ends the
// result: the left list's elements beyond ys's length are neither examined nor walked, so an
// endless xs with a finite ys gives a finite result.
template <class F, class R1, class R2>
auto lpadZipWith(F f, R1&& xs, R2&& ys) {
  using A = detail::Elem<R1>;
  using B = detail::Elem<R2>;
  using C = platform::ResultOf<F, std::optional<A>, B>;
  auto s = detail::twoWalks(std::forward<R1>(xs), std::forward<R2>(ys));
  return platform::unfold<C>([s, f = std::move(f), leftDone = false]() mutable -> std::optional<C> {
    if (s->b.atEnd()) return std::nullopt;
    if (!leftDone && s->a.atEnd()) leftDone = true;
    std::optional<A> x;
    if (!leftDone) x = s->a.take();
    B y = s->b.take();
    return f(x, y);
  });
}
// (Just x, y) and (Nothing, y) pairs, as long as ys.
template <class R1, class R2>
auto lpadZip(R1&& xs, R2&& ys) {
  return data_pairmesh_internal::lpadZipWith(detail::MakePair{}, std::forward<R1>(xs), std::forward<R2>(ys));
}
// f(x, Just y) and f(x, Nothing), as long as xs: `lpadZipWith` over the exchanged lists.
template <class F, class R1, class R2>
auto rpadZipWith(F f, R1&& xs, R2&& ys) {
  return data_pairmesh_internal::lpadZipWith(
      [f = std::move(f)](const auto& m, const auto& x) { return f(x, m); }, std::forward<R2>(ys),
      std::forward<R1>(xs));
}
// (x, Just y) and (x, Nothing) pairs, as long as xs.
template <class R1, class R2>
auto rpadZip(R1&& xs, R2&& ys) {
  return data_pairmesh_internal::lpadZipWith(
      [](const auto& m, const auto& x) { return std::pair(x, m); }, std::forward<R2>(ys), std::forward<R1>(xs));
}

// ---- Held lists: ZipList's, NonEmpty's rests --------------------------------------------------------------
// A held list (`platform::LazyList`) is finite, its vector, or endless, its elements computed when
// first looked at. A result is endless exactly when the operation's list result is: an alignment
// when either side is, a zip when both are.

namespace detail {
// A list result as a held list: read on demand when endless, collected otherwise.
template <class V>
auto holdList(V&& v, bool endless) {
  using C = std::ranges::range_value_t<V>;
  if (endless) return platform::LazyList<C>::endlessFrom(std::forward<V>(v));
  return platform::LazyList<C>(platform::collect<std::vector<C>>(std::forward<V>(v)));
}
// f over the alignment of two held lists.
template <class F, class A, class B>
auto alignHeld(F f, const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
  bool endless = a.endless() || b.endless();
  if (!endless) return holdList(Pairmesh<platform::ListK>::alignWith(std::move(f), a.vector(), b.vector()), false);
  const A* x = a.repeated();
  const B* y = b.repeated();
  using C = platform::ResultOf<F, platform::These<A, B>>;
  if (x != nullptr && y != nullptr) return platform::LazyList<C>::repeat(f(platform::These<A, B>(*x, *y)));
  return holdList(Pairmesh<platform::ListK>::alignWith(std::move(f), platform::LazyList<A>(a), platform::LazyList<B>(b)),
                  true);
}
// f of the elements at each position both held lists have, the left list's end examined first.
template <class F, class A, class B>
auto zipHeld(F f, const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
  using C = platform::ResultOf<F, A, B>;
  if (a.endless() && b.endless()) {
    const A* x = a.repeated();
    const B* y = b.repeated();
    if (x != nullptr && y != nullptr) return platform::LazyList<C>::repeat(f(*x, *y));
    return platform::LazyList<C>::generate([f = std::move(f), a, b](std::size_t i) { return f(a[i], b[i]); });
  }
  std::vector<C> out;
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != std::default_sentinel && ib != std::default_sentinel; ++ia, ++ib) out.push_back(f(*ia, *ib));
  return platform::LazyList<C>(std::move(out));
}
// The first and second components of f of each element, f applied once per element.
template <class F, class A>
auto unzipHeld(F f, const platform::LazyList<A>& xs) {
  using P = platform::ResultOf<F, A>;
  using L = typename P::first_type;
  using R = typename P::second_type;
  if (xs.endless()) {
    auto ps = platform::mapLazyList(std::move(f), xs);
    return std::pair(platform::mapLazyList([](const P& p) { return p.first; }, ps),
                     platform::mapLazyList([](const P& p) { return p.second; }, ps));
  }
  std::vector<L> ls;
  std::vector<R> rs;
  ls.reserve(xs.vector().size());
  rs.reserve(xs.vector().size());
  for (const A& x : xs.vector()) {
    P p = f(x);
    ls.push_back(std::move(p.first));
    rs.push_back(std::move(p.second));
  }
  return std::pair(platform::LazyList<L>(std::move(ls)), platform::LazyList<R>(std::move(rs)));
}
}  // namespace detail

// ---- Held lists as containers of their own (tag platform::LazyListK) ------------------------------------

template <>
struct Pairmesh<platform::LazyListK> {
  template <class A, class B>
  static auto align(const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
    return detail::alignHeld(detail::Id{}, a, b);
  }
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
    return detail::alignHeld(std::move(f), a, b);
  }
};
template <>
struct Align<platform::LazyListK> {
  template <class A>
  static platform::LazyList<A> nil() {
    return {};
  }
};
template <>
struct Zip<platform::LazyListK> {
  template <class A, class B>
  static auto zip(const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
    return detail::zipHeld(detail::MakePair{}, a, b);
  }
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::LazyList<A>& a, const platform::LazyList<B>& b) {
    return detail::zipHeld(std::move(f), a, b);
  }
};
template <>
struct Repeat<platform::LazyListK> {
  template <class A>
  static platform::LazyList<A> repeat(A x) {
    return platform::LazyList<A>::repeat(std::move(x));
  }
};
template <>
struct Unzip<platform::LazyListK> {
  template <class F, class A>
  static auto unzipWith(F f, const platform::LazyList<A>& xs) {
    return detail::unzipHeld(std::move(f), xs);
  }
  template <class A>
  static auto unzip(const platform::LazyList<A>& xs) {
    return detail::unzipHeld(detail::Id{}, xs);
  }
};

// ---- ZipList: the wrapped lists ------------------------------------------------------------------------

template <>
struct Pairmesh<platform::ZipListK> {
  template <class A, class B>
  static auto align(const platform::ZipList<A>& a, const platform::ZipList<B>& b) {
    return alignWith(detail::Id{}, a, b);
  }
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::ZipList<A>& a, const platform::ZipList<B>& b) {
    auto xs = Pairmesh<platform::LazyListK>::alignWith(std::move(f), a.getZipList, b.getZipList);
    return platform::ZipList<typename decltype(xs)::value_type>{std::move(xs)};
  }
};
template <>
struct Align<platform::ZipListK> {
  template <class A>
  static platform::ZipList<A> nil() {
    return {};
  }
};
template <>
struct Zip<platform::ZipListK> {
  template <class A, class B>
  static auto zip(const platform::ZipList<A>& a, const platform::ZipList<B>& b) {
    return zipWith(detail::MakePair{}, a, b);
  }
  // Position by position up to the shorter list.
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::ZipList<A>& a, const platform::ZipList<B>& b) {
    auto xs = Zip<platform::LazyListK>::zipWith(std::move(f), a.getZipList, b.getZipList);
    return platform::ZipList<typename decltype(xs)::value_type>{std::move(xs)};
  }
};
template <>
struct Repeat<platform::ZipListK> {
  template <class A>
  static platform::ZipList<A> repeat(A x) {
    return {Repeat<platform::LazyListK>::repeat(std::move(x))};
  }
};
template <>
struct Unzip<platform::ZipListK> {
  template <class F, class A>
  static auto unzipWith(F f, const platform::ZipList<A>& z) {
    auto [l, r] = Unzip<platform::LazyListK>::unzipWith(std::move(f), z.getZipList);
    return std::pair(platform::ZipList<typename decltype(l)::value_type>{std::move(l)},
                     platform::ZipList<typename decltype(r)::value_type>{std::move(r)});
  }
  template <class A>
  static auto unzip(const platform::ZipList<A>& z) {
    return unzipWith(detail::Id{}, z);
  }
};

// ---- NonEmpty: the first elements, then the lists of the rest --------------------------------------------

template <>
struct Pairmesh<platform::NonEmptyK> {
  template <class A, class B>
  static auto align(const platform::NonEmpty<A>& a, const platform::NonEmpty<B>& b) {
    return alignWith(detail::Id{}, a, b);
  }
  // f of These of the first elements, then f over the list alignment of the rests.
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::NonEmpty<A>& a, const platform::NonEmpty<B>& b) {
    using C = platform::ResultOf<F, platform::These<A, B>>;
    C first = f(platform::These<A, B>(a.head(), b.head()));
    return platform::NonEmpty<C>::withRest(std::move(first), detail::alignHeld(std::move(f), a.rest(), b.rest()));
  }
};
template <>
struct Zip<platform::NonEmptyK> {
  template <class A, class B>
  static auto zip(const platform::NonEmpty<A>& a, const platform::NonEmpty<B>& b) {
    return zipWith(detail::MakePair{}, a, b);
  }
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::NonEmpty<A>& a, const platform::NonEmpty<B>& b) {
    using C = platform::ResultOf<F, A, B>;
    C first = f(a.head(), b.head());
    return platform::NonEmpty<C>::withRest(std::move(first), detail::zipHeld(std::move(f), a.rest(), b.rest()));
  }
};
template <>
struct Repeat<platform::NonEmptyK> {
  // x followed by the endless list of x.
  template <class A>
  static platform::NonEmpty<A> repeat(A x) {
    auto rest = platform::LazyList<A>::repeat(x);
    return platform::NonEmpty<A>::withRest(std::move(x), std::move(rest));
  }
};
template <>
struct Unzip<platform::NonEmptyK> {
  // f applied once to each element; both results read its value.
  template <class F, class A>
  static auto unzipWith(F f, const platform::NonEmpty<A>& xs) {
    using P = platform::ResultOf<F, A>;
    using L = typename P::first_type;
    using R = typename P::second_type;
    P h = f(xs.head());
    auto [ls, rs] = detail::unzipHeld(std::move(f), xs.rest());
    return std::pair(platform::NonEmpty<L>::withRest(std::move(h.first), std::move(ls)),
                     platform::NonEmpty<R>::withRest(std::move(h.second), std::move(rs)));
  }
  template <class A>
  static auto unzip(const platform::NonEmpty<A>& xs) {
    return unzipWith(detail::Id{}, xs);
  }
};

}  // namespace foundry::data_pairmesh_internal
