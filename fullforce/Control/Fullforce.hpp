// Control.Fullforce
//
// Full evaluation: computing a value together with everything it holds, so that no deferred value
// (`platform::Lazy`) is left inside it. `NFData<T>` is the interface of plain types (`rnf`),
// `NFData1<K>` and `NFData2<K>` those of type constructors of one and two parameters, keyed on
// their constructor tags (`liftRnf`, `liftRnf2`). Every platform type implements them; a type with
// a generic representation (`FOUNDRY_GENERIC`) gets `rnf` and `liftRnf` by default.
//
//   namespace ff = foundry::control_fullforce;
//   namespace platform = foundry::platform;
//   using platform::Int;
//   std::vector<platform::Lazy<Int>> xs{platform::Lazy<Int>([] { return Int(6 * 7); })};
//   ff::rnf(xs);                        // forces every element, first to last
//   auto y = ff::force(xs);             // the same value, fully evaluated
//   Int n = ff::applyForced([](const auto& v) { return Int(v.size()); }, xs);   // `$!!`: 1
//   ff::fullforce(xs, y);               // fully evaluates xs, then evaluates and returns y
//
// Order: components are evaluated left to right (tuple components, record fields in declaration
// order, a list's element before the rest of the list, an array's bounds before its elements, a
// map's key before its value), so that the first failure in that order is the one raised; a
// failure passes out of `rnf` unchanged. A type that can reach no `Lazy` and has no `NFData` of
// its own is evaluated already: its `rnf` costs nothing (a `std::vector<Int>` of 10^8 included).
// References, pointers and functions (`IORef`, `STRef`, `Ptr`, `FunPtr`, `StableName`, smart and
// raw pointers, `std::function`) are never looked into or applied. Every walk runs on a stack of
// its own, so neither the length nor the depth of a value grows the C++ stack.
//
// The default `liftRnf` (a class template with a generic representation and no `NFData1`) takes
// the template's last argument as the parameter A, and decides by each field's type: a field of
// type A gets r; a field whose type mentions A among its template arguments (`g<A>`, `f<g<A>>`) is
// walked as `liftRnf` of its constructor would, its components at the constructor's parameter
// position walked the same way (so r reaches the A values inside), its other components by their
// `rnf`; a field whose type does not mention A gets its `rnf`.
//
// Implementing it: specialise `NFData<T>` with `static void rnf(const T&)` (calling `rnf` of the
// parts in order), or `NFData1<K>` with
// `template <class R, class A> static void liftRnf(const R& r, const platform::Of<K, A>&)`.
// `NFData2` has no default. Thread-safety: walks share nothing; any thread may run them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <platform/bytes/bytearray.hpp>
#include <platform/bytes/ptr.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/ref.hpp>
#include <platform/control/transformers/writer.hpp>
#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/ctypes.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/typelits.hpp>
#include <platform/core/version.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/array.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>
#include <platform/data/tree.hpp>
#include <platform/numeric/complex.hpp>
#include <platform/numeric/fixed.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/ratio.hpp>
#include <platform/reflect/equality.hpp>
#include <platform/reflect/generic.hpp>
#include <platform/reflect/typeable.hpp>
#include <platform/system/exit.hpp>
#include <platform/system/unique.hpp>

#include "Control/Fullforce/detail/Walk.hpp"

