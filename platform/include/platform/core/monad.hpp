// platform/core/monad.hpp
//
// Interfaces over type constructors: `Functor`, `Applicative`, `Monad`, `MonadFail`,
// `Alternative`, `MonadPlus`. Each is a trait keyed on a tag that stands for the constructor
// (`MaybeK`, `ListK`, `EitherK<L>`, `PairK<W>`); `K::of<A>` applies the tag and `KindOf` finds the tag and
// the element type of a constructed type. The free functions are the front door: they call the
// trait and supply the defaults the trait leaves out.
//
//   namespace platform = foundry::platform;
//   using platform::Maybe;
//   auto m = platform::bind(Maybe<int>(3), [](int x) { return Maybe<int>(x + 1); });   // Just 4
//   platform::fmap([](int x) { return x * 2; }, std::vector<int>{1, 2});             // {2, 4}
//   platform::pure<platform::MaybeK>(7);                                              // Just 7
//   platform::alt(Maybe<int>(), Maybe<int>(5));                                       // Just 5
//
// Call the front door qualified (`platform::bind`): unqualified, argument-dependent lookup also
// finds `std::bind` and friends for standard argument types.
//
// Implementing one: specialise `KindOf` for the constructed type, then the traits for the tag.
// `Functor<K>::fmap`, `Applicative<K>::pure` and `Monad<K>::bind` are required; every other
// operation has a default here unless the trait gives its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

// The tag and element type of a constructed type: `KindOf<std::optional<A>>` has
// `type = MaybeK` and `value = A`.
template <class T>
struct KindOf;
template <class T>
using KindOf_t = typename KindOf<std::decay_t<T>>::type;
template <class T>
using ValueOf_t = typename KindOf<std::decay_t<T>>::value;
// The tag K applied to A.
template <class K, class A>
using Of = typename K::template of<A>;

template <class K>
struct Functor;
template <class K>
struct Applicative;
template <class K>
struct Monad;
template <class K>
struct MonadFail;
template <class K>
struct Alternative;
template <class K>
struct MonadPlus;

template <class K>
concept IsFunctor = requires { sizeof(Functor<K>); };
template <class K>
concept IsApplicative = IsFunctor<K> && requires { sizeof(Applicative<K>); };
template <class K>
concept IsMonad = IsApplicative<K> && requires { sizeof(Monad<K>); };
template <class K>
concept IsMonadFail = IsMonad<K> && requires { sizeof(MonadFail<K>); };
template <class K>
concept IsAlternative = IsApplicative<K> && requires { sizeof(Alternative<K>); };
template <class K>
concept IsMonadPlus = IsAlternative<K> && IsMonad<K>;

// The result type of f applied to the elements of a computation of the tag.
template <class F, class... A>
using ResultOf = std::decay_t<std::invoke_result_t<F&, const A&...>>;

// ---- Functor ----------------------------------------------------------------------------------

template <class F, class FA>
auto fmap(F&& f, const FA& x) {
  return Functor<KindOf_t<FA>>::fmap(std::forward<F>(f), x);
}

// `<$`: every element replaced by a.
template <class A, class FB>
auto replace(const A& a, const FB& x) {
  using K = KindOf_t<FB>;
  if constexpr (requires { Functor<K>::replace(a, x); }) {
    return Functor<K>::replace(a, x);
  } else {
    return Functor<K>::fmap([a](const auto&) { return a; }, x);
  }
}

// ---- Applicative ------------------------------------------------------------------------------

template <class K, class A>
auto pure(A&& a) {
  return Applicative<K>::pure(std::forward<A>(a));
}

template <class FF, class FA>
auto ap(const FF& ff, const FA& fa);

template <class F, class FA, class FB>
auto liftA2(F f, const FA& fa, const FB& fb) {
  using K = KindOf_t<FA>;
  if constexpr (requires { Applicative<K>::liftA2(f, fa, fb); }) {
    return Applicative<K>::liftA2(f, fa, fb);
  } else if constexpr (IsMonad<K>) {
    using A = ValueOf_t<FA>;
    using B = ValueOf_t<FB>;
    return Monad<K>::bind(fa, [f, fb](const A& a) {
      return Functor<K>::fmap([f, a](const B& b) -> ResultOf<F, A, B> { return f(a, b); }, fb);
    });
  } else {
    using A = ValueOf_t<FA>;
    using B = ValueOf_t<FB>;
    auto curried = Functor<K>::fmap(
        [f](const A& a) {
          return std::function<ResultOf<F, A, B>(const B&)>([f, a](const B& b) { return f(a, b); });
        },
        fa);
    return Applicative<K>::ap(curried, fb);
  }
}

