// platform/control/st_computation.hpp
//
// State-thread computations as values, for interface-generic code (transformer stacks,
// `MonadThrow`, `MonadBase`): `ST<S, A>` of the strict state thread with tag S and `LazyST<S, A>`
// of the lazy one, each with its tag (`STK<S>`, `LazySTK<S>`). Like `IO<A>`, a computation is a
// shared, immutable description; sequencing (`bind`) builds a graph that the `IO` engine's loop
// runs with constant C++ stack depth, however long the chain of binds and however it nests.
//
//   #include <platform/control/ref.hpp>
//   namespace platform = foundry::platform;
//   using platform::Int;
//   Int n = platform::runST([](auto st) {
//     using S = platform::StateOf<decltype(st)>;
//     auto r = platform::newSTRef(st, Int{1});
//     auto bump = platform::ST<S, Int>([r](auto t) {      // a direct-style step, as a computation
//       platform::modifySTRef(t, r, [](Int x) { return x + 1; });
//       return platform::readSTRef(t, r);
//     });
//     return platform::then(bump, bump);                   // runST runs the computation f gives
//   });                                                    // 3
//
// The direct style and the computations meet both ways: `ST<S, A>(f)` is the computation that
// calls f with its thread's context each time it runs, and a computation runs inside a
// direct-style thread when called with that thread's context (`m(st)`). `runST(f)` and
// `runLazyST(f)` (st.hpp) run the computation that f gives for the fresh thread's context; the
// lazy form runs it when its result is first forced.
//
// A computation raises as `IO` does: the exception leaves the run (and `runST`) as it is. An
// asynchronous exception (control/mask.hpp) may arrive at any step of a run while the thread is
// unmasked, as in `IO`.
//
// Thread-safety: a computation may be run by any number of threads at once; each run is separate.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/io.hpp>
#include <platform/control/st.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

namespace detail::st {
// Marks the constructor from an action of the engine, which only the platform's own code uses:
// the action must act on nothing but the thread's own state.
struct FromEngine {};
}  // namespace detail::st

// A computation of the strict state thread with tag S, producing A.
template <class S, class A>
class ST {
 public:
  using value_type = A;
  using state = S;

  // The computation that calls f (from the thread's context to A) each time it is run.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, ST> &&
             std::is_invocable_r_v<A, const std::decay_t<F>&, STThread<S>>)
  explicit ST(F&& f)
      : io_([g = std::decay_t<F>(std::forward<F>(f))]() -> A { return g(STThread<S>{}); }) {}
  ST(detail::st::FromEngine, IO<A> m) : io_(std::move(m)) {}

  // Runs the computation in the thread whose context is given; its failures propagate as
  // exceptions.
  A operator()(STThread<S>) const { return io_(); }

  // The computation as an action of the engine.
  [[nodiscard]] const IO<A>& io() const noexcept { return io_; }

 private:
  IO<A> io_;
};

// A computation of the lazy state thread with tag S, producing A. Its steps are those of the
// strict form; the thread as a whole runs when `runLazyST`'s result is first forced.
template <class S, class A>
class LazyST {
 public:
  using value_type = A;
  using state = S;

  // The computation that calls f (from the thread's context to A) each time it is run.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, LazyST> &&
             std::is_invocable_r_v<A, const std::decay_t<F>&, LazySTThread<S>>)
  explicit LazyST(F&& f)
      : io_([g = std::decay_t<F>(std::forward<F>(f))]() -> A { return g(LazySTThread<S>{}); }) {}
  LazyST(detail::st::FromEngine, IO<A> m) : io_(std::move(m)) {}

  // Runs the computation in the thread whose context is given.
  A operator()(LazySTThread<S>) const { return io_(); }

  [[nodiscard]] const IO<A>& io() const noexcept { return io_; }

 private:
  IO<A> io_;
};

template <class S>
struct STK {
  template <class A>
  using of = ST<S, A>;
};
template <class S>
struct LazySTK {
  template <class A>
  using of = LazyST<S, A>;
};
template <class S, class A>
struct KindOf<ST<S, A>> {
  using type = STK<S>;
  using value = A;
};
template <class S, class A>
struct KindOf<LazyST<S, A>> {
  using type = LazySTK<S>;
  using value = A;
};

// Both forms bind only by building, and a run is the engine's loop.
template <class S>
struct Trampolined<STK<S>> : std::true_type {};
template <class S>
struct Trampolined<LazySTK<S>> : std::true_type {};

namespace detail::st {
// Functor, Applicative and Monad of a computation over the `IO` engine whose tag is K.
template <class K>
struct EngineMonad {
  template <class F, class A>
  static Of<K, ResultOf<F, A>> fmap(F f, const Of<K, A>& m) {
    return Of<K, ResultOf<F, A>>(FromEngine{}, Functor<IOK>::fmap(std::move(f), m.io()));
  }
  template <class A>
  static Of<K, std::decay_t<A>> pure(A&& a) {
    return Of<K, std::decay_t<A>>(FromEngine{}, Applicative<IOK>::pure(std::forward<A>(a)));
  }
  template <class A, class F>
  static auto bind(const Of<K, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    static_assert(std::is_same_v<KindOf_t<MB>, K>,
                  "bind on a state thread needs a continuation of the same thread");
    using B = typename MB::value_type;
    return Of<K, B>(FromEngine{},
                    Monad<IOK>::bind(m.io(), [k = std::move(k)](const A& a) { return k(a).io(); }));
  }
  template <class A, class B>
  static Of<K, B> then(const Of<K, A>& m, const Of<K, B>& n) {
    return Of<K, B>(FromEngine{}, Monad<IOK>::then(m.io(), n.io()));
  }
};
}  // namespace detail::st

template <class S>
struct Functor<STK<S>> : detail::st::EngineMonad<STK<S>> {};
template <class S>
struct Applicative<STK<S>> : detail::st::EngineMonad<STK<S>> {};
template <class S>
struct Monad<STK<S>> : detail::st::EngineMonad<STK<S>> {};
template <class S>
struct Functor<LazySTK<S>> : detail::st::EngineMonad<LazySTK<S>> {};
template <class S>
struct Applicative<LazySTK<S>> : detail::st::EngineMonad<LazySTK<S>> {};
template <class S>
struct Monad<LazySTK<S>> : detail::st::EngineMonad<LazySTK<S>> {};

}  // namespace foundry::platform
