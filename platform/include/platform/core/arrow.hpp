// platform/core/arrow.hpp
//
// The category and arrow interfaces over constructors of two parameters (`K2` tags, found by
// `KindOf2`): `Category` (`id`, `compose`: `.`), `Arrow` (`arr`, `first`, `second`, `split`:
// `***`, `fanout`: `&&&`), `ArrowApply` (`app`), `ArrowChoice` (`left`, `right`, `splitEither`:
// `+++`, `fanin`: `|||`) and `ArrowLoop` (`loop`), with their implementations for plain
// functions (`FunctionK2`: `std::function<B(A)>`) and `leftApp`, `left` through `app`.
//
//   namespace platform = foundry::platform;
//   std::function<int(int)> inc = [](int x) { return x + 1; };
//   auto both = platform::fanout(inc, platform::arr<platform::FunctionK2, int>([](int x) { return -x; }));
//   both(3);                                                         // (4, -3)
//   platform::compose(inc, inc)(0);                                  // 2
//   platform::left<char>(inc)(platform::Either<int, char>(platform::Left(1))).fromLeft();   // 2
//
// Implementing one: specialise `KindOf2` for the arrow type and the traits for its tag. Each
// trait gives its operations as static members; the front doors call them. An operation that
// takes no arrow names its input types: `id<K2, A>()`, `arr<K2, A>(h)`, `app<K2, B, C>()`, and
// `first<D>`, `second<D>`, `left<D>`, `right<D>` the type of the component passed through.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>

