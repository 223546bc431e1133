// keyedwalk/detail/lists.hpp: the list-offset workers and the implementations for lists,
// `ZipList` and `NonEmpty`, for WithIndex.hpp; not to be included directly.
#pragma once

#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/conslist.hpp>
#include <platform/core/foldable_instances.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/list.hpp>
#include <platform/core/nonempty.hpp>

#include "detail/core.hpp"

namespace foundry {
namespace platform {
class ShortByteString;
}  // namespace platform

namespace withindex {

namespace detail {
template <class R>
using RangeValue = std::ranges::range_value_t<std::remove_cvref_t<R>>;

// The shared state of a walk over an input range that deferred computations advance: the range
// (held, or viewed when it was an lvalue), the iterator once it is taken, the index of the
// element there and whether that element was handed out. The iterator moves past an element
// only when the one after it is asked for, so that a step which raises (the range's begin, `++`,
// end test or dereference waiting on a value that an asynchronous exception interrupts, or f
// raising over the element) leaves the walk where it was: asked again, it gives the same element
// (the range's own operations keep their place when they raise, as the platform's lazy views do).
template <class V>
struct RangeWalk {
  V view;
  std::optional<std::ranges::iterator_t<V>> it;
  platform::Int index;
  bool handedOut = false;
  RangeWalk(V v, platform::Int o) : view(std::move(v)), index(o) {}
  // Moves past the element handed out, if any; whether an element is there.
  bool atNext() {
    if (!it) {
      it.emplace(std::ranges::begin(view));
    } else if (handedOut) {
      ++*it;
      ++index;
      handedOut = false;
    }
    return *it != std::ranges::end(view);
  }
  decltype(auto) current() { return **it; }
};
template <class R>
auto rangeWalk(R&& xs, platform::Int o) {
  using V = std::views::all_t<R>;
  return std::make_shared<RangeWalk<V>>(std::views::all(std::forward<R>(xs)), o);
}

// The lazy right fold over a walk's range from its index on (`platform::lazyFoldr`): each
// element is kept as a pointer where the range keeps its elements in place (a forward range
// handing out references), and copied otherwise (a single-pass range moves on when the rest is
// forced). A `next()` that raises leaves the walk at the element it was reading (`RangeWalk`),
// as the fold's walks must.
template <class V>
inline constexpr bool keptInPlace =
    std::ranges::forward_range<V> && std::is_lvalue_reference_v<std::ranges::range_reference_t<V>>;
template <class V>
using KeptElement =
    std::conditional_t<keptInPlace<V>,
                       const std::remove_reference_t<std::ranges::range_reference_t<V>>*,
                       std::ranges::range_value_t<V>>;
template <class V>
struct RangeItems {
  RangeWalk<V> w;
  std::optional<std::pair<platform::Int, KeptElement<V>>> next() {
    if (!w.atNext()) return std::nullopt;
    std::optional<std::pair<platform::Int, KeptElement<V>>> item;
    if constexpr (keptInPlace<V>) {
      item.emplace(w.index, &w.current());
    } else {
      item.emplace(w.index, w.current());
    }
    w.handedOut = true;
    return item;
  }
};
template <class F, class B, class V>
B ifoldrWalk(RangeWalk<V> w, F f, B z) {
  return platform::lazyFoldr(
      RangeItems<V>{std::move(w)},
      [f = std::move(f)](const std::pair<platform::Int, KeptElement<V>>& x,
                         const platform::Lazy<B>& rest) mutable -> B {
        if constexpr (keptInPlace<V>) {
          return f(x.first, *x.second, rest);
        } else {
          return f(x.first, x.second, rest);
        }
      },
      std::move(z));
}

// Combines the parts (in order) right-nested, ending in mempty (the monoid's own `mconcat` when
// it has one: the list monoid's concatenates once).
template <class M>
M concatRight(const std::vector<M>& parts) {
  return platform::mconcatRight<M>(parts);
}
// Whether an applicative is `Const` over a monoid (which it names).
template <class AK>
struct IsConst : std::false_type {};
template <class X>
struct IsConst<platform::ConstK<X>> : std::true_type {
  using monoid = X;
};
// The list and string monoids: their combination is concatenation (their own mconcat
// concatenates everything, never stopping early).
template <class M>
struct ListMonoid : std::false_type {};
template <class X>
struct ListMonoid<std::vector<X>> : std::true_type {};
template <class C>
struct ListMonoid<std::basic_string<C>> : std::true_type {};
// Whether an applicative is the writer pair `std::pair<W, x>` over a monoid W (which it names):
// the platform's, whose list traversal has the same loop.
using platform::IsWriterPair;
}  // namespace detail

// ---- The list-offset workers (o is the index of the list's first element) --------------------

// The computation of the list of f(o, x0), f(o + 1, x1), ... (f's results are computations of one
// applicative), their effects in list order: f(o, x0) combined (liftA2) with the traversal of
// the rest, which ends in `pure` of the empty list. It stops calling f once a computation has
// failed in a way no later element can change (`Nothing`, `Left`, the empty list), and gives that
// failure. With `Const` and the writer pair `std::pair<W, x>` the combination is a loop: the
// monoid values right-nested as liftA2 would nest them, the pair's values in list order.
template <class F, std::ranges::input_range R>
[[nodiscard]] auto itraverseListOff(platform::Int o, F f, R&& xs) {
  using A = detail::RangeValue<R>;
  using FB = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
  using AK = platform::KindOf_t<FB>;
  using B = platform::ValueOf_t<FB>;
  using Out = platform::Of<AK, std::vector<B>>;
  platform::Int i = o;
  if constexpr (detail::Peelable<AK>) {
    // A value or a failure each: the values gathered in a loop.
    std::vector<B> values;
    for (auto&& x : xs) {
      FB fx = f(i++, x);
      if (detail::Stops<AK>::failed(fx)) return detail::Stops<AK>::template recast<std::vector<B>>(fx);
      values.push_back(detail::Stops<AK>::value(fx));
    }
    return Out(detail::Stops<AK>::wrap(std::move(values)));
  } else if constexpr (detail::IsWriterPair<AK>::value) {
    // The writer pair's combination is its monoid's on the logs and the pairing of the values:
    // the platform's loop (the logs right-nested, ending in mempty, beside the values in order).
    using W = typename detail::IsWriterPair<AK>::monoid;
    return Out(platform::traverseWriterPair<W, B>([&f, &i](auto&& x) -> FB { return f(i++, x); }, xs));
  } else {
    std::vector<FB> parts;
    for (auto&& x : xs) {
      parts.push_back(f(i++, x));
      if constexpr (detail::Stoppable<AK>) {
        if (detail::Stops<AK>::failed(parts.back()))
          return Out(detail::Stops<AK>::template recast<std::vector<B>>(parts.back()));
      }
    }
    if constexpr (detail::IsConst<AK>::value) {
      // Const's combination is its monoid's: the constants right-nested, ending in mempty.
      using X = typename detail::IsConst<AK>::monoid;
      std::vector<X> constants;
      constants.reserve(parts.size());
      for (const FB& p : parts) constants.push_back(p.getConst);
      return Out{platform::mconcatRight<X>(constants)};
    } else {
      // Combined from the last element; the lists are persistent while they are combined (a
      // cons shares the rest, where a vector would be copied at every element) and become
      // vectors once, at the end.
      auto acc = platform::Applicative<AK>::pure(platform::ConsList<B>{});
      for (std::size_t k = parts.size(); k-- > 0;)
        acc = platform::liftA2([](const B& b, const platform::ConsList<B>& bs) { return bs.cons(b); }, parts[k],
                               acc);
      return Out(platform::Functor<AK>::fmap([](const platform::ConsList<B>& bs) { return bs.toVector(); }, acc));
    }
  }
}

// The on-demand list of f(o, x0), f(o + 1, x1), ...: a lazy view (core/list.hpp) whose element
// is computed when first looked at, reading the list no further than that element. An lvalue
// list is read in place and must outlive the view.
template <class F, std::ranges::input_range R>
[[nodiscard]] auto imapListOff(platform::Int o, F f, R&& xs) {
  using A = detail::RangeValue<R>;
  using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
  auto w = detail::rangeWalk(std::forward<R>(xs), o);
  return platform::unfold<B>([w, f = std::move(f)]() mutable -> std::optional<B> {
    if (!w->atNext()) return std::nullopt;
    std::optional<B> b(f(w->index, w->current()));
    w->handedOut = true;
    return b;
  });
}

// f(o, x0, f(o + 1, x1, ... f(o + n - 1, x(n-1), z))). A step taking the accumulator as a
// `platform::Lazy<B>` gets the fold of the rest deferred, so the walk goes only as far as f
// forces it (an endless list ends the walk when f stops forcing); the deferred rests read an
// lvalue list in place, so it must outlive them. A step taking a plain B gets a loop from the
// last element.
template <class F, class B, std::ranges::input_range R>
[[nodiscard]] B ifoldrListOff(platform::Int o, F f, B z, R&& xs) {
  using A = detail::RangeValue<R>;
  if constexpr (!detail::takesLazyRest<F, B, platform::Int, A>) {
    std::vector<const A*> ptrs;
    std::vector<A> held;
    if constexpr (std::ranges::forward_range<R> && std::ranges::borrowed_range<R>) {
      for (const auto& x : xs) ptrs.push_back(&x);
    } else {
      for (auto&& x : xs) held.push_back(x);
      for (const auto& x : held) ptrs.push_back(&x);
    }
    for (std::size_t k = ptrs.size(); k-- > 0;)
      z = f(o + static_cast<platform::Int>(k), *ptrs[k], std::move(z));
    return z;
  } else {
    using V = std::views::all_t<R>;
    return detail::ifoldrWalk(detail::RangeWalk<V>(std::views::all(std::forward<R>(xs)), o),
                              std::move(f), std::move(z));
  }
}

// f(o + n - 1, ... f(o + 1, f(o, z, x0), x1) ..., x(n-1)), a loop: z is evaluated (`whnf`) before
// the first step and each accumulator after its step.
template <class F, class B, std::ranges::input_range R>
[[nodiscard]] B ifoldlPrimeListOff(platform::Int o, F f, B z, R&& xs) {
  (void)platform::whnf(z);
  platform::Int i = o;
  for (auto&& x : xs) {
    z = f(i++, std::move(z), x);
    (void)platform::whnf(z);
  }
  return z;
}

// f(o, x0) <> (f(o + 1, x1) <> (... <> mempty)), f's values computed in list order. Into the
// list and string monoids (whose combination is concatenation, so the nesting does not show)
// each value is appended as it comes, a loop.
template <class F, std::ranges::input_range R>
[[nodiscard]] auto ifoldMapListOff(platform::Int o, F f, R&& xs) {
  using A = detail::RangeValue<R>;
  using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
  platform::Int i = o;
  if constexpr (detail::ListMonoid<M>::value) {
    M out;
    for (auto&& x : xs) {
      M part = f(i++, x);
      if constexpr (requires { out += part; }) {
        out += part;
      } else {
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
      }
    }
    return out;
  } else {
    std::vector<M> parts;
    if constexpr (std::ranges::sized_range<R>) parts.reserve(static_cast<std::size_t>(std::ranges::size(xs)));
    for (auto&& x : xs) parts.push_back(f(i++, x));
    return detail::concatRight(parts);
  }
}

namespace detail {
// Left folds over a list from index o: z handed to the first step unevaluated; accumulators
// evaluated when `strict`.
template <bool strict, class F, class B, class R>
B ifoldlFrom(platform::Int o, F& f, B z, const R& xs) {
  platform::Int i = o;
  for (const auto& x : xs) {
    z = f(i++, std::move(z), x);
    if constexpr (strict) (void)platform::whnf(z);
  }
  return z;
}
// The right fold from the last element, each accumulator evaluated.
template <class F, class B, class A>
B ifoldrStrictFrom(platform::Int o, F& f, B z, std::span<const A> xs) {
  for (std::size_t k = xs.size(); k-- > 0;) {
    z = f(o + static_cast<platform::Int>(k), xs[k], std::move(z));
    (void)platform::whnf(z);
  }
  return z;
}
}  // namespace detail

// ---- Lists ------------------------------------------------------------------------------------

template <>
struct FunctorWithIndex<platform::ListK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto imap(F f, const std::vector<A>& xs) {
    std::vector<std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>> out;
    out.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) out.push_back(f(static_cast<platform::Int>(i), xs[i]));
    return out;
  }
};
template <>
struct FoldableWithIndex<platform::ListK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto ifoldMap(F f, const std::vector<A>& xs) {
    return ifoldMapListOff(0, std::move(f), xs);
  }
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const std::vector<A>& xs) {
    return ifoldrListOff(0, std::move(f), std::move(z), xs);
  }
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const std::vector<A>& xs) {
    return ifoldlPrimeListOff(0, std::move(f), std::move(z), xs);
  }
  // The defaults' values: ifoldl' from `mempty` (evaluated first, as the list's ifoldl' does).
  template <class F, class A>
  static auto ifoldMapPrime(F f, const std::vector<A>& xs) {
    using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    return ifoldlPrimeListOff(
        0, [&f](platform::Int i, M acc, const A& a) { return platform::mappend(acc, f(i, a)); },
        platform::mempty<M>(), xs);
  }
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const std::vector<A>& xs) {
    return detail::ifoldlFrom<false>(0, f, std::move(z), xs);
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const std::vector<A>& xs) {
    return detail::ifoldrStrictFrom<F, B, A>(0, f, std::move(z), xs);
  }
};
template <>
struct TraversableWithIndex<platform::ListK> {
  template <class F, class A>
  static auto itraverse(F f, const std::vector<A>& xs) {
    return itraverseListOff(0, std::move(f), xs);
  }
};

