// platform/control/st.hpp
//
// State-thread computations in the direct style. A state-thread operation is a plain function
// that takes the context of the thread it runs in (an `STThread<S>` value, S being the thread's state
// tag) and acts at once; `runST(f)` starts a fresh thread, with a state tag of its own, hands its
// context to f and returns f's result. The I/O computation is the state thread of `RealWorld`:
// its context is the constant `ioContext`, so an I/O operation that is keyed on a computation
// takes `ioContext` where a state-thread one takes its `st`.
//
//   namespace platform = foundry::platform;
//   int n = platform::runST([](auto st) {
//     using S = platform::StateOf<decltype(st)>;   // this thread's own state tag
//     // ... make and use mutable values tagged S, passing st to each operation ...
//     return 42;
//   });                                                                        // 42
//   platform::Lazy<int> later = platform::runLazyST([](auto) { return 7; });   // not run yet
//   later.force();                                                             // 7, runs now
//
// The state tag keeps the mutable values of different threads apart in their types; as nothing
// stops a C++ program from returning a thread's mutable value out of `runST`, not doing so is the
// caller's part. The tags are also the keys of the interfaces that are generic over the
// computation a mutable value lives in (`MArray` of the array library). The computations of a
// thread as values (`ST<S, A>`, `LazyST<S, A>`, for interface-generic code) are in
// st_computation.hpp; when f gives one, `runST` and `runLazyST` run it.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/core/lazy.hpp>

namespace foundry::platform {

// The state tag of the I/O computation.
struct RealWorld {};

// The strict state thread with state tag S; a value of it is the context of a running thread.
template <class S>
struct STThread {
  using state = S;
};

// The lazy state thread with state tag S: its operations are those of the strict thread, and the
// thread as a whole runs only when its result is first demanded (`runLazyST`).
template <class S>
struct LazySTThread {
  using state = S;
};

// The context of the I/O computation.
inline constexpr STThread<RealWorld> ioContext{};

// The state tag of a context type.
template <class Ctx>
using StateOf = typename std::remove_cvref_t<Ctx>::state;

template <class Ctx>
struct IsSTContext : std::false_type {};
template <class S>
struct IsSTContext<STThread<S>> : std::true_type {};
template <class S>
struct IsSTContext<LazySTThread<S>> : std::true_type {};

// A state-thread or I/O context.
template <class Ctx>
concept STContext = IsSTContext<std::remove_cvref_t<Ctx>>::value;

// The computations of the two forms (st_computation.hpp).
template <class S, class A>
class ST;
template <class S, class A>
class LazyST;

namespace detail::st {
template <template <class, class> class C, class R, class S>
inline constexpr bool isComputationOf = false;
template <template <class, class> class C, class S, class A>
inline constexpr bool isComputationOf<C, C<S, A>, S> = true;
}  // namespace detail::st

// Runs f in a fresh strict state thread and returns its result. f takes the context by value
// and must accept any context type (a generic lambda), since the state tag is made here. When f
// gives a computation of that thread (an `ST<S, A>`), it is run in the thread and its value
// returned.
template <class F>
decltype(auto) runST(F&& f) {
  struct Thread {};
  using Ctx = STThread<Thread>;
  using R = std::remove_cvref_t<std::invoke_result_t<F, Ctx>>;
  if constexpr (detail::st::isComputationOf<ST, R, Thread>) {
    R m = std::forward<F>(f)(Ctx{});
    return m(Ctx{});
  } else {
    return std::forward<F>(f)(Ctx{});
  }
}

// A lazy state thread: f runs, in a fresh thread, when the result is first forced. When f gives
// a computation of that thread (a `LazyST<S, A>`), the computation runs then too, and the result
// is its value.
template <class F>
auto runLazyST(F f) {
  struct Thread {};
  using Ctx = LazySTThread<Thread>;
  using R = std::decay_t<std::invoke_result_t<F&, Ctx>>;
  if constexpr (detail::st::isComputationOf<LazyST, R, Thread>) {
    using A = typename R::value_type;
    return Lazy<A>([f = std::move(f)]() mutable -> A { return f(Ctx{})(Ctx{}); });
  } else {
    return Lazy<R>([f = std::move(f)]() mutable -> R { return f(Ctx{}); });
  }
}

}  // namespace foundry::platform
