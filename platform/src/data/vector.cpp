#include <platform/data/vector.hpp>

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <new>

#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_cell.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/data/vector_stream.hpp>

namespace foundry::platform {

void vectorIndexError(Int i, Int n) {
  String msg = U"index out of bounds (";
  msg += show(i);
  msg += U',';
  msg += show(n);
  msg += U')';
  error(std::move(msg));
}

void uninitialisedVectorElement() { error(U"uninitialised vector element"); }

void detail::vec::elementLoop() { error(U"Vector: an element depends on itself"); }

// A generated block whose last handle goes while some of its slots are being computed is kept
// for those computations. Its slots' computations take no reference to it (a first read would pay
// two locked instructions more, three times its cost), so the end of the block's life looks
// instead: which slots hold a running word then. Each such computation, once it has published,
// checks in: it takes a hold for its caller (the value it hands back lives in the block) and is
// no longer awaited; the block goes once none is awaited and every hold is given up.
//
// A computation learns that its block is kept without a look at the block, which may be gone:
// while a block is kept, the count of waiters holds one more, so every publication leaves the
// fast path for the one of waiters, and there asks the table of kept blocks (`checkIn`), by the
// block's address, the slot and its own running word. The block's end raises the count, passes
// the process-wide barrier and only then reads the slots' words: a computation whose
// publication that read misses sees the raised count after its store (deferred_wait.hpp's
// pairing), and one whose publication it sees asks for nothing. A computation that published
// before the block's end read its word asks only when some thread waits meanwhile, and finds the
// block kept only if it still is (it then takes a hold, harmlessly); a block gone and another
// made at its address is told apart by the running words, recorded for the slots that were
// running.
namespace detail::vec {

namespace {

// The number of blocks kept now.
std::atomic<int> keptBlocks{0};

struct Running {
  Int slot;
  std::uint32_t word;  // the running word (unmarked); 0 once its computation checked in
};

struct KeptBlock {
  const Counted* block;
  bool* released;
  Running* running = nullptr;  // the slots running at the end, in order of position
  Int runningCount = 0;
  Int awaited = 0;  // of those, the computations not checked in yet
  Int holds = 0;    // holds not given up yet
  bool scanned = false;
  KeptBlock* next = nullptr;
};

// The kept blocks, behind one lock; a forked child finds it free.
std::mutex keptLock;
KeptBlock* keptHead = nullptr;
[[maybe_unused]] const bool keptForkSafe = [] {
  ::pthread_atfork([] { keptLock.lock(); }, [] { keptLock.unlock(); }, [] { keptLock.unlock(); });
  return true;
}();

// A hold on a kept block, for a caller that reads the value a computation handed back. It comes
// from the computing thread's pool, which it so opens early enough: a hold kept past the
// computation may go only as the thread ends, after the pool has closed its lists.
struct Hold : Counted {
  explicit Hold(KeptBlock* k) noexcept : kept(k) {}
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold() override;
  KeptBlock* kept;
};

// Whether the word holds a running word, marked or not.
bool runningIn(const std::uint32_t* states, Int i, std::uint32_t base) noexcept {
  std::uint32_t w = std::atomic_ref<const std::uint32_t>(states[static_cast<std::size_t>(i)])
                        .load(std::memory_order_acquire);
  return (w ^ base) >= kLeastRunningWord;
}

// Ends a kept block's record once nothing awaits it and no hold remains (the lock held); true
// when it did: the caller then lets the block go.
bool finishedLocked(KeptBlock* k) noexcept {
  if (!k->scanned || k->awaited != 0 || k->holds != 0) return false;
  KeptBlock** p = &keptHead;
  while (*p != k) p = &(*p)->next;
  *p = k->next;
  keptBlocks.fetch_sub(1, std::memory_order_relaxed);
  deferredWaiters.fetch_sub(1, std::memory_order_release);
  *k->released = true;
  return true;
}

// Lets a block go whose record `finishedLocked` ended (the lock given up).
void letGo(KeptBlock* k) noexcept {
  const Counted* block = k->block;
  delete[] k->running;
  delete k;
  block->dispose();
}

Hold::~Hold() {
  bool done;
  {
    std::lock_guard<std::mutex> g(keptLock);
    --kept->holds;
    done = finishedLocked(kept);
  }
  if (done) letGo(kept);
}

}  // namespace

void noteClaimer(std::atomic<std::uint32_t>& claimer, std::uint32_t running) noexcept {
  std::uint32_t c = claimer.load(std::memory_order_relaxed);
  while (c != running && c != kSeveralClaimers) {
    if (claimer.compare_exchange_weak(c, c == 0 ? running : kSeveralClaimers,
                                      std::memory_order_relaxed))
      return;
  }
}

bool keepWhileComputed(const Counted& block, const std::uint32_t* states, Int n, std::uint32_t base,
                       bool* released) noexcept {
  // A slot being computed holds a running word: its claim came before the handle that the
  // claiming thread dropped, and so before this end. No running word, no computation (one that
  // published just now hands back a value whose block the program let go meanwhile).
  Int first = 0;
  while (first < n && !runningIn(states, first, base)) ++first;
  if (first == n) return false;
  // A table that cannot be made keeps the block for good: rather that than free it under a
  // computation.
  auto* k = new (std::nothrow) KeptBlock{&block, released};
  if (k == nullptr) return true;
  {
    std::lock_guard<std::mutex> g(keptLock);
    k->next = keptHead;
    keptHead = k;
    keptBlocks.fetch_add(1, std::memory_order_relaxed);
    deferredWaiters.fetch_add(1, std::memory_order_seq_cst);  // publishers leave the fast path
  }
  heavyFence();
  bool done;
  {
    std::lock_guard<std::mutex> g(keptLock);
    // Words only leave the running state now (nobody holds the block to claim a slot), so the
    // second pass finds at most what the first counted.
    Int count = 0;
    for (Int i = first; i < n; ++i) count += runningIn(states, i, base) ? 1 : 0;
    if (count != 0) {
      k->running = new (std::nothrow) Running[static_cast<std::size_t>(count)];
      if (k->running == nullptr) {
        k->holds = 1;  // never given up: the block stays for good
      } else {
        for (Int i = first; i < n && k->runningCount < count; ++i) {
          std::uint32_t w = std::atomic_ref<const std::uint32_t>(states[static_cast<std::size_t>(i)])
                                .load(std::memory_order_acquire);
          w ^= base;
          if (w >= kLeastRunningWord) k->running[k->runningCount++] = Running{i, unmarked(w)};
        }
      }
    }
    k->awaited = k->runningCount;
    k->scanned = true;
    done = finishedLocked(k);
  }
  if (!done) return true;
  delete[] k->running;
  delete k;
  return false;
}

const Counted* checkIn(const Counted& block, Int i, std::uint32_t running,
                       bool forCaller) noexcept {
  // After the publication's look at the waiters' count, which a block's end raises once it has
  // counted itself among the kept blocks.
#if defined(__SANITIZE_THREAD__)
  // (ThreadSanitizer models no fence; what a kept block's record holds is read under its lock.)
  if (keptBlocks.load(std::memory_order_acquire) == 0) return nullptr;
#else
  std::atomic_thread_fence(std::memory_order_acquire);
  if (keptBlocks.load(std::memory_order_relaxed) == 0) return nullptr;
#endif
  KeptBlock* k;
  const Hold* hold = nullptr;
  bool done = false;
  {
    std::lock_guard<std::mutex> g(keptLock);
    k = keptHead;
    while (k != nullptr && k->block != &block) k = k->next;
    if (k == nullptr) return nullptr;
    Running* end = k->running + k->runningCount;
    Running* r = std::lower_bound(k->running, end, i,
                                  [](const Running& a, Int slot) { return a.slot < slot; });
    if (r != end && r->slot == i && r->word == unmarked(running)) {
      r->word = 0;
      --k->awaited;
    }
    if (forCaller) {
      ++k->holds;  // for good, when no hold can be made to give it up
      try {
        hold = makeCounted<Hold>(k).leak();
      } catch (...) {
      }
    } else {
      done = finishedLocked(k);
    }
  }
  if (done) letGo(k);
  return hold;
}

void endComputation(const Counted* mark, const Counted* hold) noexcept {
  Computations& c = computations;
  if (c.kept.head != mark) c.kept.destroyDownTo(mark);
  if (hold != nullptr && hold->unref()) keepComputed(*hold);
}

}  // namespace detail::vec

void negativeVectorLength(Int n) {
  String msg = U"negative vector length (";
  msg += show(n);
  msg += U')';
  error(std::move(msg));
}

void Show<Size>::showsPrec(int d, const Size& s, String& out) {
  switch (s.kind()) {
    case Size::Kind::Unknown:
      out += U"Unknown";
      return;
    case Size::Kind::Exact:
    case Size::Kind::Max:
      showParen(d > 10, out, [&] {
        out += s.kind() == Size::Kind::Exact ? U"Exact " : U"Max ";
        platform::showsPrec(11, s.count(), out);
      });
      return;
  }
}

}  // namespace foundry::platform
