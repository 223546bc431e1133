// keyedwalk/detail/core.hpp: the indexed interfaces, their front doors and defaults, and the
// helper types, for WithIndex.hpp; not to be included directly.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/base.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/array.hpp>
#include <platform/memory/counted.hpp>

namespace foundry {
namespace withindex {

// ---- The interfaces ------------------------------------------------------------------------

// The implementation records, specialised per container tag K (see WithIndex.hpp).
template <class K>
struct FunctorWithIndex;
template <class K>
struct FoldableWithIndex;
template <class K>
struct TraversableWithIndex;
template <class K>
struct Foldable1WithIndex;

// The tag of a container type: its `platform::KindOf` tag; arrays by their index type
// (`platform::ArrayOfK<I>`), as constructors of their elements.
template <class T>
struct ContainerKind {
  using type = platform::KindOf_t<T>;
};
template <class I, class E>
struct ContainerKind<platform::Array<I, E>> {
  using type = platform::ArrayOfK<I>;
};
template <class T>
using KindOf_t = typename ContainerKind<std::decay_t<T>>::type;
template <class T>
using ValueOf_t = platform::ValueOf_t<T>;

template <class K>
concept IsFunctorWithIndex =
    platform::IsFunctor<K> && requires { typename FunctorWithIndex<K>::index_type; };
template <class K>
concept IsFoldableWithIndex =
    platform::IsFoldable<K> && requires { typename FoldableWithIndex<K>::index_type; };
template <class K>
concept IsTraversableWithIndex =
    IsFunctorWithIndex<K> && IsFoldableWithIndex<K> && platform::IsTraversable<K> &&
    requires { sizeof(TraversableWithIndex<K>); } &&
    std::same_as<typename FunctorWithIndex<K>::index_type, typename FoldableWithIndex<K>::index_type>;
template <class K>
concept IsFoldable1WithIndex = platform::IsFoldable1<K> && IsFoldableWithIndex<K> &&
                               requires { sizeof(Foldable1WithIndex<K>); };

namespace detail {
template <class K>
struct IndexOf {
  using type = typename FoldableWithIndex<K>::index_type;
};
template <class K>
  requires IsFunctorWithIndex<K>
struct IndexOf<K> {
  using type = typename FunctorWithIndex<K>::index_type;
};
}  // namespace detail
// The index type of the tag's implementations.
template <class K>
using Index_t = typename detail::IndexOf<K>::type;

// The result type of f at an index and an element of a container of tag K.
template <class F, class K, class A>
using IndexedResult =
    std::decay_t<std::invoke_result_t<F&, const Index_t<K>&, const A&>>;

// ---- Helper types ----------------------------------------------------------------------------

// A strict optional value: `SJust` evaluates its field (`platform::whnf`) when it is built.
template <class A>
class SMaybe {
 public:
  [[nodiscard]] static SMaybe SNothing() { return SMaybe(); }
  [[nodiscard]] static SMaybe SJust(A a) {
    (void)platform::whnf(a);
    return SMaybe(std::move(a));
  }
  [[nodiscard]] bool isSJust() const noexcept { return v_.has_value(); }
  [[nodiscard]] const A& fromSJust() const { return *v_; }

