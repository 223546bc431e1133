// platform/core/functors.hpp
//
// Small type constructors and functor combinators: `Proxy<A>` (a type and no value), `Const<A, B>`
// (holds an A; B is type-only), `Tagged<S, B>` (holds a B; S is type-only), `Solo<A>` (the tuple of
// one component), `ZipList<A>` (a list whose applicative zips), and over constructor tags
// `Compose<F, G, A>` (an F of G of A), `functor::Product<F, G, A>` (an F A beside a G A) and
// `functor::Sum<F, G, A>` (an F A or a G A). The functor product and sum live in `functor`, apart
// from the monoid wrappers `Sum` and `Product` of core/wrappers.hpp.
//
//   namespace platform = foundry::platform;
//   using platform::Compose; using platform::MaybeK; using platform::ListK;
//   Compose<ListK, MaybeK, int> c{{platform::Just(1), platform::Nothing}};
//   platform::fmap([](int x) { return x + 1; }, c).getCompose;   // {Just 2, Nothing}
//   platform::Const<int, platform::String> k{7};                 // k.getConst == 7
//   platform::functor::Sum<MaybeK, ListK, int>::InR({1, 2}).isInR();   // true
//
// The adapters: `Backwards<F, A>` (an F A whose applicative combination runs the right operand's
// effects first), `Reverse<F, A>` (an F A whose folds and traversals visit its elements last to
// first), `Constant<A, B>` (as `Const`, a constant of A typed as a container of B) and
// `WrappedMonad<M, A>` (a computation of the monad M used as an applicative one). `Const<M, B>`
// is applicative when M is a monoid (`pure` gives `mempty`, a combination `mappend`s the
// constants, left first).
#pragma once

#include <compare>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// ---- Proxy ------------------------------------------------------------------------------------

// The value that stands for the type A and holds nothing.
template <class A>
struct Proxy {
  friend constexpr bool operator==(Proxy, Proxy) noexcept { return true; }
  friend constexpr std::strong_ordering operator<=>(Proxy, Proxy) noexcept {
    return std::strong_ordering::equal;
  }
};
struct ProxyK {
  template <class A>
  using of = Proxy<A>;
};
template <class A>
struct KindOf<Proxy<A>> {
  using type = ProxyK;
  using value = A;
};
template <class A>
struct Show<Proxy<A>> {
  static void showsPrec(int, Proxy<A>, String& out) { out += U"Proxy"; }
};

// ---- Const, Tagged ----------------------------------------------------------------------------

// A value of A, typed as a computation of B.
template <class A, class B>
struct Const {
  A getConst;
  friend bool operator==(const Const&, const Const&) = default;
  friend auto operator<=>(const Const&, const Const&) = default;
};
template <class A>
struct ConstK {
  template <class B>
  using of = Const<A, B>;
};
template <class A, class B>
struct KindOf<Const<A, B>> {
  using type = ConstK<A>;
  using value = B;
};

// A value of B tagged with the type-only S.
template <class S, class B>
struct Tagged {
  B unTagged;
  friend bool operator==(const Tagged&, const Tagged&) = default;
  friend auto operator<=>(const Tagged&, const Tagged&) = default;
};
template <class S>
struct TaggedK {
  template <class B>
  using of = Tagged<S, B>;
};
template <class S, class B>
struct KindOf<Tagged<S, B>> {
  using type = TaggedK<S>;
  using value = B;
};

// ---- Solo, ZipList ----------------------------------------------------------------------------

// The tuple of one component (`MkSolo`).
template <class A>
struct Solo {
  A value;
  friend bool operator==(const Solo&, const Solo&) = default;
  friend auto operator<=>(const Solo&, const Solo&) = default;
};
struct SoloK {
  template <class A>
  using of = Solo<A>;
};
template <class A>
struct KindOf<Solo<A>> {
  using type = SoloK;
  using value = A;
};

