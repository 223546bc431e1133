// Control.Concurrent.Async.Internal
//
// Asynchronous tasks on the runtime's threads (platform/system/thread.hpp). `Async<A>` is the
// handle of a task computing an A on a thread of its own; through it a thread waits for, polls,
// cancels and links the task. Scoped tasks never outlive an inner action; two actions are raced
// or run together; an action runs per element of a container; and combining `Concurrently` or
// `ConcurrentlyE` wrappers runs their operands at the same time.
//
//   namespace ca = foundry::control_concurrent_async_internal;
//   namespace platform = foundry::platform;
//   auto a = ca::async([] { return 6 * 7; });
//   ca::wait(a);                                                      // 42
//   ca::race([] { platform::threadDelay(1'000'000); return 1; },
//            [] { return std::string("fast"); });                     // Right "fast"
//   ca::concurrently([] { return 1; }, [] { return 2; });             // (1, 2)
//   ca::mapConcurrently([](int x) { return x * x; }, std::vector<int>{1, 2, 3});  // {1, 4, 9}
//
// Operations are in the direct style: an operation acts when called, and an action it takes is
// a nullary callable (an `IO` value is one), run on the thread the operation says; an action
// returning nothing gives `Unit`. A task's outcome is an `Outcome<A>`: `Left` the exception that
// ended it (`SomeException`), or `Right` its value. The `STM` forms are transactions to combine
// with one's own; the forms without the suffix run them atomically; the `Catch` forms give the
// outcome, the plain forms the value, rethrowing a task's failure in the waiting thread.
//
// Masking (control/mask.hpp): an operation that must not be interrupted between its steps masks
// itself for its duration and runs the caller's actions in the caller's masking state. Every
// cancellation throws the one shared `AsyncCancelled` value and returns once the task's thread
// has recorded its outcome. Call the functions qualified: unqualified, argument lookup also finds
// `std::async` and `std::wait`-like names for arguments of standard types.
//
// Thread-safety: handles, the two exceptions and the wrappers are immutable; every operation may
// be called from any thread.
#pragma once

#include <cxxabi.h>

#include <compare>
#include <cstddef>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/control/mask.hpp>
#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/hashable.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

namespace foundry {
namespace control_concurrent_async_internal {

// A task's outcome: `Left` the exception it ended with, or `Right` its value.
template <class A>
using Outcome = platform::Either<platform::SomeException, A>;

namespace detail {
// The value type of an action: what f(x...) returns, `Unit` for nothing.
template <class F, class... X>
using Result = std::conditional_t<std::is_void_v<std::invoke_result_t<F&, X...>>, platform::Unit,
                                  std::decay_t<std::invoke_result_t<F&, X...>>>;
// Calls f(x...), giving `Unit` for a function that returns nothing.
template <class F, class... X>
Result<F, X...> call(F& f, X&&... x) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&, X...>>) {
    f(std::forward<X>(x)...);
    return platform::unit;
  } else {
    return f(std::forward<X>(x)...);
  }
}
// Runs f() through restore (in the masking state restore returns to) and gives its outcome: any
// exception but the forced unwinding of a cancelled thread is caught.
template <class R, class F>
Outcome<Result<F>> tryRestored(const R& restore, F& f) {
  try {
    return Outcome<Result<F>>(platform::Right(restore([&] { return call(f); })));
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return Outcome<Result<F>>(platform::Left(platform::SomeException::current()));
  }
}
// The value of an outcome, or its exception raised again.
template <class A>
A valueOf(Outcome<A> o) {
  if (o.isLeft()) o.fromLeft().rethrow();
  return std::move(o.fromRight());
}
// The restore operation of a step that runs in the current masking state.
struct Direct {
  template <class G>
  decltype(auto) operator()(G&& g) const {
    return std::forward<G>(g)();
  }
};
// Runs the transaction atomically, once more if the first run ends with
// `BlockedIndefinitelyOnSTM`.
template <class A>
A atomicallyRetryingOnce(const platform::STM<A>& m) {
  try {
    return platform::atomically(m);
  } catch (const platform::BlockedIndefinitelyOnSTM&) {
  }
  return platform::atomically(m);
}
}  // namespace detail

// ---- The task handle and the task exceptions -----------------------------------------------------