namespace foundry {
namespace control_fullforce {

// ---- The interfaces ---------------------------------------------------------------------------

// Full evaluation of T: `static void rnf(const T&)`.
template <class T>
struct NFData;
// Full evaluation of the constructor with tag K, given the evaluation of its parameter:
// `template <class R, class A> static void liftRnf(const R& r, const platform::Of<K, A>& x)`.
template <class K>
struct NFData1;
// The same for a two-parameter constructor tag K:
// `template <class R, class S, class A, class B> static void liftRnf2(const R&, const S&, const platform::Of2<K, A, B>&)`.
template <class K>
struct NFData2;

// The arity tags of the generic walk; they have no values.
struct Zero {
  Zero() = delete;
};
struct One {
  One() = delete;
};

// What the generic walk carries: nothing (`RnfArgs0`), or the function that fully evaluates the
// parameter type A (`RnfArgs1`, a reference to the caller's function).
template <class Arity, class A>
struct RnfArgs;
template <class A>
struct RnfArgs<Zero, A> {};
template <class A>
struct RnfArgs<One, A> {
  template <class R>
  explicit RnfArgs(const R& r)
      : fn(&r), call([](const void* f, const A& a) { (*static_cast<const R*>(f))(a); }) {}
  void operator()(const A& a) const { call(fn, a); }
  const void* fn;
  void (*call)(const void*, const A&);
};
template <class A>
using RnfArgs0 = RnfArgs<Zero, A>;
template <class A>
using RnfArgs1 = RnfArgs<One, A>;

// The generic walk of T's representation (`grnf`): the fields in declaration order, only the
// constructor present; with `One`, the values of the parameter A through the carried function.
template <class Arity, class T>
struct GNFData;

// ---- Operations -------------------------------------------------------------------------------

// Fully evaluates x.
template <class T>
void rnf(const T& x);
// Fully evaluates x, each value of its constructor's parameter through r.
template <class R, class T>
void liftRnf(const R& r, const T& x);
// Fully evaluates x, the values of its constructor's two parameters through r and s.
template <class R, class S, class T>
void liftRnf2(const R& r, const S& s, const T& x);
// The generic walk with the given arguments.
template <class Arity, class A, class T>
void grnf(const RnfArgs<Arity, A>& args, const T& x);

// Evaluates x to its outermost constructor only (forces it if it is a `Lazy`).
template <class T>
void rwhnf(const T& x) {
  (void)platform::whnf(x);
}
// `liftRnf` with `rnf` of the parameter type.
template <class T>
void rnf1(const T& x);
// `liftRnf2` with `rnf` of both parameter types.
template <class T>
void rnf2(const T& x);

// Fully evaluates x, then evaluates y (to its outermost constructor) and returns it.
template <class A, class B>
B fullforce(const A& x, const B& y) {
  rnf(x);
  (void)platform::whnf(y);
  return y;
}
// `$!!`: fully evaluates x, then applies f to it. f is not called when the evaluation fails.
template <class F, class A>
decltype(auto) applyForced(F&& f, const A& x) {
  rnf(x);
  return std::forward<F>(f)(x);
}
// Fully evaluates x and returns it.
template <class A>
A force(const A& x) {
  rnf(x);
  return x;
}
// `<$!!>`: runs m; then forms f of its result, fully evaluates that value and returns it through
// `pure`. The evaluation happens after m's effects, before the result is delivered.
template <class F, class M>
auto fmapForced(F f, const M& m) {
  using K = platform::KindOf_t<M>;
  using A = platform::ValueOf_t<M>;
  return platform::bind(m, [f = std::move(f)](const A& x) {
    auto y = f(x);
    rnf(y);
    return platform::pure<K>(std::move(y));
  });
}

// ---- Implementation ---------------------------------------------------------------------------

namespace detail {

template <class T>
concept PlatformNFData = HasWalk<T>;

template <class T>
    struct UserNFData : std::bool_constant < requires {
  sizeof(NFData<T>);
} && !HasWalk < T >>{};

// The tags whose NFData1 and NFData2 are the engine's (below).
template <class K>
struct PlatformTag1;
template <class K>
struct PlatformTag2;
struct EngineNFData1 {};
struct EngineNFData2 {};

template <class T>
struct UserNFData1 : std::false_type {};
template <class T>
  requires requires { typename platform::KindOf<T>::type; }
struct UserNFData1<T> : std::bool_constant < requires {
  sizeof(NFData1<platform::KindOf_t<T>>);
} && !PlatformTag1<platform::KindOf_t<T>>::value>{};

template <class T>
void userStep(const T& x) {
  NFData<T>::rnf(x);
}
template <class T, class M>
void userOneStep(const T& x, const void* ctx) {
  using K = platform::KindOf_t<T>;
  using X = platform::ValueOf_t<T>;
  using A = typename M::param;
  const auto& r = *static_cast<const typename M::fn*>(ctx);
  if constexpr (std::is_same_v<X, A>) {
    NFData1<K>::liftRnf(r, x);
  } else {
    NFData1<K>::liftRnf([ctx](const X& v) { run<X, M>(v, ctx); }, x);
  }
}

// The parameter a `liftRnf` walk of T applies r to: the constructor's value type where it names
// one, else the class template's last argument.
template <class T>
struct LastArg;
template <template <class...> class C, class... Xs>
struct LastArg<C<Xs...>> {
  using type = typename decltype((std::type_identity<Xs>{}, ...))::type;
};
template <class T>
struct ParamOf : LastArg<T> {};
template <class T>
  requires requires { typename platform::KindOf<T>::value; }
struct ParamOf<T> {
  using type = typename platform::KindOf<T>::value;
};
template <class K, class V, class C, class Al>
struct ParamOf<std::map<K, V, C, Al>> {
  using type = V;
};
template <class K, class C, class Al>
struct ParamOf<std::set<K, C, Al>> {
  using type = K;
};
template <class K, class V, class H, class E, class Al>
struct ParamOf<std::unordered_map<K, V, H, E, Al>> {
  using type = V;
};
template <class K, class H, class E, class Al>
struct ParamOf<std::unordered_set<K, H, E, Al>> {
  using type = K;
};
template <class T>
struct ParamsOf2 {
  using first = typename platform::KindOf2<T>::first;
  using second = typename platform::KindOf2<T>::second;
};
template <class K, class V, class C, class Al>
struct ParamsOf2<std::map<K, V, C, Al>> {
  using first = K;
  using second = V;
};

// ---- Walks of the platform's types ------------------------------------------------------------

struct NothingWalk {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return false;
  }
  template <class M, int D>
  static consteval bool shallow() {
    return true;
  }
  template <class M, class T>
  static void step(const T&, const void*, Stack&) {}
};

template <class T>
  requires Evaluated<T>::value
struct Walk<T> : NothingWalk {};

// What a walk whose parts may be Ps (all, or one of them) can do.
template <class... Ps>
struct PartsShape {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return partsReach<M, D - 1, Ps...>();
  }
  template <class M, int D>
  static consteval bool shallow() {
    return partsShallow<M, D - 1, Ps...>();
  }
};

// A walk over a fixed list of parts, given by `Walk<T>::parts(x)`.
template <class T, class... Ps>
struct PartsWalk : PartsShape<Ps...> {
  template <class M>
  static void step(const T& x, const void* ctx, Stack& s) {
    std::apply([&](auto... p) { sequence<M>(ctx, s, p...); }, Walk<T>::parts(x));
  }
};

// A walk of a random-access sequence of E at the parameter position.
template <class E, class Pos = Last>
struct SequenceWalk {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return detail::reaches<E, typename Sub<M, Pos>::mode, D - 1>();
  }
  template <class M, int D>
  static consteval bool shallow() {
    return !reaches<M, D>();
  }
};

