// platform/core/wrappers.hpp
//
// The monoid and semigroup wrappers: `Dual` (append flipped), `Sum` and `Product` (of a number,
// by `+` and `*`), `Min` and `Max`, `First` and `Last` of an optional value (the first or last
// `Just`) and, in namespace `semigroup`, `First` and `Last` of a plain value, `WrappedMonoid` (a
// monoid used as a semigroup), `Alt` (a computation combined by `alt`), `Any` and `All` (truth
// values by `||` and `&&`), `Arg` (a key compared alone, with a payload), and `Down` (the
// reversed order).
//
//   namespace platform = foundry::platform;
//   platform::append(platform::Sum<int>{2}, platform::Sum<int>{3}).getSum;        // 5
//   platform::mconcat(std::vector<platform::Any>{{false}, {true}}).getAny;       // true
//   platform::append(platform::First<int>{platform::Nothing}, platform::First<int>{platform::Just(4)});
//                                                                                // First (Just 4)
//   platform::Arg<int, char>{1, 'a'} == platform::Arg<int, char>{1, 'b'};       // true: keys only
//   platform::Down<int>{1} < platform::Down<int>{0};                            // true
//   platform::show(platform::Sum<int>{1});                                      // U"Sum {getSum = 1}"
#pragma once

#include <compare>
#include <optional>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// ---- The wrappers -----------------------------------------------------------------------------

template <class A>
struct Dual {
  // Equality and order are those of the wrapped value; only `append` is flipped.
  A getDual;
  friend bool operator==(const Dual&, const Dual&) = default;
  friend auto operator<=>(const Dual&, const Dual&) = default;
};
template <class A>
struct Sum {
  A getSum;
  friend bool operator==(const Sum&, const Sum&) = default;
  // The result type follows A's own `<=>`. For an A without one the operator is deleted, and the
  // wrapper stays usable for everything but ordering.
  friend auto operator<=>(const Sum&, const Sum&) = default;
};
template <class A>
struct Product {
  A getProduct;
  friend bool operator==(const Product&, const Product&) = default;
  friend auto operator<=>(const Product&, const Product&) = default;
};
template <class A>
struct Min {
  A getMin;
  friend bool operator==(const Min&, const Min&) = default;
  friend auto operator<=>(const Min&, const Min&) = default;
};
template <class A>
struct Max {
  A getMax;
  friend bool operator==(const Max&, const Max&) = default;
  friend auto operator<=>(const Max&, const Max&) = default;
};
// The first `Just` (the monoid form, over an optional value).
template <class A>
struct First {
  Maybe<A> getFirst;
  friend bool operator==(const First&, const First&) = default;
  friend auto operator<=>(const First&, const First&) = default;
};
// The last `Just` (the monoid form, over an optional value).
template <class A>
struct Last {
  Maybe<A> getLast;
  friend bool operator==(const Last&, const Last&) = default;
  friend auto operator<=>(const Last&, const Last&) = default;
};
namespace semigroup {
// The first of two values.
template <class A>
struct First {
  A getFirst;
  friend bool operator==(const First&, const First&) = default;
  friend auto operator<=>(const First&, const First&) = default;
};
// The last of two values.
template <class A>
struct Last {
  A getLast;
  friend bool operator==(const Last&, const Last&) = default;
  friend auto operator<=>(const Last&, const Last&) = default;
};
}  // namespace semigroup
template <class M>
struct WrappedMonoid {
  M unwrapMonoid;
  friend bool operator==(const WrappedMonoid&, const WrappedMonoid&) = default;
  friend auto operator<=>(const WrappedMonoid&, const WrappedMonoid&) = default;
};
// A computation of the constructor tag K, combined by `alt`.
template <class K, class A>
struct Alt {
  Of<K, A> getAlt;
  // There is equality but no `<=>`, so an `Alt` cannot be wrapped in `Min` or `Max` and appended,
  // which needs `<`.
  friend bool operator==(const Alt&, const Alt&) = default;
};
struct Any {
  bool getAny;
  friend bool operator==(const Any&, const Any&) = default;
  friend auto operator<=>(const Any&, const Any&) = default;
};
struct All {
  bool getAll;
  friend bool operator==(const All&, const All&) = default;
  friend auto operator<=>(const All&, const All&) = default;
};
// A key and a payload; equality and order look at the key only.
template <class A, class B>
struct Arg {
  A first;
  B second;
  // Equal here does not mean interchangeable: two equal values may carry different payloads, so
  // code that keeps one of them has to decide which. B needs no comparison operators.
  friend bool operator==(const Arg& x, const Arg& y) { return x.first == y.first; }
  friend auto operator<=>(const Arg& x, const Arg& y) { return x.first <=> y.first; }
};
// A in the reversed order.
template <class A>
struct Down {
  A getDown;
  friend bool operator==(const Down&, const Down&) = default;
  // The operands are swapped, so comparing `Down{1}` with `Down{0}` evaluates `0 <=> 1`, which is
  // less. Equality needs no swap and stays defaulted.
  friend auto operator<=>(const Down& x, const Down& y) { return y.getDown <=> x.getDown; }
};

