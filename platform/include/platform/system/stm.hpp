// platform/system/stm.hpp
//
// Transactional variables. A `TVar<A>` holds a value that `STM` computations read and write;
// `atomically(m)` runs m as one transaction: its writes take effect together, or, if it raises,
// not at all. `retry` abandons the run and waits until a variable it read changes; `orElse`
// runs a second branch when the first retries; `catchSTM` handles an exception of its body,
// whose writes are then discarded.
//
//   namespace platform = foundry::platform;
//   auto tv = platform::newTVarIO(0);
//   platform::atomically(platform::modifyTVar(tv, [](int x) { return x + 1; }));
//   platform::readTVarIO(tv);                                             // 1
//   auto m = platform::bind(platform::readTVar(tv), [](int x) {
//     return platform::check(x > 5);                                      // waits until tv > 5
//   });
//
// An `STM<A>` is a computation built on the `IO` engine (constant stack for any chain of binds),
// run only inside `atomically`. Transactions run concurrently: each keeps a log of what it read
// and wrote, and commits by locking the variables it wrote, checking that nothing it read has
// changed and publishing its writes; transactions over disjoint variables never wait for each
// other. Every read checks that the variables read before are unchanged, so a run only ever sees
// values that held together at one moment; a run that would see a change is abandoned and run
// again. A transaction may therefore run more than once, and its code must not block (take
// blocking cells, wait on descriptors) nor act outside its variables. `retry` and the signal of
// a conflicting commit are internal C++ exceptions that a catch-all (`catch (...)`) inside a
// transaction must pass on. A `retry` that no thread can ever end (a deadlock,
// system/thread.hpp) raises `BlockedIndefinitelyOnSTM` from `atomically`.
//
// Thread-safety: every operation may be called from any thread; a `TVar` value is a shared
// handle.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform {

namespace detail::stm {

// The lock word of a variable: the version of its committed value in steps of kStep, and two lock
// bits. A commit holds kWriting while it replaces the value; kHolding is held for a read of a
// value that cannot be read in one word, and while a retrying thread joins the waiters. Both
// locks exclude each other; a held kHolding leaves the value and its version valid.
inline constexpr std::uint64_t kWriting = 1;
inline constexpr std::uint64_t kHolding = 2;
inline constexpr std::uint64_t kStep = 4;

// Waits a little while a lock is held elsewhere; gives up the processor after some rounds.
struct Spinner {
  int rounds = 0;
  void pause() noexcept {
    if (++rounds < 64) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      return;
    }
    yieldProcessor();
  }
  static void yieldProcessor() noexcept;
};

struct VarBase : Counted {
  mutable std::atomic<std::uint64_t> word{0};
  // Threads retrying on this variable; changed under one of its locks.
  mutable std::vector<std::shared_ptr<async::ThreadRec>> waiters;
};

// Takes a lock (kWriting or kHolding) of v, waiting while another is held; gives the version.
inline std::uint64_t lockVar(const VarBase& v, std::uint64_t bit) noexcept {
  Spinner s;
  for (;;) {
    std::uint64_t w = v.word.load(std::memory_order_relaxed);
    if ((w & (kWriting | kHolding)) == 0 &&
        v.word.compare_exchange_weak(w, w | bit, std::memory_order_acquire,
                                     std::memory_order_relaxed))
      return w;
    s.pause();
  }
}
inline void unlockVar(const VarBase& v, std::uint64_t version) noexcept {
  v.word.store(version, std::memory_order_release);
}