// A list whose applicative interface combines elements position by position. Its list may be
// endless (core/lazylist.hpp).
template <class A>
struct ZipList {
  LazyList<A> getZipList;
  friend bool operator==(const ZipList&, const ZipList&) = default;
  friend auto operator<=>(const ZipList&, const ZipList&) = default;
};
struct ZipListK {
  template <class A>
  using of = ZipList<A>;
};
template <class A>
struct KindOf<ZipList<A>> {
  using type = ZipListK;
  using value = A;
};

// ---- Compose, functor::Product, functor::Sum --------------------------------------------------

// F applied to (G applied to A); F and G are constructor tags.
template <class F, class G, class A>
struct Compose {
  Of<F, Of<G, A>> getCompose;
  friend bool operator==(const Compose&, const Compose&) = default;
  friend auto operator<=>(const Compose&, const Compose&) = default;
};
template <class F, class G>
struct ComposeK {
  template <class A>
  using of = Compose<F, G, A>;
};
template <class F, class G, class A>
struct KindOf<Compose<F, G, A>> {
  using type = ComposeK<F, G>;
  using value = A;
};

namespace functor {

// An F A beside a G A (`Pair`).
template <class F, class G, class A>
struct Product {
  Of<F, A> first;
  Of<G, A> second;
  friend bool operator==(const Product&, const Product&) = default;
  friend auto operator<=>(const Product&, const Product&) = default;
};

// An F A (`InL`) or a G A (`InR`).
template <class F, class G, class A>
class Sum {
 public:
  static Sum InL(Of<F, A> x) { return Sum(std::in_place_index<0>, std::move(x)); }
  static Sum InR(Of<G, A> x) { return Sum(std::in_place_index<1>, std::move(x)); }
  [[nodiscard]] bool isInL() const noexcept { return v_.index() == 0; }
  [[nodiscard]] bool isInR() const noexcept { return v_.index() == 1; }
  // The held side; asking for the other is a program fault.
  [[nodiscard]] const Of<F, A>& inL() const { return std::get<0>(v_); }
  [[nodiscard]] const Of<G, A>& inR() const { return std::get<1>(v_); }
  friend bool operator==(const Sum&, const Sum&) = default;
  friend auto operator<=>(const Sum&, const Sum&) = default;

 private:
  template <std::size_t I, class X>
  Sum(std::in_place_index_t<I> i, X&& x) : v_(i, std::forward<X>(x)) {}
  std::variant<Of<F, A>, Of<G, A>> v_;
};

}  // namespace functor

template <class F, class G>
struct ProductK {
  template <class A>
  using of = functor::Product<F, G, A>;
};
template <class F, class G>
struct SumK {
  template <class A>
  using of = functor::Sum<F, G, A>;
};
template <class F, class G, class A>
struct KindOf<functor::Product<F, G, A>> {
  using type = ProductK<F, G>;
  using value = A;
};
template <class F, class G, class A>
struct KindOf<functor::Sum<F, G, A>> {
  using type = SumK<F, G>;
  using value = A;
};

// ---- Backwards, Reverse, Constant, WrappedMonad -------------------------------------------------

// An F A whose applicative combinations run their right operand's effects first.
template <class F, class A>
struct Backwards {
  Of<F, A> forwards;
  friend bool operator==(const Backwards&, const Backwards&) = default;
  friend auto operator<=>(const Backwards&, const Backwards&) = default;
};
template <class F>
struct BackwardsK {
  template <class A>
  using of = Backwards<F, A>;
};
template <class F, class A>
struct KindOf<Backwards<F, A>> {
  using type = BackwardsK<F>;
  using value = A;
};

// An F A whose folds and traversals visit the elements in the reverse of F's order.
template <class F, class A>
struct Reverse {
  Of<F, A> getReverse;
  friend bool operator==(const Reverse&, const Reverse&) = default;
  friend auto operator<=>(const Reverse&, const Reverse&) = default;
};
template <class F>
struct ReverseK {
  template <class A>
  using of = Reverse<F, A>;
};
template <class F, class A>
struct KindOf<Reverse<F, A>> {
  using type = ReverseK<F>;
  using value = A;
};

