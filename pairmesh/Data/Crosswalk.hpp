// Data.Crosswalk
//
// Traversals into alignable results. `crosswalk` maps every element of a structure t to an
// alignable structure f (anything with an `Align` record: a list, a map, an optional value) and
// aligns the images, so that position p of the answer holds the t of all elements whose image
// has something at p; `bicrosswalk` does the same for the two-sided `Either` and `These`. Over
// lists of lists, `sequenceL` transposes without dropping the short rows' elements.
//
//   using namespace foundry::data_crosswalk;
//   sequenceL(std::vector<std::vector<int>>{{1, 2}, {3}});           // {{1, 3}, {2}}
//   crosswalk([](int x) { return std::vector<int>(x, x); }, std::vector<int>{1, 2});   // {{1, 2}, {2}}
//   crosswalk([](int x) { return std::optional(x); }, std::optional<int>());           // Nothing
//
// Interfaces. `Crosswalk<TK>` (requires `platform::Functor` and `platform::Foldable` for TK) gives
// `crosswalk` and `sequenceL`; `Bicrosswalk<TK2>` (requires `platform::Bifunctor` and
// `platform::Bifoldable` for TK2; no operation uses the fold) gives `bicrosswalk` and
// `bisequenceL`. Each operation of a pair defaults to the other (crosswalk g = sequenceL . fmap g,
// sequenceL = crosswalk id, and so for the two-sided pair). The result's `Align` record is that
// of the tag of g's results (of the elements, for sequenceL); its nil, alignWith and mapping are
// the ones used. Results are held values (a list result is a vector).
//
// Implementations: Identity, std::optional, lists (any input range), Seq, These<A, ·>,
// std::pair<A, ·>, Compose<T, U>, Vector; Either and These (two-sided). The list, Seq and Vector
// ones are right folds: each element's image (computed in order) is aligned with the crosswalk of
// the elements after it (a list's or a Seq's into Maybe, and a list's into held lists, is a loop).
//
// Thread-safety: no state; as safe as the caller's functions.
#pragma once

#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/foldable.hpp>
#include <platform/control/identity.hpp>
#include <platform/core/bifoldable.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/conslist.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/foldable_instances.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/these.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/vector.hpp>

#include "Data/Pairmesh/Internal.hpp"