// The fork gate: every stretch that holds a variable's lock runs inside it, so that a fork, which
// closes the gate and waits until no thread is inside, leaves the child no variable locked by a
// thread it does not have. Threads count themselves in one of kGateRooms counters, each on a line
// of its own, so that threads passing at once do not contend. Never nested on one thread.
inline constexpr std::size_t kGateRooms = 64;
struct alignas(64) GateRoom {
  std::atomic<std::uint32_t> inside{0};
};
extern GateRoom gateRooms[kGateRooms];
extern std::atomic<bool> gateClosed;
[[gnu::tls_model("initial-exec")]] extern constinit thread_local GateRoom* gateRoom;
GateRoom* ownGateRoom() noexcept;
void waitGateOpen() noexcept;
class Gate {
 public:
  Gate() noexcept : room_(gateRoom != nullptr ? gateRoom : ownGateRoom()) {
    for (;;) {
      room_->inside.fetch_add(1, std::memory_order_seq_cst);
      if (!gateClosed.load(std::memory_order_seq_cst)) [[likely]] return;
      room_->inside.fetch_sub(1, std::memory_order_release);
      waitGateOpen();
    }
  }
  ~Gate() { room_->inside.fetch_sub(1, std::memory_order_release); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

 private:
  GateRoom* room_;
};

// A value read and written as one atomic word: read without a lock, checked by the version.
template <class A>
constexpr bool wordValue() {
  if constexpr (std::is_trivially_copyable_v<A> &&
                (sizeof(A) == 1 || sizeof(A) == 2 || sizeof(A) == 4 || sizeof(A) == 8))
    return std::atomic_ref<A>::is_always_lock_free;
  else
    return false;
}
template <class A>
constexpr std::size_t valueAlign() {
  if constexpr (wordValue<A>()) return std::atomic_ref<A>::required_alignment;
  else return alignof(A);
}

template <class A>
struct Var : VarBase {
  explicit Var(A a) : value(std::move(a)) {}
  // The committed value, and its version in `version`.
  A load(std::uint64_t& version) const {
    if constexpr (wordValue<A>()) {
      Spinner s;
      for (;;) {
        std::uint64_t w = word.load(std::memory_order_acquire);
        if ((w & kWriting) == 0) {
          A a = std::atomic_ref<A>(value).load(std::memory_order_acquire);
          if (((word.load(std::memory_order_relaxed) ^ w) & ~kHolding) == 0) {
            version = w & ~kHolding;
            return a;
          }
        }
        s.pause();
      }
    } else {
      Gate gate;
      struct Unlock {
        const VarBase& v;
        std::uint64_t w;
        ~Unlock() { unlockVar(v, w); }
      } held{*this, lockVar(*this, kHolding)};
      version = held.w;
      return value;
    }
  }
  // With kWriting held: a becomes the committed value; a is left holding the value it replaced
  // (or a copy of the new one), to be destroyed after the lock is given back.
  void exchange(A& a) const noexcept {
    if constexpr (wordValue<A>()) {
      std::atomic_ref<A>(value).store(a, std::memory_order_release);
    } else {
      using std::swap;
      swap(value, a);
    }
  }
  alignas(valueAlign<A>()) mutable A value;
};

// A variable on cache lines of its own, so that transactions over different variables do not
// contend for a line.
template <class A>
struct alignas(64) LinedVar final : Var<A> {
  using Var<A>::Var;
  void destroy() const noexcept override { delete this; }
};

// A write of the log, made in the transaction's arena.
struct EntryBase {
  virtual ~EntryBase() = default;
  virtual void commit() noexcept = 0;
  // Merging a nested log: the value of `child`, a later write of the same variable, replaces this.
  virtual void takeFrom(EntryBase& child) = 0;
  const VarBase* var = nullptr;
  std::uint32_t slot = 0;  // the variable's place in the transaction's record of variables
};
template <class A>
struct Entry : EntryBase {
  Entry(const VarBase* v, A a) : value(std::move(a)) { var = v; }
  void commit() noexcept override { static_cast<const Var<A>*>(var)->exchange(value); }
  void takeFrom(EntryBase& child) override { value = std::move(static_cast<Entry&>(child).value); }
  A value;
};
// The write log of a transaction or of a nested branch (`orElse`, `catchSTM`): each variable once.
struct Log {
  std::vector<EntryBase*> writes;
  Log* parent = nullptr;
};

// Bump room for the entries of one transaction, reused by the thread's next one.
class Arena {
 public:
  void* allocate(std::size_t n) {
    n = (n + 15) & ~std::size_t{15};
    if (used_ + n <= size_) {
      void* p = base_ + used_;
      used_ += n;
      return p;
    }
    return allocateSlow(n);
  }
  void reset() noexcept {
    if (cur_ == 0) used_ = 0;
    else resetSlow();
  }

 private:
  void* allocateSlow(std::size_t n);
  void resetSlow() noexcept;
  struct Block {
    std::unique_ptr<std::byte[]> mem;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t cur_ = 0;
  std::byte* base_ = nullptr;
  std::size_t used_ = 0, size_ = 0;
};

// A variable the transaction read or wrote, held (counted) until the transaction ends.
inline constexpr std::uint64_t kNone = kWriting;  // odd: never a version
struct Touched {
  const VarBase* var;
  std::uint64_t read;    // the version read, or kNone
  std::uint64_t locked;  // the version under the commit's lock, or kNone
};

// The record of the running transaction; each thread reuses its own (its vectors keep their room).
struct Tx {
  std::vector<Touched> vars;
  Log top;
  Log* log = &top;
  std::vector<EntryBase*> entries;  // the entries to destroy, those of dropped branches too
  Arena arena;
  std::vector<EntryBase*> order;    // a commit's entries in lock order
  std::vector<std::shared_ptr<async::ThreadRec>> wake;