// A constant of A typed as a container of B (no element).
template <class A, class B>
struct Constant {
  A getConstant;
  friend bool operator==(const Constant&, const Constant&) = default;
  friend auto operator<=>(const Constant&, const Constant&) = default;
};
template <class A>
struct ConstantK {
  template <class B>
  using of = Constant<A, B>;
};
template <class A, class B>
struct KindOf<Constant<A, B>> {
  using type = ConstantK<A>;
  using value = B;
};

// A computation of the monad M used as an applicative computation.
template <class M, class A>
struct WrappedMonad {
  Of<M, A> unwrapMonad;
};
template <class M>
struct WrappedMonadK {
  template <class A>
  using of = WrappedMonad<M, A>;
};
template <class M, class A>
struct KindOf<WrappedMonad<M, A>> {
  using type = WrappedMonadK<M>;
  using value = A;
};

// ---- Tuples as constructors of their last component -------------------------------------------

// std::tuple<Xs..., A> as a constructor of A.
template <class... Xs>
struct TupleK {
  template <class A>
  using of = std::tuple<Xs..., A>;
};
namespace detail {
template <class Done, class... Rest>
struct SplitLast;
template <class... Done, class Last>
struct SplitLast<std::tuple<Done...>, Last> {
  using tag = TupleK<Done...>;
  using last = Last;
};
template <class... Done, class X, class Y, class... Rest>
struct SplitLast<std::tuple<Done...>, X, Y, Rest...>
    : SplitLast<std::tuple<Done..., X>, Y, Rest...> {};
}  // namespace detail
template <class X, class... Xs>
struct KindOf<std::tuple<X, Xs...>> {
  using type = typename detail::SplitLast<std::tuple<>, X, Xs...>::tag;
  using value = typename detail::SplitLast<std::tuple<>, X, Xs...>::last;
};

// ---- Functor implementations ------------------------------------------------------------------

template <>
struct Functor<ProxyK> {
  template <class F, class A>
  static Proxy<ResultOf<F, A>> fmap(F&&, const Proxy<A>&) {
    return {};
  }
};
template <class X>
struct Functor<ConstK<X>> {
  template <class F, class A>
  static Const<X, ResultOf<F, A>> fmap(F&&, const Const<X, A>& c) {
    return {c.getConst};
  }
};
template <class S>
struct Functor<TaggedK<S>> {
  template <class F, class A>
  static Tagged<S, ResultOf<F, A>> fmap(F&& f, const Tagged<S, A>& t) {
    return {f(t.unTagged)};
  }
};
template <>
struct Functor<SoloK> {
  template <class F, class A>
  static Solo<ResultOf<F, A>> fmap(F&& f, const Solo<A>& s) {
    return {f(s.value)};
  }
};
template <>
struct Functor<ZipListK> {
  template <class F, class A>
  static ZipList<ResultOf<F, A>> fmap(F&& f, const ZipList<A>& z) {
    return {mapLazyList(f, z.getZipList)};
  }
};
template <class FK, class GK>
struct Functor<ComposeK<FK, GK>> {
  template <class F, class A>
  static Compose<FK, GK, ResultOf<F, A>> fmap(F f, const Compose<FK, GK, A>& c) {
    return {Functor<FK>::fmap([&f](const Of<GK, A>& g) { return Functor<GK>::fmap(f, g); },
                              c.getCompose)};
  }
};
template <class FK, class GK>
struct Functor<ProductK<FK, GK>> {
  template <class F, class A>
  static functor::Product<FK, GK, ResultOf<F, A>> fmap(F f, const functor::Product<FK, GK, A>& p) {
    return {Functor<FK>::fmap(f, p.first), Functor<GK>::fmap(f, p.second)};
  }
};
template <class FK, class GK>
struct Functor<SumK<FK, GK>> {
  template <class F, class A>
  static functor::Sum<FK, GK, ResultOf<F, A>> fmap(F f, const functor::Sum<FK, GK, A>& s) {
    using R = functor::Sum<FK, GK, ResultOf<F, A>>;
    if (s.isInL()) return R::InL(Functor<FK>::fmap(f, s.inL()));
    return R::InR(Functor<GK>::fmap(f, s.inR()));
  }
};

template <class X>
  requires IsMonoid<X>
