// Data.Functor.WithIndex.Instances
//
// The indexed interfaces of module WithIndex (keyedwalk) for four more platform types: boxed
// vectors (`platform::Vector`, index the position from 0), hash maps (`platform::HashMap`, index
// the key, in the map's own order), `platform::Tagged` and `platform::Solo` (index the unit
// value). Including this header is all it takes: the implementations are reached through the
// interfaces' front doors, and nothing else is offered.
//
//   namespace platform = foundry::platform;
//   namespace withindex = foundry::withindex;
//   #include "Data/Functor/WithIndex/Instances.hpp"
//   auto v = platform::Vector<int>::fromList({10, 20, 30});
//   auto w = withindex::imap([](platform::Int i, int x) { return x + int(i); }, v);   // nothing computed
//   w[2];                                                                              // 32: computed now
//   auto sum = [](platform::Int i, int, platform::Int acc) { return i + acc; };
//   withindex::ifoldr(sum, platform::Int{0}, v);   // 3
//
// A vector's imap allocates one block of the input's length whose slots are deferred, each
// computed (f at its position and element) when first examined. Its itraverse runs
// `withindex::itraverseListOff` over the elements from position 0 and rebuilds a vector of their
// values; its folds are loops over the slots (ifoldMap and ifoldMap' are the interface's
// defaults, through itraverse and ifoldl'). The hash map's imap and itraverse are
// `platform::mapWithKey` (deferred values) and `platform::traverseWithKey`, its right fold
// `platform::foldrWithKey`. The vector's and the hash map's ifoldl' evaluate their initial value
// before the first step; the other folds hand it on as it is.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/foldable_instances.hpp>
#include <platform/core/functors.hpp>
#include <platform/data/hashmap.hpp>
#include <platform/data/vector.hpp>

#include "WithIndex.hpp"

namespace foundry {
namespace data_functor_withindex_instances {}  // the implementations are specialisations below

namespace withindex {

// ---- Vector ----------------------------------------------------------------------------------

template <>
struct FunctorWithIndex<platform::VectorK> {
  using index_type = platform::Int;
  // One block of v's length, slot i deferred: f(i, v[i]) when first examined.
  template <class F, class A>
  static auto imap(F f, const platform::Vector<A>& v) {
    using B = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    return platform::Vector<B>::generate(v.size(), [f = std::move(f), v](platform::Int i) { return f(i, v[i]); });
  }
};
template <>
struct FoldableWithIndex<platform::VectorK> {
  using index_type = platform::Int;
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const platform::Vector<A>& v) {
    return v.ifoldr(std::move(f), std::move(z));
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const platform::Vector<A>& v) {
    return v.ifoldrPrime(std::move(f), std::move(z));
  }
  // Loops over the slots: no accumulator evaluated, or z and each one evaluated.
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const platform::Vector<A>& v) {
    return v.ifoldl(std::move(f), std::move(z));
  }
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const platform::Vector<A>& v) {
    return v.ifoldlPrime(std::move(f), std::move(z));
  }
};
template <>
struct TraversableWithIndex<platform::VectorK> {
  // itraverseListOff over the elements from position 0, then a vector of the values.
  template <class F, class A>
  static auto itraverse(F f, const platform::Vector<A>& v) {
    using FB = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    auto elements = std::views::iota(platform::Int{0}, v.size()) |
                    std::views::transform([&v](platform::Int i) -> const A& { return v[i]; });
    auto values = itraverseListOff(0, std::move(f), elements);
    platform::Int n = v.size();
    return platform::Functor<AK>::fmap(
        [n](const std::vector<B>& bs) {
          auto count = static_cast<std::size_t>(n) < bs.size() ? static_cast<std::size_t>(n) : bs.size();
          return platform::Vector<B>::fromList(std::vector<B>(bs.begin(), bs.begin() + static_cast<std::ptrdiff_t>(count)));
        },
        values);
  }
};

// ---- HashMap ---------------------------------------------------------------------------------