  // The variable's place in `vars`, added (and counted) if new.
  std::uint32_t touch(const VarBase* v) {
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i].var == v) return static_cast<std::uint32_t>(i);
    Touched& t = vars.emplace_back();
    t.var = v;
    t.read = kNone;
    t.locked = kNone;
    v->retain();
    return static_cast<std::uint32_t>(vars.size() - 1);
  }
  void clear() noexcept {
    if (!entries.empty()) destroyEntries();
    arena.reset();
    top.writes.clear();
    log = &top;
    for (const Touched& t : vars) t.var->release();
    vars.clear();
  }
  void destroyEntries() noexcept;
};

[[gnu::tls_model("initial-exec")]] extern constinit thread_local Tx* running;
[[noreturn]] void outsideAtomically();
// The running transaction of the calling thread; raises ErrorCall if there is none.
inline Tx& current() {
  Tx* tx = running;
  if (tx == nullptr) [[unlikely]] outsideAtomically();
  return *tx;
}
inline EntryBase* findIn(const Log& l, const VarBase* v) noexcept {
  for (EntryBase* e : l.writes)
    if (e->var == v) return e;
  return nullptr;
}
// The latest write of v in the running branch or the branches that enclose it.
inline EntryBase* findWrite(const Tx& tx, const VarBase* v) noexcept {
  for (const Log* l = tx.log; l != nullptr; l = l->parent)
    if (EntryBase* e = findIn(*l, v)) return e;
  return nullptr;
}
// Records a read of v at `version` and checks that every variable read before is unchanged;
// raises `Conflict` when not. Gives the variable's place in `vars`.
std::uint32_t noteReadSlow(Tx& tx, const VarBase* v, std::uint64_t version);
inline std::uint32_t noteRead(Tx& tx, const VarBase* v, std::uint64_t version) {
  if (tx.vars.empty()) {
    Touched& t = tx.vars.emplace_back();
    t.var = v;
    t.read = version;
    t.locked = kNone;
    v->retain();
    return 0;
  }
  return noteReadSlow(tx, v, version);
}
inline constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
// The entry made in room from the arena joins the running branch's log; slot is its variable's
// place in `vars`, if known.
inline void addWrite(Tx& tx, EntryBase* e, std::uint32_t slot) {
  e->slot = slot != kNoSlot ? slot : tx.touch(e->var);
  tx.log->writes.push_back(e);
}
// The signals of `retry` and of a run that saw a variable change under it.
struct Signal {};
struct Retry : Signal {};
struct Conflict : Signal {};
void runAtomically(void (*body)(void*), void* arg);
// Runs body in a nested log; on success its writes join the enclosing log, on an exception
// (`Retry` included) they are dropped and the exception passes on.
void runNested(void (*body)(void*), void* arg);
}  // namespace detail::stm

template <class A>
class TVar {
 public:
  explicit TVar(A a)
      : var_(Ref<detail::stm::Var<A>>::adopt(new detail::stm::LinedVar<A>(std::move(a)))) {}
  [[nodiscard]] const Ref<detail::stm::Var<A>>& var() const noexcept { return var_; }
  friend bool operator==(const TVar& a, const TVar& b) noexcept { return a.var_ == b.var_; }

 private:
  Ref<detail::stm::Var<A>> var_;
};

template <class A>
class STM {
 public:
  using value_type = A;
  // The computation that calls f. A transaction of one such step runs f without the `IO` loop;
  // a step that offers `solo()` (the one-variable steps below) runs that without a log.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, STM> && std::is_invocable_r_v<A, const std::decay_t<F>&>)
  explicit STM(F&& f)
      : io_(detail::io::NodeRef(makeCounted<detail::io::DelayNode<A, std::decay_t<F>>>(
            std::decay_t<F>(std::forward<F>(f))))),
        direct_(&callStep<std::decay_t<F>>) {
    if constexpr (requires(const std::decay_t<F>& g) { g.solo(); })
      solo_ = &callSolo<std::decay_t<F>>;
  }
  explicit STM(IO<A> m) : io_(std::move(m)) {}
  // The computation as an `IO` action; run it only inside a transaction.
  [[nodiscard]] const IO<A>& io() const noexcept { return io_; }
  // Runs the computation in the calling thread's transaction.
  A operator()() const {
    detail::stm::current();
    return run();
  }
  // Runs it in the running transaction (which the caller has checked exists).
  A run() const {
    if (direct_ == nullptr) return io_();
    detail::async::pollUnmasked();  // the delivery point of the step
    return direct_(*io_.node());
  }
  // Runs it as a transaction of its own without a log, when it is one step over one variable;
  // nothing when it is not, or when the step took part in other transactional code.
  [[nodiscard]] std::optional<A> runSolo() const {
    if (solo_ == nullptr) return std::nullopt;
    return solo_(*io_.node());
  }