 private:
  SMaybe() = default;
  explicit SMaybe(A a) : v_(std::move(a)) {}
  std::optional<A> v_;
};

// The applicative that numbers elements left to right: a function from the current position to
// the next position and a computation of AK.
template <class AK, class A>
struct Indexing {
  std::function<std::pair<platform::Int, platform::Of<AK, A>>(platform::Int)> runIndexing;
};
template <class AK>
struct IndexingK {
  template <class A>
  using of = Indexing<AK, A>;
};

// The monoid that sequences the effects of applicative computations (`*>`), keeping the right
// operand's value; its unit's value raises "Traversed: value used" when forced, so it exists for
// values that are deferred (`Traversed<AK, platform::Lazy<X>>`).
template <class AK, class A>
struct Traversed {
  platform::Of<AK, A> getTraversed;
};
// As `Traversed`, for monads (`>>`); "Sequenced: value used".
template <class MK, class A>
struct Sequenced {
  platform::Of<MK, A> getSequenced;
};

// The semigroup of functions from an optional value: (u <> v)(o) = u(Just(v(o))).
template <class B>
struct FromMaybe {
  std::function<B(const std::optional<B>&)> appFromMaybe;
};

// The failing values of the units of `Traversed` and `Sequenced`.
[[noreturn]] void traversedValueUsed();
[[noreturn]] void sequencedValueUsed();

namespace detail {
// x0 <> (x1 <> (... <> (xn <> unit))).
template <class R, class T>
T concatFromRight(const R& xs, T unit) {
  std::vector<T> v(std::begin(xs), std::end(xs));
  for (std::size_t k = v.size(); k-- > 0;) unit = platform::append(v[k], unit);
  return unit;
}

// The (index, element) pairs of a fold in its order, gathered through a record's `ifoldMap` (or
// `ifoldMap1`): a catenable sequence whose combination is one node, walked with a stack of its
// own when it is read.
template <class I, class A>
class Visits {
 public:
  Visits() = default;
  static Visits one(const I& i, const A& a) {
    return Visits(platform::makeCounted<Node>(std::pair<I, A>(i, a), nullptr, nullptr));
  }
  static Visits cat(const Visits& a, const Visits& b) {
    if (!a.root_) return b;
    if (!b.root_) return a;
    return Visits(platform::makeCounted<Node>(std::nullopt, a.root_, b.root_));
  }
  [[nodiscard]] std::vector<std::pair<I, A>> flatten() const {
    std::vector<std::pair<I, A>> out;
    std::vector<const Node*> todo;
    if (root_) todo.push_back(root_.get());
    while (!todo.empty()) {
      const Node* n = todo.back();
      todo.pop_back();
      if (n->leaf) {
        out.push_back(*n->leaf);
        continue;
      }
      todo.push_back(n->right.get());
      todo.push_back(n->left.get());
    }
    return out;
  }