namespace foundry::platform {

template <class K2>
struct Category;
template <class K2>
struct Arrow;
template <class K2>
struct ArrowApply;
template <class K2>
struct ArrowChoice;
template <class K2>
struct ArrowLoop;

template <class K2>
concept IsCategory = requires { sizeof(Category<K2>); };
template <class K2>
concept IsArrow = IsCategory<K2> && requires { sizeof(Arrow<K2>); };
template <class K2>
concept IsArrowApply = IsArrow<K2> && requires { sizeof(ArrowApply<K2>); };
template <class K2>
concept IsArrowChoice = IsArrow<K2> && requires { sizeof(ArrowChoice<K2>); };
template <class K2>
concept IsArrowLoop = IsArrow<K2> && requires { sizeof(ArrowLoop<K2>); };

// ---- Front doors --------------------------------------------------------------------------------

// The identity arrow from A.
template <class K2, class A>
auto id() {
  return Category<K2>::template id<A>();
}
// `.`: g, then f.
template <class F, class G>
auto compose(const F& f, const G& g) {
  return Category<KindOf2_t<F>>::compose(f, g);
}
// The arrow from A of the plain function h.
template <class K2, class A, class H>
auto arr(H h) {
  return Arrow<K2>::template arr<A>(std::move(h));
}
// f on the first component of a pair whose second, of type D, passes through.
template <class D, class F>
auto first(const F& f) {
  return Arrow<KindOf2_t<F>>::template first<D>(f);
}
// f on the second component of a pair whose first, of type D, passes through.
template <class D, class F>
auto second(const F& f) {
  return Arrow<KindOf2_t<F>>::template second<D>(f);
}
// `***`: f on the first component, g on the second.
template <class F, class G>
auto split(const F& f, const G& g) {
  return Arrow<KindOf2_t<F>>::split(f, g);
}
// `&&&`: the pair of f and g on the same input.
template <class F, class G>
auto fanout(const F& f, const G& g) {
  return Arrow<KindOf2_t<F>>::fanout(f, g);
}
// The arrow from pairs of an arrow from B to C and a B, running the one on the other.
template <class K2, class B, class C>
auto app() {
  return ArrowApply<K2>::template app<B, C>();
}
// f on `Left` values; `Right` values of type D pass through.
template <class D, class F>
auto left(const F& f) {
  return ArrowChoice<KindOf2_t<F>>::template left<D>(f);
}
// f on `Right` values; `Left` values of type D pass through.
template <class D, class F>
auto right(const F& f) {
  return ArrowChoice<KindOf2_t<F>>::template right<D>(f);
}
// `+++`: f on `Left` values, g on `Right` values, each result on its side.
template <class F, class G>
auto splitEither(const F& f, const G& g) {
  return ArrowChoice<KindOf2_t<F>>::splitEither(f, g);
}
// `|||`: f on `Left` values, g on `Right` values, one result type.
template <class F, class G>
auto fanin(const F& f, const G& g) {
  return ArrowChoice<KindOf2_t<F>>::fanin(f, g);
}
// The arrow whose second output component is fed back as its second input component.
template <class F>
auto loop(const F& f) {
  return ArrowLoop<KindOf2_t<F>>::loop(f);
}

// `left` of any `ArrowApply`: the input is sent, through `app`, either to f after the constant
// arrow of its `Left` value, then `Left`, or to the constant arrow of its `Right` value, then
// `Right`.
template <class D, class F>
auto leftApp(const F& f) {
  using K2 = KindOf2_t<F>;
  using B = typename KindOf2<F>::first;
  using C = typename KindOf2<F>::second;
  using Out = Either<C, D>;
  using Chosen = std::pair<typename K2::template of<Unit, Out>, Unit>;
  auto choose = [f](const Either<B, D>& e) -> Chosen {
    if (e.isLeft()) {
      B b = e.fromLeft();
      auto toLeft = Arrow<K2>::template arr<C>([](const C& c) { return Out(Left(c)); });
      return {compose(toLeft, compose(f, Arrow<K2>::template arr<Unit>([b](Unit) { return b; }))), unit};
    }
    D d = e.fromRight();
    return {Arrow<K2>::template arr<Unit>([d](Unit) { return Out(Right(d)); }), unit};
  };
  return compose(ArrowApply<K2>::template app<Unit, Out>(),
                 Arrow<K2>::template arr<Either<B, D>>(std::move(choose)));
}

// ---- Plain functions ------------------------------------------------------------------------------

// `std::function<B(A)>` as the arrow from A to B.
struct FunctionK2 {
  template <class A, class B>
  using of = std::function<B(A)>;
};
template <class A, class B>
struct KindOf2<std::function<B(A)>> {
  using type = FunctionK2;
  using first = A;
  using second = B;
};

template <>
struct Category<FunctionK2> {
  template <class A>
  static std::function<A(A)> id() {
    return [](A a) { return a; };
  }
  template <class A, class B, class C>
  static std::function<C(A)> compose(const std::function<C(B)>& f, const std::function<B(A)>& g) {
    return [f, g](A a) { return f(g(std::move(a))); };
  }
};
template <>
struct Arrow<FunctionK2> {
  template <class A, class H>
  static std::function<std::decay_t<std::invoke_result_t<H&, const A&>>(A)> arr(H h) {
    return h;
  }
  template <class D, class B, class C>
  static std::function<std::pair<C, D>(std::pair<B, D>)> first(const std::function<C(B)>& f) {
    return [f](std::pair<B, D> p) { return std::pair<C, D>(f(std::move(p.first)), std::move(p.second)); };
  }
  template <class D, class B, class C>
  static std::function<std::pair<D, C>(std::pair<D, B>)> second(const std::function<C(B)>& f) {
    return [f](std::pair<D, B> p) { return std::pair<D, C>(std::move(p.first), f(std::move(p.second))); };
  }
  template <class B, class C, class B2, class C2>
  static std::function<std::pair<C, C2>(std::pair<B, B2>)> split(const std::function<C(B)>& f,
                                                                  const std::function<C2(B2)>& g) {
    return [f, g](std::pair<B, B2> p) {
      C c = f(std::move(p.first));
      return std::pair<C, C2>(std::move(c), g(std::move(p.second)));
    };
  }
  template <class B, class C, class C2>
  static std::function<std::pair<C, C2>(B)> fanout(const std::function<C(B)>& f,
                                                   const std::function<C2(B)>& g) {
    return [f, g](B b) {
      C c = f(b);
      return std::pair<C, C2>(std::move(c), g(std::move(b)));
    };
  }
};
template <>
struct ArrowApply<FunctionK2> {
  template <class B, class C>
  static std::function<C(std::pair<std::function<C(B)>, B>)> app() {
    return [](std::pair<std::function<C(B)>, B> p) { return p.first(std::move(p.second)); };
  }
};
template <>
struct ArrowChoice<FunctionK2> {
  template <class D, class B, class C>
  static std::function<Either<C, D>(Either<B, D>)> left(const std::function<C(B)>& f) {
    return splitEither(f, Category<FunctionK2>::id<D>());
  }
  template <class D, class B, class C>
  static std::function<Either<D, C>(Either<D, B>)> right(const std::function<C(B)>& f) {
    return splitEither(Category<FunctionK2>::id<D>(), f);
  }
  template <class B, class C, class B2, class C2>
  static std::function<Either<C, C2>(Either<B, B2>)> splitEither(const std::function<C(B)>& f,
                                                                 const std::function<C2(B2)>& g) {
    return [f, g](const Either<B, B2>& e) -> Either<C, C2> {
      if (e.isLeft()) return Left(f(e.fromLeft()));
      return Right(g(e.fromRight()));
    };
  }
  template <class B, class C, class B2>
  static std::function<C(Either<B, B2>)> fanin(const std::function<C(B)>& f, const std::function<C(B2)>& g) {
    return [f, g](const Either<B, B2>& e) -> C {
      if (e.isLeft()) return f(e.fromLeft());
      return g(e.fromRight());
    };
  }
};

}  // namespace foundry::platform
