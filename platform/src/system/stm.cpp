#include <platform/system/stm.hpp>
#include <platform/system/detail/runtime.hpp>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>

namespace foundry {
namespace platform::detail::stm {

void Spinner::yieldProcessor() noexcept { ::sched_yield(); }

void* Arena::allocateSlow(std::size_t n) {
  constexpr std::size_t kBlock = 4096;
  if (!blocks_.empty()) ++cur_;
  while (cur_ < blocks_.size() && blocks_[cur_].size < n) ++cur_;
  if (cur_ >= blocks_.size()) {
    std::size_t size = std::max(n, kBlock);
    blocks_.push_back(Block{std::make_unique<std::byte[]>(size), size});
    cur_ = blocks_.size() - 1;
  }
  base_ = blocks_[cur_].mem.get();
  size_ = blocks_[cur_].size;
  used_ = n;
  return base_;
}

void Arena::resetSlow() noexcept {
  constexpr std::size_t kKeptBlocks = 16;  // what a huge transaction leaves to the thread
  if (blocks_.size() > kKeptBlocks) blocks_.resize(1);
  cur_ = 0;
  used_ = 0;
  base_ = blocks_.empty() ? nullptr : blocks_[0].mem.get();
  size_ = blocks_.empty() ? 0 : blocks_[0].size;
}

void Tx::destroyEntries() noexcept {
  for (EntryBase* e : entries) e->~EntryBase();
  entries.clear();
}

[[gnu::tls_model("initial-exec")]] constinit thread_local Tx* running = nullptr;

GateRoom gateRooms[kGateRooms];
std::atomic<bool> gateClosed{false};
[[gnu::tls_model("initial-exec")]] constinit thread_local GateRoom* gateRoom = nullptr;

GateRoom* ownGateRoom() noexcept {
  static std::atomic<std::size_t> threads{0};
  gateRoom = &gateRooms[threads.fetch_add(1, std::memory_order_relaxed) % kGateRooms];
  return gateRoom;
}

void waitGateOpen() noexcept {
  while (gateClosed.load(std::memory_order_seq_cst)) Spinner::yieldProcessor();
}

void outsideAtomically() { error(U"an STM computation was run outside atomically"); }

namespace {

// The thread's transaction record, freed when the thread ends through a key of the thread
// library: a thread-local object with a destructor would register it on first use, which
// allocates and, out of memory, ends the process ("failed to register TLS destructor"); this
// way the record's allocation fails with `std::bad_alloc` instead, and a thread can make it
// before it runs code whose end must not allocate.
[[gnu::tls_model("initial-exec")]] constinit thread_local Tx* threadTx = nullptr;
pthread_key_t txKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, [](void* tx) {
      threadTx = nullptr;
      delete static_cast<Tx*>(tx);
    });
    return k;
  }();
  return key;
}
Tx& ownTx() {
  if (threadTx == nullptr) [[unlikely]] {
    auto record = std::make_unique<Tx>();
    // A key of the first 32 keeps its value in the thread's own record: setting it allocates
    // nothing.
    pthread_setspecific(txKey(), record.get());
    threadTx = record.release();
  }
  return *threadTx;
}

// The variables read are unchanged (those this commit has locked: unchanged when locked).
bool valid(const Tx& tx) noexcept {
  for (const Touched& t : tx.vars) {
    if (t.read == kNone) continue;
    std::uint64_t now =
        t.locked != kNone ? t.locked : t.var->word.load(std::memory_order_acquire) & ~kHolding;
    if (now != t.read) return false;
  }
  return true;
}

// Publishes e's value and takes the variable's waiters, with its commit lock held; gives the
// lock back with the next version.
void publish(Tx& tx, EntryBase* e) noexcept {
  e->commit();
  auto& waiters = e->var->waiters;
  if (!waiters.empty()) {
    for (auto& t : waiters) tx.wake.push_back(std::move(t));  // room reserved
    waiters.clear();
  }
  unlockVar(*e->var, tx.vars[e->slot].locked + kStep);
}

// Room in the list of threads to wake for the waiters of the variables locked (on failure the
// locks are given back).
template <class Unlock>
void reserveWake(Tx& tx, std::size_t waiting, const Unlock& unlockAll) {
  if (waiting == 0) return;
  try {
    tx.wake.reserve(tx.wake.size() + waiting);
  } catch (...) {
    unlockAll();
    throw;
  }
}

// Locks the written variables in address order, checks the reads and publishes the writes.
// False, with nothing changed, when a variable read has changed since.
bool commit(Tx& tx) {
  Gate gate;
  if (tx.top.writes.size() == 1) {
    EntryBase* e = tx.top.writes[0];
    Touched& t = tx.vars[e->slot];
    t.locked = lockVar(*e->var, kWriting);
    auto unlock = [&] {
      unlockVar(*e->var, t.locked);
      t.locked = kNone;
    };
    if (!valid(tx)) {
      unlock();
      return false;
    }
    reserveWake(tx, e->var->waiters.size(), unlock);
    publish(tx, e);
    return true;
  }
  std::vector<EntryBase*>& order = tx.order;
  order.assign(tx.top.writes.begin(), tx.top.writes.end());
  std::sort(order.begin(), order.end(),
            [](const EntryBase* a, const EntryBase* b) { return a->var < b->var; });
  for (EntryBase* e : order) tx.vars[e->slot].locked = lockVar(*e->var, kWriting);
  auto unlockAll = [&] {
    for (EntryBase* e : order) {
      unlockVar(*e->var, tx.vars[e->slot].locked);
      tx.vars[e->slot].locked = kNone;
    }
  };
  if (!valid(tx)) {
    unlockAll();
    return false;
  }
  std::size_t waiting = 0;
  for (EntryBase* e : order) waiting += e->var->waiters.size();
  reserveWake(tx, waiting, unlockAll);
  for (EntryBase* e : order) publish(tx, e);
  return true;
}