 private:
  struct Node : platform::Counted {
    Node(std::optional<std::pair<I, A>> l, platform::Ref<Node> a, platform::Ref<Node> b)
        : leaf(std::move(l)), left(std::move(a)), right(std::move(b)) {}
    std::optional<std::pair<I, A>> leaf;
    platform::Ref<Node> left, right;
  };
  explicit Visits(platform::Ref<Node> r) : root_(std::move(r)) {}
  platform::Ref<Node> root_;
};
}  // namespace detail

}  // namespace withindex

namespace platform {
template <class AK, class A>
struct KindOf<withindex::Indexing<AK, A>> {
  using type = withindex::IndexingK<AK>;
  using value = A;
};
template <class AK>
struct Functor<withindex::IndexingK<AK>> {
  template <class F, class A>
  static auto fmap(F h, const withindex::Indexing<AK, A>& x) {
    using B = ResultOf<F, A>;
    return withindex::Indexing<AK, B>{[h = std::move(h), x](Int i) {
      auto [j, m] = x.runIndexing(i);
      return std::pair<Int, Of<AK, B>>(j, Functor<AK>::fmap(h, m));
    }};
  }
};
template <class AK>
  requires IsApplicative<AK>
struct Applicative<withindex::IndexingK<AK>> {
  // The position does not advance.
  template <class A>
  static auto pure(A&& a) {
    using V = std::decay_t<A>;
    return withindex::Indexing<AK, V>{[v = V(std::forward<A>(a))](Int i) {
      return std::pair<Int, Of<AK, V>>(i, Applicative<AK>::pure(v));
    }};
  }
  // The left operand at i gives (j, x), the right one at j gives (k, y): (k, liftA2 h x y).
  template <class F, class A, class B>
  static auto liftA2(F h, const withindex::Indexing<AK, A>& x, const withindex::Indexing<AK, B>& y) {
    using C = ResultOf<F, A, B>;
    return withindex::Indexing<AK, C>{[h = std::move(h), x, y](Int i) {
      auto [j, mx] = x.runIndexing(i);
      auto [k, my] = y.runIndexing(j);
      return std::pair<Int, Of<AK, C>>(k, platform::liftA2(h, mx, my));
    }};
  }
};

template <class AK, class A>
struct Semigroup<withindex::Traversed<AK, A>> {
  static withindex::Traversed<AK, A> append(const withindex::Traversed<AK, A>& x,
                                            const withindex::Traversed<AK, A>& y) {
    return {platform::then(x.getTraversed, y.getTraversed)};
  }
};
template <class AK, class X>
struct Monoid<withindex::Traversed<AK, Lazy<X>>> {
  static withindex::Traversed<AK, Lazy<X>> mempty() {
    static const Lazy<X> used([]() -> X { withindex::traversedValueUsed(); });
    return {Applicative<AK>::pure(used)};
  }
  // The right-nested combination ending in mempty: the value is mempty's.
  template <class R>
  static withindex::Traversed<AK, Lazy<X>> mconcat(const R& xs) {
    return withindex::detail::concatFromRight(xs, mempty());
  }
};
template <class MK, class A>
struct Semigroup<withindex::Sequenced<MK, A>> {
  static withindex::Sequenced<MK, A> append(const withindex::Sequenced<MK, A>& x,
                                            const withindex::Sequenced<MK, A>& y) {
    auto n = y.getSequenced;
    return {Monad<MK>::bind(x.getSequenced, [n](const auto&) { return n; })};
  }
};
template <class MK, class X>
struct Monoid<withindex::Sequenced<MK, Lazy<X>>> {
  static withindex::Sequenced<MK, Lazy<X>> mempty() {
    static const Lazy<X> used([]() -> X { withindex::sequencedValueUsed(); });
    return {Applicative<MK>::pure(used)};
  }
  template <class R>
  static withindex::Sequenced<MK, Lazy<X>> mconcat(const R& xs) {
    return withindex::detail::concatFromRight(xs, mempty());
  }
};
template <class B>
struct Semigroup<withindex::FromMaybe<B>> {
  static withindex::FromMaybe<B> append(const withindex::FromMaybe<B>& u,
                                        const withindex::FromMaybe<B>& v) {
    return {[u, v](const std::optional<B>& o) {
      return u.appFromMaybe(std::optional<B>(v.appFromMaybe(o)));
    }};
  }
};
template <class I, class A>
struct Semigroup<withindex::detail::Visits<I, A>> {
  static withindex::detail::Visits<I, A> append(const withindex::detail::Visits<I, A>& a,
                                                const withindex::detail::Visits<I, A>& b) {
    return withindex::detail::Visits<I, A>::cat(a, b);
  }
};
template <class I, class A>
struct Monoid<withindex::detail::Visits<I, A>> {
  static withindex::detail::Visits<I, A> mempty() { return {}; }
};
}  // namespace platform

namespace withindex {

namespace detail {
// Whether a computation of the applicative AK has failed in a way that absorbs every later
// combination (`Nothing`, `Left`, the empty list), and the same failure at another value type:
// traversals stop there, calling the caller's function for no later element. The applicatives
// whose computations are a value or such a failure (`Identity`, `Maybe`, `Either`) also give
// that value (`value`) and make a computation of one (`wrap`), so that traversals gather the
// values in a loop instead of combining a growing list at every element.
template <class AK>
struct Stops {
  template <class X>
  static bool failed(const X&) noexcept {
    return false;
  }
};
template <>
struct Stops<platform::IdentityK> {
  template <class X>
  static bool failed(const platform::Identity<X>&) noexcept {
    return false;
  }
  template <class T, class X>
  static platform::Identity<T> recast(const platform::Identity<X>&) {
    FOUNDRY_UNREACHABLE("an Identity computation does not fail");
  }
  template <class X>
  static const X& value(const platform::Identity<X>& x) noexcept {
    return x.value;
  }
  template <class T>
  static platform::Identity<T> wrap(T t) {
    return {std::move(t)};
  }
};
template <>
struct Stops<platform::MaybeK> {
  template <class X>
  static bool failed(const std::optional<X>& x) noexcept {
    return !x.has_value();
  }
  template <class T, class X>
  static std::optional<T> recast(const std::optional<X>&) {
    return std::nullopt;
  }
  template <class X>
  static const X& value(const std::optional<X>& x) noexcept {
    return *x;
  }
  template <class T>
  static std::optional<T> wrap(T t) {
    return std::optional<T>(std::move(t));
  }
};
template <class L>
struct Stops<platform::EitherK<L>> {
  template <class X>
  static bool failed(const platform::Either<L, X>& x) noexcept {
    return x.isLeft();
  }
  template <class T, class X>
  static platform::Either<L, T> recast(const platform::Either<L, X>& x) {
    return platform::Left(x.fromLeft());
  }
  template <class X>
  static const X& value(const platform::Either<L, X>& x) noexcept {
    return x.fromRight();
  }
  template <class T>
  static platform::Either<L, T> wrap(T t) {
    return platform::Right(std::move(t));
  }
};
template <>
struct Stops<platform::ListK> {
  template <class X>
  static bool failed(const std::vector<X>& x) noexcept {
    return x.empty();
  }
  template <class T, class X>
  static std::vector<T> recast(const std::vector<X>&) {
    return {};
  }
};

template <class AK>
concept Stoppable = requires(const platform::Of<AK, int>& x) { Stops<AK>::template recast<int>(x); };
template <class AK>
concept Peelable = Stoppable<AK> && requires(const platform::Of<AK, int>& x) { Stops<AK>::value(x); };
// The applicatives whose computations may fail absorbingly (all the stoppable ones but Identity).
template <class AK>
concept MayFail = Stoppable<AK> && !std::is_same_v<AK, platform::IdentityK>;

// f's computations over a container in its order, gathered in `parts` through the container's
// lazy right fold (`foldr(step, z)`, its step given each index, element and the deferred rest),
// whose rests a loop forces in turn: the walk ends at the first computation that fails
// absorbingly, which is then the last part. True when none failed.
template <class FB>
struct Gathered {
  std::optional<platform::Lazy<Gathered>> rest;
};
template <class AK, class FB, class F, class Foldr>
bool gatherParts(F& f, const Foldr& foldr, std::vector<FB>& parts) {
  using G = Gathered<FB>;
  bool failed = false;
  G r = foldr(
      [&f, &parts, &failed](const auto& i, const auto& a, const platform::Lazy<G>& rest) -> G {
        parts.push_back(f(i, a));
        if (Stops<AK>::failed(parts.back())) {
          failed = true;
          return G{};
        }
        return G{rest};
      },
      G{});
  while (r.rest) {
    G next = r.rest->force();
    r = std::move(next);
  }
  return !failed;
}

// Whether a right-fold step takes the fold of the rest deferred (a `Lazy<B>`) rather than as a
// plain B.
template <class F, class B, class... Pre>
inline constexpr bool takesLazyRest = !std::is_invocable_v<F&, const Pre&..., B>;

// The right fold of f over pairs: with a lazy step, the rest deferred (`platform::lazyFoldr`, a
// force nesting on the growing stack); otherwise a loop from the last pair.
template <class F, class B, class I, class A>
B foldrPairs(F f, B z, std::vector<std::pair<I, A>> v) {
  if constexpr (!takesLazyRest<F, B, I, A>) {
    for (std::size_t k = v.size(); k-- > 0;) z = f(v[k].first, v[k].second, std::move(z));
    return z;
  } else {
    std::size_t n = v.size();
    return platform::lazyFoldr(
        platform::IndexWalk{n},
        [v = std::move(v), f = std::move(f)](std::size_t k, const platform::Lazy<B>& rest) mutable
            -> B { return f(v[k].first, v[k].second, rest); },
        std::move(z));
  }
}
// The left fold f(... f(f(z, x0), x1) ..., xn) of the pairs, each accumulator evaluated when
// `strict`; z handed to the first step unevaluated.
template <bool strict, class F, class B, class I, class A>
B foldlPairs(F& f, B z, const std::vector<std::pair<I, A>>& v) {
  for (const auto& [i, a] : v) {
    z = f(i, std::move(z), a);
    if constexpr (strict) (void)platform::whnf(z);
  }
  return z;
}
// The right fold from the last pair, each accumulator evaluated.
template <class F, class B, class I, class A>
B foldrPairsStrict(F& f, B z, const std::vector<std::pair<I, A>>& v) {
  for (std::size_t k = v.size(); k-- > 0;) {
    z = f(v[k].first, v[k].second, std::move(z));
    (void)platform::whnf(z);
  }
  return z;
}
}  // namespace detail

// ---- Front doors (the operation accessors) and defaults --------------------------------------

template <class F, class T>
auto itraverse(F f, const T& c);
template <class F, class T>
auto ifoldMap(F f, const T& c);
template <class F, class B, class T>
B ifoldr(F f, B z, const T& c);
template <class F, class B, class T>
B ifoldl(F f, B z, const T& c);
template <class F, class B, class T>
B ifoldrPrime(F f, B z, const T& c);
template <class F, class B, class T>
B ifoldlPrime(F f, B z, const T& c);

// The record's `itraverse` with the `Identity` applicative: the container of f's values.
template <class F, class T>
auto imapDefault(F f, const T& c) {
  using K = KindOf_t<T>;
  using A = ValueOf_t<T>;
  using B = IndexedResult<F, K, A>;
  return withindex::itraverse(
             [&f](const Index_t<K>& i, const A& a) { return platform::Identity<B>{f(i, a)}; }, c)
      .value;
}
// The record's `itraverse` with the `Const` applicative over f's monoid: f's values combined in
// the container's order.
template <class F, class T>
auto ifoldMapDefault(F f, const T& c) {
  using K = KindOf_t<T>;
  using A = ValueOf_t<T>;
  using M = IndexedResult<F, K, A>;
  return withindex::itraverse(
             [&f](const Index_t<K>& i, const A& a) {
               return platform::Const<M, platform::Unit>{f(i, a)};
             },
             c)
      .getConst;
}

// imap(f, c): the container of f(i, a) at each element a with index i, same shape.
template <class F, class T>
auto imap(F f, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { FunctorWithIndex<K>::imap(f, c); }) {
    return FunctorWithIndex<K>::imap(std::move(f), c);
  } else {
    return imapDefault(std::move(f), c);
  }
}

// ifoldMap(f, c): f(i, a) combined with the monoid of f's results in the container's order
// (`mempty` for no element).
template <class F, class T>
auto ifoldMap(F f, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { FoldableWithIndex<K>::ifoldMap(f, c); }) {
    return FoldableWithIndex<K>::ifoldMap(std::move(f), c);
  } else {
    return ifoldMapDefault(std::move(f), c);
  }
}

