// pairmesh/Data/Pairmesh/detail/core.hpp: the alignment interfaces (plain and indexed), their
// front doors and defaults, and the auxiliary functions, for Internal.hpp; not to be included
// directly.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/list.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/these.hpp>

#include "Data/Functor/WithIndex.hpp"

namespace foundry::data_pairmesh_internal {

// ---- The interfaces ------------------------------------------------------------------------

// The implementation records, specialised per container tag K (see Internal.hpp).
template <class K>
struct Pairmesh;
template <class K>
struct Align;
template <class K>
struct Unalign;
template <class K>
struct Zip;
template <class K>
struct Repeat;
template <class K>
struct Unzip;
template <class K>
struct PairmeshWithIndex;
template <class K>
struct ZipWithIndex;
template <class K>
struct RepeatWithIndex;

template <class K>
concept IsPairmesh = platform::IsFunctor<K> && requires { sizeof(Pairmesh<K>); };
template <class K>
concept IsAlign = IsPairmesh<K> && requires { sizeof(Align<K>); };
template <class K>
concept IsUnalign = IsPairmesh<K> && requires { sizeof(Unalign<K>); };
template <class K>
concept IsZip = IsPairmesh<K> && requires { sizeof(Zip<K>); };
template <class K>
concept IsRepeat = IsZip<K> && requires { sizeof(Repeat<K>); };
template <class K>
concept IsUnzip = IsZip<K> && requires { sizeof(Unzip<K>); };
template <class K>
concept IsPairmeshWithIndex =
    withindex::IsFunctorWithIndex<K> && IsPairmesh<K> && requires { sizeof(PairmeshWithIndex<K>); };
template <class K>
concept IsZipWithIndex = IsPairmeshWithIndex<K> && IsZip<K> && requires { sizeof(ZipWithIndex<K>); };
template <class K>
concept IsRepeatWithIndex = IsZipWithIndex<K> && IsRepeat<K> && requires { sizeof(RepeatWithIndex<K>); };

// The index type of a container tag's indexed records: its `FunctorWithIndex` index.
template <class K>
using Index_t = typename withindex::FunctorWithIndex<K>::index_type;

namespace detail {
template <class T>
concept HasKind = requires { typename platform::KindOf<T>::type; };
template <class T>
struct TagOfT {};
template <class T>
  requires HasKind<T>
struct TagOfT<T> {
  using type = typename platform::KindOf<T>::type;
};
// Any other input range is a list (an on-demand one: a view, an endless `repeat`, ...).
template <class T>
  requires(!HasKind<T> && std::ranges::input_range<T>)
struct TagOfT<T> {
  using type = platform::ListK;
};
}  // namespace detail

// The tag of a container argument: its `platform::KindOf` tag, `platform::ListK` for any other
// input range.
template <class T>
using TagOf = typename detail::TagOfT<std::remove_cvref_t<T>>::type;

namespace detail {
// The identity function, copying.
struct Id {
  template <class X>
  std::decay_t<X> operator()(X&& x) const {
    return std::forward<X>(x);
  }
};
// The pair constructor.
struct MakePair {
  template <class X, class Y>
  std::pair<std::decay_t<X>, std::decay_t<Y>> operator()(X&& x, Y&& y) const {
    return {std::forward<X>(x), std::forward<Y>(y)};
  }
};

template <class T>
struct IsStdVector : std::false_type {};
template <class A>
struct IsStdVector<std::vector<A>> : std::true_type {};

// A structure of tag K as the value `platform::Of<K, ...>` that containers hold: a list result
// (an on-demand view) is collected into a vector; every other result already is one. A view
// without end never finishes collecting.
template <class K, class X>
auto own(X&& x) {
  using T = std::remove_cvref_t<X>;
  if constexpr (std::is_same_v<K, platform::ListK> && !IsStdVector<T>::value) {
    return platform::collect<std::vector<std::ranges::range_value_t<T>>>(std::forward<X>(x));
  } else {
    return T(std::forward<X>(x));
  }
}

// f mapped over a structure of tag K: for lists a view that maps each element when it is looked
// at (the list results are on demand), otherwise the platform's `fmap`.
template <class K, class F, class X>
auto mapK(F f, X&& x) {
  using T = std::remove_cvref_t<X>;
  if constexpr (std::is_same_v<K, platform::ListK> && !IsStdVector<T>::value) {
    return std::views::transform(std::views::all(std::forward<X>(x)), std::move(f));
  } else {
    return platform::Functor<K>::fmap(std::move(f), x);
  }
}
}  // namespace detail

// ---- Pairmesh: align, alignWith ------------------------------------------------------------------

// Every position or key that either side holds, once: These x y where both do, This x where only
// a does, That y where only b does.
template <class FA, class FB>
auto align(FA&& a, FB&& b) {
  using R = Pairmesh<TagOf<FA>>;
  if constexpr (requires { R::align(std::forward<FA>(a), std::forward<FB>(b)); }) {
    return R::align(std::forward<FA>(a), std::forward<FB>(b));
  } else {
    static_assert(requires { R::alignWith(detail::Id{}, std::forward<FA>(a), std::forward<FB>(b)); },
                  "a Pairmesh implementation supplies align or alignWith");
    return R::alignWith(detail::Id{}, std::forward<FA>(a), std::forward<FB>(b));
  }
}
// The alignment with f applied to each element.
template <class F, class FA, class FB>
auto alignWith(F f, FA&& a, FB&& b) {
  using K = TagOf<FA>;
  using R = Pairmesh<K>;
  if constexpr (requires { R::alignWith(f, std::forward<FA>(a), std::forward<FB>(b)); }) {
    return R::alignWith(std::move(f), std::forward<FA>(a), std::forward<FB>(b));
  } else {
    static_assert(requires { R::align(std::forward<FA>(a), std::forward<FB>(b)); },
                  "a Pairmesh implementation supplies align or alignWith");
    return detail::mapK<K>(std::move(f), R::align(std::forward<FA>(a), std::forward<FB>(b)));
  }
}

// ---- Align: nil ----------------------------------------------------------------------------------

// The structure of tag K without elements.
template <class K, class A>
auto nil() {
  return Align<K>::template nil<A>();
}

// ---- Unalign: unalign, unalignWith ---------------------------------------------------------------

// The left parts (of This and These) and the right parts (of That and These), as two structures.
template <class FT>
auto unalign(const FT& x) {
  using R = Unalign<TagOf<FT>>;
  if constexpr (requires { R::unalign(x); }) {
    return R::unalign(x);
  } else {
    static_assert(requires { R::unalignWith(detail::Id{}, x); },
                  "an Unalign implementation supplies unalign or unalignWith");
    return R::unalignWith(detail::Id{}, x);
  }
}
// The same after classifying each element with f.
template <class F, class FC>
auto unalignWith(F f, const FC& x) {
  using K = TagOf<FC>;
  using R = Unalign<K>;
  if constexpr (requires { R::unalignWith(f, x); }) {
    return R::unalignWith(std::move(f), x);
  } else {
    static_assert(requires { R::unalign(platform::Functor<K>::fmap(f, x)); },
                  "an Unalign implementation supplies unalign or unalignWith");
    return R::unalign(platform::Functor<K>::fmap(std::move(f), x));
  }
}

// ---- Zip: zip, zipWith ----------------------------------------------------------------------------

// The positions or keys both sides hold, paired; the rest dropped.
template <class FA, class FB>
auto zip(FA&& a, FB&& b) {
  using R = Zip<TagOf<FA>>;
  if constexpr (requires { R::zip(std::forward<FA>(a), std::forward<FB>(b)); }) {
    return R::zip(std::forward<FA>(a), std::forward<FB>(b));
  } else {
    static_assert(requires { R::zipWith(detail::MakePair{}, std::forward<FA>(a), std::forward<FB>(b)); },
                  "a Zip implementation supplies zip or zipWith");
    return R::zipWith(detail::MakePair{}, std::forward<FA>(a), std::forward<FB>(b));
  }
}
// f of the two elements at each position or key both sides hold.
template <class F, class FA, class FB>
auto zipWith(F f, FA&& a, FB&& b) {
  using K = TagOf<FA>;
  using R = Zip<K>;
  if constexpr (requires { R::zipWith(f, std::forward<FA>(a), std::forward<FB>(b)); }) {
    return R::zipWith(std::move(f), std::forward<FA>(a), std::forward<FB>(b));
  } else {
    static_assert(requires { R::zip(std::forward<FA>(a), std::forward<FB>(b)); },
                  "a Zip implementation supplies zip or zipWith");
    return detail::mapK<K>([f = std::move(f)](const auto& p) { return f(p.first, p.second); },
                           R::zip(std::forward<FA>(a), std::forward<FB>(b)));
  }
}

// ---- Repeat ----------------------------------------------------------------------------------------

// The structure of tag K holding x at every position it can have (an endless list is produced
// on demand).
template <class K, class A>
auto repeat(A x) {
  return Repeat<K>::repeat(std::move(x));
}

// ---- Unzip: unzipWith, unzip ------------------------------------------------------------------------

// The first and the second components, as two structures of the argument's shape.
template <class FP>
auto unzip(FP&& x) {
  using R = Unzip<TagOf<FP>>;
  if constexpr (requires { R::unzip(std::forward<FP>(x)); }) {
    return R::unzip(std::forward<FP>(x));
  } else {
    static_assert(requires { R::unzipWith(detail::Id{}, std::forward<FP>(x)); },
                  "an Unzip implementation supplies unzip or unzipWith");
    return R::unzipWith(detail::Id{}, std::forward<FP>(x));
  }
}
// The same after splitting each element with f, once per element: the mapped structure serves
// both results.
template <class F, class FC>
auto unzipWith(F f, FC&& x) {
  using K = TagOf<FC>;
  using R = Unzip<K>;
  if constexpr (requires { R::unzipWith(f, std::forward<FC>(x)); }) {
    return R::unzipWith(std::move(f), std::forward<FC>(x));
  } else {
    static_assert(requires { R::unzip(platform::Functor<K>::fmap(f, x)); },
                  "an Unzip implementation supplies unzip or unzipWith");
    return R::unzip(platform::Functor<K>::fmap(std::move(f), x));
  }
}

// ---- The indexed interfaces --------------------------------------------------------------------------

// The indexed defaults, through the record's `imap` and its plain operation (the result of the
// plain operation held as the container's value first).
template <class F, class FA, class FB>
auto ialignWithDefault(F f, FA&& a, FB&& b) {
  using K = TagOf<FA>;
  return withindex::imap(std::move(f), detail::own<K>(data_pairmesh_internal::align(
                                           std::forward<FA>(a), std::forward<FB>(b))));
}
template <class F, class FA, class FB>
auto izipWithDefault(F f, FA&& a, FB&& b) {
  using K = TagOf<FA>;
  using I = Index_t<K>;
  return withindex::imap(
      [f = std::move(f)](const I& i, const auto& p) { return f(i, p.first, p.second); },
      detail::own<K>(data_pairmesh_internal::zip(std::forward<FA>(a), std::forward<FB>(b))));
}
template <class K, class F>
auto irepeatDefault(F f) {
  using I = Index_t<K>;
  return withindex::imap([](const I& i, const F& g) { return g(i); },
                         detail::own<K>(data_pairmesh_internal::repeat<K>(std::move(f))));
}

// The alignment with f given each result position's index first.
template <class F, class FA, class FB>
auto ialignWith(F f, FA&& a, FB&& b) {
  using R = PairmeshWithIndex<TagOf<FA>>;
  if constexpr (requires { R::ialignWith(f, std::forward<FA>(a), std::forward<FB>(b)); }) {
    return R::ialignWith(std::move(f), std::forward<FA>(a), std::forward<FB>(b));
  } else {
    return data_pairmesh_internal::ialignWithDefault(std::move(f), std::forward<FA>(a), std::forward<FB>(b));
  }
}
// The zip with f given each position's index first.
template <class F, class FA, class FB>
auto izipWith(F f, FA&& a, FB&& b) {
  using R = ZipWithIndex<TagOf<FA>>;
  if constexpr (requires { R::izipWith(f, std::forward<FA>(a), std::forward<FB>(b)); }) {
    return R::izipWith(std::move(f), std::forward<FA>(a), std::forward<FB>(b));
  } else {
    return data_pairmesh_internal::izipWithDefault(std::move(f), std::forward<FA>(a), std::forward<FB>(b));
  }
}
// The structure of tag K holding f(i) at each position i.
template <class K, class F>
auto irepeat(F f) {
  if constexpr (requires { RepeatWithIndex<K>::irepeat(f); }) {
    return RepeatWithIndex<K>::irepeat(std::move(f));
  } else {
    return data_pairmesh_internal::irepeatDefault<K>(std::move(f));
  }
}

// ---- Auxiliary functions ---------------------------------------------------------------------------

// Raises ErrorCall "Data.Align: internal error: " followed by text, with this module's call site.
[[noreturn]] void oops(const platform::String& text);

// The alignment of two structures of one element type, the two elements of a These combined with
// the element's `append` (the left one first).
template <class FA, class FB>
auto salign(FA&& a, FB&& b) {
  return data_pairmesh_internal::alignWith(
      [](const auto& t) {
        using A = typename std::decay_t<decltype(t)>::left_type;
        return t.these([](const A& x) { return x; }, [](const A& y) { return y; },
                       [](const A& x, const A& y) { return platform::append(x, y); });
      },
      std::forward<FA>(a), std::forward<FB>(b));
}

namespace detail {
// These x y as (Just x, Just y), This x as (Just x, Nothing), That y as (Nothing, Just y).
struct PadPair {
  template <class A, class B>
  std::pair<std::optional<A>, std::optional<B>> operator()(const platform::These<A, B>& t) const {
    return {t.hasHere() ? std::optional<A>(t.here()) : std::nullopt,
            t.hasThere() ? std::optional<B>(t.there()) : std::nullopt};
  }
};
}  // namespace detail

// Every position of either side, each side's element or nothing.
template <class FA, class FB>
auto padZip(FA&& a, FB&& b) {
  return data_pairmesh_internal::alignWith(detail::PadPair{}, std::forward<FA>(a), std::forward<FB>(b));
}
// f of the two sides' elements or nothing, at every position of either: the mapping of the
// container over `padZip`.
template <class F, class FA, class FB>
auto padZipWith(F f, FA&& a, FB&& b) {
  using K = TagOf<FA>;
  return detail::mapK<K>([f = std::move(f)](const auto& p) { return f(p.first, p.second); },
                         data_pairmesh_internal::padZip(std::forward<FA>(a), std::forward<FB>(b)));
}

// The first components and the second components, by mapping twice (once per result).
template <class FP>
auto unzipDefault(const FP& x) {
  using K = TagOf<FP>;
  return std::pair(platform::Functor<K>::fmap([](const auto& p) { return p.first; }, x),
                   platform::Functor<K>::fmap([](const auto& p) { return p.second; }, x));
}

}  // namespace foundry::data_pairmesh_internal
