// platform/system/stm.hpp
//
// Transactional variables. A `TVar<A>` holds a value that `STM` computations read and write;
// `atomically(m)` runs m as one transaction: its writes take effect together, or, if it raises,
// not at all. `retry` abandons the run and waits until a variable it read changes; `orElse`
// runs a second branch when the first retries; `catchSTM` handles an exception of its body,
// whose writes are then discarded.
//
//   auto tv = platform::newTVarIO(0);
//   platform::atomically(platform::modifyTVar(tv, [](int x) { return x + 1; }));
//   platform::readTVarIO(tv);                                             // 1
//   auto m = platform::bind(platform::readTVar(tv), [](int x) {
//     return platform::check(x > 5);                                      // waits until tv > 5
//   });
//
// An `STM<A>` is a computation built on the `IO` engine (constant stack for any chain of binds),
// run only inside `atomically`. Transactions run one at a time; the code of a transaction must
// not block (take blocking cells, wait on descriptors). `retry` is an internal signal that a
// catch-all (`catch (...)`) inside a transaction must pass on. A `retry` that no thread can
// ever end (a deadlock, system/thread.hpp) raises `BlockedIndefinitelyOnSTM` from `atomically`.
//
// Thread-safety: every operation may be called from any thread; a `TVar` value is a shared
// handle.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/system/thread.hpp>

namespace platform {

namespace detail::stm {
struct VarBase {
  virtual ~VarBase() = default;
  std::vector<std::shared_ptr<async::ThreadRec>> waiters;  // threads retrying on this variable
};
template <class A>
struct Var : VarBase {
  explicit Var(A a) : value(std::move(a)) {}
  A value;
};
// A write of the log. The variable outlives the transaction: the computation holds it.
struct EntryBase {
  virtual ~EntryBase() = default;
  virtual void commit() = 0;
  VarBase* var = nullptr;
};
template <class A>
struct Entry : EntryBase {
  Entry(VarBase* v, A a) : value(std::move(a)) { var = v; }
  void commit() override { static_cast<Var<A>*>(var)->value = std::move(value); }
  A value;
};
// The write log of a transaction or of a nested branch (`orElse`, `catchSTM`).
struct Log {
  std::vector<std::unique_ptr<EntryBase>> writes;
  Log* parent = nullptr;
};
struct Tx;
// The running transaction of the calling thread; aborts with a program error if there is none.
Tx& current();
Log*& topLog(Tx& tx);
void noteRead(Tx& tx, VarBase* v);
EntryBase* findWrite(Tx& tx, const VarBase* v);
// The signal of `retry`.
struct Retry {};
void runAtomically(void (*body)(void*), void* arg);
// Runs body in a nested log; on success its writes join the enclosing log, on an exception
// (`Retry` included) they are dropped and the exception passes on.
void runNested(void (*body)(void*), void* arg);
}  // namespace detail::stm

template <class A>
class TVar {
 public:
  explicit TVar(A a) : var_(std::make_shared<detail::stm::Var<A>>(std::move(a))) {}
  [[nodiscard]] const std::shared_ptr<detail::stm::Var<A>>& var() const noexcept { return var_; }
  friend bool operator==(const TVar& a, const TVar& b) noexcept { return a.var_ == b.var_; }

 private:
  std::shared_ptr<detail::stm::Var<A>> var_;
};

template <class A>
class STM {
 public:
  using value_type = A;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, STM> && std::is_invocable_r_v<A, const std::decay_t<F>&>)
  explicit STM(F&& f) : io_(std::forward<F>(f)) {}
  explicit STM(IO<A> m) : io_(std::move(m)) {}
  // The computation as an `IO` action; run it only inside a transaction.
  [[nodiscard]] const IO<A>& io() const noexcept { return io_; }
  // Runs the computation in the calling thread's transaction.
  A operator()() const {
    detail::stm::current();
    return io_();
  }

 private:
  IO<A> io_;
};

struct STMK {
  template <class A>
  using of = STM<A>;
};
template <class A>
struct KindOf<STM<A>> {
  using type = STMK;
  using value = A;
};
template <>
struct Trampolined<STMK> : std::true_type {};

template <>
struct Applicative<STMK> {
  template <class A>
  static STM<std::decay_t<A>> pure(A&& a) {
    return STM<std::decay_t<A>>(Applicative<IOK>::pure(std::forward<A>(a)));
  }
};
template <>
struct Monad<STMK> {
  template <class A, class F>
  static auto bind(const STM<A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = typename MB::value_type;
    return STM<B>(Monad<IOK>::bind(m.io(), [k = std::move(k)](const A& a) { return k(a).io(); }));
  }
  template <class A, class B>
  static STM<B> then(const STM<A>& m, const STM<B>& n) {
    return STM<B>(Monad<IOK>::then(m.io(), n.io()));
  }
};
template <>
struct Functor<STMK> {
  template <class F, class A>
  static STM<ResultOf<F, A>> fmap(F f, const STM<A>& m) {
    return STM<ResultOf<F, A>>(Functor<IOK>::fmap(std::move(f), m.io()));
  }
};