 private:
  template <class F>
  static A callStep(const detail::io::Node& n) {
    return static_cast<const detail::io::DelayNode<A, F>&>(n).f();
  }
  template <class F>
  static std::optional<A> callSolo(const detail::io::Node& n) {
    return static_cast<const detail::io::DelayNode<A, F>&>(n).f.solo();
  }
  IO<A> io_;
  A (*direct_)(const detail::io::Node&) = nullptr;
  std::optional<A> (*solo_)(const detail::io::Node&) = nullptr;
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

namespace detail::stm {
// m run by runAtomically or runNested, its value kept in `out`.
template <class A>
struct RunArg {
  const STM<A>* m;
  std::optional<A> out;
  static void body(void* p) {
    auto* a = static_cast<RunArg*>(p);
    a->out.reset();
    a->out.emplace(a->m->run());
  }
};
}  // namespace detail::stm

// Runs m as one transaction and gives its value.
template <class A>
A atomically(const STM<A>& m) {
  if (std::optional<A> done = m.runSolo()) return std::move(*done);
  detail::stm::RunArg<A> arg{&m, std::nullopt};
  detail::stm::runAtomically(&detail::stm::RunArg<A>::body, &arg);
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
A readIn(Tx& tx, const Var<A>& v) {
  if (EntryBase* e = findWrite(tx, &v)) return static_cast<Entry<A>*>(e)->value;
  std::uint64_t version = 0;
  A a = v.load(version);
  noteRead(tx, &v, version);
  return a;
}
// A new entry of v holding a, in the running branch's log.
template <class A>
void addEntry(Tx& tx, const Var<A>& v, A&& a, std::uint32_t slot = kNoSlot) {
  static_assert(alignof(Entry<A>) <= 16, "transaction entries are 16-byte aligned");
  void* room = tx.arena.allocate(sizeof(Entry<A>));
  if constexpr (std::is_trivially_destructible_v<A>) {
    addWrite(tx, ::new (room) Entry<A>(&v, std::move(a)), slot);
  } else {
    tx.entries.reserve(tx.entries.size() + 1);  // so that recording the entry cannot fail
    auto* e = ::new (room) Entry<A>(&v, std::move(a));
    tx.entries.push_back(e);
    addWrite(tx, e, slot);
  }
}
template <class A>
void writeIn(Tx& tx, const Var<A>& v, A a) {
  if (EntryBase* e = findIn(*tx.log, &v)) {
    static_cast<Entry<A>*>(e)->value = std::move(a);
    return;
  }
  addEntry(tx, v, std::move(a));
}
// v := f(v), looking the variable up once.
template <class A, class F>
void modifyIn(Tx& tx, const Var<A>& v, const F& f) {
  if (EntryBase* e = findIn(*tx.log, &v)) {
    auto* own = static_cast<Entry<A>*>(e);
    own->value = f(std::as_const(own->value));
    return;
  }
  for (const Log* l = tx.log->parent; l != nullptr; l = l->parent) {
    if (EntryBase* e = findIn(*l, &v)) {
      A next = f(std::as_const(static_cast<Entry<A>*>(e)->value));
      addEntry(tx, v, std::move(next));
      return;
    }
  }
  std::uint64_t version = 0;
  A now = v.load(version);
  const std::uint32_t slot = noteRead(tx, &v, version);
  A next = f(std::as_const(now));
  addEntry(tx, v, std::move(next), slot);
}
// A transaction run on its own without a log: the checks of `atomically` and the delivery point
// of its step.
void enterSolo();
// With the thread's record marked running (so that code inside the step that runs transactional
// code joins it, and a nested `atomically` is refused); true when the step ran nothing of the
// kind, false (the record cleared) when it did.
struct SoloRun {
  Tx& tx;
  SoloRun();
  ~SoloRun();
  [[nodiscard]] bool alone() const noexcept { return tx.vars.empty() && tx.top.writes.empty(); }
};
// Hands the variables' waiters over to be woken.
void wakeWaiters(std::vector<std::shared_ptr<async::ThreadRec>>& waiters);
using Waiters = std::vector<std::shared_ptr<async::ThreadRec>>;
// With v's lock held (in the gate): publishes a, leaving it with the value replaced, gives the
// lock back, and takes the variable's waiters into woken, to be woken out of the gate.
template <class A>
void publishSolo(const Var<A>& v, A& a, std::uint64_t version, Waiters& woken) noexcept {
  v.exchange(a);
  if (!v.waiters.empty()) {
    woken = std::move(v.waiters);
    v.waiters.clear();
  }
  unlockVar(v, version + kStep);
}
template <class A>
void publishSolo(const Var<A>& v, A& a) {
  Waiters woken;
  {
    Gate gate;
    publishSolo(v, a, lockVar(v, kWriting), woken);
  }
  if (!woken.empty()) wakeWaiters(woken);
}
void backOffSolo(int conflicts);
template <class A, class F>
bool modifySolo(const Var<A>& v, const F& f) {
  enterSolo();
  for (int conflicts = 0;; backOffSolo(++conflicts)) {
    std::uint64_t version = 0;
    A now = v.load(version);
    std::optional<A> next;
    {
      SoloRun run;
      // A signal, or a failure after reads of other variables that were not checked against
      // this one: the whole transaction runs the usual way.
      try {
        next.emplace(f(std::as_const(now)));
      } catch (const Signal&) {
        return false;
      } catch (const abi::__forced_unwind&) {
        throw;
      } catch (...) {
        if (run.alone()) throw;
        return false;
      }
      if (!run.alone()) return false;
    }
    Waiters woken;
    {
      Gate gate;
      std::uint64_t w = lockVar(v, kWriting);
      if (w != version) {
        unlockVar(v, w);
        continue;
      }
      publishSolo(v, *next, w, woken);
    }
    if (!woken.empty()) wakeWaiters(woken);
    return true;
  }
}
}  // namespace detail::stm

namespace detail::stm {
// The steps of readTVar, writeTVar and modifyTVar. Run as a transaction of its own, each is one
// over one variable and needs no log: a read is one consistent load, a write one locked store, a
// modification a load, the function, and a store under the lock if the version is still the one
// read (else again).
template <class A>
struct ReadStep {
  TVar<A> v;
  A operator()() const { return readIn(current(), *v.var()); }
  std::optional<A> solo() const {
    enterSolo();
    std::uint64_t version = 0;
    return v.var()->load(version);
  }
};
template <class A>
struct WriteStep {
  TVar<A> v;
  A a;
  Unit operator()() const {
    writeIn(current(), *v.var(), a);
    return unit;
  }
  std::optional<Unit> solo() const {
    enterSolo();
    A next = a;
    publishSolo(*v.var(), next);
    return unit;
  }
};
template <class A, class F>
struct ModifyStep {
  TVar<A> v;
  F f;
  Unit operator()() const {
    modifyIn(current(), *v.var(), f);
    return unit;
  }
  std::optional<Unit> solo() const {
    if (!modifySolo(*v.var(), f)) return std::nullopt;
    return unit;
  }
};
}  // namespace detail::stm

template <class A>
STM<A> readTVar(const TVar<A>& v) {
  return STM<A>(detail::stm::ReadStep<A>{v});
}
// The committed value of v, outside any transaction.
template <class A>
A readTVarIO(const TVar<A>& v) {
  std::uint64_t version = 0;
  return v.var()->load(version);
}
template <class A>
STM<Unit> writeTVar(const TVar<A>& v, A a) {
  return STM<Unit>(detail::stm::WriteStep<A>{v, std::move(a)});
}
template <class A, class F>
STM<Unit> modifyTVar(const TVar<A>& v, F f) {
  return STM<Unit>(detail::stm::ModifyStep<A, F>{v, std::move(f)});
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
    detail::stm::RunArg<A> arg{&a, std::nullopt};
    try {
      detail::stm::runNested(&detail::stm::RunArg<A>::body, &arg);
    } catch (const detail::stm::Retry&) {
      return b.run();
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
    detail::stm::RunArg<A> arg{&m, std::nullopt};
    std::optional<SomeException> caught;
    try {
      detail::stm::runNested(&detail::stm::RunArg<A>::body, &arg);
    } catch (const detail::stm::Signal&) {
      throw;
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (...) {
      caught.emplace(SomeException::current());
    }
    if (caught) return h(*caught).run();
    return std::move(*arg.out);
  });
}

}  // namespace foundry::platform
