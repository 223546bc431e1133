// platform/control/trans.hpp
//
// Lifting between computations. A transformer t (a computation type built over an inner one, such
// as `StateT<S, MK, A>` over MK) has a tag of its own, the transformer tag `TT`, whose
// `TT::on<MK>` is the tag of t over MK; `MonadTrans<TT>::lift` turns an inner computation into one
// of t. Every tag of a transformed computation names `inner` (MK) and `trans` (TT).
// `MonadIO<K>::liftIO` turns an `IO` action into a computation of K; every transformer over a
// `MonadIO` computation is one.
//
//   using K = platform::StateTK<int, platform::IOK>;
//   auto m = platform::lift<platform::StateTT<int>>(platform::io([] { return 5; }));  // StateT<int, IOK, int>
//   auto n = platform::liftIO<K>(platform::io([] { return 6; }));                     // the same shape
//   platform::evalStateT(m, 0)();                                                     // 5
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/io.hpp>
#include <platform/core/monad.hpp>

namespace platform {

// The lifting interface of a transformer tag TT: `static auto lift(const MA&)` gives the
// computation of `TT::on<KindOf_t<MA>>` with the same value.
template <class TT>
struct MonadTrans;
template <class TT>
concept IsMonadTrans = requires { sizeof(MonadTrans<TT>); };

// A tag of a transformed computation: it names its inner tag and its transformer tag.
template <class K>
concept IsTransTag = requires {
  typename K::inner;
  typename K::trans;
};

template <class TT, class MA>
auto lift(const MA& m) {
  return MonadTrans<TT>::lift(m);
}

// The interface of computations that can run `IO` actions.
template <class K>
struct MonadIO;
template <class K>
concept IsMonadIO = requires { sizeof(MonadIO<K>); };

template <class K, class A>
auto liftIO(const IO<A>& m) {
  return MonadIO<K>::liftIO(m);
}

template <>
struct MonadIO<IOK> {
  template <class A>
  static IO<A> liftIO(const IO<A>& m) {
    return m;
  }
};

// Every transformer over a `MonadIO` computation lifts the action through itself.
template <class K>
  requires IsTransTag<K> && IsMonadIO<typename K::inner>
struct MonadIO<K> {
  template <class A>
  static auto liftIO(const IO<A>& m) {
    return MonadTrans<typename K::trans>::lift(MonadIO<typename K::inner>::liftIO(m));
  }
};

}  // namespace platform
