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
  std::vector<std::shared_ptr<VarBase>> reads;
};

namespace {
constinit thread_local Tx* running = nullptr;
}

Tx& current() {
  if (running == nullptr) error(U"an STM computation was run outside atomically");
  return *running;
}
Log*& topLog(Tx& tx) { return tx.log; }

void noteRead(Tx& tx, const std::shared_ptr<VarBase>& v) {
  for (const auto& r : tx.reads)
    if (r == v) return;
  tx.reads.push_back(v);
}

EntryBase* findWrite(Tx& tx, const VarBase* v) {
  for (Log* l = tx.log; l != nullptr; l = l->parent)
    for (auto it = l->writes.rbegin(); it != l->writes.rend(); ++it)
      if ((*it)->var.get() == v) return it->get();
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
  async::ThreadRec& me = async::self();
  std::shared_ptr<async::ThreadRec> meShared = myThreadId().record();
  for (;;) {
    std::unique_lock<std::mutex> lk(txMutex());
    Tx tx;
    running = &tx;
    bool retrying = false;
    try {
      body(arg);
    } catch (const Retry&) {
      retrying = true;
    } catch (...) {
      running = nullptr;
      throw;
    }
    running = nullptr;
    if (!retrying) {
      std::vector<std::shared_ptr<async::ThreadRec>> wake;
      for (auto& w : tx.top.writes) {
        w->commit();
        for (auto& t : w->var->waiters) wake.push_back(std::move(t));
        w->var->waiters.clear();
      }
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
    async::lock();
    me.stmWoken = false;
    async::unlock();
    for (auto& v : tx.reads)
      if (std::find(v->waiters.begin(), v->waiters.end(), meShared) == v->waiters.end())
        v->waiters.push_back(meShared);
    lk.unlock();
    async::lock();
    if (!async::waitLocked(me, &me.stmWoken)) async::raiseLocked(me);
    async::unlock();
  }
}

}  // namespace platform::detail::stm
