// The growing stack (core/stack.hpp): segments mapped with a guard of the red zone's size below
// them, switched to by a plain call through a trampoline that moves the stack pointer and keeps
// the caller's in %rbp. Its frame is described by that register, so that the unwinder walks from
// a segment's frames straight into the caller's: an exception, a forced unwind or a cancellation
// crosses as on one stack, and no catch or rethrow stands between. A switch makes no system call
// and touches no register a call keeps but %rbp, so the signal mask, the thread-locals and the
// handler state stay what the code on either side made them.
#include <platform/core/stack.hpp>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>

#include <platform/core/base.hpp>

#if defined(__SANITIZE_ADDRESS__)
#define FOUNDRY_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOUNDRY_STACK_ASAN 1
#endif
#endif
#ifdef FOUNDRY_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace foundry::platform {

namespace detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local StackBounds stackBounds = {0, 0};

}  // namespace detail

namespace {

using detail::StackBounds;
using detail::stackBounds;

constexpr std::size_t kGuard = kStackRedZone;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstSegment = std::size_t{1} << 20;
constexpr std::size_t kLargestSegment = std::size_t{64} << 20;
// Segments kept for reuse, one a level: every level a thread may reach within the bound (sizes
// 1 to 64 MiB, then 64 MiB each up to 1 GiB), so that a recursion going in and out of a depth
// maps nothing. The deeper ones (from `kResidentLevels` on) give their pages back to the system
// (MADV_DONTNEED) once the thread is back two levels above them, so that a thread that went deep
// does not keep that memory while one whose depth hovers at a segment's edge enters it with its
// pages in place; they ask for huge pages, so that going deep again costs a fault every 2 MiB.
// All of them are unmapped at the thread's end.
constexpr int kKeptLevels = 24;
constexpr int kResidentLevels = 2;

// Between two steps of the bookkeeping, which a signal handler running a check of its own may
// find half done: each step is a store the handler sees whole, in this order.
inline void step() noexcept { std::atomic_signal_fence(std::memory_order_seq_cst); }

// A mapping: the guard at its start, the stack above it.
struct Segment {
  char* base = nullptr;
  std::size_t size = 0;  // the whole mapping, guard included
  bool dirty = false;    // a deep one's pages may be resident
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
  bool found = false;         // the thread's own stack was looked up
  bool keyed = false;         // the thread's end frees what is kept
  bool asanSwitching = false; // between the sanitizer's start and finish of a switch
  std::uintptr_t lowest = 0;  // the current stack's lowest usable address (0: not known)
  std::uintptr_t top = 0;     // and its top
  int level = 0;              // segments in use
  std::size_t inUse = 0;      // the bytes of stack in use: the thread's own and its segments
  Segment kept[kKeptLevels];
};
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadStacks stacks;

// What the trampoline reads: the function to call and the stack to call it on, and the switch
// they belong to (for the segment's bottom frame).
struct Record;
struct Slots {
  void (*target)() = nullptr;
  std::uintptr_t top = 0;
  Record* current = nullptr;
};
[[gnu::tls_model("initial-exec"), gnu::used]] constinit thread_local Slots slots
    __asm__("foundry_stack_slots") = {};
static_assert(offsetof(Slots, target) == 0 && offsetof(Slots, top) == 8);

// What a switch keeps in its StackSwitch: the bookkeeping it replaced, and its segment.
struct Record {
  StackBounds bounds;
  std::uintptr_t lowest, top;
  std::size_t inUse;
  Slots slots;
  Segment seg;
  int level;
#ifdef FOUNDRY_STACK_ASAN
  bool told;  // the sanitizer knows of this switch
  int uncaught;
  void* fake;
  const void* originBottom;
  std::size_t originSize;
#endif
};

void unmap(Segment& s) noexcept {
  if (!s.base) return;
#ifdef FOUNDRY_STACK_ASAN
  // What a frame left by an exception poisoned must not outlive the mapping.
  __asan_unpoison_memory_region(s.low(), s.usable());
#endif
  ::munmap(s.base, s.size);
  s = Segment{};
}

// At the thread's end; a segment taken after it (by a later destructor of the thread's) keys the
// thread again, and the thread library runs this once more.
void freeKept(void* p) {
  auto* st = static_cast<ThreadStacks*>(p);
  for (Segment& s : st->kept) unmap(s);
  st->keyed = false;
}

pthread_key_t keptKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, &freeKept) != 0) FOUNDRY_UNREACHABLE("no thread key for the stack segments");
    return k;
  }();
  return key;
}