// ---- Deferred values, optional and alternative values ----------------------------------------

template <class E>
struct Walk<platform::Lazy<E>> {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return true;
  }
  template <class M, int D>
  static consteval bool shallow() {
    return !detail::reaches<E, typename Sub<M, Last>::mode, D - 1>();
  }
  template <class M>
  static void step(const platform::Lazy<E>& x, const void* ctx, Stack& s) {
    const E& v = x.force();
    using EM = typename Sub<M, Last>::mode;
    if constexpr (detail::reaches<E, EM>()) detail::step<E, EM>(v, Sub<M, Last>::ctx(ctx), s);
  }
};

template <class E>
struct Walk<std::optional<E>> : PartsShape<Part<Last, E>> {
  template <class M>
  static void step(const std::optional<E>& x, const void* ctx, Stack& s) {
    if (x) sequence<M>(ctx, s, part<Last>(*x));
  }
};

template <class L, class R>
struct Walk<platform::Either<L, R>> : PartsShape<Part<SecondLast, L>, Part<Last, R>> {
  template <class M>
  static void step(const platform::Either<L, R>& x, const void* ctx, Stack& s) {
    if (x.isLeft()) {
      sequence<M>(ctx, s, part<SecondLast>(x.fromLeft()));
    } else {
      sequence<M>(ctx, s, part<Last>(x.fromRight()));
    }
  }
};

template <class... Ts>
struct Walk<std::variant<Ts...>> : PartsShape<Part<Last, Ts>...> {
  template <class M>
  static void step(const std::variant<Ts...>& x, const void* ctx, Stack& s) {
    std::visit([&](const auto& v) { sequence<M>(ctx, s, part<Last>(v)); }, x);
  }
};

template <class F, class G, class A>
struct Walk<platform::functor::Sum<F, G, A>>
    : PartsShape<Part<Last, platform::Of<F, A>>, Part<Last, platform::Of<G, A>>> {
  template <class M>
  static void step(const platform::functor::Sum<F, G, A>& x, const void* ctx, Stack& s) {
    if (x.isInL()) {
      sequence<M>(ctx, s, part<Last>(x.inL()));
    } else {
      sequence<M>(ctx, s, part<Last>(x.inR()));
    }
  }
};

// ---- Wrappers of one value, pairs, tuples and records of the platform -------------------------