namespace foundry::data_crosswalk {

template <class TK>
struct Crosswalk;
template <class TK2>
struct Bicrosswalk;

template <class TK>
concept IsCrosswalk = platform::IsFunctor<TK> && platform::IsFoldable<TK> && requires { sizeof(Crosswalk<TK>); };
template <class TK2>
concept IsBicrosswalk = platform::IsBifunctor<TK2> && platform::IsBifoldable<TK2> &&
                        requires { sizeof(Bicrosswalk<TK2>); };

namespace detail {
namespace pm = data_pairmesh_internal;
template <class G, class A>
using Image = std::decay_t<std::invoke_result_t<G&, const A&>>;
template <class G, class A>
using ImageTag = pm::TagOf<Image<G, A>>;

// mapK, its result held.
template <class FK, class F, class X>
auto mapHeld(F f, const X& x) {
  return pm::detail::own<FK>(pm::detail::mapK<FK>(std::move(f), x));
}
// The right fold of the images over the elements (images computed in order): each image aligned
// by cons (This b: b alone; That r: r; These b r: b in front of r) with the fold of the rest,
// from `nil`. The rests are persistent lists while they are combined (a cons shares the rest,
// where a vector would be copied at every element); `finish` makes each final list the
// structure once, at the end.
template <class B>
struct Cons {
  platform::ConsList<B> operator()(const platform::These<B, platform::ConsList<B>>& t) const {
    if (t.isThis()) return platform::ConsList<B>().cons(t.here());
    if (t.isThat()) return t.there();
    return t.there().cons(t.here());
  }
};
template <class FK, class B, class Images, class Finish>
auto consFold(const Images& images, Finish finish) {
  auto acc = pm::nil<FK, platform::ConsList<B>>();
  for (std::size_t k = images.size(); k-- > 0;) acc = pm::detail::own<FK>(pm::alignWith(Cons<B>{}, images[k], acc));
  return mapHeld<FK>(std::move(finish), acc);
}
// The crosswalk of a range into Maybe: Maybe's alignment keeps whichever side is there, so the
// fold is the images that are something, in order (images computed in order), and Nothing when
// none is: a loop.
template <class B, class G, class R>
std::optional<std::vector<B>> justsOf(G& g, R&& xs) {
  std::optional<std::vector<B>> out;
  for (auto&& x : xs) {
    auto image = g(x);
    if (!image) continue;
    if (!out) out.emplace();
    out->push_back(std::move(*image));
  }
  return out;
}
// The images of a range's elements, in order.
template <class G, class R>
auto imagesOf(G& g, R&& xs) {
  using A = std::ranges::range_value_t<std::remove_cvref_t<R>>;
  std::vector<Image<G, A>> images;
  for (auto&& x : xs) images.push_back(g(x));
  return images;
}
}  // namespace detail

// The structure t of the elements whose image reaches each position of the aligned images.
template <class G, class T>
auto crosswalk(G g, T&& x) {
  using TK = data_pairmesh_internal::TagOf<T>;
  if constexpr (requires { Crosswalk<TK>::crosswalk(g, std::forward<T>(x)); }) {
    return Crosswalk<TK>::crosswalk(std::move(g), std::forward<T>(x));
  } else {
    static_assert(requires { Crosswalk<TK>::sequenceL(platform::Functor<TK>::fmap(g, x)); },
                  "a Crosswalk implementation supplies crosswalk or sequenceL");
    return Crosswalk<TK>::sequenceL(platform::Functor<TK>::fmap(std::move(g), x));
  }
}
// The crosswalk of the identity: t's elements are already alignable structures.
template <class T>
auto sequenceL(T&& x) {
  using TK = data_pairmesh_internal::TagOf<T>;
  if constexpr (requires { Crosswalk<TK>::sequenceL(std::forward<T>(x)); }) {
    return Crosswalk<TK>::sequenceL(std::forward<T>(x));
  } else {
    return Crosswalk<TK>::crosswalk(data_pairmesh_internal::detail::Id{}, std::forward<T>(x));
  }
}
// The two-sided crosswalk: g on left values, h on right values.
template <class G, class H, class T>
auto bicrosswalk(G g, H h, const T& x) {
  using TK2 = platform::KindOf2_t<T>;
  if constexpr (requires { Bicrosswalk<TK2>::bicrosswalk(g, h, x); }) {
    return Bicrosswalk<TK2>::bicrosswalk(std::move(g), std::move(h), x);
  } else {
    static_assert(requires { Bicrosswalk<TK2>::bisequenceL(platform::bimap(g, h, x)); },
                  "a Bicrosswalk implementation supplies bicrosswalk or bisequenceL");
    return Bicrosswalk<TK2>::bisequenceL(platform::bimap(std::move(g), std::move(h), x));
  }
}
template <class T>
auto bisequenceL(const T& x) {
  using TK2 = platform::KindOf2_t<T>;
  if constexpr (requires { Bicrosswalk<TK2>::bisequenceL(x); }) {
    return Bicrosswalk<TK2>::bisequenceL(x);
  } else {
    using Id = data_pairmesh_internal::detail::Id;
    return Bicrosswalk<TK2>::bicrosswalk(Id{}, Id{}, x);
  }
}

// ---- Implementations ---------------------------------------------------------------------------------------

template <>
struct Crosswalk<platform::IdentityK> {
  template <class G, class A>
  static auto crosswalk(G g, const platform::Identity<A>& x) {
    using FK = detail::ImageTag<G, A>;
    return detail::mapHeld<FK>([](const auto& b) { return platform::Identity<std::decay_t<decltype(b)>>{b}; },
                               g(x.value));
  }
  template <class S>
  static auto sequenceL(const platform::Identity<S>& x) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, x);
  }
};
template <>
struct Crosswalk<platform::MaybeK> {
  template <class G, class A>
  static auto crosswalk(G g, const std::optional<A>& x) {
    using FK = detail::ImageTag<G, A>;
    using B = platform::ValueOf_t<detail::Image<G, A>>;
    if (!x) return data_pairmesh_internal::nil<FK, std::optional<B>>();
    return detail::mapHeld<FK>([](const B& b) { return std::optional<B>(b); }, g(*x));
  }
  template <class S>
  static auto sequenceL(const std::optional<S>& x) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, x);
  }
};
template <>
struct Crosswalk<platform::ListK> {
  template <class G, class R>
  static auto crosswalk(G g, R&& xs) {
    using A = std::ranges::range_value_t<std::remove_cvref_t<R>>;
    using FK = detail::ImageTag<G, A>;
    using B = platform::ValueOf_t<detail::Image<G, A>>;
    if constexpr (std::is_same_v<FK, platform::MaybeK>) {
      return detail::justsOf<B>(g, xs);
    } else if constexpr (std::is_same_v<detail::Image<G, A>, std::vector<B>>) {
      // Lists align position by position, so the fold is the transposition: position p of the
      // result holds the images' elements at p, in order (a short image adds to fewer).
      std::vector<std::vector<B>> out;
      for (auto&& x : xs) {
        auto image = g(x);
        if (out.size() < image.size()) out.resize(image.size());
        for (std::size_t p = 0; p < image.size(); ++p) out[p].push_back(std::move(image[p]));
      }
      return out;
    } else {
      auto images = detail::imagesOf(g, std::forward<R>(xs));
      return detail::consFold<FK, B>(images, [](const platform::ConsList<B>& l) { return l.toVector(); });
    }
  }
  template <class R>
  static auto sequenceL(R&& xs) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, std::forward<R>(xs));
  }
};
template <>
struct Crosswalk<platform::SeqK> {
  template <class G, class A>
  static auto crosswalk(G g, const platform::Seq<A>& xs) {
    using FK = detail::ImageTag<G, A>;
    using B = platform::ValueOf_t<detail::Image<G, A>>;
    if constexpr (std::is_same_v<FK, platform::MaybeK>) {
      // As a list's: the loop of the images that are something.
      auto justs = detail::justsOf<B>(g, xs);
      if (!justs) return std::optional<platform::Seq<B>>();
      return std::optional<platform::Seq<B>>(platform::Seq<B>::fromList(std::move(*justs)));
    } else {
      auto images = detail::imagesOf(g, xs);
      return detail::consFold<FK, B>(
          images, [](const platform::ConsList<B>& l) { return platform::Seq<B>::fromList(l.toVector()); });
    }
  }
  template <class S>
  static auto sequenceL(const platform::Seq<S>& xs) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, xs);
  }
};
template <class L>
struct Crosswalk<platform::TheseK<L>> {
  // The left value is kept in every element of the result.
  template <class G, class A>
  static auto crosswalk(G g, const platform::These<L, A>& x) {
    using FK = detail::ImageTag<G, A>;
    using B = platform::ValueOf_t<detail::Image<G, A>>;
    using T = platform::These<L, B>;
    if (x.isThis()) return data_pairmesh_internal::nil<FK, T>();
    if (x.isThat()) return detail::mapHeld<FK>([](const B& b) { return T::That(b); }, g(x.there()));
    return detail::mapHeld<FK>([l = x.here()](const B& b) { return T(l, b); }, g(x.there()));
  }
  template <class S>
  static auto sequenceL(const platform::These<L, S>& x) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, x);
  }
};
template <class L>
struct Crosswalk<platform::PairK<L>> {
  template <class G, class A>
  static auto crosswalk(G g, const std::pair<L, A>& x) {
    using FK = detail::ImageTag<G, A>;
    using B = platform::ValueOf_t<detail::Image<G, A>>;
    return detail::mapHeld<FK>([l = x.first](const B& b) { return std::pair<L, B>(l, b); }, g(x.second));
  }
  template <class S>
  static auto sequenceL(const std::pair<L, S>& x) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, x);
  }
};
template <class T, class U>
  requires IsCrosswalk<T> && IsCrosswalk<U>
