// The nodes a thread keeps for the callers of memo cells whose computations dropped every handle
// to them (core/detail/memo_cell.hpp).
#include <platform/core/detail/memo_cell.hpp>

#include <pthread.h>

#include <platform/core/base.hpp>
#include <platform/memory/pool.hpp>

namespace foundry::platform::detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local Computations computations;

namespace {

// The thread's end destroys what it kept (a key of the thread library: its destructor allocates
// nothing to be registered, and a keep made while it runs registers again).
void destroyKept(void* p) {
  auto* c = static_cast<Computations*>(p);
  c->keyed = false;
  c->keptOutside = 0;
  c->kept.destroyDownTo(nullptr);
}

pthread_key_t keptKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, &destroyKept) != 0) FOUNDRY_UNREACHABLE("no thread key for the kept values");
    return k;
  }();
  return key;
}

}  // namespace

void keepComputed(const Counted& node) noexcept {
  Computations& c = computations;
  c.kept.push(&node);
  if (c.depth != 0) return;  // the computation that forced it destroys it when it ends
  if (!c.keyed) {
    c.keyed = true;
    pthread_setspecific(keptKey(), &c);
    // The thread's end frees what is kept into this thread's pool: its lists are opened now, so
    // that their own end (which comes first) closes them and those frees go to the system; lists
    // first opened by a free after it would keep that block for good.
    poolOpen();
  }
  if (++c.keptOutside <= kKeptOutside) return;
  // Outside every computation the list holds only such nodes: the oldest is at its bottom.
  const Counted* above = nullptr;
  for (const Counted* p = c.kept.head; CountedKept::below(p) != nullptr; p = CountedKept::below(p)) above = p;
  --c.keptOutside;
  c.kept.destroyBelow(above);
}

}  // namespace foundry::platform::detail
