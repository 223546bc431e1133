// platform/reflect/generic_rep.hpp
//
// The representation types that describe the shape of a type constructor generically, as
// containers of its parameter P, with their `Functor`, `Foldable` and `Traversable`
// implementations. In namespace `platform::generic`:
//   `Par1<P>` (the parameter itself, `unPar1`), `Rec1<F, P>` (an F P, `unRec1`), `K1<C, P>` (a
//   constant of C, no element, `unK1`), `U1<P>` (a constructor without fields, no element),
//   `V1<P>` (a type without constructors: no value exists), `Compose<F, G, P>` (`:.:`, an F of
//   G P, `unComp1`), `Product<F, G, P>` (`:*:`, an F P on the left and a G P on the right) and
//   `Sum<F, G, P>` (`:+:`, an F P under `L1` or a G P under `R1`). F and G are constructor tags.
//
//   using namespace foundry::platform;
//   generic::Product<generic::Par1K, ListK, int> p{{1}, {2, 3}};
//   toList(p);                                                    // {1, 2, 3}
//   generic::Sum<generic::Par1K, ListK, int>::R1({4}).isR1();    // true
#pragma once

#include <compare>
#include <type_traits>
#include <utility>
#include <variant>

#include <platform/core/base.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {
namespace generic {

template <class P>
struct Par1 {
  // As the sole field of an aggregate, this is what braces fill: `{f(x.unPar1)}` in `fmap` builds
  // the result without a constructor.
  P unPar1;
  friend bool operator==(const Par1&, const Par1&) = default;
  friend auto operator<=>(const Par1&, const Par1&) = default;
};
template <class F, class P>
struct Rec1 {
  // Holds the applied type, not the tag. F and P can still be recovered because `KindOf` matches
  // Rec1's own arguments rather than this field's type.
  Of<F, P> unRec1;
  friend bool operator==(const Rec1&, const Rec1&) = default;
  friend auto operator<=>(const Rec1&, const Rec1&) = default;
};
// P appears in no field, yet `K1<C, int>` and `K1<C, char>` are distinct types, so mapping must
// build a new K1 even though the constant stays the same.
template <class C, class P>
struct K1 {
  C unK1;
  friend bool operator==(const K1&, const K1&) = default;
  friend auto operator<=>(const K1&, const K1&) = default;
};
template <class P>
struct U1 {
  // There is no content to compare, so any two values of the same U1 type are equal; `<=>` below
  // has to agree with this.
  friend constexpr bool operator==(U1, U1) noexcept { return true; }
  friend constexpr std::strong_ordering operator<=>(U1, U1) noexcept {
    return std::strong_ordering::equal;
  }
};
// No value of V1 can be made; what takes one is never called.
template <class P>
struct V1 {
  // Declaring a constructor, even a deleted one, stops V1 from being an aggregate in C++20, so
  // `V1<P>{}` is rejected as well as `V1<P> v;`. References to V1 can still be named, which the
  // signatures below need.
  V1() = delete;
};
// `:.:`
template <class F, class G, class P>
struct Compose {
  // F is the outer layer and G the inner: `Compose<Par1K, U1K, int>` holds a `Par1<U1<int>>`.
  // Swapping the tags gives a different type.
  Of<F, Of<G, P>> unComp1;
  friend bool operator==(const Compose&, const Compose&) = default;
  friend auto operator<=>(const Compose&, const Compose&) = default;
};
// `:*:`
template <class F, class G, class P>
struct Product {
  // Declaration order matters twice: braces fill left before right, and the defaulted `<=>`
  // compares left first, looking at right only when the lefts are equal.
  Of<F, P> left;
  Of<G, P> right;
  friend bool operator==(const Product&, const Product&) = default;
  friend auto operator<=>(const Product&, const Product&) = default;
};
// `:+:`
template <class F, class G, class P>
class Sum {
 public:
  // The side is chosen by index, not by type, because both sides may have the same type: in
  // `Sum<Par1K, Par1K, int>` a `Par1<int>` alone could not say which side it belongs to.
  static Sum L1(Of<F, P> x) { return Sum(std::in_place_index<0>, std::move(x)); }
  static Sum R1(Of<G, P> x) { return Sum(std::in_place_index<1>, std::move(x)); }
  [[nodiscard]] bool isL1() const noexcept { return v_.index() == 0; }
  [[nodiscard]] bool isR1() const noexcept { return v_.index() == 1; }
  // The held side; asking for the other is a program fault.
  [[nodiscard]] const Of<F, P>& l1() const { return std::get<0>(v_); }
  // `std::get` checks the index and throws `std::bad_variant_access` when the value is an L1, so
  // test `isL1` or `isR1` first.
  [[nodiscard]] const Of<G, P>& r1() const { return std::get<1>(v_); }
  friend bool operator==(const Sum&, const Sum&) = default;
  // The variant compares its index before its contents, so any L1 orders below any R1, whatever
  // they hold; two values on the same side compare by content.
  friend auto operator<=>(const Sum&, const Sum&) = default;