namespace detail {
// The pairs of the container in order, through its ifoldMap.
template <class T>
auto visitsByFoldMap(const T& c) {
  using K = KindOf_t<T>;
  using I = Index_t<K>;
  using A = ValueOf_t<T>;
  return withindex::ifoldMap([](const I& i, const A& a) { return Visits<I, A>::one(i, a); }, c)
      .flatten();
}
// Through its ifoldr (a loop from the last element) and its ifoldl.
template <class T>
auto visitsByFoldr(const T& c) {
  using K = KindOf_t<T>;
  using I = Index_t<K>;
  using A = ValueOf_t<T>;
  using V = std::vector<std::pair<I, A>>;
  V v = withindex::ifoldr(
      [](const I& i, const A& a, V acc) {
        acc.emplace_back(i, a);
        return acc;
      },
      V{}, c);
  return V(v.rbegin(), v.rend());
}
template <class T>
auto visitsByFoldl(const T& c) {
  using K = KindOf_t<T>;
  using I = Index_t<K>;
  using A = ValueOf_t<T>;
  using V = std::vector<std::pair<I, A>>;
  return withindex::ifoldl(
      [](const I& i, V acc, const A& a) {
        acc.emplace_back(i, a);
        return acc;
      },
      V{}, c);
}
}  // namespace detail