#define FULLFORCE_WRAPPER_WALK(Type, Field)                                                   \
  template <class A>                                                                          \
  struct Walk<Type<A>>                                                                        \
      : PartsWalk<Type<A>,                                                                    \
                  Part<Last, std::remove_cvref_t<decltype(std::declval<Type<A>>().Field)>>> { \
    static auto parts(const Type<A>& x) { return std::tuple(part<Last>(x.Field)); }           \
  }
FULLFORCE_WRAPPER_WALK(platform::Identity, value);
FULLFORCE_WRAPPER_WALK(platform::Down, getDown);
FULLFORCE_WRAPPER_WALK(platform::Dual, getDual);
FULLFORCE_WRAPPER_WALK(platform::Sum, getSum);
FULLFORCE_WRAPPER_WALK(platform::Product, getProduct);
FULLFORCE_WRAPPER_WALK(platform::Min, getMin);
FULLFORCE_WRAPPER_WALK(platform::Max, getMax);
FULLFORCE_WRAPPER_WALK(platform::First, getFirst);
FULLFORCE_WRAPPER_WALK(platform::Last, getLast);
FULLFORCE_WRAPPER_WALK(platform::semigroup::First, getFirst);
FULLFORCE_WRAPPER_WALK(platform::semigroup::Last, getLast);
FULLFORCE_WRAPPER_WALK(platform::WrappedMonoid, unwrapMonoid);
FULLFORCE_WRAPPER_WALK(platform::Solo, value);
FULLFORCE_WRAPPER_WALK(platform::ZipList, getZipList);
#undef FULLFORCE_WRAPPER_WALK

template <class K, class A>
struct Walk<platform::Alt<K, A>> : PartsWalk<platform::Alt<K, A>, Part<Last, platform::Of<K, A>>> {
  static auto parts(const platform::Alt<K, A>& x) { return std::tuple(part<Last>(x.getAlt)); }
};
// The held value is of the first parameter; the second is type-only.
template <class A, class B>
struct Walk<platform::Const<A, B>> : PartsWalk<platform::Const<A, B>, Part<SecondLast, A>> {
  static auto parts(const platform::Const<A, B>& x) {
    return std::tuple(part<SecondLast>(x.getConst));
  }
};
template <class S, class B>
struct Walk<platform::Tagged<S, B>> : PartsWalk<platform::Tagged<S, B>, Part<Last, B>> {
  static auto parts(const platform::Tagged<S, B>& x) { return std::tuple(part<Last>(x.unTagged)); }
};
template <class F, class G, class A>
struct Walk<platform::Compose<F, G, A>>
    : PartsWalk<platform::Compose<F, G, A>, Part<Last, platform::Of<F, platform::Of<G, A>>>> {
  static auto parts(const platform::Compose<F, G, A>& x) {
    return std::tuple(part<Last>(x.getCompose));
  }
};
template <class F, class G, class A>
struct Walk<platform::functor::Product<F, G, A>>
    : PartsWalk<platform::functor::Product<F, G, A>, Part<Last, platform::Of<F, A>>,
                Part<Last, platform::Of<G, A>>> {
  static auto parts(const platform::functor::Product<F, G, A>& x) {
    return std::tuple(part<Last>(x.first), part<Last>(x.second));
  }
};
template <class A, class B>
struct Walk<std::pair<A, B>> : PartsWalk<std::pair<A, B>, Part<SecondLast, A>, Part<Last, B>> {
  static auto parts(const std::pair<A, B>& x) {
    return std::tuple(part<SecondLast>(x.first), part<Last>(x.second));
  }
};
template <class A, class B>
struct Walk<platform::Arg<A, B>>
    : PartsWalk<platform::Arg<A, B>, Part<SecondLast, A>, Part<Last, B>> {
  static auto parts(const platform::Arg<A, B>& x) {
    return std::tuple(part<SecondLast>(x.first), part<Last>(x.second));
  }
};
template <class A>
struct Walk<platform::Complex<A>> : PartsWalk<platform::Complex<A>, Part<Last, A>, Part<Last, A>> {
  static auto parts(const platform::Complex<A>& x) {
    return std::tuple(part<Last>(x.realPart), part<Last>(x.imagPart));
  }
};
template <class A>
struct Walk<platform::Ratio<A>> : PartsWalk<platform::Ratio<A>, Part<Last, A>, Part<Last, A>> {
  static auto parts(const platform::Ratio<A>& x) {
    return std::tuple(part<Last>(x.numerator()), part<Last>(x.denominator()));
  }
};