// ---- Constructor tags -------------------------------------------------------------------------

#define PLATFORM_WRAPPER_TAG(Name, Tag) \
  struct Tag {                          \
    template <class A>                  \
    using of = Name<A>;                 \
  };                                    \
  template <class A>                    \
  struct KindOf<Name<A>> {              \
    using type = Tag;                   \
    using value = A;                    \
  }
// Each use defines the tag, whose `of` rebuilds the wrapper for any A, and the `KindOf` entry
// leading from the wrapper back to the tag and A; the two have to agree. The macro body ends
// without a semicolon, which the use supplies.
PLATFORM_WRAPPER_TAG(Dual, DualK);
PLATFORM_WRAPPER_TAG(Sum, SumMonoidK);
PLATFORM_WRAPPER_TAG(Product, ProductMonoidK);
PLATFORM_WRAPPER_TAG(Min, MinK);
PLATFORM_WRAPPER_TAG(Max, MaxK);
PLATFORM_WRAPPER_TAG(First, FirstK);
PLATFORM_WRAPPER_TAG(Last, LastK);
// The tag is declared in the enclosing namespace, not in `semigroup`, so it needs a name different
// from `FirstK`.
PLATFORM_WRAPPER_TAG(semigroup::First, SemigroupFirstK);
PLATFORM_WRAPPER_TAG(semigroup::Last, SemigroupLastK);
PLATFORM_WRAPPER_TAG(WrappedMonoid, WrappedMonoidK);
PLATFORM_WRAPPER_TAG(Down, DownK);
#undef PLATFORM_WRAPPER_TAG
// Fixes the key type and leaves the payload type open, which makes the payload the element that
// `Functor` maps.
template <class A>
struct ArgK {
  template <class B>
  using of = Arg<A, B>;
};
// Written out because the tag macro handles only templates with one type parameter, and this tag
// itself depends on A.
template <class A, class B>
struct KindOf<Arg<A, B>> {
  using type = ArgK<A>;
  using value = B;
};
// Maps the second field; the first (the key) is kept.
template <class E>
struct Functor<ArgK<E>> {
  template <class F, class A>
  static Arg<E, ResultOf<F, A>> fmap(F&& f, const Arg<E, A>& a) {
    // f sees the payload only and the key is copied, so mapping changes neither how the result
    // compares nor its place in an order.
    return {a.first, f(a.second)};
  }
};
// Fixes the inner constructor K, so that `of` varies only the type of the computation's value.
template <class K>
struct AltK {
  template <class A>
  using of = Alt<K, A>;
};
template <class K, class A>
struct KindOf<Alt<K, A>> {
  using type = AltK<K>;
  using value = A;
};

// ---- Semigroup and Monoid ---------------------------------------------------------------------