struct Crosswalk<platform::ComposeK<T, U>> {
  // The outer crosswalk of the inner crosswalks with g.
  template <class G, class A>
  static auto crosswalk(G g, const platform::Compose<T, U, A>& x) {
    auto outer = data_crosswalk::crosswalk(
        [g](const platform::Of<U, A>& inner) { return data_crosswalk::crosswalk(g, inner); }, x.getCompose);
    using FK = data_pairmesh_internal::TagOf<decltype(outer)>;
    return detail::mapHeld<FK>(
        [](const auto& tu) {
          using TU = std::decay_t<decltype(tu)>;
          return platform::Compose<T, U, platform::ValueOf_t<platform::ValueOf_t<TU>>>{tu};
        },
        outer);
  }
  template <class S>
  static auto sequenceL(const platform::Compose<T, U, S>& x) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, x);
  }
};
template <>
struct Crosswalk<platform::VectorK> {
  // The list crosswalk over the elements in order, then each resulting list made a vector.
  template <class G, class A>
  static auto crosswalk(G g, const platform::Vector<A>& v) {
    using FK = detail::ImageTag<G, A>;
    using B = platform::ValueOf_t<detail::Image<G, A>>;
    std::vector<detail::Image<G, A>> images;
    images.reserve(static_cast<std::size_t>(v.size()));
    for (platform::Int i = 0; i < v.size(); ++i) images.push_back(g(v[i]));
    return detail::consFold<FK, B>(
        images, [](const platform::ConsList<B>& l) { return platform::Vector<B>::fromList(l.toVector()); });
  }
  template <class S>
  static auto sequenceL(const platform::Vector<S>& v) {
    return crosswalk(data_pairmesh_internal::detail::Id{}, v);
  }
};