template <std::size_t I, std::size_t N>
using TuplePos =
    std::conditional_t<I + 1 == N, Last, std::conditional_t<I + 2 == N, SecondLast, Other>>;
template <class Tuple, class Seq>
struct TupleParts;
template <class... Ts, std::size_t... I>
struct TupleParts<std::tuple<Ts...>, std::index_sequence<I...>> {
  using base = PartsWalk<std::tuple<Ts...>, Part<TuplePos<I, sizeof...(Ts)>, Ts>...>;
  static auto parts(const std::tuple<Ts...>& x) {
    return std::tuple(part<TuplePos<I, sizeof...(Ts)>>(std::get<I>(x))...);
  }
};
template <class... Ts>
struct Walk<std::tuple<Ts...>>
    : TupleParts<std::tuple<Ts...>, std::index_sequence_for<Ts...>>::base {
  static auto parts(const std::tuple<Ts...>& x) {
    return TupleParts<std::tuple<Ts...>, std::index_sequence_for<Ts...>>::parts(x);
  }
};

// ---- Sequences and containers -----------------------------------------------------------------

template <class E, class Al>
struct Walk<std::vector<E, Al>> : SequenceWalk<E> {
  template <class M>
  static void step(const std::vector<E, Al>& xs, const void* ctx, Stack& s) {
    elements<M, Last>(xs, ctx, s);
  }
};
template <class E, std::size_t N>
struct Walk<std::array<E, N>> : SequenceWalk<E> {
  template <class M>
  static void step(const std::array<E, N>& xs, const void* ctx, Stack& s) {
    elements<M, Last>(xs, ctx, s);
  }
};
template <class E>
struct Walk<platform::NonEmpty<E>> : SequenceWalk<E> {
  template <class M>
  static void step(const platform::NonEmpty<E>& xs, const void* ctx, Stack& s) {
    elements<M, Last>(xs.toList(), ctx, s);
  }
};

// An endless list raises ErrorCall "rnf: endless list": it has no full evaluation.
template <class E>
struct Walk<platform::LazyList<E>> : SequenceWalk<E> {
  template <class M>
  static void step(const platform::LazyList<E>& xs, const void* ctx, Stack& s) {
    elements<M, Last>(xs.vector("rnf"), ctx, s);
  }
};

// A container's entries: each entry's parts as `Parts` gives them.
template <class Container, class M, class Parts>
struct EntryWalk {
  template <class Entry>
  static void walk(const Entry& e, const void* ctx, Stack& s) {
    std::apply([&](auto... p) { sequence<M>(ctx, s, p...); }, Parts::of(e));
  }
};
template <class K>
struct KeyParts {
  static auto of(const K& k) { return std::tuple(part<Last>(k)); }
};
template <class K, class V>
struct EntryParts {
  static auto of(const std::pair<const K, V>& e) {
    return std::tuple(part<SecondLast>(e.first), part<Last>(e.second));
  }
};
template <class K, class V>
struct MapWalk {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return partsReach<M, D - 1, Part<SecondLast, K>, Part<Last, V>>();
  }
  template <class M, int D>
  static consteval bool shallow() {
    return !reaches<M, D>();
  }
  template <class M, class C>
  static void step(const C& c, const void* ctx, Stack& s) {
    entries<C, EntryWalk<C, M, EntryParts<K, V>>>(c, ctx, s);
  }
};
template <class K>
struct SetWalk {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return partsReach<M, D - 1, Part<Last, K>>();
  }
  template <class M, int D>
  static consteval bool shallow() {
    return !reaches<M, D>();
  }
  template <class M, class C>
  static void step(const C& c, const void* ctx, Stack& s) {
    entries<C, EntryWalk<C, M, KeyParts<K>>>(c, ctx, s);
  }
};
template <class K, class V, class C, class Al>
struct Walk<std::map<K, V, C, Al>> : MapWalk<K, V> {};
template <class K, class V, class H, class E, class Al>
struct Walk<std::unordered_map<K, V, H, E, Al>> : MapWalk<K, V> {};
template <class K, class C, class Al>
struct Walk<std::set<K, C, Al>> : SetWalk<K> {};
template <class K, class H, class E, class Al>
struct Walk<std::unordered_set<K, H, E, Al>> : SetWalk<K> {};