template <IsSemigroup A>
struct Semigroup<Dual<A>> {
  static Dual<A> append(const Dual<A>& x, const Dual<A>& y) {
    // The swap is the whole effect: for `Dual` over `semigroup::First`, appending 1 and 2 calls
    // the inner append with (2, 1) and gives 2. The call is qualified because the member `append`
    // hides the free function of that name.
    return {platform::append(y.getDual, x.getDual)};
  }
};
template <IsMonoid A>
struct Monoid<Dual<A>> {
  // The inner identity serves unchanged, since an identity works on both sides and flipping the
  // operands makes no difference to it.
  static Dual<A> mempty() { return {platform::mempty<A>()}; }
};
template <class A>
struct Semigroup<Sum<A>> {
  // Overflow behaves as A's own `+` does: unsigned types wrap around, while for signed built-in
  // integers it is undefined.
  static Sum<A> append(const Sum<A>& x, const Sum<A>& y) { return {x.getSum + y.getSum}; }
};
template <class A>
struct Monoid<Sum<A>> {
  // A has to be constructible from 0, and that value has to be neutral for its `+`.
  static Sum<A> mempty() { return {A(0)}; }
};
template <class A>
struct Semigroup<Product<A>> {
  static Product<A> append(const Product<A>& x, const Product<A>& y) {
    return {x.getProduct * y.getProduct};
  }
};
template <class A>
struct Monoid<Product<A>> {
  // The identity of `*` is 1; starting from 0 would turn every product into 0.
  static Product<A> mempty() { return {A(1)}; }
};
template <class A>
struct Semigroup<Min<A>> {
  // Uses only `<`, and a tie keeps the left operand: with `Arg{1, 'a'}` and `Arg{1, 'b'}` neither
  // key is less, so the result holds 'a'. There is no `Monoid` for it, as a general A has no
  // greatest value to act as identity.
  static Min<A> append(const Min<A>& x, const Min<A>& y) { return y.getMin < x.getMin ? y : x; }
};
template <class A>
struct Semigroup<Max<A>> {
  // A tie keeps the right operand, the opposite of `Min`: `Arg{1, 'a'}` and `Arg{1, 'b'}` give the
  // one holding 'b'. Changing the comparison or its branches would change which payload survives.
  static Max<A> append(const Max<A>& x, const Max<A>& y) { return y.getMax < x.getMax ? x : y; }
};
template <class A>
struct Semigroup<First<A>> {
  // The test asks whether a value is present, not what it is, so a `Just` of 0 or false still
  // wins. If both are `Nothing`, y is returned, which is `Nothing` too.
  static First<A> append(const First<A>& x, const First<A>& y) { return x.getFirst ? x : y; }
};
template <class A>
struct Monoid<First<A>> {
  // `Nothing` is neutral because `append` passes over it on either side.
  static First<A> mempty() { return {Nothing}; }
};
template <class A>
struct Semigroup<Last<A>> {
  // Mirrors `First`: y wins when it holds a value, otherwise x is kept, even if x is `Nothing`.
  static Last<A> append(const Last<A>& x, const Last<A>& y) { return y.getLast ? y : x; }
};
template <class A>
struct Monoid<Last<A>> {
  static Last<A> mempty() { return {Nothing}; }
};
template <class A>
struct Semigroup<semigroup::First<A>> {
  // The right operand is ignored whatever it holds. No `Monoid` exists for this form, since a
  // plain A has no spare value meaning "absent".
  static semigroup::First<A> append(const semigroup::First<A>& x, const semigroup::First<A>&) {
    return x;
  }
};
template <class A>
struct Semigroup<semigroup::Last<A>> {
  static semigroup::Last<A> append(const semigroup::Last<A>&, const semigroup::Last<A>& y) {
    return y;
  }
};
template <IsMonoid M>
struct Semigroup<WrappedMonoid<M>> {
  static WrappedMonoid<M> append(const WrappedMonoid<M>& x, const WrappedMonoid<M>& y) {
    // Combines through the monoid's `mappend` and wraps the result again, so the wrapper adds no
    // behaviour of its own.
    return {platform::mappend(x.unwrapMonoid, y.unwrapMonoid)};
  }
};
template <IsMonoid M>
struct Monoid<WrappedMonoid<M>> {
  static WrappedMonoid<M> mempty() { return {platform::mempty<M>()}; }
};
template <class K, class A>
  requires IsAlternative<K>
struct Semigroup<Alt<K, A>> {
  static Alt<K, A> append(const Alt<K, A>& x, const Alt<K, A>& y) {
    // What combining means is left to K's `alt`; A takes no part, so it needs no `Semigroup`
    // itself.
    return {Alternative<K>::alt(x.getAlt, y.getAlt)};
  }
};
template <class K, class A>
  requires IsAlternative<K>