// ---- Held lists (ZipList's, NonEmpty's rest), which may be endless -------------------------

namespace detail {
// f(off + i, x_i) of an endless list, each when its position is first looked at.
template <class F, class A>
auto imapEndless(platform::Int off, F f, const platform::LazyList<A>& xs) {
  using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
  return platform::LazyList<B>::generate(
      [off, f = std::move(f), xs](std::size_t i) { return f(off + static_cast<platform::Int>(i), xs[i]); });
}

// The monoids whose own `mconcat` reads every value it is given, never stopping early: the list
// and string monoids, the short byte string's, and the right-nested one of `Traversed` and
// `Sequenced`.
template <class M>
struct ReadsEveryValue : ListMonoid<M> {};
template <>
struct ReadsEveryValue<platform::ShortByteString> : std::true_type {};
template <class AK, class X>
struct ReadsEveryValue<Traversed<AK, platform::Lazy<X>>> : std::true_type {};
template <class MK, class X>
struct ReadsEveryValue<Sequenced<MK, platform::Lazy<X>>> : std::true_type {};

// Whether a monoid has an `mconcat` of its own that may stop before the end of its input.
template <class M, class R>
concept MayStopEarly = !ReadsEveryValue<M>::value && requires(R& r) { platform::Monoid<M>::mconcat(r); };

// ifoldMap over a held list from index o: a finite one's values right-nested; an endless one's
// handed on demand to a monoid whose own mconcat may stop early, and otherwise (a combination
// that would never end) "<what>: endless list".
template <class F, class A>
auto ifoldMapHeld(platform::Int o, F& f, const platform::LazyList<A>& xs, std::string_view what) {
  using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
  if (xs.endless()) {
    auto values = imapListOff(o, [&f](platform::Int i, const A& a) { return f(i, a); }, xs);
    if constexpr (MayStopEarly<M, decltype(values)>) {
      return platform::Monoid<M>::mconcat(values);
    } else {
      (void)xs.vector(what);
    }
  }
  return ifoldMapListOff(o, f, xs.vector(what));
}
// ifoldr over a held list from index o: a step taking the rest deferred walks an endless list
// as far as it forces it; the deferred rests hold what they read (an endless list's shared
// elements, a finite one's copy, made once for the fold), so they may be read after the
// container is gone (a caller whose rests never outlive it reads a finite list in place:
// `ifoldrWithin`). A step taking a plain B needs the end, so an endless list raises
// "<what>: endless list".
template <class F, class B, class A>
B ifoldrHeld(platform::Int o, F f, B z, const platform::LazyList<A>& xs, std::string_view what) {
  if constexpr (takesLazyRest<F, B, platform::Int, A>) {
    if (xs.endless()) return ifoldrListOff(o, std::move(f), std::move(z), platform::LazyList<A>(xs));
    return ifoldrListOff(o, std::move(f), std::move(z), std::vector<A>(xs.vector()));
  } else {
    return ifoldrListOff(o, std::move(f), std::move(z), xs.vector(what));
  }
}
// itraverse over a held list from index o: an endless one is walked by an applicative whose
// failure stops the walk (`Nothing`, `Left`, the empty list), which ends at the first failure;
// any other (`Identity` too, which never fails) would never end, so "<what>: endless list".
template <class F, class A>
auto itraverseHeld(platform::Int o, F& f, const platform::LazyList<A>& xs, std::string_view what) {
  using FB = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
  using AK = platform::KindOf_t<FB>;
  if constexpr (MayFail<AK>) {
    if (xs.endless()) return itraverseListOff(o, [&f](platform::Int i, const A& a) { return f(i, a); }, xs);
  }
  return itraverseListOff(o, [&f](platform::Int i, const A& a) { return f(i, a); }, xs.vector(what));
}
}  // namespace detail

