// Data.Zip
//
// `Zippy<FK, A>`: a container of tag FK (with a `Zip` record of Data.Pairmesh) wrapped so that
// combining two of them, and applying one to another, works position by position: positions
// that only one side holds are dropped, and `repeat` (where FK has one that gives a value of the
// container type) supplies the neutral and pure values.
//
//   namespace platform = foundry::platform;
//   using foundry::data_zip::Zippy;
//   using L = Zippy<platform::ListK, platform::Sum<int>>;
//   platform::append(L{{{1}, {2}, {3}}}, L{{{10}, {20}}}).getZippy;   // {Sum 11, Sum 22}
//   using M = Zippy<platform::MaybeK, int>;
//   platform::pure<foundry::data_zip::ZippyK<platform::MaybeK>>(5).getZippy;   // Just 5
//   platform::show(Zippy<platform::ListK, int>{{1}});                   // U"Zippy {getZippy = [1]}"
//   platform::pure<foundry::data_zip::ZippyK<platform::ListK>>(5).getZippy[1000];   // 5
//
// Implementations: `Semigroup` (FK with `Zip`, A with `Semigroup`): `append` zips with the
// elements' `append`, left first; `sconcat` nests to the right; `stimes` is the platform's
// default repetition over this `append`. `Monoid` (FK with a held `Repeat`, A with `Monoid`):
// `mempty` repeats the element's `mempty`, `mconcat` folds from the right ending in `mempty`.
// `Functor` (FK's), `Apply` (FK with `Zip`) and `Applicative` (FK with a held `Repeat`): every
// combination a zip, `pure` a repetition. Equality, ordering, display ("Zippy {getZippy = x}",
// in parentheses at precedence 11) and reading are the wrapped value's. A `Zippy` of a list holds
// a `platform::LazyList` (and works through its records, tag `platform::LazyListK`), so that `mempty` and `pure` are endless lists (zipping one with a finite
// list gives a finite one; displaying an endless one raises ErrorCall "show: endless list").
//
// Thread-safety: values; as safe to share as the wrapped container.
#pragma once

#include <array>
#include <compare>
#include <utility>
#include <vector>

#include <platform/core/apply.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "Data/Pairmesh/Internal.hpp"