template <class K>
struct FunctorWithIndex<platform::HashMapK<K>> {
  using index_type = K;
  template <class F, class V>
  static auto imap(F f, const platform::HashMap<K, V>& m) {
    return platform::mapWithKey(std::move(f), m);
  }
};
template <class K>
struct FoldableWithIndex<platform::HashMapK<K>> {
  using index_type = K;
  template <class F, class V>
  static auto ifoldMap(F f, const platform::HashMap<K, V>& m) {
    return platform::foldMapWithKey(std::move(f), m);
  }
  template <class F, class B, class V>
  static B ifoldr(F f, B z, const platform::HashMap<K, V>& m) {
    return platform::foldrWithKey(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldl(F f, B z, const platform::HashMap<K, V>& m) {
    return platform::foldlWithKey([&f](B acc, const K& k, const V& v) { return f(k, std::move(acc), v); },
                                  std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldlPrime(F f, B z, const platform::HashMap<K, V>& m) {
    (void)platform::whnf(z);
    return platform::foldlWithKey(
        [&f](B acc, const K& k, const V& v) {
          B next = f(k, std::move(acc), v);
          (void)platform::whnf(next);
          return next;
        },
        std::move(z), m);
  }
};
template <class K>
struct TraversableWithIndex<platform::HashMapK<K>> {
  // The platform's traverseWithKey; f is called for no entry after the first failure. `Maybe`
  // is the platform's one pass, which builds the map in the source's shape as it goes; for
  // `Identity` and `Either` the values are gathered in the map's order in a loop and fill a map
  // of the same shape once (the map's one order is that of every walk).
  template <class F, class V>
  static auto itraverse(F f, const platform::HashMap<K, V>& m) {
    using FB = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    if constexpr (std::is_same_v<AK, platform::MaybeK>) {
      return platform::traverseWithKey(std::move(f), m);
    } else if constexpr (detail::Peelable<AK>) {
      using Out = platform::Of<AK, platform::HashMap<K, B>>;
      struct Stop {};
      std::vector<B> values;
      values.reserve(static_cast<std::size_t>(m.size()));
      std::optional<Out> failed;
      try {
        (void)platform::foldlWithKey(
            [&](platform::Unit u, const K& k, const V& v) {
              FB fx = f(k, v);
              if (detail::Stops<AK>::failed(fx)) {
                failed.emplace(detail::Stops<AK>::template recast<platform::HashMap<K, B>>(fx));
                throw Stop{};
              }
              values.push_back(detail::Stops<AK>::value(fx));
              return u;
            },
            platform::unit, m);
      } catch (const Stop&) {
        return *failed;
      }
      std::size_t next = 0;
      return Out(detail::Stops<AK>::wrap(
          platform::mapWithKeyStrict([&values, &next](const K&, const V&) { return values[next++]; }, m)));
    } else {
      return detail::stoppingTraversal<std::pair<K, V>>(
          f, [&m](auto step, auto z) { return platform::foldrWithKey(std::move(step), std::move(z), m); },
          [&m](auto g) { return platform::traverseWithKey(std::move(g), m); });
    }
  }
};

// ---- Tagged, Solo: index unit ------------------------------------------------------------------

namespace detail {
// The records of a container of exactly one element: `Shape` names it (`get`) and rebuilds the
// container around a new one (`make<B>`).
template <class Shape>
struct UnitRecord {
  using index_type = platform::Unit;
  template <class F, class T>
  static auto imap(F f, const T& c) {
    return Shape::template make<std::decay_t<std::invoke_result_t<F&, const platform::Unit&, decltype(Shape::get(c))>>>(
        f(platform::unit, Shape::get(c)));
  }
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    return f(platform::unit, Shape::get(c));
  }
  template <class F, class T>
  static auto ifoldMapPrime(F f, const T& c) {
    using M = std::decay_t<decltype(f(platform::unit, Shape::get(c)))>;
    return platform::mappend(platform::mempty<M>(), f(platform::unit, Shape::get(c)));
  }
  template <class F, class B, class T>
  static B ifoldr(F f, B z, const T& c) {
    return stepRight(f, platform::unit, Shape::get(c), std::move(z));
  }
  template <class F, class B, class T>
  static B ifoldrPrime(F f, B z, const T& c) {
    return stepRight(f, platform::unit, Shape::get(c), std::move(z));
  }
  template <class F, class B, class T>
  static B ifoldl(F f, B z, const T& c) {
    return f(platform::unit, std::move(z), Shape::get(c));
  }
  template <class F, class B, class T>
  static B ifoldlPrime(F f, B z, const T& c) {
    return f(platform::unit, std::move(z), Shape::get(c));
  }
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    using FB = std::decay_t<decltype(f(platform::unit, Shape::get(c)))>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    return platform::Functor<AK>::fmap([](const B& b) { return Shape::template make<B>(b); },
                                       f(platform::unit, Shape::get(c)));
  }
};
template <class S>
struct TaggedShape {
  template <class A>
  static const A& get(const platform::Tagged<S, A>& t) {
    return t.unTagged;
  }
  template <class B>
  static platform::Tagged<S, B> make(B b) {
    return {std::move(b)};
  }
};
struct SoloShape {
  template <class A>
  static const A& get(const platform::Solo<A>& s) {
    return s.value;
  }
  template <class B>
  static platform::Solo<B> make(B b) {
    return {std::move(b)};
  }
};
}  // namespace detail

template <class S>
struct FunctorWithIndex<platform::TaggedK<S>> : detail::UnitRecord<detail::TaggedShape<S>> {};
template <class S>
struct FoldableWithIndex<platform::TaggedK<S>> : detail::UnitRecord<detail::TaggedShape<S>> {};
template <class S>
struct TraversableWithIndex<platform::TaggedK<S>> : detail::UnitRecord<detail::TaggedShape<S>> {};
template <>
struct FunctorWithIndex<platform::SoloK> : detail::UnitRecord<detail::SoloShape> {};
template <>
struct FoldableWithIndex<platform::SoloK> : detail::UnitRecord<detail::SoloShape> {};
template <>
struct TraversableWithIndex<platform::SoloK> : detail::UnitRecord<detail::SoloShape> {};

}  // namespace withindex
}  // namespace foundry