// ---- ZipList ----------------------------------------------------------------------------------

template <>
struct FunctorWithIndex<platform::ZipListK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto imap(F f, const platform::ZipList<A>& z) {
    using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    if (z.getZipList.endless()) return platform::ZipList<B>{detail::imapEndless(0, std::move(f), z.getZipList)};
    auto xs = FunctorWithIndex<platform::ListK>::imap(std::move(f), z.getZipList.vector());
    return platform::ZipList<B>{std::move(xs)};
  }
};
template <>
struct FoldableWithIndex<platform::ZipListK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto ifoldMap(F f, const platform::ZipList<A>& z) {
    return detail::ifoldMapHeld(0, f, z.getZipList, "ifold");
  }
  // The defaults' values over that ifoldMap: as the list's, but ifoldl' and ifoldMap' hand their
  // initial value to the first step unevaluated. The left folds and the strict right fold of an
  // endless list would never end: they raise "ifold: endless list".
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const platform::ZipList<A>& zl) {
    return detail::ifoldrHeld(0, std::move(f), std::move(z), zl.getZipList, "ifold");
  }
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const platform::ZipList<A>& zl) {
    return detail::ifoldlFrom<false>(0, f, std::move(z), zl.getZipList.vector("ifold"));
  }
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const platform::ZipList<A>& zl) {
    return detail::ifoldlFrom<true>(0, f, std::move(z), zl.getZipList.vector("ifold"));
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const platform::ZipList<A>& zl) {
    return detail::ifoldrStrictFrom<F, B, A>(0, f, std::move(z), zl.getZipList.vector("ifold"));
  }
  template <class F, class A>
  static auto ifoldMapPrime(F f, const platform::ZipList<A>& zl) {
    using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    auto step = [&f](platform::Int i, M acc, const A& a) { return platform::mappend(acc, f(i, a)); };
    return detail::ifoldlFrom<true>(0, step, platform::mempty<M>(), zl.getZipList.vector("ifold"));
  }
};
template <>
struct TraversableWithIndex<platform::ZipListK> {
  template <class F, class A>
  static auto itraverse(F f, const platform::ZipList<A>& z) {
    auto m = detail::itraverseHeld(0, f, z.getZipList, "itraverse");
    using AK = platform::KindOf_t<decltype(m)>;
    using B = typename platform::ValueOf_t<decltype(m)>::value_type;
    return platform::Functor<AK>::fmap(
        [](const std::vector<B>& bs) { return platform::ZipList<B>{bs}; }, m);
  }
};