// A tree: its label, then its subtrees in order.
template <class A>
struct Walk<platform::Tree<A>> {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return partsReach<M, D - 1, Part<Last, A>>();
  }
  template <class M, int D>
  static consteval bool shallow() {
    return !reaches<M, D>();
  }
  template <class M>
  static void step(const platform::Tree<A>& t, const void* ctx, Stack& s) {
    using LM = typename Sub<M, Last>::mode;
    const void* lctx = Sub<M, Last>::ctx(ctx);
    const auto& forest = t.subForest();
    if constexpr (detail::shallow<A, LM>()) {
      detail::step<A, LM>(t.rootLabel(), lctx, s);
      elements<M, Last>(forest, ctx, s);
    } else {
      elements<M, Last>(forest, ctx, s);
      s.push(Item{&runItem<A, LM>, &t.rootLabel(), lctx, 0});
    }
  }
};

// An array: the lower bound, the upper bound, then every slot in position order. Reading an unset
// slot raises the array's failure, so an array always has work.
template <class I, class E>
struct Walk<platform::Array<I, E>> {
  static constexpr bool isPlatformWalk = true;
  template <class M, int D>
  static consteval bool reaches() {
    return true;
  }
  template <class M, int D>
  static consteval bool shallow() {
    return false;
  }
  using Arr = platform::Array<I, E>;
  template <class M>
  static void elementsFrom(const Arr& a, platform::Int from, const void* ctx, Stack& s) {
    using EM = typename Sub<M, Last>::mode;
    const void* ectx = Sub<M, Last>::ctx(ctx);
    platform::Int n = a.numElements();
    if constexpr (detail::shallow<E, EM>()) {
      for (platform::Int k = from; k < n; ++k) {
        const E& e = a.unsafeAt(k);
        detail::step<E, EM>(e, ectx, s);
      }
    } else if (from < n) {
      struct Next {
        static void go(const Item& it, Stack& st) {
          const Arr& arr = *static_cast<const Arr*>(it.obj);
          auto k = static_cast<platform::Int>(it.state);
          const E& e = arr.unsafeAt(k);
          if (k + 1 < arr.numElements()) st.push(Item{&go, it.obj, it.ctx, it.state + 1});
          detail::step<E, EM>(e, it.ctx, st);
        }
      };
      s.push(Item{&Next::go, &a, ectx, static_cast<std::uintptr_t>(from)});
    }
  }
  template <class M>
  static void step(const Arr& a, const void* ctx, Stack& s) {
    using BM = typename Sub<M, SecondLast>::mode;
    if constexpr (detail::shallow<I, BM>()) {
      sequence<M>(ctx, s, part<SecondLast>(a.lowerBound()), part<SecondLast>(a.upperBound()));
      elementsFrom<M>(a, 0, ctx, s);
    } else {
      struct Rest {
        static void go(const Item& it, Stack& st) {
          elementsFrom<M>(*static_cast<const Arr*>(it.obj), 0, it.ctx, st);
        }
      };
      s.push(Item{&Rest::go, &a, ctx, 0});
      sequence<M>(ctx, s, part<SecondLast>(a.lowerBound()), part<SecondLast>(a.upperBound()));
    }
  }
};

}  // namespace detail

// ---- The platform's evaluated types -----------------------------------------------------------

