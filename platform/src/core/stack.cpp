// The growing stack (core/stack.hpp): segments mapped with a guard page, switched to through
// Boost.Context's fcontext (a switch saves and restores the registers a call keeps, nothing else:
// no system call, and the signal mask stays what the code on either side made it).
#include <platform/core/stack.hpp>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>

#include <boost/context/detail/fcontext.hpp>

#include <platform/core/base.hpp>

#if defined(__SANITIZE_ADDRESS__)
#define FOUNDRY_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOUNDRY_STACK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define FOUNDRY_STACK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FOUNDRY_STACK_TSAN 1
#endif
#endif
#ifdef FOUNDRY_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef FOUNDRY_STACK_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace foundry::platform {

namespace detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local std::uintptr_t stackFloor = UINTPTR_MAX;

}  // namespace detail

namespace {

namespace fctx = boost::context::detail;

constexpr std::size_t kGuard = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstSegment = std::size_t{1} << 20;
constexpr std::size_t kLargestSegment = std::size_t{64} << 20;
// Segments kept for reuse, one a level: every level a thread may reach within the bound (sizes
// 1 to 64 MiB, then 64 MiB each up to 1 GiB), so that a recursion going in and out of a depth
// maps nothing. The deeper ones (from `kResidentLevels` on) give their pages back to the system
// as their calls return (MADV_DONTNEED), so that a thread that once went deep does not keep that
// memory, and ask for huge pages, so that going deep again costs a fault every 2 MiB; all of them
// are unmapped at the thread's end.
constexpr int kKeptLevels = 24;
constexpr int kResidentLevels = 2;

// A mapping: the guard page at its start, the stack above it.
struct Segment {
  char* base = nullptr;
  std::size_t size = 0;  // the whole mapping, guard included
#ifdef FOUNDRY_STACK_TSAN
  void* fiber = nullptr;
#endif
  [[nodiscard]] char* low() const noexcept { return base + kGuard; }
  [[nodiscard]] char* top() const noexcept { return base + size; }
  [[nodiscard]] std::size_t usable() const noexcept { return size - kGuard; }
};

// The size of the segment at a level (0 for the first segment a thread goes to).
std::size_t levelSize(int level) {
  std::size_t s = kFirstSegment;
  for (int i = 0; i < level && s < kLargestSegment; ++i) s *= 2;
  return s;
}

struct ThreadStacks {
  std::size_t overflows = 0;     // raised by this thread's checks
  std::uintptr_t lowest = 0;     // the current stack's lowest address (0: not known)
  int level = 0;                 // segments in use
  std::size_t inUse = 0;         // their bytes
  bool keyed = false;            // the thread's end frees what is kept
  Segment kept[kKeptLevels];
};
constinit thread_local ThreadStacks stacks;

void unmap(Segment& s) noexcept {
  if (!s.base) return;
#ifdef FOUNDRY_STACK_TSAN
  __tsan_destroy_fiber(s.fiber);
#endif
  ::munmap(s.base, s.size);
  s = Segment{};
}

void freeKept(void* p) {
  auto* st = static_cast<ThreadStacks*>(p);
  for (Segment& s : st->kept) unmap(s);
}

pthread_key_t keptKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, &freeKept) != 0) FOUNDRY_UNREACHABLE("no thread key for the stack segments");
    return k;
  }();
  return key;
}

// The calling thread's stack, found once: its lowest address and the floor above it.
void findThreadStack() {
  std::uintptr_t lowest = 0, floor = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 0) {
      lowest = reinterpret_cast<std::uintptr_t>(addr);
      floor = lowest + std::min(kStackRedZone, size / 4 * 3);
    }
    pthread_attr_destroy(&attr);
  }
  stacks.lowest = lowest;
  detail::stackFloor = floor;  // 0 when unknown: never grows
}

[[noreturn]] void overflow() {
  ++stacks.overflows;
  detail::raiseStackOverflow();
}

Segment take(int level) {
  std::size_t size = levelSize(level) + kGuard;
  if (stacks.inUse + size > kStackSegmentLimit) overflow();
  if (level < kKeptLevels && stacks.kept[level].base) {
    Segment s = stacks.kept[level];
    stacks.kept[level] = Segment{};
#ifdef FOUNDRY_STACK_ASAN
    // What a computation that left by a jump poisoned stays in the shadow of its frames.
    __asan_unpoison_memory_region(s.low(), s.usable());
#endif
    return s;
  }
  // A deep segment (one that gives its pages back) starts on a huge page and asks for them, so
  // that the kernel may back it with them: a deep recursion then takes a fault every 2 MiB, not
  // every 4 KiB, and half of its time is no longer the kernel's.
  const std::size_t usable = size - kGuard;
  const bool huge = level >= kResidentLevels && usable % kHugePage == 0;
  const std::size_t extra = huge ? kHugePage : 0;
  void* p = ::mmap(nullptr, size + extra, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) overflow();
  char* base = static_cast<char*>(p);
  if (huge) {  // the guard page just below a huge page; what lies outside is unmapped
    const std::uintptr_t low = reinterpret_cast<std::uintptr_t>(base) + kGuard;
    const std::size_t skip = (kHugePage - low % kHugePage) % kHugePage;
    if (skip > 0) ::munmap(base, skip);
    if (skip < extra) ::munmap(base + skip + size, extra - skip);
    base += skip;
    ::madvise(base + kGuard, usable, MADV_HUGEPAGE);  // refused where the kernel has none
  }
  Segment s;
  s.base = base;
  s.size = size;
  ::mprotect(s.base, kGuard, PROT_NONE);
#ifdef FOUNDRY_STACK_TSAN
  s.fiber = __tsan_create_fiber(0);
#endif
  return s;
}