struct Applicative<ConstK<X>> {
  template <class A>
  static Const<X, std::decay_t<A>> pure(A&&) {
    return {mempty<X>()};
  }
  template <class F, class A, class B>
  static Const<X, ResultOf<F, A, B>> liftA2(F&&, const Const<X, A>& a, const Const<X, B>& b) {
    return {mappend(a.getConst, b.getConst)};
  }
};
template <class FK>
struct Functor<BackwardsK<FK>> {
  template <class F, class A>
  static Backwards<FK, ResultOf<F, A>> fmap(F&& f, const Backwards<FK, A>& b) {
    return {Functor<FK>::fmap(std::forward<F>(f), b.forwards)};
  }
};
template <class FK>
  requires IsApplicative<FK>
struct Applicative<BackwardsK<FK>> {
  template <class A>
  static Backwards<FK, std::decay_t<A>> pure(A&& a) {
    return {Applicative<FK>::pure(std::forward<A>(a))};
  }
  // b's effects, then a's; f still takes a's value first.
  template <class F, class A, class B>
  static Backwards<FK, ResultOf<F, A, B>> liftA2(F f, const Backwards<FK, A>& a,
                                                 const Backwards<FK, B>& b) {
    return {platform::liftA2([f = std::move(f)](const B& y, const A& x) { return f(x, y); },
                             b.forwards, a.forwards)};
  }
};
template <class FK>
struct Functor<ReverseK<FK>> {
  template <class F, class A>
  static Reverse<FK, ResultOf<F, A>> fmap(F&& f, const Reverse<FK, A>& r) {
    return {Functor<FK>::fmap(std::forward<F>(f), r.getReverse)};
  }
};
template <class X>
struct Functor<ConstantK<X>> {
  template <class F, class A>
  static Constant<X, ResultOf<F, A>> fmap(F&&, const Constant<X, A>& c) {
    return {c.getConstant};
  }
};
template <class MK>
struct Functor<WrappedMonadK<MK>> {
  template <class F, class A>
  static WrappedMonad<MK, ResultOf<F, A>> fmap(F&& f, const WrappedMonad<MK, A>& m) {
    return {Functor<MK>::fmap(std::forward<F>(f), m.unwrapMonad)};
  }
};
// `pure` is M's; a combination binds the left computation, then the right.
template <class MK>
  requires IsMonad<MK>
struct Applicative<WrappedMonadK<MK>> {
  template <class A>
  static WrappedMonad<MK, std::decay_t<A>> pure(A&& a) {
    return {Applicative<MK>::pure(std::forward<A>(a))};
  }
  template <class F, class A, class B>
  static WrappedMonad<MK, ResultOf<F, A, B>> liftA2(F f, const WrappedMonad<MK, A>& a,
                                                    const WrappedMonad<MK, B>& b) {
    using C = ResultOf<F, A, B>;
    auto mb = b.unwrapMonad;
    return {Monad<MK>::bind(a.unwrapMonad, [f = std::move(f), mb](const A& x) {
      return Functor<MK>::fmap([f, x](const B& y) -> C { return f(x, y); }, mb);
    })};
  }
};

// ---- Display ----------------------------------------------------------------------------------

template <IsShow A, class B>
struct Show<Const<A, B>> {
  static void showsPrec(int d, const Const<A, B>& c, String& out) {
    showParen(d > 10, out, [&] {
      out += U"Const ";
      platform::showsPrec(11, c.getConst, out);
    });
  }
};
template <class S, IsShow B>
struct Show<Tagged<S, B>> {
  static void showsPrec(int d, const Tagged<S, B>& t, String& out) {
    showParen(d > 10, out, [&] {
      out += U"Tagged ";
      platform::showsPrec(11, t.unTagged, out);
    });
  }
};
template <IsShow A>
struct Show<Solo<A>> {
  static void showsPrec(int d, const Solo<A>& s, String& out) {
    showParen(d > 10, out, [&] {
      out += U"MkSolo ";
      platform::showsPrec(11, s.value, out);
    });
  }
};

}  // namespace foundry::platform