 private:
  // Being private, this leaves `L1` and `R1` as the ways to make a fresh Sum. It also suppresses
  // the default constructor, so no Sum exists without a side having been picked.
  template <std::size_t I, class X>
  Sum(std::in_place_index_t<I> i, X&& x) : v_(i, std::forward<X>(x)) {}
  std::variant<Of<F, P>, Of<G, P>> v_;
};

// The tags from here on hold no data. Each names a representation with P left open, so that
// `Functor`, `Foldable` and `Traversable` can be specialised on the constructor alone.
struct Par1K {
  template <class P>
  using of = Par1<P>;
};
template <class F>
struct Rec1K {
  template <class P>
  using of = Rec1<F, P>;
};
// The constant's type is fixed in the tag, which leaves P as the one open argument, as `of`
// requires.
template <class C>
struct K1K {
  template <class P>
  using of = K1<C, P>;
};
struct U1K {
  template <class P>
  using of = U1<P>;
};
struct V1K {
  template <class P>
  using of = V1<P>;
};
// F and G are tags themselves, so combinations nest: `ProductK<Par1K, ComposeK<F, G>>` is again a
// tag usable wherever one is expected.
template <class F, class G>
struct ComposeK {
  template <class P>
  using of = Compose<F, G, P>;
};
template <class F, class G>
struct ProductK {
  template <class P>
  using of = Product<F, G, P>;
};
template <class F, class G>
struct SumK {
  template <class P>
  using of = Sum<F, G, P>;
};

}  // namespace generic

// These specialisations go the opposite way to `of`: from a concrete type back to its tag and
// element. `Product<Par1K, U1K, int>` gives `ProductK<Par1K, U1K>` and `int`. A new representation
// needs both directions to agree.
template <class P>
struct KindOf<generic::Par1<P>> {
  using type = generic::Par1K;
  using value = P;
};
template <class F, class P>
struct KindOf<generic::Rec1<F, P>> {
  using type = generic::Rec1K<F>;
  using value = P;
};
template <class C, class P>
struct KindOf<generic::K1<C, P>> {
  using type = generic::K1K<C>;
  using value = P;
};
template <class P>
struct KindOf<generic::U1<P>> {
  using type = generic::U1K;
  using value = P;
};
template <class P>
struct KindOf<generic::V1<P>> {
  using type = generic::V1K;
  using value = P;
};
// The element is the innermost P, not the G P that the outer F holds, so it matches what `fmap`,
// `foldr` and `traverse` pass to their function.
template <class F, class G, class P>
struct KindOf<generic::Compose<F, G, P>> {
  using type = generic::ComposeK<F, G>;
  using value = P;
};
template <class F, class G, class P>
struct KindOf<generic::Product<F, G, P>> {
  using type = generic::ProductK<F, G>;
  using value = P;
};
template <class F, class G, class P>
struct KindOf<generic::Sum<F, G, P>> {
  using type = generic::SumK<F, G>;
  using value = P;
};

// ---- Functor ---------------------------------------------------------------------------------