// The handle of a task: the thread that runs it and the transaction that waits for its outcome
// (retrying while the task runs, then giving the outcome every time). Two handles with the same
// thread stand for the same task.
template <class A>
class Async {
 public:
  using value_type = A;
  Async(platform::ThreadId thread, platform::STM<Outcome<A>> wait) : thread_(std::move(thread)), wait_(std::move(wait)) {}
  [[nodiscard]] const platform::ThreadId& asyncThreadId() const noexcept { return thread_; }
  [[nodiscard]] const platform::STM<Outcome<A>>& _asyncWait() const noexcept { return wait_; }

  // By thread: the wait transactions are never compared.
  friend bool operator==(const Async& a, const Async& b) noexcept { return a.thread_ == b.thread_; }
  friend std::strong_ordering operator<=>(const Async& a, const Async& b) noexcept {
    return a.thread_ <=> b.thread_;
  }

 private:
  platform::ThreadId thread_;
  platform::STM<Outcome<A>> wait_;
};

template <class A>
[[nodiscard]] const platform::ThreadId& asyncThreadId(const Async<A>& a) noexcept {
  return a.asyncThreadId();
}
template <class A>
[[nodiscard]] const platform::STM<Outcome<A>>& _asyncWait(const Async<A>& a) noexcept {
  return a._asyncWait();
}

// The order of the two handles' threads; their result types may differ.
template <class A, class B>
[[nodiscard]] platform::Ordering compareAsyncs(const Async<A>& a, const Async<B>& b) noexcept {
  auto c = a.asyncThreadId() <=> b.asyncThreadId();
  return c < 0 ? platform::Ordering::LT : c > 0 ? platform::Ordering::GT : platform::Ordering::EQ;
}
template <class A>
[[nodiscard]] platform::Ordering compare(const Async<A>& a, const Async<A>& b) noexcept {
  return compareAsyncs(a, b);
}
// a when a's thread orders after b's, otherwise b (so the second of two handles of one task).
template <class A>
[[nodiscard]] const Async<A>& max(const Async<A>& a, const Async<A>& b) noexcept {
  return compareAsyncs(a, b) == platform::Ordering::GT ? a : b;
}
// a unless a's thread orders after b's (so the first of two handles of one task).
template <class A>
[[nodiscard]] const Async<A>& min(const Async<A>& a, const Async<A>& b) noexcept {
  return compareAsyncs(a, b) == platform::Ordering::GT ? b : a;
}

// The tag of `Async` for the platform's `Functor`: mapping keeps the thread and maps the value
// of a `Right` outcome when a waiter looks at it, in the waiter's thread.
struct AsyncK {
  template <class A>
  using of = Async<A>;
};

// Thrown to a task's thread to cancel it. Shown as "AsyncCancelled" at every precedence; any two
// are equal. An asynchronous exception (it derives from `SomeAsyncException`).
class AsyncCancelled : public platform::SomeAsyncException {
 public:
  void showsPrec(int d, platform::String& out) const override;
  friend bool operator==(const AsyncCancelled&, const AsyncCancelled&) noexcept { return true; }
};

// Thrown to the thread that linked a task when the task fails: the task's handle (its result
// type forgotten: the handle mapped to `Unit`) and the exception it failed with. Shown as
// "ExceptionInLinkedThread " + the thread at precedence 11 + " " + the exception at precedence
// 11, in parentheses at precedence 11 and above. An asynchronous exception.
class ExceptionInLinkedThread : public platform::SomeAsyncException {
 public:
  ExceptionInLinkedThread(Async<platform::Unit> task, platform::SomeException failure)
      : task_(std::move(task)), failure_(std::move(failure)) {}
  template <class A>
  ExceptionInLinkedThread(const Async<A>& task, platform::SomeException failure);
  [[nodiscard]] const Async<platform::Unit>& task() const noexcept { return task_; }
  [[nodiscard]] const platform::SomeException& failure() const noexcept { return failure_; }
  void showsPrec(int d, platform::String& out) const override;

 private:
  Async<platform::Unit> task_;
  platform::SomeException failure_;
};

}  // namespace control_concurrent_async_internal

template <class A>
struct platform::KindOf<control_concurrent_async_internal::Async<A>> {
  using type = control_concurrent_async_internal::AsyncK;
  using value = A;
};