// `<*>`: the functions of ff applied to the values of fa.
template <class FF, class FA>
auto ap(const FF& ff, const FA& fa) {
  using K = KindOf_t<FF>;
  if constexpr (requires { Applicative<K>::ap(ff, fa); }) {
    return Applicative<K>::ap(ff, fa);
  } else {
    return liftA2([](const auto& f, const auto& a) { return f(a); }, ff, fa);
  }
}

// `*>`: both run, the second's value kept.
template <class FA, class FB>
auto then(const FA& fa, const FB& fb) {
  using K = KindOf_t<FA>;
  if constexpr (requires { Applicative<K>::then(fa, fb); }) {
    return Applicative<K>::then(fa, fb);
  } else if constexpr (requires { Monad<K>::then(fa, fb); }) {
    return Monad<K>::then(fa, fb);
  } else {
    return liftA2([](const auto&, const auto& b) { return b; }, fa, fb);
  }
}

// `<*`: both run, the first's value kept.
template <class FA, class FB>
auto thenLeft(const FA& fa, const FB& fb) {
  using K = KindOf_t<FA>;
  if constexpr (requires { Applicative<K>::thenLeft(fa, fb); }) {
    return Applicative<K>::thenLeft(fa, fb);
  } else {
    return liftA2([](const auto& a, const auto&) { return a; }, fa, fb);
  }
}

// ---- Monad ------------------------------------------------------------------------------------

// `>>=`: runs m, then the computation k makes from its value.
template <class MA, class F>
auto bind(const MA& m, F&& k) {
  return Monad<KindOf_t<MA>>::bind(m, std::forward<F>(k));
}

// Flattens a computation of computations.
template <class MMA>
auto join(const MMA& mm) {
  return bind(mm, [](const auto& m) { return m; });
}

// ---- MonadFail --------------------------------------------------------------------------------

template <class K, class A>
auto fail(const String& message) {
  return MonadFail<K>::template fail<A>(message);
}

// ---- Alternative, MonadPlus -------------------------------------------------------------------

template <class K, class A>
auto empty() {
  return Alternative<K>::template empty<A>();
}

// `<|>`: the first alternative, or the second when the first fails.
template <class FA>
auto alt(const FA& a, const FA& b) {
  return Alternative<KindOf_t<FA>>::alt(a, b);
}

template <class K, class A>
auto mzero() {
  if constexpr (requires { MonadPlus<K>::template mzero<A>(); }) {
    return MonadPlus<K>::template mzero<A>();
  } else {
    return empty<K, A>();
  }
}

template <class FA>
auto mplus(const FA& a, const FA& b) {
  using K = KindOf_t<FA>;
  if constexpr (requires { MonadPlus<K>::mplus(a, b); }) {
    return MonadPlus<K>::mplus(a, b);
  } else {
    return alt(a, b);
  }
}

// `many` and `some` have no generic default that terminates in a strict language; an
// implementation that supports them gives them in its `Alternative` trait.
template <class FA>
auto many(const FA& v) {
  return Alternative<KindOf_t<FA>>::many(v);
}
template <class FA>
auto some(const FA& v) {
  return Alternative<KindOf_t<FA>>::some(v);
}

// ---- Implementations for optional values, lists and Either -----------------------------------

struct MaybeK {
  template <class A>
  using of = std::optional<A>;
};
template <class A>
struct KindOf<std::optional<A>> {
  using type = MaybeK;
  using value = A;
};