// After a retry: joins the waiters of every variable read, unless one has changed since it was
// read (then true: run again at once).
bool joinWaiters(Tx& tx, const std::shared_ptr<async::ThreadRec>& me) {
  for (const Touched& t : tx.vars) {
    if (t.read == kNone) continue;
    Gate gate;
    struct Unlock {
      const VarBase& v;
      std::uint64_t w;
      ~Unlock() { unlockVar(v, w); }
    } held{*t.var, lockVar(*t.var, kHolding)};
    if (held.w != t.read) return true;
    auto& ws = t.var->waiters;
    if (std::find(ws.begin(), ws.end(), me) == ws.end()) ws.push_back(me);
  }
  return false;
}

void wakeAll(std::vector<std::shared_ptr<async::ThreadRec>>& wake) {
  async::lock();
  for (auto& t : wake) {
    t->stmWoken = true;
    async::wakeLocked(*t);
  }
  async::unlock();
  wake.clear();
}

// Between runs that conflicted: a pause that grows with the count, then a yield.
void backOff(int conflicts) {
  if (conflicts > 10) {
    Spinner::yieldProcessor();
    return;
  }
  for (int i = 0; i < (1 << conflicts); ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}
}  // namespace

void enterSolo() {
  if (running != nullptr) error(U"atomically was nested");
  async::pollUnmasked();  // the delivery point of the step
}

SoloRun::SoloRun() : tx(ownTx()) { running = &tx; }
SoloRun::~SoloRun() {
  running = nullptr;
  if (!alone()) tx.clear();
}

void wakeWaiters(std::vector<std::shared_ptr<async::ThreadRec>>& waiters) { wakeAll(waiters); }

void backOffSolo(int conflicts) { backOff(conflicts); }

std::uint32_t noteReadSlow(Tx& tx, const VarBase* v, std::uint64_t version) {
  std::uint32_t i = tx.touch(v);
  Touched& t = tx.vars[i];
  if (t.read != kNone) {
    if (t.read != version) throw Conflict{};
    return i;
  }
  t.read = version;
  for (std::uint32_t j = 0; j < tx.vars.size(); ++j) {
    const Touched& o = tx.vars[j];
    if (j == i || o.read == kNone) continue;
    if ((o.var->word.load(std::memory_order_acquire) & ~kHolding) != o.read) throw Conflict{};
  }
  return i;
}

void runNested(void (*body)(void*), void* arg) {
  Tx& tx = current();
  Log child;
  child.parent = tx.log;
  tx.log = &child;
  try {
    body(arg);
  } catch (...) {
    tx.log = child.parent;
    throw;
  }
  tx.log = child.parent;
  for (EntryBase* w : child.writes) {
    if (EntryBase* mine = findIn(*tx.log, w->var)) mine->takeFrom(*w);
    else tx.log->writes.push_back(w);
  }
}

void runAtomically(void (*body)(void*), void* arg) {
  if (running != nullptr) error(U"atomically was nested");
  Tx& tx = ownTx();
  int conflicts = 0;
  for (;;) {
    running = &tx;
    bool retrying = false;
    try {
      body(arg);
    } catch (const Retry&) {
      retrying = true;
    } catch (const Conflict&) {
      running = nullptr;
      tx.clear();
      backOff(++conflicts);
      continue;
    } catch (...) {
      running = nullptr;
      tx.clear();
      throw;
    }
    running = nullptr;
    if (!retrying) {
      bool committed = true;
      if (!tx.top.writes.empty()) {
        try {
          committed = commit(tx);
        } catch (...) {
          tx.clear();
          throw;
        }
      }
      tx.clear();
      if (!committed) {
        backOff(++conflicts);
        continue;
      }
      if (!tx.wake.empty()) wakeAll(tx.wake);
      return;
    }
    // Retry: wait until a variable read here is written.
    conflicts = 0;
    async::ThreadRec& me = async::self();
    std::shared_ptr<async::ThreadRec> meShared = myThreadId().record();
    async::lock();
    me.stmWoken = false;
    async::unlock();
    bool changed = false;
    try {
      changed = joinWaiters(tx, meShared);
    } catch (...) {
      tx.clear();
      throw;
    }
    tx.clear();
    if (changed) continue;
    async::lock();
    async::WaitEnd end = async::waitLocked(me, &me.stmWoken, async::WaitOn::Transaction);
    if (end == async::WaitEnd::Interrupted) async::raiseLocked(me);
    async::unlock();
    if (end == async::WaitEnd::Deadlocked) throw BlockedIndefinitelyOnSTM();
  }
}

}  // namespace platform::detail::stm

namespace platform::detail::forking {
namespace {
std::mutex& forkers() {
  static std::mutex m;
  return m;
}
}  // namespace
// Closes the gate and waits until every thread inside has left it (each holds its locks for a
// few steps); forks one at a time.
void lockTransactions() {
  forkers().lock();
  stm::gateClosed.store(true, std::memory_order_seq_cst);
  for (stm::GateRoom& r : stm::gateRooms)
    while (r.inside.load(std::memory_order_seq_cst) != 0) stm::Spinner::yieldProcessor();
}
void unlockTransactions() {
  stm::gateClosed.store(false, std::memory_order_seq_cst);
  forkers().unlock();
}
}  // namespace platform::detail::forking
}  // namespace foundry