// ifoldMapPrime(f, c) (`ifoldMap'`): the same value, accumulated from the left with each partial
// combination evaluated. Default: the record's ifoldl' from `mempty`.
template <class F, class T>
auto ifoldMapPrime(F f, const T& c) {
  using K = KindOf_t<T>;
  using A = ValueOf_t<T>;
  using M = IndexedResult<F, K, A>;
  if constexpr (requires { FoldableWithIndex<K>::ifoldMapPrime(f, c); }) {
    return FoldableWithIndex<K>::ifoldMapPrime(std::move(f), c);
  } else {
    return withindex::ifoldlPrime(
        [&f](const Index_t<K>& i, M acc, const A& a) { return platform::mappend(acc, f(i, a)); },
        platform::mempty<M>(), c);
  }
}

// ifoldr(f, z, c): f(i0, a0, f(i1, a1, ... f(in, an, z))). A step taking the accumulator as a
// `platform::Lazy<B>` gets the fold of the rest deferred (computed only if it forces it); a step
// taking a plain B gets a loop from the last element. Default: through the record's ifoldMap.
template <class F, class B, class T>
B ifoldr(F f, B z, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { FoldableWithIndex<K>::ifoldr(f, z, c); }) {
    return FoldableWithIndex<K>::ifoldr(std::move(f), std::move(z), c);
  } else {
    return detail::foldrPairs(std::move(f), std::move(z), detail::visitsByFoldMap(c));
  }
}
// ifoldl(f, z, c): f(in, ... f(i1, f(i0, z, a0), a1) ..., an), no accumulator evaluated. Default:
// through the record's ifoldMap.
template <class F, class B, class T>
B ifoldl(F f, B z, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { FoldableWithIndex<K>::ifoldl(f, z, c); }) {
    return FoldableWithIndex<K>::ifoldl(std::move(f), std::move(z), c);
  } else {
    return detail::foldlPairs<false>(f, std::move(z), detail::visitsByFoldMap(c));
  }
}
// ifoldrPrime(f, z, c) (`ifoldr'`): the ifoldr value computed from the last element, each
// accumulator evaluated before it is passed on. Default: through the record's ifoldl.
template <class F, class B, class T>
B ifoldrPrime(F f, B z, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { FoldableWithIndex<K>::ifoldrPrime(f, z, c); }) {
    return FoldableWithIndex<K>::ifoldrPrime(std::move(f), std::move(z), c);
  } else {
    return detail::foldrPairsStrict(f, std::move(z), detail::visitsByFoldl(c));
  }
}
// ifoldlPrime(f, z, c) (`ifoldl'`): the ifoldl value computed from the first element, each
// accumulator evaluated. Default: through the record's ifoldr; z is handed to the first step
// unevaluated.
template <class F, class B, class T>
B ifoldlPrime(F f, B z, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { FoldableWithIndex<K>::ifoldlPrime(f, z, c); }) {
    return FoldableWithIndex<K>::ifoldlPrime(std::move(f), std::move(z), c);
  } else {
    return detail::foldlPairs<true>(f, std::move(z), detail::visitsByFoldr(c));
  }
}