void give(int level, Segment s) noexcept {
  if (level < kKeptLevels && !stacks.kept[level].base) {
    if (!stacks.keyed) {
      stacks.keyed = true;
      pthread_setspecific(keptKey(), &stacks);
    }
    if (level >= kResidentLevels) ::madvise(s.low(), s.usable(), MADV_DONTNEED);
    stacks.kept[level] = s;
    return;
  }
  unmap(s);
}

// A switch to a segment and back: what runs there, and what it gave.
struct Switch {
  void (*fn)(void*);
  void* ctx;
  std::exception_ptr failure;
  bool forced = false;
  fctx::fcontext_t back = nullptr;
#ifdef FOUNDRY_STACK_ASAN
  void* fake = nullptr;
  const void* originBottom = nullptr;
  std::size_t originSize = 0;
#endif
#ifdef FOUNDRY_STACK_TSAN
  void* originFiber = nullptr;
#endif
};

[[noreturn]] void leave(Switch& sw) {
#ifdef FOUNDRY_STACK_ASAN
  __sanitizer_start_switch_fiber(nullptr, sw.originBottom, sw.originSize);
#endif
#ifdef FOUNDRY_STACK_TSAN
  __tsan_switch_to_fiber(sw.originFiber, 0);
#endif
  fctx::jump_fcontext(sw.back, nullptr);
  __builtin_unreachable();
}

// The bottom frame of a segment: runs the computation and jumps back, never returns. A forced
// unwind is caught here and the jump made inside the handler, so that the thread still handles
// it: the caller's `throw;` on its own stack goes on with the same unwind (the unwinder's
// rethrow of a foreign exception resumes it from there, the handler's frame left behind).
[[noreturn]] void entry(fctx::transfer_t t) {
  Switch& sw = *static_cast<Switch*>(t.data);
  sw.back = t.fctx;
#ifdef FOUNDRY_STACK_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &sw.originBottom, &sw.originSize);
#endif
  try {
    sw.fn(sw.ctx);
  } catch (...) {
    // A C++ exception has a pointer; a forced unwind (or another language's exception) has none,
    // and is rethrown as it stands.
    sw.failure = std::current_exception();
    if (!sw.failure) {
      sw.forced = true;
      leave(sw);
    }
  }
  leave(sw);
}

}  // namespace

std::size_t remainingStack() noexcept {
  if (detail::stackFloor == UINTPTR_MAX) findThreadStack();
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (stacks.lowest == 0 || here < stacks.lowest) return static_cast<std::size_t>(-1);
  return here - stacks.lowest;
}

namespace detail {

std::size_t stackOverflowsRaised() noexcept { return stacks.overflows; }

void onGrownStack(void (*fn)(void*), void* ctx) {
  if (stackFloor == UINTPTR_MAX) findThreadStack();
  if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) >= stackFloor) {
    fn(ctx);
    return;
  }
  const int level = stacks.level;
  Segment seg = take(level);
  const std::uintptr_t floor = stackFloor, lowest = stacks.lowest;
  stacks.level = level + 1;
  stacks.inUse += seg.size;
  stacks.lowest = reinterpret_cast<std::uintptr_t>(seg.low());
  stackFloor = stacks.lowest + kStackRedZone;

  Switch sw{fn, ctx, nullptr};
#ifdef FOUNDRY_STACK_ASAN
  __sanitizer_start_switch_fiber(&sw.fake, seg.low(), seg.usable());
#endif
#ifdef FOUNDRY_STACK_TSAN
  sw.originFiber = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(seg.fiber, 0);
#endif
  fctx::fcontext_t c = fctx::make_fcontext(seg.top(), seg.usable(), &entry);
  fctx::jump_fcontext(c, &sw);
#ifdef FOUNDRY_STACK_ASAN
  __sanitizer_finish_switch_fiber(sw.fake, nullptr, nullptr);
#endif

  stackFloor = floor;
  stacks.lowest = lowest;
  stacks.level = level;
  stacks.inUse -= seg.size;
  give(level, seg);
  if (sw.forced) throw;  // the forced unwind the segment's bottom frame still handles
  if (sw.failure) std::rethrow_exception(std::move(sw.failure));
}

}  // namespace detail

}  // namespace foundry::platform