struct Monoid<Alt<K, A>> {
  // The `template` keyword is required because `Alternative<K>` depends on K; without it the `<`
  // would be parsed as a comparison.
  static Alt<K, A> mempty() { return {Alternative<K>::template empty<A>()}; }
};
template <>
struct Semigroup<Any> {
  static Any append(Any x, Any y) { return {x.getAny || y.getAny}; }
};
template <>
struct Monoid<Any> {
  // False is neutral for `||`, so combining no values at all gives false.
  static Any mempty() { return {false}; }
};
template <>
struct Semigroup<All> {
  static All append(All x, All y) { return {x.getAll && y.getAll}; }
};
template <>
struct Monoid<All> {
  // True is neutral for `&&`, so combining no values at all gives true.
  static All mempty() { return {true}; }
};

// ---- Display: record syntax, "Sum {getSum = 1}" ------------------------------------------------

namespace detail {
template <class T>
void showRecordField(int d, std::u32string_view con, std::u32string_view field, const T& x,
                     String& out) {
  // Precedence 11 is that of a function argument, where a record is put in parentheses:
  // `Sum<int>{1}` at 11 gives "(Sum {getSum = 1})", at 10 or below no parentheses.
  showParen(d >= 11, out, [&] {
    out += con;
    out += U" {";
    out += field;
    out += U" = ";
    // The braces already delimit the field, so its value starts again at precedence 0: a nested
    // sum reads "Sum {getSum = Sum {getSum = 1}}".
    platform::showsPrec(0, x, out);
    out += U'}';
  });
}
}  // namespace detail

// `#Field` yields a narrow literal, and the adjacent `U""` makes the joined literal UTF-32. The
// label and the member come from the same token and so cannot differ; the constructor text is
// passed separately because Name may be qualified.
#define PLATFORM_WRAPPER_SHOW(Name, Text, Field)                  \
  template <IsShow A>                                             \
  struct Show<Name<A>> {                                          \
    static void showsPrec(int d, const Name<A>& x, String& out) { \
      detail::showRecordField(d, Text, U"" #Field, x.Field, out); \
    }                                                             \
  }
PLATFORM_WRAPPER_SHOW(Dual, U"Dual", getDual);
PLATFORM_WRAPPER_SHOW(Sum, U"Sum", getSum);
PLATFORM_WRAPPER_SHOW(Product, U"Product", getProduct);
PLATFORM_WRAPPER_SHOW(Min, U"Min", getMin);
PLATFORM_WRAPPER_SHOW(Max, U"Max", getMax);
PLATFORM_WRAPPER_SHOW(First, U"First", getFirst);
PLATFORM_WRAPPER_SHOW(Last, U"Last", getLast);
// Shows the same constructor and field names as the optional `First`; only the field's value tells
// the two apart.
PLATFORM_WRAPPER_SHOW(semigroup::First, U"First", getFirst);
PLATFORM_WRAPPER_SHOW(semigroup::Last, U"Last", getLast);
// The text shown is "WrapMonoid", which differs from the type's name; renaming the type would not
// alter the output.
PLATFORM_WRAPPER_SHOW(WrappedMonoid, U"WrapMonoid", unwrapMonoid);
PLATFORM_WRAPPER_SHOW(Down, U"Down", getDown);
#undef PLATFORM_WRAPPER_SHOW
// Spelled out because the macro produces specializations for templates, and `Any` and `All` are
// plain structs.
template <>
struct Show<Any> {
  static void showsPrec(int d, Any x, String& out) {
    detail::showRecordField(d, U"Any", U"getAny", x.getAny, out);
  }
};
template <>
struct Show<All> {
  static void showsPrec(int d, All x, String& out) {
    detail::showRecordField(d, U"All", U"getAll", x.getAll, out);
  }
};
template <IsShow A, IsShow B>
struct Show<Arg<A, B>> {
  static void showsPrec(int d, const Arg<A, B>& x, String& out) {
    // Unlike the other wrappers this one is shown by position, without field names. The threshold
    // is the same as in `showRecordField`, as d is an integer.
    showParen(d > 10, out, [&] {
      out += U"Arg ";
      // Both parts are shown at 11, as constructor arguments, so compound ones get parentheses:
      // "Arg (Sum {getSum = 1}) (Sum {getSum = 2})". The call is qualified because this struct's
      // own `showsPrec` would otherwise hide the free one.
      platform::showsPrec(11, x.first, out);
      out += U' ';
      platform::showsPrec(11, x.second, out);
    });
  }
};

}  // namespace foundry::platform