namespace detail {
#define FULLFORCE_EVALUATED(...) \
  template <>                    \
  struct Evaluated<__VA_ARGS__> : std::true_type {}
#define FULLFORCE_EVALUATED_T(Params, ...)   \
  template <FOUNDRY_GENERIC_UNPAREN Params>  \
  struct Evaluated<__VA_ARGS__> : std::true_type {}
FULLFORCE_EVALUATED(platform::Unit);
FULLFORCE_EVALUATED(platform::Void);
FULLFORCE_EVALUATED(platform::Integer);
FULLFORCE_EVALUATED(platform::Natural);
FULLFORCE_EVALUATED(platform::Any);
FULLFORCE_EVALUATED(platform::All);
FULLFORCE_EVALUATED(platform::Fingerprint);
FULLFORCE_EVALUATED(platform::ByteArray);
FULLFORCE_EVALUATED(platform::MutableByteArray);
FULLFORCE_EVALUATED(platform::Unique);
FULLFORCE_EVALUATED(platform::ExitCode);
FULLFORCE_EVALUATED(platform::Version);
FULLFORCE_EVALUATED(platform::SrcLoc);
FULLFORCE_EVALUATED(platform::TyCon);
FULLFORCE_EVALUATED(platform::SomeTypeRep);
FULLFORCE_EVALUATED(platform::KindRep);
FULLFORCE_EVALUATED(platform::Module);
FULLFORCE_EVALUATED(platform::CFile);
FULLFORCE_EVALUATED(platform::CFpos);
FULLFORCE_EVALUATED(platform::CJmpBuf);
FULLFORCE_EVALUATED_T((class A), platform::TypeRep<A>);
FULLFORCE_EVALUATED_T((class Res), platform::Fixed<Res>);
FULLFORCE_EVALUATED_T((class A), platform::Proxy<A>);
FULLFORCE_EVALUATED_T((class S, class A), platform::STRef<S, A>);
FULLFORCE_EVALUATED_T((class T), platform::Ptr<T>);
FULLFORCE_EVALUATED_T((class F), platform::FunPtr<F>);
FULLFORCE_EVALUATED_T((class T), platform::StablePtr<T>);
FULLFORCE_EVALUATED_T((class A), platform::StableName<A>);
FULLFORCE_EVALUATED_T((class A, class B), platform::TypeEq<A, B>);
FULLFORCE_EVALUATED_T((class A, class B), platform::HTypeEq<A, B>);
FULLFORCE_EVALUATED_T((class Sig), std::function<Sig>);
FULLFORCE_EVALUATED_T((class T), std::shared_ptr<T>);
FULLFORCE_EVALUATED_T((class T), std::weak_ptr<T>);
FULLFORCE_EVALUATED_T((class T, class Del), std::unique_ptr<T, Del>);
FULLFORCE_EVALUATED_T((platform::Char C), platform::SChar<C>);
FULLFORCE_EVALUATED_T((platform::Word64 N), platform::SNat<N>);
FULLFORCE_EVALUATED_T((platform::FixedString S), platform::SSymbol<S>);
#undef FULLFORCE_EVALUATED
#undef FULLFORCE_EVALUATED_T

template <class K, class... Ks>
inline constexpr bool oneOf = (std::is_same_v<K, Ks> || ...);
template <class K, template <class...> class T>
struct IsTagOf : std::false_type {};
template <template <class...> class T, class... As>
struct IsTagOf<T<As...>, T> : std::true_type {};
template <class K, template <class...> class... Ts>
inline constexpr bool oneOfTemplates = (IsTagOf<K, Ts>::value || ...);

template <class K>
struct PlatformTag1
    : std::bool_constant<
          oneOf<K, platform::FixedK, platform::ProxyK, platform::IORefK, platform::PtrK,
                platform::FunPtrK, platform::StableNameK, platform::IdentityK, platform::DownK,
                platform::DualK, platform::SumMonoidK, platform::ProductMonoidK, platform::MinK,
                platform::MaxK, platform::FirstK, platform::LastK, platform::SemigroupFirstK,
                platform::SemigroupLastK, platform::WrappedMonoidK, platform::SoloK,
                platform::MaybeK, platform::ListK, platform::ZipListK, platform::NonEmptyK,
                platform::RatioK, platform::ArrayK, platform::TreeK> ||
          oneOfTemplates<K, platform::STRefK, platform::TypeEqK, platform::HTypeEqK,
                         platform::ConstK, platform::EitherK, platform::PairK, platform::TupleK,
                         platform::ArgK, platform::ComposeK, platform::ProductK, platform::SumK,
                         platform::TaggedK>> {};
template <class K>
struct PlatformTag2
    : std::bool_constant<
          oneOf<K, platform::STRefK2, platform::TypeEqK2, platform::HTypeEqK2, platform::ConstK2,
                platform::EitherK2, platform::PairK2, platform::ArgK2, platform::ArrayK> ||
          oneOfTemplates<K, platform::TupleK2>> {};

}  // namespace detail

// ---- The platform's implementations -----------------------------------------------------------

// Every platform type: its walk. `Void` has no values, so its `rnf` is never called.
template <detail::PlatformNFData T>
struct NFData<T> {
  static void rnf(const T& x) { detail::run<T, detail::ModeZero>(x, nullptr); }
};
template <class K>
  requires detail::PlatformTag1<K>::value
struct NFData1<K> : detail::EngineNFData1 {
  template <class R, class A>
  static void liftRnf(const R& r, const platform::Of<K, A>& x) {
    detail::run<platform::Of<K, A>, detail::ModeOne<A, R>>(x, &r);
  }
};
template <class K>
  requires detail::PlatformTag2<K>::value