template <>
struct Functor<generic::Par1K> {
  template <class F, class P>
  static generic::Par1<ResultOf<F, P>> fmap(F&& f, const generic::Par1<P>& x) {
    return {f(x.unPar1)};
  }
};
template <class FK>
struct Functor<generic::Rec1K<FK>> {
  // f is handed on exactly once here, so it can be forwarded; the product below uses it twice and
  // cannot do that.
  template <class F, class P>
  static generic::Rec1<FK, ResultOf<F, P>> fmap(F&& f, const generic::Rec1<FK, P>& x) {
    return {Functor<FK>::fmap(std::forward<F>(f), x.unRec1)};
  }
};
template <class C>
struct Functor<generic::K1K<C>> {
  // The function is never called. Its type is still needed, since `ResultOf` derives the new
  // element type from it.
  template <class F, class P>
  static generic::K1<C, ResultOf<F, P>> fmap(F&&, const generic::K1<C, P>& x) {
    return {x.unK1};
  }
};
template <>
struct Functor<generic::U1K> {
  template <class F, class P>
  static generic::U1<ResultOf<F, P>> fmap(F&&, const generic::U1<P>&) {
    return {};
  }
};
template <>
struct Functor<generic::V1K> {
  // No result could be constructed either, so the body ends without returning, and `[[noreturn]]`
  // lets a non-void function do so.
  template <class F, class P>
  [[noreturn]] static generic::V1<ResultOf<F, P>> fmap(F&&, const generic::V1<P>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
};
template <class FK, class GK>
struct Functor<generic::ComposeK<FK, GK>> {
  template <class F, class P>
  static generic::Compose<FK, GK, ResultOf<F, P>> fmap(F f, const generic::Compose<FK, GK, P>& c) {
    // The outer map treats a whole G P as its element, and the lambda maps f inside it, so f
    // reaches values two layers down while both layers keep their own mapping rules.
    return {Functor<FK>::fmap([&f](const Of<GK, P>& g) { return Functor<GK>::fmap(f, g); },
                              c.unComp1)};
  }
};
template <class FK, class GK>
struct Functor<generic::ProductK<FK, GK>> {
  template <class F, class P>
  static generic::Product<FK, GK, ResultOf<F, P>> fmap(F f, const generic::Product<FK, GK, P>& p) {
    // f is passed as an lvalue to both calls; moving it into the first could leave the second with
    // an emptied function. Braced initialisation evaluates in order, so left is mapped before
    // right.
    return {Functor<FK>::fmap(f, p.left), Functor<GK>::fmap(f, p.right)};
  }
};
template <class FK, class GK>
struct Functor<generic::SumK<FK, GK>> {
  template <class F, class P>
  static generic::Sum<FK, GK, ResultOf<F, P>> fmap(F f, const generic::Sum<FK, GK, P>& s) {
    using R = generic::Sum<FK, GK, ResultOf<F, P>>;
    // The result is rebuilt on the side the input was on, and just that side's `Functor` runs. The
    // check must come first because `l1()` throws on an R1.
    if (s.isL1()) return R::L1(Functor<FK>::fmap(f, s.l1()));
    return R::R1(Functor<GK>::fmap(f, s.r1()));
  }
};

// ---- Foldable, Traversable ------------------------------------------------------------------

template <>
struct Foldable<generic::Par1K> {
  template <class F, class B, class P>
  static B foldr(F&& f, B z, const generic::Par1<P>& x) {
    // The function takes the element first and the accumulator second. The folds below keep this
    // order, which lets them hand the same f to one another.
    return f(x.unPar1, std::move(z));
  }
};
template <>
struct Traversable<generic::Par1K> {
  // AK comes first because callers name it explicitly and let F and P be deduced. B is the value
  // inside f's result: if f turns an int into a `Q<String>`, B is `String` and the whole gives a
  // `Q<Par1<String>>`.
  template <class AK, class F, class P>
  static auto traverse(F&& f, const generic::Par1<P>& x) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    return Functor<AK>::fmap([](const B& b) { return generic::Par1<B>{b}; }, f(x.unPar1));
  }
};
template <class FK>
struct Foldable<generic::Rec1K<FK>> {
  template <class F, class B, class P>
  static B foldr(F&& f, B z, const generic::Rec1<FK, P>& x) {
    return Foldable<FK>::foldr(std::forward<F>(f), std::move(z), x.unRec1);
  }
};
template <class FK>
struct Traversable<generic::Rec1K<FK>> {
  template <class AK, class F, class P>
  static auto traverse(F f, const generic::Rec1<FK, P>& x) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    // The inner traversal gives an AK of F B; mapping over AK puts the Rec1 wrapper back without
    // adding an effect.
    return Functor<AK>::fmap([](const Of<FK, B>& y) { return generic::Rec1<FK, B>{y}; },
                             Traversable<FK>::template traverse<AK>(std::move(f), x.unRec1));
  }
};
template <class C>
struct Foldable<generic::K1K<C>> {
  template <class F, class B, class P>
  static B foldr(F&&, B z, const generic::K1<C, P>&) {
    // With no element to visit, the fold is its starting value; the constant is not counted as an
    // element even when C is the same type as P.
    return z;
  }
};
template <class C>
struct Traversable<generic::K1K<C>> {
  template <class AK, class F, class P>
  static auto traverse(F&&, const generic::K1<C, P>& x) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    // f is used for its type alone, inside an unevaluated `invoke_result_t`, so none of its
    // effects occur and `pure` supplies the AK layer.
    return Applicative<AK>::pure(generic::K1<C, B>{x.unK1});
  }
};
template <>
struct Foldable<generic::U1K> {
  template <class F, class B, class P>
  static B foldr(F&&, B z, const generic::U1<P>&) {
    return z;
  }
};
template <>
struct Traversable<generic::U1K> {
  template <class AK, class F, class P>
  static auto traverse(F&&, const generic::U1<P>&) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    return Applicative<AK>::pure(generic::U1<B>{});
  }
};
template <>
struct Foldable<generic::V1K> {
  template <class F, class B, class P>
  [[noreturn]] static B foldr(F&&, B, const generic::V1<P>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
};
template <>
struct Traversable<generic::V1K> {
  // The return type is spelled out because `auto` would deduce void from a body without a return
  // statement.
  template <class AK, class F, class P>
  [[noreturn]] static Of<AK, generic::V1<ValueOf_t<std::invoke_result_t<F&, const P&>>>> traverse(
      F&&, const generic::V1<P>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
};
template <class FK, class GK>
struct Foldable<generic::ComposeK<FK, GK>> {
  template <class F, class B, class P>
  static B foldr(F&& f, B z, const generic::Compose<FK, GK, P>& c) {
    // The accumulator threads through both layers: the outer fold passes in what the later groups
    // produced, and the inner fold continues from it. For a list of lists {1, 2}, {3} with f(x,
    // acc) = x - acc and z = 0: 3 - 0 = 3, then 2 - 3 = -1, then 1 - (-1) = 2.
    return Foldable<FK>::foldr(
        [&f](const Of<GK, P>& g, B acc) { return Foldable<GK>::foldr(f, std::move(acc), g); },
        std::move(z), c.unComp1);
  }
};
template <class FK, class GK>
struct Traversable<generic::ComposeK<FK, GK>> {
  template <class AK, class F, class P>
  static auto traverse(F f, const generic::Compose<FK, GK, P>& c) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    // Traversing each G P yields an AK of G B, so the outer traversal sees G B as its element type
    // and `outer` is an AK of F of G B, ready to be wrapped.
    auto outer = Traversable<FK>::template traverse<AK>(
        [&f](const Of<GK, P>& g) { return Traversable<GK>::template traverse<AK>(f, g); },
        c.unComp1);
    return Functor<AK>::fmap(
        [](const Of<FK, Of<GK, B>>& x) { return generic::Compose<FK, GK, B>{x}; }, outer);
  }
};
template <class FK, class GK>
struct Foldable<generic::ProductK<FK, GK>> {
  template <class F, class B, class P>
  static B foldr(F&& f, B z, const generic::Product<FK, GK, P>& p) {
    // A right fold starts from the last element, so right goes first and its result seeds left.
    // Swapping the two calls would make `toList` put the right side's elements ahead of the
    // left's.
    B rest = Foldable<GK>::foldr(f, std::move(z), p.right);
    return Foldable<FK>::foldr(f, std::move(rest), p.left);
  }
};
template <class FK, class GK>
struct Traversable<generic::ProductK<FK, GK>> {
  template <class AK, class F, class P>
  static auto traverse(F f, const generic::Product<FK, GK, P>& p) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    // f meets the left elements before the right ones, and `l` is also the first argument of
    // `liftA2`, which keeps the effects in left-to-right order. f is copied into the first
    // traversal, not moved, because the second needs it too.
    auto l = Traversable<FK>::template traverse<AK>(f, p.left);
    auto r = Traversable<GK>::template traverse<AK>(f, p.right);
    return platform::liftA2(
        [](const Of<FK, B>& x, const Of<GK, B>& y) { return generic::Product<FK, GK, B>{x, y}; }, l,
        r);
  }
};
template <class FK, class GK>
struct Foldable<generic::SumK<FK, GK>> {
  template <class F, class B, class P>
  static B foldr(F&& f, B z, const generic::Sum<FK, GK, P>& s) {
    // Forwarding f and moving z in both returns is fine, since one call runs at most one of them.
    if (s.isL1()) return Foldable<FK>::foldr(std::forward<F>(f), std::move(z), s.l1());
    return Foldable<GK>::foldr(std::forward<F>(f), std::move(z), s.r1());
  }
};
template <class FK, class GK>
struct Traversable<generic::SumK<FK, GK>> {
  template <class AK, class F, class P>
  static auto traverse(F f, const generic::Sum<FK, GK, P>& s) {
    using B = ValueOf_t<std::invoke_result_t<F&, const P&>>;
    using R = generic::Sum<FK, GK, B>;
    // Both returns must deduce the same type. They do because each lambda gives R, whichever side
    // it wraps, so the result is an AK of R either way.
    if (s.isL1())
      return Functor<AK>::fmap([](const Of<FK, B>& x) { return R::L1(x); },
                               Traversable<FK>::template traverse<AK>(f, s.l1()));
    return Functor<AK>::fmap([](const Of<GK, B>& x) { return R::R1(x); },
                             Traversable<GK>::template traverse<AK>(f, s.r1()));
  }
};

}  // namespace foundry::platform