// ---- NonEmpty: the head has index 0, the rest's elements 1, 2, ... ------------------------------

template <>
struct FunctorWithIndex<platform::NonEmptyK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto imap(F f, const platform::NonEmpty<A>& ne) {
    using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    B h = f(0, ne.head());
    if (ne.endless()) return platform::NonEmpty<B>::withRest(std::move(h), detail::imapEndless(1, std::move(f), ne.rest()));
    std::vector<B> t;
    t.reserve(ne.size() - 1);
    platform::Int i = 1;
    for (const A& x : ne.tail()) t.push_back(f(i++, x));
    return platform::NonEmpty<B>(std::move(h), std::move(t));
  }
};
template <>
struct FoldableWithIndex<platform::NonEmptyK> {
  using index_type = platform::Int;
  // f(0, head) <> the rest's combination; an endless rest as the ZipList's.
  template <class F, class A>
  static auto ifoldMap(F f, const platform::NonEmpty<A>& ne) {
    using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    if (ne.endless()) {
      // The whole list on demand, head first, for a monoid whose own mconcat may stop early.
      auto whole = platform::LazyList<A>::generate(
          [ne](std::size_t i) -> A { return i == 0 ? A(ne.head()) : A(ne.rest()[i - 1]); });
      return detail::ifoldMapHeld(0, f, whole, "NonEmpty");
    } else {
      M first = f(0, ne.head());
      return platform::mappend(first, ifoldMapListOff(1, f, ne.tail()));
    }
  }
  // f(0, head, the rest's fold); a step taking the rest deferred walks an endless rest as far as
  // it forces it.
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const platform::NonEmpty<A>& ne) {
    if constexpr (detail::takesLazyRest<F, B, platform::Int, A>) {
      if (ne.endless()) {
        auto step = std::make_shared<F>(std::move(f));
        platform::Lazy<B> rest([step, z, more = ne.rest()] {
          return detail::ifoldrHeld(1, [step](platform::Int i, const A& a, const platform::Lazy<B>& r) { return (*step)(i, a, r); },
                                    z, more, "NonEmpty");
        });
        return (*step)(0, ne.head(), rest);
      }
    }
    return ifoldrListOff(0, std::move(f), std::move(z), ne.toList());
  }
  // The head's step first, on z unevaluated; then the tail's, each accumulator evaluated.
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const platform::NonEmpty<A>& ne) {
    B acc = f(0, std::move(z), ne.head());
    return ifoldlPrimeListOff(1, std::move(f), std::move(acc), ne.tail());
  }
  template <class F, class A>
  static auto ifoldMapPrime(F f, const platform::NonEmpty<A>& ne) {
    using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    return ifoldlPrime([&f](platform::Int i, M acc, const A& a) { return platform::mappend(acc, f(i, a)); },
                       platform::mempty<M>(), ne);
  }
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const platform::NonEmpty<A>& ne) {
    return detail::ifoldlFrom<false>(0, f, std::move(z), ne.toList());
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const platform::NonEmpty<A>& ne) {
    return detail::ifoldrStrictFrom<F, B, A>(0, f, std::move(z), ne.toList());
  }
};
template <>
struct TraversableWithIndex<platform::NonEmptyK> {
  template <class F, class A>
  static auto itraverse(F f, const platform::NonEmpty<A>& ne) {
    using FB = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    FB head = f(0, ne.head());
    if constexpr (detail::Stoppable<AK>) {
      if (detail::Stops<AK>::failed(head))
        return detail::Stops<AK>::template recast<platform::NonEmpty<B>>(head);
    }
    return platform::liftA2([](const B& h, const std::vector<B>& t) { return platform::NonEmpty<B>(h, t); },
                            head, detail::itraverseHeld(1, f, ne.rest(), "NonEmpty"));
  }
};
template <>
struct Foldable1WithIndex<platform::NonEmptyK> {
  // f(0, x0) <> (f(1, x1) <> (... <> f(n, xn))), f's values computed in order.
  template <class F, class A>
  static auto ifoldMap1(F f, const platform::NonEmpty<A>& ne) {
    using S = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    const auto& xs = ne.toList();
    std::vector<S> parts;
    parts.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) parts.push_back(f(static_cast<platform::Int>(i), xs[i]));
    S acc = parts.back();
    for (std::size_t k = parts.size() - 1; k-- > 0;) acc = platform::append(parts[k], acc);
    return acc;
  }
  template <class F, class A>
  static auto ifoldMap1Prime(F f, const platform::NonEmpty<A>& ne) {
    using S = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    S acc = f(0, ne.head());
    (void)platform::whnf(acc);
    return ifoldlPrimeListOff(
        1, [&f](platform::Int i, S b, const A& a) { return platform::append(b, f(i, a)); }, std::move(acc),
        ne.tail());
  }
  // A g taking the rest deferred walks an endless list as far as it forces it (there is no last
  // element, so f is never called); any other needs the end ("NonEmpty: endless list").
  template <class F, class G, class A>
  static auto ifoldrMap1(F f, G g, const platform::NonEmpty<A>& ne) {
    using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    if constexpr (detail::takesLazyRest<G, B, platform::Int, A>) {
      if (ne.endless()) {
        // g at position k with the fold from k + 1 deferred.
        return platform::lazyFoldrToEnd<B>(
            platform::IndexWalk{},
            [g = std::move(g), head = ne.head(), more = ne.rest()](
                std::size_t k, const platform::Lazy<B>& rest) mutable -> B {
              if (k == 0) return g(0, head, rest);
              return g(static_cast<platform::Int>(k), more[k - 1], rest);
            });
      }
    }
    return detail::foldrMap1Pairs<false>(f, g, pairs(ne));
  }
  template <class F, class G, class A>
  static auto ifoldlMap1Prime(F f, G g, const platform::NonEmpty<A>& ne) {
    using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    B acc = f(0, ne.head());
    (void)platform::whnf(acc);
    return ifoldlPrimeListOff(1, std::move(g), std::move(acc), ne.tail());
  }
  // The defaults' values: ifoldlMap1 without evaluating accumulators, ifoldrMap1' from the last
  // element with each evaluated.
  template <class F, class G, class A>
  static auto ifoldlMap1(F f, G g, const platform::NonEmpty<A>& ne) {
    return detail::foldlMap1Pairs<false>(f, g, pairs(ne));
  }
  template <class F, class G, class A>
  static auto ifoldrMap1Prime(F f, G g, const platform::NonEmpty<A>& ne) {
    return detail::foldrMap1Pairs<true>(f, g, pairs(ne));
  }

 private:
  template <class A>
  static std::vector<std::pair<platform::Int, A>> pairs(const platform::NonEmpty<A>& ne) {
    std::vector<std::pair<platform::Int, A>> v;
    v.reserve(ne.size());
    platform::Int i = 0;
    for (const A& x : ne) v.emplace_back(i++, x);
    return v;
  }
};

