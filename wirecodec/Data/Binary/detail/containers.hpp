// Part of Data.Binary.Class (included by Class.hpp; not to be included directly): the integer
// maps and sets, sequences and rose trees.
#pragma once

#include <platform/data/intmap.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/tree.hpp>

namespace foundry::data_binary_class {

// The entries in ascending signed key order, each key in 8 bytes then its value. Read as a list
// and built as `IntMap::fromDistinctAscList` builds (a broken order: see there).
template <IsBinary V>
struct Binary<platform::IntMap<V>> {
  using M = platform::IntMap<V>;
  static constexpr Int minBytes = 8;
  static Put put(const M& m) {
    return detail::fromBuilder(detail::containerBuilder(m, [](const std::pair<const Int, V>& e) {
      return platform::appendBuilders(detail::countBuilder(e.first),
                                      data_binary_put::execPut(Binary<V>::put(e.second)));
    }));
  }
  static Get<M> get() {
    return detail::cached<M>([] {
      return data_binary_get_internal::fmapG(
          [](std::vector<std::pair<Int, V>> xs) { return M::fromDistinctAscList(std::move(xs)); },
          getList<std::pair<Int, V>>());
    });
  }
};

// The elements in ascending signed order, 8 bytes each.
template <>
struct Binary<platform::IntSet> {
  static constexpr Int minBytes = 8;
  static Put put(const platform::IntSet& s) {
    return putList<Int>(s.toList());
  }
  static Get<platform::IntSet> get() {
    return detail::cached<platform::IntSet>([] {
      return data_binary_get_internal::fmapG(
          [](const std::vector<Int>& xs) { return platform::IntSet::fromAscList(xs); }, getList<Int>());
    });
  }
};

// The elements front to back.
template <IsBinary A>
struct Binary<platform::Seq<A>> {
  using S = platform::Seq<A>;
  static constexpr Int minBytes = 8;
  static Put put(const S& s) { return putList<A>(s.toList()); }
  static Get<S> get() {
    return detail::cached<S>([] {
      return data_binary_get_internal::fmapG(
          [](std::vector<A> xs) { return S::fromList(std::move(xs)); }, getList<A>());
    });
  }
};

// The root value, then the subtrees as a list of trees: depth first, each node before its
// subtrees. Reading, writing, comparing and destroying trees of any depth take constant stack.
template <IsBinary A>
struct Binary<platform::Tree<A>> {
  using T = platform::Tree<A>;
  static constexpr Int minBytes = detail::minBytes<A>() + 8;
  static Put put(const T& t) {
    return sequence(Binary<A>::put(t.rootLabel()), defaultPutList<T>(t.subForest()));
  }
  static Get<T> get() {
    return detail::cached<T>([] {
      // The subtrees' reader reaches this one when it runs, once it exists.
      Get<T> self([](ByteString in, const data_binary_get_internal::Kont<T>& ks) {
        return Binary<T>::get().run(std::move(in), ks);
      });
      Get<std::vector<T>> forest = getListWith<T>(self);
      return data_binary_get_internal::bindG(Binary<A>::get(), [forest](A a) {
        return data_binary_get_internal::fmapG(
            [a](std::vector<T> f) { return T::Node(a, std::move(f)); }, forest);
      });
    });
  }
};

}  // namespace foundry::data_binary_class