// The bounds of the checks on the stack from lowest to top: in place above its red zone.
StackBounds boundsOf(std::uintptr_t lowest, std::uintptr_t top) noexcept {
  const std::uintptr_t floor = lowest + kStackRedZone;
  return {floor, top > floor ? top - floor : 0};
}

void setBounds(StackBounds b) noexcept {
  stackBounds.span = 0;  // meanwhile every check moves on
  step();
  stackBounds.floor = b.floor;
  step();
  stackBounds.span = b.span;
  step();
}

// The calling thread's stack, found once: its lowest address and the floor above it. Of a stack
// larger than the largest segment (an unlimited main thread's is tens of TB) the top 64 MiB are
// used, and segments after them, within the bound as on any thread; an exception thrown there
// also stays within what the address sanitizer clears of a stack it unwinds. On a signal handler's
// alternate stack it is left for a later check: the thread library's look-up is no function for a
// handler.
void findThreadStack() {
  // Not found yet with segments in use: a handler's first check went to one (below).
  if (stacks.level > 0) return;
  stack_t alt;
  if (::sigaltstack(nullptr, &alt) == 0 && (alt.ss_flags & SS_ONSTACK) != 0) return;
  std::uintptr_t lowest = 0, top = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 0) {
      lowest = reinterpret_cast<std::uintptr_t>(addr);
      top = lowest + size;
      lowest = std::max(lowest, top - std::min(size, kLargestSegment));
    }
    pthread_attr_destroy(&attr);
  }
  stacks.found = true;
  if (top == 0) {  // not known: runs in place, never grows
    setBounds({0, UINTPTR_MAX});
    return;
  }
  stacks.lowest = lowest;
  stacks.top = top;
  stacks.inUse = top - lowest;
  setBounds(boundsOf(lowest, top));
}

Segment take(int level) {
  const std::size_t usable = levelSize(level);
  if (stacks.inUse + usable > kStackSegmentLimit) detail::raiseStackOverflow();
  if (level < kKeptLevels && stacks.kept[level].base) {
    Segment s = stacks.kept[level];
    stacks.kept[level] = Segment{};  // before the switch: a handler's check never takes it
    step();
    return s;
  }
  if (!stacks.keyed) {
    stacks.keyed = true;
    pthread_setspecific(keptKey(), &stacks);
  }
  // A deep segment (one that gives its pages back) starts on a huge page and asks for them, so
  // that the kernel may back it with them: a deep recursion then takes a fault every 2 MiB, not
  // every 4 KiB, and half of its time is no longer the kernel's.
  const std::size_t size = usable + kGuard;
  const bool huge = level >= kResidentLevels && usable % kHugePage == 0;
  const std::size_t extra = huge ? kHugePage : 0;
  void* p = ::mmap(nullptr, size + extra, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) detail::raiseStackOverflow();
  char* base = static_cast<char*>(p);
  if (huge) {  // the guard just below a huge page; what lies outside is unmapped
    const std::uintptr_t low = reinterpret_cast<std::uintptr_t>(base) + kGuard;
    const std::size_t skip = (kHugePage - low % kHugePage) % kHugePage;
    if (skip > 0) ::munmap(base, skip);
    if (skip < extra) ::munmap(base + skip + size, extra - skip);
    base += skip;
    ::madvise(base + kGuard, usable, MADV_HUGEPAGE);  // refused where the kernel has none
  }
  ::mprotect(base, kGuard, PROT_NONE);
  Segment s;
  s.base = base;
  s.size = size;
  return s;
}

void release(Segment& s) noexcept {
  if (!s.dirty) return;
  ::madvise(s.low(), s.usable(), MADV_DONTNEED);
  s.dirty = false;
}

// Back at `level` segments in use: the segment just left is kept as it is, so that a recursion
// whose depth hovers at its edge enters it again with its pages in place; the one below it, left
// earlier, gives its pages back (so at most one segment past those in use keeps its pages).
void give(int level, Segment s) noexcept {
  if (level + 1 < kKeptLevels) release(stacks.kept[level + 1]);
  if (level < kKeptLevels && !stacks.kept[level].base) {
    s.dirty = level >= kResidentLevels;
    step();
    stacks.kept[level] = s;
    return;
  }
  unmap(s);
}

}  // namespace