struct NFData2<K> : detail::EngineNFData2 {
  template <class R, class S, class A, class B>
  static void liftRnf2(const R& r, const S& s, const platform::Of2<K, A, B>& x) {
    detail::TwoFunctions<R, S> fs{&r, &s};
    detail::run<platform::Of2<K, A, B>, detail::ModeTwo<A, B, R, S>>(x, &fs);
  }
};

template <class T>
  requires platform::HasGeneric<T>
struct GNFData<Zero, T> {
  template <class A>
  static void grnf(const RnfArgs<Zero, A>&, const T& x) {
    detail::Stack s;
    detail::genericStep<T, detail::ModeZero>(x, nullptr, s);
    while (!s.empty()) {
      detail::Item it = s.pop();
      it.run(it, s);
    }
  }
};
template <class T>
  requires platform::HasGeneric<T>
struct GNFData<One, T> {
  template <class A>
  static void grnf(const RnfArgs<One, A>& args, const T& x) {
    using M = detail::ModeOne<A, RnfArgs<One, A>>;
    detail::Stack s;
    detail::genericStep<T, M>(x, &args, s);
    while (!s.empty()) {
      detail::Item it = s.pop();
      it.run(it, s);
    }
  }
};

// ---- Front doors ------------------------------------------------------------------------------

template <class T>
void rnf(const T& x) {
  detail::run<T, detail::ModeZero>(x, nullptr);
}

template <class R, class T>
void liftRnf(const R& r, const T& x) {
  if constexpr (detail::UserNFData1<T>::value) {
    NFData1<platform::KindOf_t<T>>::liftRnf(r, x);
  } else {
    using A = typename detail::ParamOf<T>::type;
    detail::run<T, detail::ModeOne<A, R>>(x, &r);
  }
}

template <class R, class S, class T>
void liftRnf2(const R& r, const S& s, const T& x) {
  using K = platform::KindOf2_t<T>;
  if constexpr (!detail::PlatformTag2<K>::value) {
    NFData2<K>::liftRnf2(r, s, x);
  } else {
    using A = typename detail::ParamsOf2<T>::first;
    using B = typename detail::ParamsOf2<T>::second;
    detail::TwoFunctions<R, S> fs{&r, &s};
    detail::run<T, detail::ModeTwo<A, B, R, S>>(x, &fs);
  }
}

template <class Arity, class A, class T>
void grnf(const RnfArgs<Arity, A>& args, const T& x) {
  GNFData<Arity, T>::grnf(args, x);
}

template <class T>
void rnf1(const T& x) {
  using A = typename detail::ParamOf<T>::type;
  liftRnf([](const A& a) { rnf(a); }, x);
}
template <class T>
void rnf2(const T& x) {
  using A = typename detail::ParamsOf2<T>::first;
  using B = typename detail::ParamsOf2<T>::second;
  liftRnf2([](const A& a) { rnf(a); }, [](const B& b) { rnf(b); }, x);
}

}  // namespace control_fullforce

namespace platform {
// Arrays as a constructor of their index and element types.
template <class I, class E>
struct KindOf2<Array<I, E>> {
  using type = ArrayK;
  using first = I;
  using second = E;
};
}  // namespace platform

// ---- Type reflection --------------------------------------------------------------------------
// The interfaces reflect as "NFData", "NFData1", "NFData2", "GNFData", "RnfArgs", "Zero" and "One"
// in module Control.Fullforce of fullforce.
namespace platform {
template <>
struct TypeableCon<control_fullforce::NFData> {
  static TyCon tyCon();
};
template <>
struct TypeableCon<control_fullforce::NFData1> {
  static TyCon tyCon();
};
template <>
struct TypeableCon<control_fullforce::NFData2> {
  static TyCon tyCon();
};
template <>
struct TypeableCon<control_fullforce::GNFData> {
  static TyCon tyCon();
};
template <>
struct TypeableCon<control_fullforce::RnfArgs> {
  static TyCon tyCon();
};
template <>
struct Typeable<control_fullforce::Zero> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<control_fullforce::One> {
  static SomeTypeRep typeRep();
};
}  // namespace platform

// Blocking cells, thread identities and masking states: the value itself is its evaluation; an
// MVar's content is not looked at (nor waited for).
namespace control_fullforce {
template <class A>
struct NFData<platform::MVar<A>> {
  static void rnf(const platform::MVar<A>&) {}
};
template <>
struct NFData<platform::ThreadId> {
  static void rnf(const platform::ThreadId&) {}
};
template <>
struct NFData<platform::MaskingState> {
  static void rnf(platform::MaskingState) {}
};
}  // namespace control_fullforce
}  // namespace foundry