template <>
struct platform::Functor<control_concurrent_async_internal::AsyncK> {
  template <class F, class A>
  static auto fmap(F f, const control_concurrent_async_internal::Async<A>& a) {
    using B = ResultOf<F, A>;
    namespace ca = control_concurrent_async_internal;
    platform::STM<ca::Outcome<B>> wait([w = a._asyncWait(), f = std::move(f)]() -> ca::Outcome<B> {
      ca::Outcome<A> o = w();
      if (o.isLeft()) return Left(std::move(o.fromLeft()));
      return Right(f(o.fromRight()));
    });
    return ca::Async<B>(a.asyncThreadId(), std::move(wait));
  }
  template <class B, class A>
  static auto replace(const B& b, const control_concurrent_async_internal::Async<A>& a) {
    return fmap([b](const A&) { return b; }, a);
  }
};

// Depends on the thread's number only: `hashWithSalt(s, a)` mixes the number's hash into s.
template <class A>
struct platform::Hashable<control_concurrent_async_internal::Async<A>> {
  static platform::Int hashWithSalt(platform::Int salt, const control_concurrent_async_internal::Async<A>& a) noexcept {
    auto n = static_cast<platform::Int>(a.asyncThreadId().number());
    return Hashable<platform::Int>::hashWithSalt(salt, Hashable<platform::Int>::hash(n));
  }
  static platform::Int hash(const control_concurrent_async_internal::Async<A>& a) noexcept {
    return hashWithSalt(defaultSalt, a);
  }
};

