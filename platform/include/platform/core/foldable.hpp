// platform/core/foldable.hpp
//
// `Foldable` (folding the elements a container holds), `Traversable` (running an applicative
// computation per element and rebuilding the container), `MonadFix` (fixed points of
// computations) and the function monoid `Endo`. Traits keyed on a tag, like core/monad.hpp; the
// free functions are the front door.
//
//   namespace platform = foundry::platform;
//   std::vector<int> xs{1, 2, 3};
//   platform::foldr([](int x, int acc) { return x - acc; }, 0, xs);      // 1 - (2 - (3 - 0)) = 2
//   platform::sum(xs);                                                    // 6
//   platform::traverse([](int x) { return platform::Just(x); }, xs);     // Just {1, 2, 3}
//   platform::appEndo(platform::append(platform::Endo<int>([](int x) { return x + 1; }),
//                                      platform::Endo<int>([](int x) { return x * 2; })), 5);   // 11
//
// Implementing `Foldable<K>`: give `static B foldr(F f, B z, const Of<K, A>&)` (f(element,
// accumulator)); `foldMap` and `toList` may be given as well. Every other operation is defined here
// through `toList`, with loops (constant stack for any size). The folds of an empty structure that
// need an element fail with `ErrorCall` "foldr1: empty structure", "foldl1: empty structure",
// "maximum: empty structure" and "minimum: empty structure".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/conslist.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

template <class K>
struct Foldable;
template <class K>
struct Traversable;
template <class K>
struct MonadFix;
template <class K>
concept IsFoldable = requires { sizeof(Foldable<K>); };
template <class K>
concept IsTraversable = IsFoldable<K> && IsFunctor<K> && requires { sizeof(Traversable<K>); };
template <class K>
concept IsMonadFix = IsMonad<K> && requires { sizeof(MonadFix<K>); };

// `Foldable1<K>`: folding a container that holds at least one element, without an initial value:
// `static S foldMap1(F f, const Of<K, A>&)` combines f of every element with S's semigroup
// `append`, first element leftmost (core/foldable_instances.hpp implements it for `NonEmpty`).
template <class K>
struct Foldable1;
template <class K>
concept IsFoldable1 = IsFoldable<K> && requires { sizeof(Foldable1<K>); };
template <class F, class T>
auto foldMap1(F&& f, const T& t) {
  return Foldable1<KindOf_t<T>>::foldMap1(std::forward<F>(f), t);
}

// ---- Endo -------------------------------------------------------------------------------------

// A function from A to A; its monoid is composition (`append(f, g)` applies g first), `mempty`
// the identity.
template <class A>
struct Endo {
  std::function<A(A)> appEndo;
  Endo() : appEndo([](A a) { return a; }) {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Endo>)
  explicit Endo(F f) : appEndo(std::move(f)) {}
};
template <class A>
A appEndo(const Endo<A>& e, A a) {
  return e.appEndo(std::move(a));
}
template <class A>
struct Semigroup<Endo<A>> {
  static Endo<A> append(const Endo<A>& f, const Endo<A>& g) {
    return Endo<A>([f, g](A a) { return f.appEndo(g.appEndo(std::move(a))); });
  }
};
template <class A>
struct Monoid<Endo<A>> {
  static Endo<A> mempty() { return Endo<A>(); }
};

// ---- Foldable -----------------------------------------------------------------------------

template <>
struct Foldable<ListK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const std::vector<A>& xs) {
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) z = f(*it, std::move(z));
    return z;
  }
  template <class A>
  static const std::vector<A>& toList(const std::vector<A>& xs) {
    return xs;
  }
};
template <>
struct Foldable<MaybeK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const std::optional<A>& m) {
    if (m) return f(*m, std::move(z));
    return z;
  }
};