// ---- Right folds whose rests stay inside the call ---------------------------------------------

namespace detail {
// ifoldr for a caller that forces or drops every rest before it returns (the searches and
// iconcatMap), so that no rest outlives the container: a finite held list (a ZipList's, a
// NonEmpty's) is read in place, where the record's ifoldr copies it once for rests that may be
// read after the container is gone. The values and the steps are the record's ifoldr's; every
// other container, an endless held list (whose rests share its elements) and a step taking a
// plain B take the record's ifoldr itself.
template <class F, class B, class T>
B ifoldrWithin(F f, B z, const T& c) {
  return withindex::ifoldr(std::move(f), std::move(z), c);
}
template <class F, class B, class A>
B ifoldrWithin(F f, B z, const platform::ZipList<A>& zl) {
  if constexpr (takesLazyRest<F, B, platform::Int, A>) {
    const platform::LazyList<A>& xs = zl.getZipList;
    if (!xs.endless()) return ifoldrListOff(0, std::move(f), std::move(z), xs.vector());
  }
  return withindex::ifoldr(std::move(f), std::move(z), zl);
}
template <class F, class B, class A>
B ifoldrWithin(F f, B z, const platform::NonEmpty<A>& ne) {
  if constexpr (takesLazyRest<F, B, platform::Int, A>) {
    if (!ne.endless())
      return ifoldrListOff(0, std::move(f), std::move(z),
                           std::ranges::subrange(ne.begin(), ne.end()));
  }
  return withindex::ifoldr(std::move(f), std::move(z), ne);
}
}  // namespace detail

}  // namespace withindex
}  // namespace foundry