namespace control_concurrent_async_internal {

template <class A>
ExceptionInLinkedThread::ExceptionInLinkedThread(const Async<A>& task, platform::SomeException failure)
    : ExceptionInLinkedThread(platform::replace(platform::unit, task), std::move(failure)) {}

namespace detail {
// The shared cancellation value: `AsyncCancelled` as a `SomeException`, built once.
[[nodiscard]] const platform::SomeException& cancelled();
// The failures of `waitAnySTM` and `waitAnyCatchSTM` on an empty list, built once.
[[nodiscard]] const platform::SomeException& waitAnyEmpty();
[[nodiscard]] const platform::SomeException& waitAnyCatchEmpty();
}  // namespace detail

// ---- Starting tasks --------------------------------------------------------------------------

namespace detail {
// The outcome variable of a task: empty while it runs.
template <class A>
using OutcomeVar = platform::TVar<platform::Maybe<Outcome<A>>>;

// The handle's wait transaction over the variable.
template <class A>
platform::STM<Outcome<A>> waitOn(const OutcomeVar<A>& var) {
  return platform::STM<Outcome<A>>([read = platform::readTVar(var)]() -> Outcome<A> {
    platform::Maybe<Outcome<A>> m = read();
    if (!m) return platform::retry<Outcome<A>>()();
    return std::move(*m);
  });
}

// The body of a task's thread, started masked: runs the action through restore under a handler
// of every exception, then records the outcome in one transaction. What the record needs is
// made before the action runs (the transaction, and the thread's transaction record, which a
// first transaction makes), so that recording allocates nothing once the action has ended: out
// of memory, the outcome is still recorded. Only this thread writes the variable, so the store
// meets no other version and moves the outcome in once.
template <class A, class F>
auto taskBody(OutcomeVar<A> var, platform::Restore restore, F action) {
  return [var = std::move(var), restore, action = std::move(action)]() mutable {
    std::optional<Outcome<A>> slot;
    const platform::STM<platform::Unit> record =
        platform::modifyTVar(var, [&slot](const platform::Maybe<Outcome<A>>& now) {
          if (!slot || now) return now;
          platform::Maybe<Outcome<A>> done(std::move(*slot));
          slot.reset();
          return done;
        });
    platform::atomically(record);  // holds nothing yet: stores Nothing again, making the record
    slot.emplace(tryRestored(restore, action));
    platform::atomically(record);
  };
}

// The fork operations: each takes a thread's body and gives the new thread.
struct ForkIO {
  template <class B>
  platform::ThreadId operator()(B body) const {
    return platform::forkIO(std::move(body));
  }
};
struct ForkOS {
  template <class B>
  platform::ThreadId operator()(B body) const {
    return platform::forkOS(std::move(body));
  }
};
struct ForkOn {
  platform::Int capability;
  template <class B>
  platform::ThreadId operator()(B body) const {
    return platform::forkOn(capability, std::move(body));
  }
};
// The action f(unmask), built on the task's thread.
template <class F>
auto withUnmask(F f) {
  return [f = std::move(f)]() mutable { return f(platform::Unmask{}); };
}
}  // namespace detail

// Starts action on a new thread made by fork (a callable taking the thread's body and giving its
// `ThreadId`) and returns the task's handle at once. The action runs in the caller's masking
// state; the thread starts masked, so an exception thrown to it at any moment becomes the
// outcome. Failure: a failure of fork propagates, with the caller's masking state restored.
template <class Fork, class F>
Async<detail::Result<F>> asyncUsing(Fork fork, F action) {
  using A = detail::Result<F>;
  auto var = platform::newTVarIO(platform::Maybe<Outcome<A>>());
  return platform::mask([&](platform::Restore restore) {
    platform::ThreadId t = fork(detail::taskBody<A>(var, restore, std::move(action)));
    return Async<A>(std::move(t), detail::waitOn(var));
  });
}
// `asyncUsing` with a plain fork.
template <class F>
Async<detail::Result<F>> async(F action) {
  return asyncUsing(detail::ForkIO{}, std::move(action));
}
// `asyncUsing` with the fork of a bound thread (one with the process's default stack size).
template <class F>
Async<detail::Result<F>> asyncBound(F action) {
  return asyncUsing(detail::ForkOS{}, std::move(action));
}
// `asyncUsing` with the fork on a capability (a hint this runtime does not use).
template <class F>
Async<detail::Result<F>> asyncOn(platform::Int capability, F action) {
  return asyncUsing(detail::ForkOn{capability}, std::move(action));
}
// `async` of the action f(unmask), where `unmask(g)` runs g() unmasked whatever the state.
template <class F>
auto asyncWithUnmask(F f) {
  return async(detail::withUnmask(std::move(f)));
}
template <class F>
auto asyncOnWithUnmask(platform::Int capability, F f) {
  return asyncOn(capability, detail::withUnmask(std::move(f)));
}
// Forks action directly (the runtime's fork, in the caller's masking state).
template <class F>
platform::ThreadId rawForkIO(F action) {
  return platform::forkIO(std::move(action));
}
template <class F>
platform::ThreadId rawForkOn(platform::Int capability, F action) {
  return platform::forkOn(capability, std::move(action));
}

// ---- Waiting and polling -----------------------------------------------------------------------

// The handle's wait transaction: the outcome, retrying while the task runs.
template <class A>
platform::STM<Outcome<A>> waitCatchSTM(const Async<A>& a) {
  return a._asyncWait();
}
// The task's value; a failure is thrown in the transaction.
template <class A>
platform::STM<A> waitSTM(const Async<A>& a) {
  return platform::STM<A>([w = a._asyncWait()] { return detail::valueOf(w()); });
}
// `Just` the outcome if the task has finished, `Nothing` while it runs.
template <class A>
platform::STM<platform::Maybe<Outcome<A>>> pollSTM(const Async<A>& a) {
  return platform::orElse(platform::fmap([](const Outcome<A>& o) { return platform::Maybe<Outcome<A>>(o); },
                                         a._asyncWait()),
                          platform::pure<platform::STMK>(platform::Maybe<Outcome<A>>()));
}
// The outcome, waiting while the task runs; the wait runs once more after
// `BlockedIndefinitelyOnSTM`.
template <class A>
Outcome<A> waitCatch(const Async<A>& a) {
  return detail::atomicallyRetryingOnce(waitCatchSTM(a));
}
// The value, or the task's failure raised again here; as `waitCatch` otherwise.
template <class A>
A wait(const Async<A>& a) {
  return detail::atomicallyRetryingOnce(waitSTM(a));
}
// `pollSTM` run at once: never waits.
template <class A>
platform::Maybe<Outcome<A>> poll(const Async<A>& a) {
  return platform::atomically(pollSTM(a));
}

namespace detail {
// The first handle of the list whose wait, run as an alternative, does not retry, with what
// get makes of the handle; retries when every one retries. Failure: an empty list raises empty.
template <class A, class G>
auto firstFinished(std::vector<Async<A>> as, const platform::SomeException& (*empty)(), G get) {
  using V = typename std::invoke_result_t<G&, const Async<A>&>::value_type;
  using P = std::pair<Async<A>, V>;
  return platform::STM<P>([as = std::move(as), empty, get]() -> P {
    if (as.empty()) empty().rethrow();
    for (const Async<A>& a : as) {
      auto found = platform::orElse(platform::fmap([&a](const V& v) { return platform::Maybe<P>(P(a, v)); }, get(a)),
                                    platform::pure<platform::STMK>(platform::Maybe<P>()))();
      if (found) return std::move(*found);
    }
    return platform::retry<P>()();
  });
}
}  // namespace detail

// The first handle of the list whose task has finished (in list order, not the order of
// finishing) with its outcome. Failure: an empty list raises ErrorCall "waitAnyCatchSTM: invalid
// argument: input list must be non-empty" in the transaction.
template <class A>
platform::STM<std::pair<Async<A>, Outcome<A>>> waitAnyCatchSTM(std::vector<Async<A>> as) {
  return detail::firstFinished(std::move(as), &detail::waitAnyCatchEmpty,
                               [](const Async<A>& a) { return waitCatchSTM(a); });
}
// As `waitAnyCatchSTM` with the value; a failed task earlier in the list throws its exception.
// Failure: "waitAnySTM: invalid argument: input list must be non-empty".
template <class A>
platform::STM<std::pair<Async<A>, A>> waitAnySTM(std::vector<Async<A>> as) {
  return detail::firstFinished(std::move(as), &detail::waitAnyEmpty,
                               [](const Async<A>& a) { return waitSTM(a); });
}
template <class A>
std::pair<Async<A>, Outcome<A>> waitAnyCatch(const std::vector<Async<A>>& as) {
  return platform::atomically(waitAnyCatchSTM(as));
}
template <class A>
std::pair<Async<A>, A> waitAny(const std::vector<Async<A>>& as) {
  return platform::atomically(waitAnySTM(as));
}

// `Left` the left task's outcome or `Right` the right's, the left examined first.
template <class A, class B>
platform::STM<platform::Either<Outcome<A>, Outcome<B>>> waitEitherCatchSTM(const Async<A>& l, const Async<B>& r) {
  using E = platform::Either<Outcome<A>, Outcome<B>>;
  return platform::orElse(platform::fmap([](const Outcome<A>& o) { return E(platform::Left(o)); },
                                         l._asyncWait()),
                          platform::fmap([](const Outcome<B>& o) { return E(platform::Right(o)); },
                                         r._asyncWait()));
}
// `Left` the left task's value or `Right` the right's; a failed left task throws even when the
// right one has succeeded, a failed right one only while the left runs.
template <class A, class B>
platform::STM<platform::Either<A, B>> waitEitherSTM(const Async<A>& l, const Async<B>& r) {
  using E = platform::Either<A, B>;
  return platform::orElse(platform::fmap([](const A& a) { return E(platform::Left(a)); }, waitSTM(l)),
                          platform::fmap([](const B& b) { return E(platform::Right(b)); }, waitSTM(r)));
}
template <class A, class B>
platform::STM<platform::Unit> waitEitherSTM_(const Async<A>& l, const Async<B>& r) {
  return platform::fmap([](const platform::Either<A, B>&) { return platform::unit; }, waitEitherSTM(l, r));
}
// The pair of both values; a failure on either side is thrown as soon as that task has failed
// (the left one's first when both have).
template <class A, class B>
platform::STM<std::pair<A, B>> waitBothSTM(const Async<A>& l, const Async<B>& r) {
  return platform::STM<std::pair<A, B>>([l, r] {
    A a = platform::orElse(waitSTM(l), platform::then(waitSTM(r), platform::retry<A>()))();
    B b = waitSTM(r)();
    return std::pair<A, B>(std::move(a), std::move(b));
  });
}
// The I/O forms: `waitEitherCatch` and `waitBoth` run their transaction once more after
// `BlockedIndefinitelyOnSTM`, the others once.
template <class A, class B>
platform::Either<Outcome<A>, Outcome<B>> waitEitherCatch(const Async<A>& l, const Async<B>& r) {
  return detail::atomicallyRetryingOnce(waitEitherCatchSTM(l, r));
}
template <class A, class B>
platform::Either<A, B> waitEither(const Async<A>& l, const Async<B>& r) {
  return platform::atomically(waitEitherSTM(l, r));
}
template <class A, class B>
platform::Unit waitEither_(const Async<A>& l, const Async<B>& r) {
  return platform::atomically(waitEitherSTM_(l, r));
}
template <class A, class B>
std::pair<A, B> waitBoth(const Async<A>& l, const Async<B>& r) {
  return detail::atomicallyRetryingOnce(waitBothSTM(l, r));
}

// `Right` the value of action(), or `Left` any exception it raised (an asynchronous one too).
template <class F>
Outcome<detail::Result<F>> tryAll(F action) {
  return detail::tryRestored(detail::Direct{}, action);
}
// Runs action(); if it raises any exception (an asynchronous one too), runs handler(e) with it as
// a `SomeException` and gives that.
template <class F, class H>
detail::Result<F> catchAll(F action, H handler) {
  Outcome<detail::Result<F>> o = tryAll(std::move(action));
  if (o.isLeft()) return handler(o.fromLeft());
  return std::move(o.fromRight());
}

// ---- Cancellation ------------------------------------------------------------------------------

// Throws the shared `AsyncCancelled` to the task's thread, then waits for its outcome (as
// `waitCatch`), in the caller's masking state; both steps are interruptible points.
template <class A>
void cancel(const Async<A>& a) {
  platform::throwToSome(a.asyncThreadId(), detail::cancelled());
  static_cast<void>(waitCatch(a));
}
// As `cancel`, throwing e (a `SomeException` is thrown as it holds).
template <class A, class E>
void cancelWith(const Async<A>& a, E e) {
  if constexpr (std::is_same_v<E, platform::SomeException>) {
    platform::throwToSome(a.asyncThreadId(), std::move(e));
  } else {
    platform::throwTo(a.asyncThreadId(), std::move(e));
  }
  static_cast<void>(waitCatch(a));
}
// `cancel` masked uninterruptibly: returns only once the task's outcome is recorded.
template <class A>
void uninterruptibleCancel(const Async<A>& a) {
  if (platform::getMaskingState() == platform::MaskingState::MaskedUninterruptible) return cancel(a);
  platform::uninterruptibleMask_([&] { cancel(a); });
}
// Throws the cancellation to every task in list order, then waits for each in list order.
template <class A>
void cancelMany(const std::vector<Async<A>>& as) {
  for (const auto& a : as) platform::throwToSome(a.asyncThreadId(), detail::cancelled());
  for (const auto& a : as) static_cast<void>(waitCatch(a));
}

// ---- Scoped tasks --------------------------------------------------------------------------------

// Starts action as a task with fork, runs inner(handle) and, however inner ends, cancels the
// task uninterruptibly and waits for its outcome before giving inner's value or raising inner's
// exception: no task outlives the call. Both actions run in the caller's masking state; the
// task's own failure stays in its outcome. Failure: a failure of fork propagates and inner is
// not run.
template <class Fork, class F, class G>
auto withAsyncUsing(Fork fork, F action, G inner) -> detail::Result<G, const Async<detail::Result<F>>&> {
  using A = detail::Result<F>;
  auto var = platform::newTVarIO(platform::Maybe<Outcome<A>>());
  return platform::mask([&](platform::Restore restore) {
    const Async<A> a(fork(detail::taskBody<A>(var, restore, std::move(action))), detail::waitOn(var));
    auto body = [&] { return inner(a); };
    auto o = detail::tryRestored(restore, body);
    uninterruptibleCancel(a);
    return detail::valueOf(std::move(o));
  });
}
template <class F, class G>
auto withAsync(F action, G inner) {
  return withAsyncUsing(detail::ForkIO{}, std::move(action), std::move(inner));
}
template <class F, class G>
auto withAsyncBound(F action, G inner) {
  return withAsyncUsing(detail::ForkOS{}, std::move(action), std::move(inner));
}
template <class F, class G>
auto withAsyncOn(platform::Int capability, F action, G inner) {
  return withAsyncUsing(detail::ForkOn{capability}, std::move(action), std::move(inner));
}
template <class F, class G>
auto withAsyncWithUnmask(F f, G inner) {
  return withAsync(detail::withUnmask(std::move(f)), std::move(inner));
}
template <class F, class G>
auto withAsyncOnWithUnmask(platform::Int capability, F f, G inner) {
  return withAsyncOn(capability, detail::withUnmask(std::move(f)), std::move(inner));
}

// ---- Linking -------------------------------------------------------------------------------------

// Starts a thread (the runtime's fork, with its top-level handler) that runs action until one run
// completes without an exception; every run is in the caller's masking state, the loop masked.
template <class F>
platform::ThreadId forkRepeat(F action) {
  return platform::mask([&](platform::Restore restore) {
    return platform::forkIO([restore, action = std::move(action)]() mutable {
      while (detail::tryRestored(restore, action).isLeft()) {
      }
    });
  });
}

// True when e holds `AsyncCancelled`.
[[nodiscard]] bool isCancel(const platform::SomeException& e);

// Starts a watcher that waits for the task and, if it failed with an exception the filter
// accepts, throws `ExceptionInLinkedThread` to the calling thread. Returns at once.
template <class P, class A>
void linkOnly(P filter, const Async<A>& a) {
  platform::ThreadId target = platform::myThreadId();
  static_cast<void>(forkRepeat([filter = std::move(filter), a, target] {
    Outcome<A> o = waitCatch(a);
    if (o.isLeft() && filter(o.fromLeft())) platform::throwTo(target, ExceptionInLinkedThread(a, o.fromLeft()));
  }));
}
// `linkOnly` passing on every failure but a cancellation.
template <class A>
void link(const Async<A>& a) {
  linkOnly([](const platform::SomeException& e) { return !isCancel(e); }, a);
}
// Starts a watcher that waits for either task (the left one's outcome taken when both have
// ended) and, if that task failed with an exception the filter accepts, throws
// `ExceptionInLinkedThread` to the other task's thread.
template <class P, class A, class B>
void link2Only(P filter, const Async<A>& l, const Async<B>& r) {
  static_cast<void>(forkRepeat([filter = std::move(filter), l, r] {
    platform::Either<Outcome<A>, Outcome<B>> o = waitEitherCatch(l, r);
    if (o.isLeft()) {
      if (o.fromLeft().isLeft() && filter(o.fromLeft().fromLeft()))
        platform::throwTo(r.asyncThreadId(), ExceptionInLinkedThread(l, o.fromLeft().fromLeft()));
    } else if (o.fromRight().isLeft() && filter(o.fromRight().fromLeft())) {
      platform::throwTo(l.asyncThreadId(), ExceptionInLinkedThread(r, o.fromRight().fromLeft()));
    }
  }));
}
template <class A, class B>
void link2(const Async<A>& l, const Async<B>& r) {
  link2Only([](const platform::SomeException& e) { return !isCancel(e); }, l, r);
}

// ---- Waiting with cancellation -------------------------------------------------------------------

namespace detail {
// Runs wait() in the caller's masking state, then cancels every task (`cancelMany`), on both
// ways out; gives wait's value or raises its exception.
template <class A, class W>
auto waitThenCancel(const std::vector<Async<A>>& as, W wait) {
  return platform::mask([&](platform::Restore restore) {
    auto o = tryRestored(restore, wait);
    cancelMany(as);
    return valueOf(std::move(o));
  });
}
template <class A, class B>
std::vector<Async<platform::Unit>> pairAsUnits(const Async<A>& l, const Async<B>& r) {
  return {platform::replace(platform::unit, l), platform::replace(platform::unit, r)};
}
}  // namespace detail

// `waitAny`, then every task of the list cancelled in list order, also when the wait raised.
template <class A>
std::pair<Async<A>, A> waitAnyCancel(const std::vector<Async<A>>& as) {
  return detail::waitThenCancel(as, [&] { return waitAny(as); });
}
template <class A>
std::pair<Async<A>, Outcome<A>> waitAnyCatchCancel(const std::vector<Async<A>>& as) {
  return detail::waitThenCancel(as, [&] { return waitAnyCatch(as); });
}
// `waitEither`, then the left task and the right one cancelled.
template <class A, class B>
platform::Either<A, B> waitEitherCancel(const Async<A>& l, const Async<B>& r) {
  return detail::waitThenCancel(detail::pairAsUnits(l, r), [&] { return waitEither(l, r); });
}
template <class A, class B>
platform::Either<Outcome<A>, Outcome<B>> waitEitherCatchCancel(const Async<A>& l, const Async<B>& r) {
  return detail::waitThenCancel(detail::pairAsUnits(l, r), [&] { return waitEitherCatch(l, r); });
}

// ---- Concurrent running ------------------------------------------------------------------------

// What a thread of `concurrentlyPrime` delivers: `Left` its failure, or `Right` the left
// action's value (`Left` a) or the right's (`Right` b).
template <class A, class B>
using RunOutcome = platform::Either<platform::SomeException, platform::Either<A, B>>;

// Runs left and right on two new threads (the runtime's fork) while this thread runs
// collect(take): each call of take gives the next outcome a thread delivered, waiting for one.
// However the call ends (collect's value or exception, or an asynchronous exception while it
// waits), both threads have been cancelled and their outcomes taken before it returns or
// raises. The actions run in the caller's masking state. (`concurrently'`: a trailing prime is
// spelled `Prime`.)
template <class L, class R, class C>
auto concurrentlyPrime(L left, R right, C collect);

// `Left` the value of the action whose outcome came first, `Right` for the right one; the other
// is cancelled. A failure that came first is raised.
template <class L, class R>
platform::Either<detail::Result<L>, detail::Result<R>> race(L left, R right);
template <class L, class R>
platform::Unit race_(L left, R right);
// The pair of both values, in argument order; the first failure is raised and the other action
// cancelled.
template <class L, class R>
std::pair<detail::Result<L>, detail::Result<R>> concurrently(L left, R right);
template <class L, class R>
platform::Unit concurrently_(L left, R right);
// Actions giving `Either<E, A>` and `Either<E, B>`: the first `Left` value that comes ends the
// call with it (the other action cancelled); otherwise `Right` the pair.
template <class L, class R>
auto concurrentlyE(L left, R right);

// ---- The Concurrently and ConcurrentlyE wrappers -----------------------------------------------

// An action whose applicative, alternative and monoid combinations run both operands at once,
// each on a new thread (`concurrently`, `race`); `fmap` and `pure` start no thread.
template <class A>
struct Concurrently {
  using value_type = A;
  explicit Concurrently(platform::IO<A> m) : runConcurrently(std::move(m)) {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Concurrently> &&
             !std::is_same_v<std::decay_t<F>, platform::IO<A>> && std::is_invocable_v<const F&>)
  explicit Concurrently(F f) : runConcurrently([f = std::move(f)] { return detail::call(f); }) {}
  // The wrapped action, unchanged.
  platform::IO<A> runConcurrently;
};
template <class F>
Concurrently(F) -> Concurrently<detail::Result<F>>;
template <class A>
Concurrently(platform::IO<A>) -> Concurrently<A>;

struct ConcurrentlyK {
  template <class A>
  using of = Concurrently<A>;
};

// An action giving `Either<E, A>` whose combinations run both operands at once
// (`concurrentlyE`): the first `Left` ends a combination, cancelling the other side.
template <class E, class A>
struct ConcurrentlyE {
  using value_type = A;
  explicit ConcurrentlyE(platform::IO<platform::Either<E, A>> m) : runConcurrentlyE(std::move(m)) {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ConcurrentlyE> &&
             !std::is_same_v<std::decay_t<F>, platform::IO<platform::Either<E, A>>> &&
             std::is_invocable_r_v<platform::Either<E, A>, const F&>)
  explicit ConcurrentlyE(F f) : runConcurrentlyE(std::move(f)) {}
  // The wrapped action, unchanged.
  platform::IO<platform::Either<E, A>> runConcurrentlyE;
};

template <class E>
struct ConcurrentlyEK {
  template <class A>
  using of = ConcurrentlyE<E, A>;
};
struct ConcurrentlyEK2 {
  template <class E, class A>
  using of = ConcurrentlyE<E, A>;
};

// ---- Concurrent mapping and replication --------------------------------------------------------

// f(x) for every element x of the container, each on a thread of its own (the container's
// `traverse` with the `Concurrently` applicative: for a vector, a chain of n `concurrently`
// calls, each element's beside the traversal of the rest, 2n threads for n elements); the
// results in their elements' places.
template <class F, class T>
auto mapConcurrently(F f, const T& t);
template <class T, class F>
auto forConcurrently(const T& t, F f) {
  return mapConcurrently(std::move(f), t);
}
// As `mapConcurrently`, the results dropped (the container's `foldMap` with the unit monoid of
// `Concurrently`).
template <class F, class T>
platform::Unit mapConcurrently_(F f, const T& t);
template <class T, class F>
platform::Unit forConcurrently_(const T& t, F f) {
  return mapConcurrently_(std::move(f), t);
}
// n copies of the action on threads of their own (n nested `concurrently` calls, 2n threads);
// the copy of the outermost call first. No thread for n <= 0.
template <class F>
std::vector<detail::Result<F>> replicateConcurrently(platform::Int n, F action);
template <class F>
platform::Unit replicateConcurrently_(platform::Int n, F action);

}  // namespace control_concurrent_async_internal
}  // namespace foundry

#include "Control/Concurrent/Async/detail/concurrent.hpp"
