// Control.Concurrent.Async.Internal: the bodies of the concurrent runners, the interfaces of the
// `Concurrently` and `ConcurrentlyE` wrappers and the concurrent mapping. Not to be included
// directly: include "Control/Concurrent/Async/Internal.hpp".
#pragma once

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace foundry {
namespace control_concurrent_async_internal {

// ---- Concurrent running ------------------------------------------------------------------------

namespace detail {

// The body of a thread of `concurrentlyPrime`, masked uninterruptibly: runs the action through
// restore and puts its value as that side's outcome, or puts its failure.
template <bool IsLeft, class A, class B, class F>
auto runnerBody(platform::MVar<RunOutcome<A, B>> cell, platform::Restore restore, F action) {
  return [cell = std::move(cell), restore, action = std::move(action)]() mutable {
    platform::uninterruptibleMask_([&] {
      auto deliver = [&] {
        if constexpr (IsLeft) {
          platform::Either<A, B> side = platform::Left(call(action));
          platform::putMVar(cell, RunOutcome<A, B>(platform::Right(std::move(side))));
        } else {
          platform::Either<A, B> side = platform::Right(call(action));
          platform::putMVar(cell, RunOutcome<A, B>(platform::Right(std::move(side))));
        }
      };
      Outcome<platform::Unit> o = tryRestored(restore, deliver);
      if (o.isLeft()) platform::putMVar(cell, RunOutcome<A, B>(platform::Left(o.fromLeft())));
    });
  };
}

// Runs take(), once more after `BlockedIndefinitelyOnMVar`.
template <class T>
auto retryIfBlocked(const T& take) {
  try {
    return take();
  } catch (const platform::BlockedIndefinitelyOnMVar&) {
  }
  return take();
}

// The take a collector is given: the next outcome, counted off the outstanding ones.
template <class A, class B>
class Take {
 public:
  Take(const platform::MVar<RunOutcome<A, B>>& cell, int& outstanding)
      : cell_(cell), outstanding_(outstanding) {}
  RunOutcome<A, B> operator()() const {
    return retryIfBlocked([this] {
      RunOutcome<A, B> o = platform::takeMVar(cell_);
      --outstanding_;
      return o;
    });
  }

 private:
  const platform::MVar<RunOutcome<A, B>>& cell_;
  int& outstanding_;
};

// Masked uninterruptibly, in the calling thread: when outcomes are outstanding, the cancellation
// goes to the right thread (if any) and, once it was raised there, to the left one, through
// throws made before the threads were forked (so nothing here needs a thread or memory that the
// system may not have); then this thread takes the outstanding outcomes and drops them. It
// never waits for the throws' deliveries: a thread whose put waits for room would wait for this
// thread's take.
template <class A, class B>
void stopChildren(const platform::MVar<RunOutcome<A, B>>& cell, platform::ThrowSequence& cancels,
                  const platform::ThreadId& left, const std::optional<platform::ThreadId>& right,
                  int outstanding) {
  platform::uninterruptibleMask_([&] {
    if (outstanding <= 0) return;
    if (right) cancels.start({&*right, &left});
    else cancels.start({&left});
    auto take = [&cell] { return platform::takeMVar(cell); };
    for (int i = 0; i < outstanding; ++i) static_cast<void>(retryIfBlocked(take));
  });
}

}  // namespace detail

template <class L, class R, class C>
auto concurrentlyPrime(L left, R right, C collect) {
  using A = detail::Result<L>;
  using B = detail::Result<R>;
  auto cell = platform::newEmptyMVar<RunOutcome<A, B>>();
  return platform::mask([&](platform::Restore restore) {
    // The clean-up's cancellations, made while nothing runs yet.
    platform::ThrowSequence cancels(detail::cancelled(), 2);
    platform::ThreadId lt = platform::forkIO(detail::runnerBody<true, A, B>(cell, restore, std::move(left)));
    std::optional<platform::ThreadId> rt;
    try {
      rt.emplace(platform::forkIO(detail::runnerBody<false, A, B>(cell, restore, std::move(right))));
    } catch (...) {
      detail::stopChildren(cell, cancels, lt, std::nullopt, 1);
      throw;
    }
    int outstanding = 2;
    const detail::Take<A, B> take(cell, outstanding);
    auto collecting = [&] { return collect(take); };
    // The collector runs masked: it is interrupted only at its takes.
    auto o = detail::tryRestored(detail::Direct{}, collecting);
    detail::stopChildren(cell, cancels, lt, rt, outstanding);
    return detail::valueOf(std::move(o));
  });
}

template <class L, class R>
platform::Either<detail::Result<L>, detail::Result<R>> race(L left, R right) {
  return concurrentlyPrime(std::move(left), std::move(right),
                           [](const auto& take) { return detail::valueOf(take()); });
}

template <class L, class R>
platform::Unit race_(L left, R right) {
  static_cast<void>(race(std::move(left), std::move(right)));
  return platform::unit;
}

template <class L, class R>
std::pair<detail::Result<L>, detail::Result<R>> concurrently(L left, R right) {
  using A = detail::Result<L>;
  using B = detail::Result<R>;
  return concurrentlyPrime(std::move(left), std::move(right), [](const auto& take) {
    std::optional<A> a;
    std::optional<B> b;
    while (!a || !b) {
      platform::Either<A, B> side = detail::valueOf(take());
      if (side.isLeft()) a.emplace(std::move(side.fromLeft()));
      else b.emplace(std::move(side.fromRight()));
    }
    return std::pair<A, B>(std::move(*a), std::move(*b));
  });
}

template <class L, class R>
platform::Unit concurrently_(L left, R right) {
  return concurrentlyPrime(std::move(left), std::move(right), [](const auto& take) {
    for (int done = 0; done < 2; ++done) static_cast<void>(detail::valueOf(take()));
    return platform::unit;
  });
}

template <class L, class R>
auto concurrentlyE(L left, R right) {
  using EA = detail::Result<L>;
  using EB = detail::Result<R>;
  using E = typename EA::left_type;
  static_assert(std::is_same_v<E, typename EB::left_type>, "both actions fail with one type");
  using A = typename EA::right_type;
  using B = typename EB::right_type;
  using Res = platform::Either<E, std::pair<A, B>>;
  return concurrentlyPrime(std::move(left), std::move(right), [](const auto& take) -> Res {
    std::optional<A> a;
    std::optional<B> b;
    for (;;) {
      platform::Either<EA, EB> side = detail::valueOf(take());
      if (side.isLeft()) {
        if (side.fromLeft().isLeft()) return platform::Left(std::move(side.fromLeft().fromLeft()));
        a.emplace(std::move(side.fromLeft().fromRight()));
      } else {
        if (side.fromRight().isLeft()) return platform::Left(std::move(side.fromRight().fromLeft()));
        b.emplace(std::move(side.fromRight().fromRight()));
      }
      if (a && b) return platform::Right(std::pair<A, B>(std::move(*a), std::move(*b)));
    }
  });
}

// ---- Concurrent mapping and replication --------------------------------------------------------

template <class F, class T>
auto mapConcurrently(F f, const T& t) {
  using X = platform::ValueOf_t<T>;
  using B = detail::Result<F, const X&>;
  auto wrap = [f = std::move(f)](const X& x) {
    return Concurrently<B>(platform::IO<B>([f, x] { return detail::call(f, x); }));
  };
  return platform::traverse(wrap, t).runConcurrently();
}

template <class F, class T>
platform::Unit mapConcurrently_(F f, const T& t) {
  using X = platform::ValueOf_t<T>;
  auto wrap = [f = std::move(f)](const X& x) {
    return Concurrently<platform::Unit>(platform::IO<platform::Unit>([f, x] {
      static_cast<void>(detail::call(f, x));
      return platform::unit;
    }));
  };
  return platform::foldMap(wrap, t).runConcurrently();
}

template <class F>
std::vector<detail::Result<F>> replicateConcurrently(platform::Int n, F action) {
  using A = detail::Result<F>;
  if (n <= 0) return {};
  platform::IO<A> copy([action = std::move(action)] { return detail::call(action); });
  // Level k runs a copy beside level k - 1 and gives the values innermost first, so that the
  // outermost copy's value, pushed last, is first once reversed.
  platform::IO<std::vector<A>> level = platform::pure<platform::IOK>(std::vector<A>{});
  for (platform::Int k = 0; k < n; ++k)
    level = platform::IO<std::vector<A>>([copy, rest = level] {
      auto p = concurrently(copy, rest);
      p.second.push_back(std::move(p.first));
      return std::move(p.second);
    });
  std::vector<A> out = level();
  std::reverse(out.begin(), out.end());
  return out;
}

template <class F>
platform::Unit replicateConcurrently_(platform::Int n, F action) {
  if (n <= 0) return platform::unit;
  platform::IO<platform::Unit> copy([action = std::move(action)] {
    static_cast<void>(detail::call(action));
    return platform::unit;
  });
  platform::IO<platform::Unit> level = platform::pure<platform::IOK>(platform::unit);
  for (platform::Int k = 0; k < n; ++k)
    level = platform::IO<platform::Unit>([copy, rest = level] { return concurrently_(copy, rest); });
  return level();
}

namespace detail {
// The left operand of a wrappers' fold nested to the right: xs[0] <> (xs[1] <> (... <> unit)).
template <class W, class Range>
W foldRight(const Range& xs, W unit) {
  std::vector<W> v(std::begin(xs), std::end(xs));
  W acc = std::move(unit);
  for (std::size_t i = v.size(); i-- > 0;) acc = platform::append(v[i], acc);
  return acc;
}
}  // namespace detail

}  // namespace control_concurrent_async_internal

// ---- The interfaces of Concurrently ------------------------------------------------------------

template <class A>
struct platform::KindOf<control_concurrent_async_internal::Concurrently<A>> {
  using type = control_concurrent_async_internal::ConcurrentlyK;
  using value = A;
};

template <>
struct platform::Functor<control_concurrent_async_internal::ConcurrentlyK> {
  template <class F, class A>
  static auto fmap(F f, const control_concurrent_async_internal::Concurrently<A>& x) {
    return control_concurrent_async_internal::Concurrently<ResultOf<F, A>>(
        Functor<IOK>::fmap(std::move(f), x.runConcurrently));
  }
};

template <>
struct platform::Applicative<control_concurrent_async_internal::ConcurrentlyK> {
  template <class A>
  using C = control_concurrent_async_internal::Concurrently<A>;

  template <class A>
  static C<std::decay_t<A>> pure(A&& a) {
    return C<std::decay_t<A>>(Applicative<IOK>::pure(std::forward<A>(a)));
  }
  // The two sides run at once (`concurrently`); f is applied to both values here.
  template <class F, class A, class B>
  static auto liftA2(F f, const C<A>& x, const C<B>& y) {
    using R = ResultOf<F, A, B>;
    return C<R>(IO<R>([f = std::move(f), x, y] {
      auto p = control_concurrent_async_internal::concurrently(x.runConcurrently, y.runConcurrently);
      return f(p.first, p.second);
    }));
  }
  template <class G, class A>
  static auto ap(const C<G>& fs, const C<A>& xs) {
    return liftA2([](const G& g, const A& a) { return g(a); }, fs, xs);
  }
  template <class A, class B>
  static C<B> then(const C<A>& x, const C<B>& y) {
    return liftA2([](const A&, const B& b) { return b; }, x, y);
  }
  template <class A, class B>
  static C<A> thenLeft(const C<A>& x, const C<B>& y) {
    return liftA2([](const A& a, const B&) { return a; }, x, y);
  }
};

template <>
struct platform::Alternative<control_concurrent_async_internal::ConcurrentlyK> {
  template <class A>
  using C = control_concurrent_async_internal::Concurrently<A>;

  // Never finishes: sleeps for the largest delay, again and again, until it is interrupted.
  template <class A>
  static C<A> empty() {
    return C<A>(IO<A>([]() -> A {
      for (;;) threadDelay(std::numeric_limits<platform::Int>::max());
    }));
  }
  // The value of whichever side finishes first (`race`); the other is cancelled.
  template <class A>
  static C<A> alt(const C<A>& x, const C<A>& y) {
    return C<A>(IO<A>([x, y] {
      platform::Either<A, A> r = control_concurrent_async_internal::race(x.runConcurrently, y.runConcurrently);
      return r.isLeft() ? r.fromLeft() : r.fromRight();
    }));
  }
  // `liftA2` of putting in front over v and `many(v)`; built when run.
  template <class A>
  static C<std::vector<A>> some(const C<A>& v) {
    return C<std::vector<A>>(IO<std::vector<A>>([v] {
      auto p = control_concurrent_async_internal::concurrently(v.runConcurrently, many(v).runConcurrently);
      std::vector<A> out;
      out.reserve(p.second.size() + 1);
      out.push_back(std::move(p.first));
      out.insert(out.end(), std::make_move_iterator(p.second.begin()),
                 std::make_move_iterator(p.second.end()));
      return out;
    }));
  }
  // `some(v)` raced against the empty list; built when run.
  template <class A>
  static C<std::vector<A>> many(const C<A>& v) {
    return C<std::vector<A>>(IO<std::vector<A>>([v] {
      return alt(some(v), C<std::vector<A>>(Applicative<IOK>::pure(std::vector<A>{}))).runConcurrently();
    }));
  }
};

// Both sides at once (`concurrently`), their values combined by A's `<>`; `sconcat` and `stimes`
// are the platform's defaults over it (`sconcat` nests to the right).
template <platform::IsSemigroup A>
struct platform::Semigroup<control_concurrent_async_internal::Concurrently<A>> {
  using C = control_concurrent_async_internal::Concurrently<A>;
  static C append(const C& x, const C& y) {
    return Applicative<control_concurrent_async_internal::ConcurrentlyK>::liftA2(
        [](const A& a, const A& b) { return platform::append(a, b); }, x, y);
  }
};
// `mempty` gives A's `mempty` on no thread; `mconcat` nests to the right and ends with it (the
// empty list is `mempty` itself).
template <platform::IsMonoid A>
struct platform::Monoid<control_concurrent_async_internal::Concurrently<A>> {
  using C = control_concurrent_async_internal::Concurrently<A>;
  static C mempty() { return C(Applicative<IOK>::pure(platform::mempty<A>())); }
  template <class Range>
  static C mconcat(const Range& xs) {
    return control_concurrent_async_internal::detail::foldRight(xs, mempty());
  }
};

// ---- The interfaces of ConcurrentlyE -----------------------------------------------------------

template <class E, class A>
struct platform::KindOf<control_concurrent_async_internal::ConcurrentlyE<E, A>> {
  using type = control_concurrent_async_internal::ConcurrentlyEK<E>;
  using value = A;
};
template <class E, class A>
struct platform::KindOf2<control_concurrent_async_internal::ConcurrentlyE<E, A>> {
  using type = control_concurrent_async_internal::ConcurrentlyEK2;
  using first = E;
  using second = A;
};

// Maps the `Left` value by f and the `Right` value by g, on no thread.
template <>
struct platform::Bifunctor<control_concurrent_async_internal::ConcurrentlyEK2> {
  template <class F, class G, class E, class A>
  static auto bimap(F f, G g, const control_concurrent_async_internal::ConcurrentlyE<E, A>& x) {
    using E2 = ResultOf<F, E>;
    using A2 = ResultOf<G, A>;
    return control_concurrent_async_internal::ConcurrentlyE<E2, A2>(
        IO<platform::Either<E2, A2>>([f = std::move(f), g = std::move(g), m = x.runConcurrentlyE]() -> platform::Either<E2, A2> {
          platform::Either<E, A> r = m();
          if (r.isLeft()) return Left(f(r.fromLeft()));
          return Right(g(r.fromRight()));
        }));
  }
};

template <class E>
struct platform::Functor<control_concurrent_async_internal::ConcurrentlyEK<E>> {
  template <class F, class A>
  static auto fmap(F f, const control_concurrent_async_internal::ConcurrentlyE<E, A>& x) {
    return Bifunctor<control_concurrent_async_internal::ConcurrentlyEK2>::bimap(
        [](const E& e) { return e; }, std::move(f), x);
  }
};

template <class E>
struct platform::Applicative<control_concurrent_async_internal::ConcurrentlyEK<E>> {
  template <class A>
  using C = control_concurrent_async_internal::ConcurrentlyE<E, A>;

  template <class A>
  static C<std::decay_t<A>> pure(A&& a) {
    using V = std::decay_t<A>;
    return C<V>(Applicative<IOK>::pure(platform::Either<E, V>(Right(std::forward<A>(a)))));
  }
  // Both sides at once (`concurrentlyE`): the first `Left` ends it; f is applied to both values.
  template <class F, class A, class B>
  static auto liftA2(F f, const C<A>& x, const C<B>& y) {
    using R = ResultOf<F, A, B>;
    return C<R>(IO<platform::Either<E, R>>([f = std::move(f), x, y]() -> platform::Either<E, R> {
      platform::Either<E, std::pair<A, B>> r =
          control_concurrent_async_internal::concurrentlyE(x.runConcurrentlyE, y.runConcurrentlyE);
      if (r.isLeft()) return Left(std::move(r.fromLeft()));
      return Right(f(r.fromRight().first, r.fromRight().second));
    }));
  }
  template <class G, class A>
  static auto ap(const C<G>& fs, const C<A>& xs) {
    return liftA2([](const G& g, const A& a) { return g(a); }, fs, xs);
  }
  template <class A, class B>
  static C<B> then(const C<A>& x, const C<B>& y) {
    return liftA2([](const A&, const B& b) { return b; }, x, y);
  }
  template <class A, class B>
  static C<A> thenLeft(const C<A>& x, const C<B>& y) {
    return liftA2([](const A& a, const B&) { return a; }, x, y);
  }
};

template <class E, platform::IsSemigroup A>
struct platform::Semigroup<control_concurrent_async_internal::ConcurrentlyE<E, A>> {
  using C = control_concurrent_async_internal::ConcurrentlyE<E, A>;
  static C append(const C& x, const C& y) {
    return Applicative<control_concurrent_async_internal::ConcurrentlyEK<E>>::liftA2(
        [](const A& a, const A& b) { return platform::append(a, b); }, x, y);
  }
};
template <class E, platform::IsMonoid A>
struct platform::Monoid<control_concurrent_async_internal::ConcurrentlyE<E, A>> {
  using C = control_concurrent_async_internal::ConcurrentlyE<E, A>;
  static C mempty() { return C(Applicative<IOK>::pure(platform::Either<E, A>(Right(platform::mempty<A>())))); }
  template <class Range>
  static C mconcat(const Range& xs) {
    return control_concurrent_async_internal::detail::foldRight(xs, mempty());
  }
};
}  // namespace foundry
