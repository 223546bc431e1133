// platform/core/functors.hpp
//
// Small type constructors and functor combinators: `Proxy<A>` (a type and no value), `Const<A, B>`
// (holds an A; B is type-only), `Tagged<S, B>` (holds a B; S is type-only), `Solo<A>` (the tuple of
// one component), `ZipList<A>` (a list whose applicative zips), and over constructor tags
// `Compose<F, G, A>` (an F of G of A), `functor::Product<F, G, A>` (an F A beside a G A) and
// `functor::Sum<F, G, A>` (an F A or a G A). The functor product and sum live in `functor`, apart
// from the monoid wrappers `Sum` and `Product` of core/wrappers.hpp.
//
//   using platform::Compose; using platform::MaybeK; using platform::ListK;
//   Compose<ListK, MaybeK, int> c{{platform::Just(1), platform::Nothing}};
//   platform::fmap([](int x) { return x + 1; }, c).getCompose;   // {Just 2, Nothing}
//   platform::Const<int, platform::String> k{7};                 // k.getConst == 7
//   platform::functor::Sum<MaybeK, ListK, int>::InR({1, 2}).isInR();   // true
#pragma once

#include <compare>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>

namespace platform {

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

// A list whose applicative interface combines elements position by position.
template <class A>
struct ZipList {
  std::vector<A> getZipList;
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
    return {Functor<ListK>::fmap(f, z.getZipList)};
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

}  // namespace platform
