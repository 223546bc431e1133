#include <platform/system/stm.hpp>
#include <platform/system/detail/runtime.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <mutex>

namespace platform::detail::stm {

namespace {
// One transaction at a time. Lock order: this lock, then the runtime's.
std::mutex& txMutex() {
  static auto* m = new std::mutex;  // never destroyed
  return *m;
}
}  // namespace

struct Tx {
  Log top;
  Log* log = &top;
  std::vector<VarBase*> reads;
  void clear() {
    top.writes.clear();
    log = &top;
    reads.clear();
  }
};

namespace {
[[gnu::tls_model("initial-exec")]] constinit thread_local Tx* running = nullptr;
// The thread's transaction record, reused (its vectors keep their room).
thread_local Tx threadTx;
}

Tx& current() {
  if (running == nullptr) error(U"an STM computation was run outside atomically");
  return *running;
}
Log*& topLog(Tx& tx) { return tx.log; }

void noteRead(Tx& tx, VarBase* v) {
  for (VarBase* r : tx.reads)
    if (r == v) return;
  tx.reads.push_back(v);
}

EntryBase* findWrite(Tx& tx, const VarBase* v) {
  for (Log* l = tx.log; l != nullptr; l = l->parent)
    for (auto it = l->writes.rbegin(); it != l->writes.rend(); ++it)
      if ((*it)->var == v) return it->get();
  return nullptr;
}

void lockCommitted() { txMutex().lock(); }
void unlockCommitted() { txMutex().unlock(); }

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
  for (auto& w : child.writes) tx.log->writes.push_back(std::move(w));
}

void runAtomically(void (*body)(void*), void* arg) {
  if (running != nullptr) error(U"atomically was nested");
  Tx& tx = threadTx;
  for (;;) {
    std::unique_lock<std::mutex> lk(txMutex());
    tx.clear();
    running = &tx;
    bool retrying = false;
    try {
      body(arg);
    } catch (const Retry&) {
      retrying = true;
    } catch (...) {
      running = nullptr;
      tx.clear();
      throw;
    }
    running = nullptr;
    if (!retrying) {
      std::vector<std::shared_ptr<async::ThreadRec>> wake;
      for (auto& w : tx.top.writes) {
        w->commit();
        if (w->var->waiters.empty()) continue;
        for (auto& t : w->var->waiters) wake.push_back(std::move(t));
        w->var->waiters.clear();
      }
      tx.clear();
      lk.unlock();
      if (!wake.empty()) {
        async::lock();
        for (auto& t : wake) {
          t->stmWoken = true;
          async::wakeLocked(*t);
        }
        async::unlock();
      }
      return;
    }
    // Retry: wait until a variable read here is written.
    async::ThreadRec& me = async::self();
    std::shared_ptr<async::ThreadRec> meShared = myThreadId().record();
    async::lock();
    me.stmWoken = false;
    async::unlock();
    for (VarBase* v : tx.reads)
      if (std::find(v->waiters.begin(), v->waiters.end(), meShared) == v->waiters.end())
        v->waiters.push_back(meShared);
    tx.clear();
    lk.unlock();
    async::lock();
    async::WaitEnd end = async::waitLocked(me, &me.stmWoken, async::WaitOn::Transaction);
    if (end == async::WaitEnd::Interrupted) async::raiseLocked(me);
    async::unlock();
    if (end == async::WaitEnd::Deadlocked) throw BlockedIndefinitelyOnSTM();
  }
}

}  // namespace platform::detail::stm

namespace platform::detail::forking {
void lockTransactions() { stm::txMutex().lock(); }
void unlockTransactions() { stm::txMutex().unlock(); }
}  // namespace platform::detail::forking