// Runs m as one transaction and gives its value.
template <class A>
A atomically(const STM<A>& m) {
  struct Arg {
    const STM<A>* m;
    std::optional<A> out;
  } arg{&m, std::nullopt};
  detail::stm::runAtomically(
      [](void* p) {
        auto* a = static_cast<Arg*>(p);
        a->out.reset();
        a->out.emplace(a->m->io()());
      },
      &arg);
  return std::move(*arg.out);
}

// A new variable holding a (in a transaction, or at once).
template <class A>
STM<TVar<A>> newTVar(A a) {
  return STM<TVar<A>>([a = std::move(a)] { return TVar<A>(a); });
}
template <class A>
[[nodiscard]] TVar<A> newTVarIO(A a) {
  return TVar<A>(std::move(a));
}

namespace detail::stm {
template <class A>
A readIn(Tx& tx, const TVar<A>& v) {
  if (EntryBase* e = findWrite(tx, v.var().get())) return static_cast<Entry<A>*>(e)->value;
  noteRead(tx, v.var().get());
  return v.var()->value;
}
// The committed value, read outside a transaction.
void lockCommitted();
void unlockCommitted();
}  // namespace detail::stm

template <class A>
STM<A> readTVar(const TVar<A>& v) {
  return STM<A>([v] { return detail::stm::readIn(detail::stm::current(), v); });
}
// The committed value of v, outside any transaction.
template <class A>
A readTVarIO(const TVar<A>& v) {
  detail::stm::lockCommitted();
  struct Unlock {
    ~Unlock() { detail::stm::unlockCommitted(); }
  } unlocker;
  return v.var()->value;
}
template <class A>
STM<Unit> writeTVar(const TVar<A>& v, A a) {
  return STM<Unit>([v, a = std::move(a)] {
    detail::stm::Tx& tx = detail::stm::current();
    detail::stm::topLog(tx)->writes.push_back(std::make_unique<detail::stm::Entry<A>>(v.var().get(), a));
    return unit;
  });
}
template <class A, class F>
STM<Unit> modifyTVar(const TVar<A>& v, F f) {
  return STM<Unit>([v, f = std::move(f)] {
    detail::stm::Tx& tx = detail::stm::current();
    A next = f(detail::stm::readIn(tx, v));
    detail::stm::topLog(tx)->writes.push_back(
        std::make_unique<detail::stm::Entry<A>>(v.var().get(), std::move(next)));
    return unit;
  });
}
template <class A, class F>
STM<Unit> modifyTVarPrime(const TVar<A>& v, F f) {
  return modifyTVar(v, [f = std::move(f)](const A& a) {
    A next = f(a);
    whnf(next);
    return next;
  });
}

// Abandons the transaction and runs it again once a variable it read has changed.
template <class A = Unit>
STM<A> retry() {
  return STM<A>([]() -> A { throw detail::stm::Retry{}; });
}
// a; if a retries, its writes are dropped and b runs instead.
template <class A>
STM<A> orElse(const STM<A>& a, const STM<A>& b) {
  return STM<A>([a, b]() -> A {
    struct Arg {
      const STM<A>* m;
      std::optional<A> out;
    } arg{&a, std::nullopt};
    try {
      detail::stm::runNested([](void* p) {
        auto* x = static_cast<Arg*>(p);
        x->out.emplace(x->m->io()());
      }, &arg);
    } catch (const detail::stm::Retry&) {
      return b.io()();
    }
    return std::move(*arg.out);
  });
}
// Retries unless b holds.
inline STM<Unit> check(bool b) { return b ? Applicative<STMK>::pure(unit) : retry<Unit>(); }
// Raises e in the transaction.
template <class A = Unit, class E>
STM<A> throwSTM(E e) {
  return STM<A>([e = std::move(e)]() -> A { throw e; });
}
// m; if it raises, its writes are dropped and h(the exception as `SomeException`) runs. h
// declines an exception by rethrowing it. `retry` passes through.
template <class A, class H>
STM<A> catchSTM(const STM<A>& m, H h) {
  return STM<A>([m, h]() -> A {
    struct Arg {
      const STM<A>* m;
      std::optional<A> out;
    } arg{&m, std::nullopt};
    std::optional<SomeException> caught;
    try {
      detail::stm::runNested([](void* p) {
        auto* x = static_cast<Arg*>(p);
        x->out.emplace(x->m->io()());
      }, &arg);
    } catch (const detail::stm::Retry&) {
      throw;
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (...) {
      caught.emplace(SomeException::current());
    }
    if (caught) return h(*caught).io()();
    return std::move(*arg.out);
  });
}

}  // namespace platform