// itraverse(f, c): runs f(i, a) (a computation of the applicative its result is) in the
// container's order and gives the container of their values. Default (index `Int`): the
// `Traversable` traversal with the `Indexing` applicative, numbering elements from 0.
template <class F, class T>
auto itraverse(F f, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { TraversableWithIndex<K>::itraverse(f, c); }) {
    return TraversableWithIndex<K>::itraverse(std::move(f), c);
  } else {
    static_assert(std::is_same_v<Index_t<K>, platform::Int>,
                  "the default itraverse numbers elements: its index type is Int");
    using A = ValueOf_t<T>;
    using FB = IndexedResult<F, K, A>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    auto run = platform::Traversable<K>::template traverse<IndexingK<AK>>(
        [&f](const A& a) {
          return Indexing<AK, B>{[&f, a](platform::Int i) {
            return std::pair<platform::Int, platform::Of<AK, B>>(i + 1, f(i, a));
          }};
        },
        c);
    return run.runIndexing(0).second;
  }
}

// ---- Foldable1WithIndex ------------------------------------------------------------------------

template <class F, class G, class T>
auto ifoldrMap1(F f, G g, const T& c);
template <class F, class T>
auto ifoldMap1(F f, const T& c);
template <class F, class G, class T>
auto ifoldlMap1(F f, G g, const T& c);

