// platform/control/trans.hpp
//
// Lifting between computations. A transformer t (a computation type built over an inner one, such
// as `StateT<S, MK, A>` over MK) has a tag of its own, the transformer tag `TT`, whose
// `TT::on<MK>` is the tag of t over MK; `MonadTrans<TT>::lift` turns an inner computation into one
// of t. Every tag of a transformed computation names `inner` (MK) and `trans` (TT). The lifting of
// `IO` actions (`MonadIO`, `liftIO`) is in io.hpp.
//
//   #include <platform/control/transformers/state.hpp>
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::MaybeK>;
//   auto m = platform::lift<platform::StateTT<int>>(platform::Just(5));   // StateT<int, MaybeK, int>
//   platform::runStateT(m, 0);                                           // Just (5, 0)
#pragma once

#include <type_traits>

namespace foundry::platform {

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

// Whether the computations of the tag K are trampolined: a bind only builds (it never runs its
// continuation), and running a computation is a loop, so that a chain of any length and nesting
// runs in constant C++ stack depth. True of `IO` and of every transformer of the platform; the
// transformers build on such a computation directly, and on the deferred form of any other.
template <class K>
struct Trampolined : std::bool_constant<IsTransTag<K>> {};
template <class K>
concept IsTrampolined = Trampolined<K>::value;

// How a computation of K is made from a function f that gives one, called each time it is run
// (`Suspension<K>::of(f)`), for a tag that does it in one step: IO does. Without it, the engine
// binds K's `pure` of unit to f.
template <class K>
struct Suspension;

}  // namespace foundry::platform