// The elements, first to last.
template <class T>
auto toList(const T& t) {
  using K = KindOf_t<T>;
  using A = ValueOf_t<T>;
  if constexpr (requires { Foldable<K>::toList(t); }) {
    return std::vector<A>(Foldable<K>::toList(t));
  } else {
    std::vector<A> out = Foldable<K>::foldr(
        [](const A& x, std::vector<A> acc) {
          acc.push_back(x);
          return acc;
        },
        std::vector<A>{}, t);
    return std::vector<A>(out.rbegin(), out.rend());
  }
}
template <class F, class B, class T>
B foldr(F&& f, B z, const T& t) {
  return Foldable<KindOf_t<T>>::foldr(std::forward<F>(f), std::move(z), t);
}
// As `foldr`, the accumulator evaluated to its outermost form before each step.
template <class F, class B, class T>
B foldrPrime(F&& f, B z, const T& t) {
  auto xs = toList(t);
  whnf(z);
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) {
    z = f(*it, std::move(z));
    whnf(z);
  }
  return z;
}
template <class F, class B, class T>
B foldl(F&& f, B z, const T& t) {
  for (const auto& x : toList(t)) z = f(std::move(z), x);
  return z;
}
template <class F, class B, class T>
B foldlPrime(F&& f, B z, const T& t) {
  whnf(z);
  for (const auto& x : toList(t)) {
    z = f(std::move(z), x);
    whnf(z);
  }
  return z;
}
template <class F, class T>
auto foldr1(F&& f, const T& t) {
  auto xs = toList(t);
  if (xs.empty()) error(U"foldr1: empty structure");
  auto acc = xs.back();
  for (std::size_t i = xs.size() - 1; i-- > 0;) acc = f(xs[i], std::move(acc));
  return acc;
}
template <class F, class T>
auto foldl1(F&& f, const T& t) {
  auto xs = toList(t);
  if (xs.empty()) error(U"foldl1: empty structure");
  auto acc = xs.front();
  for (std::size_t i = 1; i < xs.size(); ++i) acc = f(std::move(acc), xs[i]);
  return acc;
}
// The combination of f of every element (`mempty` for none).
template <class F, class T>
auto foldMap(F&& f, const T& t) {
  using K = KindOf_t<T>;
  using Mo = ResultOf<F, ValueOf_t<T>>;
  if constexpr (requires { Foldable<K>::foldMap(f, t); }) {
    return Foldable<K>::foldMap(std::forward<F>(f), t);
  } else {
    Mo acc = mempty<Mo>();
    for (const auto& x : toList(t)) acc = mappend(acc, f(x));
    return acc;
  }
}
// As `foldMap`, combined from the left with each partial combination evaluated.
template <class F, class T>
auto foldMapPrime(F&& f, const T& t) {
  using Mo = ResultOf<F, ValueOf_t<T>>;
  Mo acc = mempty<Mo>();
  for (const auto& x : toList(t)) {
    acc = mappend(acc, f(x));
    whnf(acc);
  }
  return acc;
}
template <class T>
auto fold(const T& t) {
  return foldMap([](const auto& x) { return x; }, t);
}
template <class T>
bool null(const T& t) {
  return toList(t).empty();
}
template <class T>
Int length(const T& t) {
  return static_cast<Int>(toList(t).size());
}
template <class T, class A>
bool elem(const A& x, const T& t) {
  for (const auto& y : toList(t))
    if (y == x) return true;
  return false;
}
template <class T>
auto maximum(const T& t) {
  auto xs = toList(t);
  if (xs.empty()) error(U"maximum: empty structure");
  auto best = xs.front();
  for (const auto& x : xs)
    if (best < x) best = x;
  return best;
}
template <class T>
auto minimum(const T& t) {
  auto xs = toList(t);
  if (xs.empty()) error(U"minimum: empty structure");
  auto best = xs.front();
  for (const auto& x : xs)
    if (x < best) best = x;
  return best;
}
template <class T>
auto sum(const T& t) {
  ValueOf_t<T> acc{0};
  for (const auto& x : toList(t)) acc = acc + x;
  return acc;
}
template <class T>
auto product(const T& t) {
  ValueOf_t<T> acc{1};
  for (const auto& x : toList(t)) acc = acc * x;
  return acc;
}

// ---- Traversable --------------------------------------------------------------------------