namespace detail {
template <class T>
auto visitsByFoldMap1(const T& c) {
  using K = KindOf_t<T>;
  using I = Index_t<K>;
  using A = ValueOf_t<T>;
  return withindex::ifoldMap1([](const I& i, const A& a) { return Visits<I, A>::one(i, a); }, c)
      .flatten();
}
// f at the last pair, then g(i, a, accumulator) from the one before it to the first: the rest
// deferred for a lazy g (`platform::lazyFoldr`), a loop otherwise; each accumulator evaluated when
// `strict`. The pairs are the fold's own: a lazy g's rests hold them (moved in, never copied
// again as the step moves into the fold's state).
template <bool strict, class F, class G, class I, class A>
auto foldrMap1Pairs(F& f, G& g, std::vector<std::pair<I, A>> v) {
  using B = std::decay_t<std::invoke_result_t<F&, const I&, const A&>>;
  if constexpr (!takesLazyRest<G, B, I, A>) {
    B acc = f(v.back().first, v.back().second);
    if constexpr (strict) (void)platform::whnf(acc);
    for (std::size_t k = v.size() - 1; k-- > 0;) {
      acc = g(v[k].first, v[k].second, std::move(acc));
      if constexpr (strict) (void)platform::whnf(acc);
    }
    return acc;
  } else {
    // The last pair's step is f's, which ends the fold.
    const std::size_t n = v.size();
    return platform::lazyFoldrToEnd<B>(
        platform::IndexWalk{n},
        [v = std::move(v), f, g](std::size_t k, const platform::Lazy<B>& rest) mutable -> B {
          const auto& p = v[k];
          if (k + 1 == v.size()) return f(p.first, p.second);
          return g(p.first, p.second, rest);
        });
  }
}
// f at the first pair, then g(i, accumulator, a) to the last; each accumulator evaluated when
// `strict`.
template <bool strict, class F, class G, class I, class A>
auto foldlMap1Pairs(F& f, G& g, const std::vector<std::pair<I, A>>& v) {
  using B = std::decay_t<std::invoke_result_t<F&, const I&, const A&>>;
  B acc = f(v.front().first, v.front().second);
  if constexpr (strict) (void)platform::whnf(acc);
  for (std::size_t k = 1; k < v.size(); ++k) {
    acc = g(v[k].first, std::move(acc), v[k].second);
    if constexpr (strict) (void)platform::whnf(acc);
  }
  return acc;
}
}  // namespace detail