namespace foundry {
namespace data_zip {

namespace detail {
template <class FK>
struct HeldKT {
  using type = FK;
};
template <>
struct HeldKT<platform::ListK> {
  using type = platform::LazyListK;
};
}  // namespace detail
// The tag of what a Zippy of tag FK holds: FK itself, and for lists the held list
// (`platform::LazyList`, tag `platform::LazyListK`), which may be endless.
template <class FK>
using HeldK = typename detail::HeldKT<FK>::type;
template <class FK, class A>
using Held = platform::Of<HeldK<FK>, A>;

// A container of tag FK whose combinations zip.
template <class FK, class A>
struct Zippy {
  Held<FK, A> getZippy;
  friend bool operator==(const Zippy&, const Zippy&) = default;
  friend auto operator<=>(const Zippy&, const Zippy&) = default;
};
template <class FK>
struct ZippyK {
  template <class A>
  using of = Zippy<FK, A>;
};

namespace detail {
namespace pm = data_pairmesh_internal;
// The zip of the wrapped values with f, wrapped again.
template <class FK, class F, class A, class B>
auto zipped(F f, const Zippy<FK, A>& x, const Zippy<FK, B>& y) {
  auto z = pm::detail::own<HeldK<FK>>(pm::zipWith(std::move(f), x.getZippy, y.getZippy));
  return Zippy<FK, platform::ValueOf_t<decltype(z)>>{std::move(z)};
}
struct Apply1 {
  template <class G, class X>
  auto operator()(const G& g, const X& x) const {
    return g(x);
  }
};
}  // namespace detail

}  // namespace data_zip

template <class FK, class A>
struct platform::KindOf<data_zip::Zippy<FK, A>> {
  using type = data_zip::ZippyK<FK>;
  using value = A;
};

template <class FK, class A>
  requires data_pairmesh_internal::IsZip<data_zip::HeldK<FK>> && platform::IsSemigroup<A>
struct platform::Semigroup<data_zip::Zippy<FK, A>> {
  using Z = data_zip::Zippy<FK, A>;
  static Z append(const Z& x, const Z& y) {
    return data_zip::detail::zipped([](const A& a, const A& b) { return platform::append(a, b); }, x, y);
  }
  // x0 <> (x1 <> (... <> xn)); one structure gives itself.
  template <class R>
  static Z sconcat(const R& xs) {
    std::vector<Z> v(std::begin(xs), std::end(xs));
    FOUNDRY_ASSERT(!v.empty());
    Z acc = v.back();
    for (std::size_t k = v.size() - 1; k-- > 0;) acc = append(v[k], acc);
    return acc;
  }
};

template <class FK, class A>
  requires data_pairmesh_internal::IsHeldRepeat<data_zip::HeldK<FK>> && platform::IsMonoid<A>
struct platform::Monoid<data_zip::Zippy<FK, A>> {
  using Z = data_zip::Zippy<FK, A>;
  static Z mempty() { return Z{data_pairmesh_internal::repeat<data_zip::HeldK<FK>>(platform::mempty<A>())}; }
  static Z mappend(const Z& x, const Z& y) {
    return data_zip::detail::zipped([](const A& a, const A& b) { return platform::mappend(a, b); }, x, y);
  }
  // x0 combined with (x1 combined with (... (xn combined with mempty))).
  template <class R>
  static Z mconcat(const R& xs) {
    std::vector<Z> v(std::begin(xs), std::end(xs));
    Z acc = mempty();
    for (std::size_t k = v.size(); k-- > 0;) acc = mappend(v[k], acc);
    return acc;
  }
};

template <class FK>
  requires platform::IsFunctor<data_zip::HeldK<FK>>
struct platform::Functor<data_zip::ZippyK<FK>> {
  template <class F, class A>
  static auto fmap(F f, const data_zip::Zippy<FK, A>& x) {
    auto y = platform::Functor<data_zip::HeldK<FK>>::fmap(std::move(f), x.getZippy);
    return data_zip::Zippy<FK, platform::ValueOf_t<decltype(y)>>{std::move(y)};
  }
  template <class B, class A>
  static auto replace(const B& b, const data_zip::Zippy<FK, A>& x) {
    return data_zip::Zippy<FK, B>{platform::replace(b, x.getZippy)};
  }
};

// Every operation a zip of the wrapped values: application, or the function keeping the right
// (left) elements, or g; positions both sides hold, the others dropped.
template <class FK>
  requires data_pairmesh_internal::IsZip<data_zip::HeldK<FK>>
struct platform::Apply<data_zip::ZippyK<FK>> {
  template <class FF, class A>
  static auto apF(const data_zip::Zippy<FK, FF>& fs, const data_zip::Zippy<FK, A>& x) {
    return data_zip::detail::zipped(data_zip::detail::Apply1{}, fs, x);
  }
  template <class A, class B>
  static auto thenF(const data_zip::Zippy<FK, A>& x, const data_zip::Zippy<FK, B>& y) {
    return data_zip::detail::zipped([](const A&, const B& b) { return b; }, x, y);
  }
  template <class A, class B>
  static auto thenLeftF(const data_zip::Zippy<FK, A>& x, const data_zip::Zippy<FK, B>& y) {
    return data_zip::detail::zipped([](const A& a, const B&) { return a; }, x, y);
  }
  template <class G, class A, class B>
  static auto liftF2(G g, const data_zip::Zippy<FK, A>& x, const data_zip::Zippy<FK, B>& y) {
    return data_zip::detail::zipped(std::move(g), x, y);
  }
};

template <class FK>
  requires data_pairmesh_internal::IsHeldRepeat<data_zip::HeldK<FK>>
struct platform::Applicative<data_zip::ZippyK<FK>> {
  template <class A>
  static data_zip::Zippy<FK, std::decay_t<A>> pure(A&& v) {
    return {data_pairmesh_internal::repeat<data_zip::HeldK<FK>>(std::decay_t<A>(std::forward<A>(v)))};
  }
  template <class FF, class A>
  static auto ap(const data_zip::Zippy<FK, FF>& fs, const data_zip::Zippy<FK, A>& x) {
    return data_zip::detail::zipped(data_zip::detail::Apply1{}, fs, x);
  }
  template <class G, class A, class B>
  static auto liftA2(G g, const data_zip::Zippy<FK, A>& x, const data_zip::Zippy<FK, B>& y) {
    return data_zip::detail::zipped(std::move(g), x, y);
  }
  template <class A, class B>
  static auto then(const data_zip::Zippy<FK, A>& x, const data_zip::Zippy<FK, B>& y) {
    return data_zip::detail::zipped([](const A&, const B& b) { return b; }, x, y);
  }
  template <class A, class B>
  static auto thenLeft(const data_zip::Zippy<FK, A>& x, const data_zip::Zippy<FK, B>& y) {
    return data_zip::detail::zipped([](const A& a, const B&) { return a; }, x, y);
  }
};

// "Zippy {getZippy = x}", x shown at precedence 0; in parentheses at precedence 11.
template <class FK, class A>
  requires platform::IsShow<data_zip::Held<FK, A>>
struct platform::Show<data_zip::Zippy<FK, A>> {
  static void showsPrec(int d, const data_zip::Zippy<FK, A>& z, platform::String& out) {
    platform::showParen(d >= 11, out, [&] {
      out += U"Zippy {getZippy = ";
      platform::showsPrec(0, z.getZippy, out);
      out += U"}";
    });
  }
};
// The record form, inside optional parentheses; a list as the list's form.
template <class FK, class A>
  requires platform::IsRead<platform::Of<FK, A>>
struct platform::Read<data_zip::Zippy<FK, A>> {
  static platform::ReadPrec<data_zip::Zippy<FK, A>> readPrec() {
    using W = platform::Of<FK, A>;
    return platform::parens(platform::readRecord<data_zip::Zippy<FK, A>, W>(
        U"Zippy", {U"getZippy"}, [](W w) { return data_zip::Zippy<FK, A>{data_zip::Held<FK, A>(std::move(w))}; }));
  }
};
}  // namespace foundry