// Whether an applicative is the writer pair `std::pair<W, x>` over a monoid W (which it names).
template <class AK>
struct IsWriterPair : std::false_type {};
template <class W>
struct IsWriterPair<PairK<W>> : std::true_type {
  using monoid = W;
};

// The writer pair's traversal of a range as a loop: step(x) (a `std::pair<W, B>`) called once per
// element, in order; the logs combined as liftA2 would nest them, right-nested and ending in
// mempty (`mconcatRight`), beside the values in order.
template <class W, class B, class Range, class Step>
std::pair<W, std::vector<B>> traverseWriterPair(Step&& step, Range&& xs) {
  std::vector<W> logs;
  std::vector<B> values;
  if constexpr (requires { std::size(xs); }) {
    logs.reserve(static_cast<std::size_t>(std::size(xs)));
    values.reserve(static_cast<std::size_t>(std::size(xs)));
  }
  for (auto&& x : xs) {
    auto p = step(x);
    logs.push_back(std::move(p.first));
    values.push_back(std::move(p.second));
  }
  return {mconcatRight<W>(logs), std::move(values)};
}

// `Traversable<K>::traverse<AK>(f, t)`: f(element) is a computation of the applicative AK; the
// result is the computation of AK giving the container of their values, in order.
template <>
struct Traversable<ListK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const std::vector<A>& xs) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    if constexpr (IsWriterPair<AK>::value) {
      // The writer pair's combination is its monoid's on the logs and the pairing of the
      // values: a loop (traverseWriterPair).
      return traverseWriterPair<typename IsWriterPair<AK>::monoid, B>(f, xs);
    } else {
      // f(x0) combined (liftA2) with the traversal of the rest, which ends in `pure` of the
      // empty list: applicative combinations only, so that any applicative computation runs
      // it. The f values are computed in order; the lists are persistent while they are
      // combined (a cons shares the rest, where a vector would be copied at every element) and
      // become vectors once, at the end.
      using FB = std::decay_t<std::invoke_result_t<F&, const A&>>;
      std::vector<FB> parts;
      parts.reserve(xs.size());
      for (const A& x : xs) parts.push_back(f(x));
      auto acc = Applicative<AK>::pure(ConsList<B>{});
      for (std::size_t k = parts.size(); k-- > 0;)
        acc = platform::liftA2([](const B& b, const ConsList<B>& bs) { return bs.cons(b); }, parts[k], acc);
      return Functor<AK>::fmap([](const ConsList<B>& bs) { return bs.toVector(); }, acc);
    }
  }
};
template <>
struct Traversable<MaybeK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const std::optional<A>& m) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    if (!m) return Applicative<AK>::pure(std::optional<B>());
    return Functor<AK>::fmap([](const B& b) { return std::optional<B>(b); }, f(*m));
  }
};

template <class F, class T>
auto traverse(F f, const T& t) {
  using AK = KindOf_t<std::invoke_result_t<F&, const ValueOf_t<T>&>>;
  return Traversable<KindOf_t<T>>::template traverse<AK>(std::move(f), t);
}
template <class T>
auto sequenceA(const T& t) {
  return traverse([](const auto& m) { return m; }, t);
}
template <class F, class T>
auto mapM(F f, const T& t) {
  return traverse(std::move(f), t);
}
template <class T>
auto sequence(const T& t) {
  return sequenceA(t);
}

// ---- MonadFix -------------------------------------------------------------------------------

// `MonadFix<K>::mfix<A>(f)`: f receives the computation's own value as a deferred value
// (`const Lazy<A>&`), which it must not force before the computation has produced it.
template <class K, class A, class F>
auto mfix(F f) {
  return MonadFix<K>::template mfix<A>(std::move(f));
}

namespace detail {
// A deferred value that a fixed point fills once its computation has produced it; forcing it
// earlier raises `message`.
template <class A>
struct FixCell {
  std::shared_ptr<std::optional<A>> slot = std::make_shared<std::optional<A>>();
  Lazy<A> value(const char32_t* message) const {
    return Lazy<A>([s = slot, message]() -> A {
      if (!*s) error(String(message));
      return **s;
    });
  }
};
}  // namespace detail

}  // namespace foundry::platform