template <>
struct Functor<MaybeK> {
  template <class F, class A>
  static auto fmap(F&& f, const std::optional<A>& x) -> std::optional<ResultOf<F, A>> {
    if (!x) return std::nullopt;
    return f(*x);
  }
};
template <>
struct Applicative<MaybeK> {
  template <class A>
  static std::optional<std::decay_t<A>> pure(A&& a) {
    return std::optional<std::decay_t<A>>(std::forward<A>(a));
  }
};
template <>
struct Monad<MaybeK> {
  template <class A, class F>
  static auto bind(const std::optional<A>& m, F&& k)
      -> std::decay_t<std::invoke_result_t<F&, const A&>> {
    if (!m) return std::nullopt;
    return k(*m);
  }
};
template <>
struct MonadFail<MaybeK> {
  template <class A>
  static std::optional<A> fail(const String&) {
    return std::nullopt;
  }
};
template <>
struct Alternative<MaybeK> {
  template <class A>
  static std::optional<A> empty() {
    return std::nullopt;
  }
  template <class A>
  static std::optional<A> alt(const std::optional<A>& a, const std::optional<A>& b) {
    return a ? a : b;
  }
};

struct ListK {
  template <class A>
  using of = std::vector<A>;
};
template <class A>
struct KindOf<std::vector<A>> {
  using type = ListK;
  using value = A;
};

template <>
struct Functor<ListK> {
  template <class F, class A>
  static auto fmap(F&& f, const std::vector<A>& xs) {
    std::vector<ResultOf<F, A>> out;
    out.reserve(xs.size());
    for (const A& x : xs) out.push_back(f(x));
    return out;
  }
};
template <>
struct Applicative<ListK> {
  template <class A>
  static std::vector<std::decay_t<A>> pure(A&& a) {
    return {std::forward<A>(a)};
  }
};
template <>
struct Monad<ListK> {
  template <class A, class F>
  static auto bind(const std::vector<A>& xs, F&& k) {
    std::decay_t<std::invoke_result_t<F&, const A&>> out;
    for (const A& x : xs) {
      auto ys = k(x);
      out.insert(out.end(), std::make_move_iterator(ys.begin()), std::make_move_iterator(ys.end()));
    }
    return out;
  }
};
template <>
struct MonadFail<ListK> {
  template <class A>
  static std::vector<A> fail(const String&) {
    return {};
  }
};
template <>
struct Alternative<ListK> {
  template <class A>
  static std::vector<A> empty() {
    return {};
  }
  template <class A>
  static std::vector<A> alt(const std::vector<A>& a, const std::vector<A>& b) {
    std::vector<A> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

template <class L>
struct EitherK {
  template <class A>
  using of = Either<L, A>;
};
template <class L, class A>
struct KindOf<Either<L, A>> {
  using type = EitherK<L>;
  using value = A;
};

template <class L>
struct Functor<EitherK<L>> {
  template <class F, class A>
  static auto fmap(F&& f, const Either<L, A>& e) -> Either<L, ResultOf<F, A>> {
    if (e.isLeft()) return Left(e.fromLeft());
    return Right(f(e.fromRight()));
  }
};
template <class L>
struct Applicative<EitherK<L>> {
  template <class A>
  static Either<L, std::decay_t<A>> pure(A&& a) {
    return Right(std::forward<A>(a));
  }
};
template <class L>
struct Monad<EitherK<L>> {
  template <class A, class F>
  static auto bind(const Either<L, A>& m, F&& k)
      -> std::decay_t<std::invoke_result_t<F&, const A&>> {
    if (m.isLeft()) return Left(m.fromLeft());
    return k(m.fromRight());
  }
};

// The pair `std::pair<W, A>` (log first) is the plain computation writing a log of the monoid W.
template <class W>
struct PairK {
  template <class A>
  using of = std::pair<W, A>;
};
template <class W, class A>
struct KindOf<std::pair<W, A>> {
  using type = PairK<W>;
  using value = A;
};
template <class W>
struct Functor<PairK<W>> {
  template <class F, class A>
  static std::pair<W, ResultOf<F, A>> fmap(F&& f, const std::pair<W, A>& p) {
    return {p.first, f(p.second)};
  }
};
template <IsMonoid W>
struct Applicative<PairK<W>> {
  template <class A>
  static std::pair<W, std::decay_t<A>> pure(A&& a) {
    return {mempty<W>(), std::forward<A>(a)};
  }
};
template <IsMonoid W>
struct Monad<PairK<W>> {
  template <class A, class F>
  static auto bind(const std::pair<W, A>& m, F&& k) {
    auto next = k(m.second);
    return decltype(next){mappend(m.first, next.first), std::move(next.second)};
  }
};

}  // namespace foundry::platform