// ifoldMap1(f, c): f's values combined with their semigroup's `append` in the container's order.
// Default: the record's ifoldrMap1 with f and f(i, a) <> b.
template <class F, class T>
auto ifoldMap1(F f, const T& c) {
  using K = KindOf_t<T>;
  using A = ValueOf_t<T>;
  using S = IndexedResult<F, K, A>;
  if constexpr (requires { Foldable1WithIndex<K>::ifoldMap1(f, c); }) {
    return Foldable1WithIndex<K>::ifoldMap1(std::move(f), c);
  } else {
    return withindex::ifoldrMap1(
        f, [&f](const Index_t<K>& i, const A& a, S b) { return platform::append(f(i, a), b); }, c);
  }
}
// ifoldMap1Prime(f, c) (`ifoldMap1'`): the same, accumulated from the left, each partial
// combination evaluated. Default: the record's ifoldlMap1' with f and b <> f(i, a).
template <class F, class G, class T>
auto ifoldlMap1Prime(F f, G g, const T& c);
template <class F, class T>
auto ifoldMap1Prime(F f, const T& c) {
  using K = KindOf_t<T>;
  using A = ValueOf_t<T>;
  using S = IndexedResult<F, K, A>;
  if constexpr (requires { Foldable1WithIndex<K>::ifoldMap1Prime(f, c); }) {
    return Foldable1WithIndex<K>::ifoldMap1Prime(std::move(f), c);
  } else {
    return withindex::ifoldlMap1Prime(
        f, [&f](const Index_t<K>& i, S b, const A& a) { return platform::append(b, f(i, a)); }, c);
  }
}
// ifoldrMap1(f, g, c): g(i0, a0, g(i1, a1, ... f(in, an))): f at the last element, g at each
// before it. A g taking its accumulator as a `platform::Lazy<B>` gets it deferred. Default:
// through the record's ifoldMap1.
template <class F, class G, class T>
auto ifoldrMap1(F f, G g, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { Foldable1WithIndex<K>::ifoldrMap1(f, g, c); }) {
    return Foldable1WithIndex<K>::ifoldrMap1(std::move(f), std::move(g), c);
  } else {
    static_assert(requires { Foldable1WithIndex<K>::ifoldMap1(f, c); },
                  "a Foldable1WithIndex implementation gives ifoldMap1 or ifoldrMap1");
    return detail::foldrMap1Pairs<false>(f, g, detail::visitsByFoldMap1(c));
  }
}
// ifoldlMap1(f, g, c): g(in, ... g(i1, f(i0, a0), a1) ..., an), no accumulator evaluated.
// Default: through the record's ifoldMap1.
template <class F, class G, class T>
auto ifoldlMap1(F f, G g, const T& c) {
  using K = KindOf_t<T>;
  if constexpr (requires { Foldable1WithIndex<K>::ifoldlMap1(f, g, c); }) {
    return Foldable1WithIndex<K>::ifoldlMap1(std::move(f), std::move(g), c);
  } else {
    return detail::foldlMap1Pairs<false>(f, g, detail::visitsByFoldMap1(c));
  }
}
// ifoldlMap1Prime(f, g, c) (`ifoldlMap1'`): the ifoldlMap1 value, each accumulator evaluated.
// Default: through the record's ifoldrMap1.
template <class F, class G, class T>
auto ifoldlMap1Prime(F f, G g, const T& c) {
  using K = KindOf_t<T>;
  using I = Index_t<K>;
  using A = ValueOf_t<T>;
  if constexpr (requires { Foldable1WithIndex<K>::ifoldlMap1Prime(f, g, c); }) {
    return Foldable1WithIndex<K>::ifoldlMap1Prime(std::move(f), std::move(g), c);
  } else {
    using V = std::vector<std::pair<I, A>>;
    V v = withindex::ifoldrMap1([](const I& i, const A& a) { return V{{i, a}}; },
                                [](const I& i, const A& a, V acc) {
                                  acc.emplace_back(i, a);
                                  return acc;
                                },
                                c);
    return detail::foldlMap1Pairs<true>(f, g, V(v.rbegin(), v.rend()));
  }
}
// ifoldrMap1Prime(f, g, c) (`ifoldrMap1'`): the ifoldrMap1 value computed from the last element,
// each accumulator evaluated. Default: through the record's ifoldlMap1.
template <class F, class G, class T>
auto ifoldrMap1Prime(F f, G g, const T& c) {
  using K = KindOf_t<T>;
  using I = Index_t<K>;
  using A = ValueOf_t<T>;
  if constexpr (requires { Foldable1WithIndex<K>::ifoldrMap1Prime(f, g, c); }) {
    return Foldable1WithIndex<K>::ifoldrMap1Prime(std::move(f), std::move(g), c);
  } else {
    using V = std::vector<std::pair<I, A>>;
    V v = withindex::ifoldlMap1([](const I& i, const A& a) { return V{{i, a}}; },
                                [](const I& i, V acc, const A& a) {
                                  acc.emplace_back(i, a);
                                  return acc;
                                },
                                c);
    return detail::foldrMap1Pairs<true>(f, g, std::move(v));
  }
}

}  // namespace withindex
}  // namespace foundry