// The trampoline, called as the body's own type (stack.hpp): sets the stack pointer to the
// segment's top and calls the body there, every argument register as it came, then returns with
// the result registers as the body left them. Its frame is described through %rbp, which holds
// the caller's stack pointer: the unwinder goes from the body's frame to the caller's.
__asm__(R"(
    .text
    .p2align 4
    .globl _ZN7foundry8platform6detail15stackTrampolineEv
    .type _ZN7foundry8platform6detail15stackTrampolineEv, @function
_ZN7foundry8platform6detail15stackTrampolineEv:
    .cfi_startproc
    endbr64
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq foundry_stack_slots@gottpoff(%rip), %r11
    movq %fs:8(%r11), %rsp
    callq *%fs:(%r11)
    movq %rbp, %rsp
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size _ZN7foundry8platform6detail15stackTrampolineEv, .-_ZN7foundry8platform6detail15stackTrampolineEv
)");

std::size_t remainingStack() noexcept {
  if (!stacks.found) findThreadStack();
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (stacks.lowest == 0 || here < stacks.lowest || here >= stacks.top) return static_cast<std::size_t>(-1);
  return here - stacks.lowest;
}

namespace detail {


static_assert(sizeof(Record) <= sizeof(std::uintptr_t[16]) && alignof(Record) <= 16);

StackSwitch::StackSwitch(void (*body)()) {
  if (!stacks.found) findThreadStack();
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (sp - stackBounds.floor < stackBounds.span) return;  // room after all: the first check
  const int level = stacks.level;
  Segment seg = take(level);
  auto& r = *::new (static_cast<void*>(saved_)) Record{};
  r.bounds = stackBounds;
  r.lowest = stacks.lowest;
  r.top = stacks.top;
  r.inUse = stacks.inUse;
  r.slots = slots;
  r.seg = seg;
  r.level = level;
  moved_ = true;
  // The segment is the calling stack from now on; a check meanwhile (a handler's) finds it so.
  stackBounds.span = 0;
  step();
  stacks.level = level + 1;
  stacks.inUse += seg.usable();
  stacks.lowest = reinterpret_cast<std::uintptr_t>(seg.low());
  stacks.top = reinterpret_cast<std::uintptr_t>(seg.top());
  slots.current = &r;
  slots.top = stacks.top;
  slots.target = body;
  step();
  setBounds(boundsOf(stacks.lowest, stacks.top));
#ifdef FOUNDRY_STACK_ASAN
  // A handler that interrupts a switch the sanitizer is being told of makes its own untold.
  r.told = !stacks.asanSwitching;
  r.uncaught = std::uncaught_exceptions();
  if (r.told) {
    stacks.asanSwitching = true;
    __sanitizer_start_switch_fiber(&r.fake, seg.low(), seg.usable());
  }
#endif
}

StackSwitch::~StackSwitch() {
  if (!moved_) return;
  auto& r = *std::launder(reinterpret_cast<Record*>(saved_));
#ifdef FOUNDRY_STACK_ASAN
  if (r.told) {
    __sanitizer_finish_switch_fiber(r.fake, nullptr, nullptr);
    stacks.asanSwitching = false;
  }
#endif
  stackBounds.span = 0;
  step();
  slots = r.slots;
  stacks.lowest = r.lowest;
  stacks.top = r.top;
  stacks.inUse = r.inUse;
  stacks.level = r.level;
  step();
  setBounds(r.bounds);
  give(r.level, r.seg);
#ifdef FOUNDRY_STACK_ASAN
  // An exception goes on through this stack's frames: clear what they poisoned, as the
  // sanitizer does for the stack an exception is thrown on.
  if (std::uncaught_exceptions() > r.uncaught) __asan_handle_no_return();
#endif
}

OnSegment::OnSegment() noexcept {
#ifdef FOUNDRY_STACK_ASAN
  Record& r = *slots.current;
  if (r.told) {
    __sanitizer_finish_switch_fiber(nullptr, &r.originBottom, &r.originSize);
    stacks.asanSwitching = false;
  }
#endif
}

OnSegment::~OnSegment() {
#ifdef FOUNDRY_STACK_ASAN
  Record& r = *slots.current;
  if (r.told) {
    stacks.asanSwitching = true;
    __sanitizer_start_switch_fiber(nullptr, r.originBottom, r.originSize);
  }
#endif
}

}  // namespace detail

}  // namespace foundry::platform