template <>
struct Bicrosswalk<platform::EitherK2> {
  template <class G, class H, class A, class B>
  static auto bicrosswalk(G g, H h, const platform::Either<A, B>& x) {
    using FK = detail::ImageTag<G, A>;
    using C = platform::ValueOf_t<detail::Image<G, A>>;
    using D = platform::ValueOf_t<detail::Image<H, B>>;
    using E = platform::Either<C, D>;
    if (x.isLeft()) return detail::mapHeld<FK>([](const C& c) { return E(platform::Left(c)); }, g(x.fromLeft()));
    return detail::mapHeld<FK>([](const D& d) { return E(platform::Right(d)); }, h(x.fromRight()));
  }
  template <class S, class T>
  static auto bisequenceL(const platform::Either<S, T>& x) {
    using Id = data_pairmesh_internal::detail::Id;
    return bicrosswalk(Id{}, Id{}, x);
  }
};
template <>
struct Bicrosswalk<platform::TheseK2> {
  template <class G, class H, class A, class B>
  static auto bicrosswalk(G g, H h, const platform::These<A, B>& x) {
    using FK = detail::ImageTag<G, A>;
    using C = platform::ValueOf_t<detail::Image<G, A>>;
    using D = platform::ValueOf_t<detail::Image<H, B>>;
    using T = platform::These<C, D>;
    if (x.isThis()) return detail::mapHeld<FK>([](const C& c) { return T::This(c); }, g(x.here()));
    if (x.isThat()) return detail::mapHeld<FK>([](const D& d) { return T::That(d); }, h(x.there()));
    return data_pairmesh_internal::detail::own<FK>(data_pairmesh_internal::align(g(x.here()), h(x.there())));
  }
  template <class S, class T>
  static auto bisequenceL(const platform::These<S, T>& x) {
    using Id = data_pairmesh_internal::detail::Id;
    return bicrosswalk(Id{}, Id{}, x);
  }
};

}  // namespace foundry::data_crosswalk
