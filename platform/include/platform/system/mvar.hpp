// platform/system/mvar.hpp
//
// Blocking cells. An `MVar<A>` is empty or holds one value; `takeMVar` empties it, waiting while
// it is empty, and `putMVar` fills it, waiting while it is full. Waiters are served first in,
// first out, each by a direct hand-over: a put gives its value to the oldest waiting reader(s)
// and taker, a take takes the oldest waiting putter's value. Every wait is an interruptible
// point (system/thread.hpp); a waiter interrupted before its hand-over leaves the queue, so the
// next waiter is served in its place, and one interrupted after it completes its operation and
// meets the exception at its next delivery point. A wait that no thread can ever end (a
// deadlock, system/thread.hpp) raises `BlockedIndefinitelyOnMVar`.
//
//   namespace platform = foundry::platform;
//   auto m = platform::newMVar(1);
//   platform::modifyMVar_(m, [](int x) { return x + 1; });
//   platform::takeMVar(m);                       // 2; m is empty now
//   platform::tryTakeMVar(m);                    // Nothing
//
// Thread-safety: every operation may be called from any thread; an `MVar` value is a shared
// handle (copies name the same cell).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform {

namespace detail::async {
// A queue of waiters, oldest first, linked through the waiters themselves (each lives on its
// thread's stack while it waits): queueing allocates nothing.
template <class W>
struct WaiterQueue {
  W* head = nullptr;
  W* tail = nullptr;
  [[nodiscard]] bool empty() const noexcept { return head == nullptr; }
  [[nodiscard]] std::size_t size() const noexcept {
    std::size_t n = 0;
    for (const W* w = head; w != nullptr; w = w->next) ++n;
    return n;
  }
  void push_back(W* w) noexcept {
    w->prev = tail;
    w->next = nullptr;
    if (tail != nullptr) tail->next = w;
    else head = w;
    tail = w;
  }
  // Takes w out (it is in the queue).
  void remove(W* w) noexcept {
    if (w->prev != nullptr) w->prev->next = w->next;
    else head = w->next;
    if (w->next != nullptr) w->next->prev = w->prev;
    else tail = w->prev;
    w->prev = w->next = nullptr;
  }
  W* pop_front() noexcept {
    W* w = head;
    if (w != nullptr) remove(w);
    return w;
  }
};
template <class A>
struct MVarCell {
  struct Waiter {
    ThreadRec* thread;
    bool done = false;
    std::optional<A>* slot = nullptr;  // takers and readers: where the value goes
    A* value = nullptr;                // putters: the value to put
    bool queued = false;
    Waiter* prev = nullptr;
    Waiter* next = nullptr;
  };
  std::optional<A> value;
  WaiterQueue<Waiter> takers, readers, putters;
};

// Unlocks the runtime lock on every exit of a scope that locked it.
struct Locked {
  Locked() { lock(); }
  ~Locked() {
    if (held) unlock();
  }
  bool held = true;
};
template <class W>
void dropWaiter(WaiterQueue<W>& q, W* w) {
  if (!w->queued) return;
  q.remove(w);
  w->queued = false;
}
}  // namespace detail::async

template <class A>
class MVar {
 public:
  using Cell = detail::async::MVarCell<A>;
  MVar() : cell_(std::make_shared<Cell>()) {}
  [[nodiscard]] const std::shared_ptr<Cell>& cell() const noexcept { return cell_; }
  friend bool operator==(const MVar& a, const MVar& b) noexcept { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<Cell> cell_;
};

template <class A>
[[nodiscard]] MVar<A> newEmptyMVar() {
  return MVar<A>();
}
template <class A>
[[nodiscard]] MVar<A> newMVar(A a) {
  MVar<A> m;
  m.cell()->value.emplace(std::move(a));
  return m;
}

namespace detail::async {
// The oldest waiter of q that may still be served (waiters the deadlock detector has told are
// passed by and leave the queue), taken off q; null when there is none.
template <class W>
W* nextWaiterLocked(WaiterQueue<W>& q) {
  while (W* w = q.pop_front()) {
    w->queued = false;
    if (!deadlockedLocked(*w->thread)) return w;
  }
  return nullptr;
}
// Fills the empty cell with v, handing it to the waiting readers and the oldest taker first.
template <class A>
void fillLocked(MVarCell<A>& c, A v) {
  while (auto* w = nextWaiterLocked(c.readers)) {
    w->slot->emplace(v);
    w->done = true;
    wakeLocked(*w->thread);
  }
  if (auto* w = nextWaiterLocked(c.takers)) {
    w->slot->emplace(std::move(v));
    w->done = true;
    wakeLocked(*w->thread);
    return;
  }
  c.value.emplace(std::move(v));
}
// Empties the full cell, refilling it from the oldest waiting putter.
template <class A>
A emptyLocked(MVarCell<A>& c) {
  A v = std::move(*c.value);
  c.value.reset();
  if (auto* w = nextWaiterLocked(c.putters)) {
    c.value.emplace(std::move(*w->value));
    w->done = true;
    wakeLocked(*w->thread);
  }
  return v;
}
// Waits in queue q of cell c as waiter w; on interruption before the hand-over, or when no
// thread can ever serve it, leaves q and raises.
template <class A>
void waitIn(Locked& l, WaiterQueue<typename MVarCell<A>::Waiter>& q,
            typename MVarCell<A>::Waiter& w) {
  q.push_back(&w);
  w.queued = true;
  WaitEnd end = waitLocked(*w.thread, &w.done, WaitOn::Cell);
  if (end == WaitEnd::Done) return;
  dropWaiter(q, &w);
  l.held = false;
  if (end == WaitEnd::Interrupted) raiseLocked(*w.thread);
  unlock();
  throw BlockedIndefinitelyOnMVar();
}
}  // namespace detail::async

// Empties m and gives its value, waiting while it is empty.
template <class A>
A takeMVar(const MVar<A>& m) {
  auto& me = detail::async::self();
  auto& c = *m.cell();
  detail::async::Locked l;
  if (c.value) return detail::async::emptyLocked(c);
  std::optional<A> got;
  typename MVar<A>::Cell::Waiter w{&me, false, &got, nullptr};
  detail::async::waitIn<A>(l, c.takers, w);
  return std::move(*got);
}
// Fills m with a, waiting while it is full.
template <class A>
void putMVar(const MVar<A>& m, A a) {
  auto& me = detail::async::self();
  auto& c = *m.cell();
  detail::async::Locked l;
  if (!c.value) {
    detail::async::fillLocked(c, std::move(a));
    return;
  }
  typename MVar<A>::Cell::Waiter w{&me, false, nullptr, &a};
  detail::async::waitIn<A>(l, c.putters, w);
}
// m's value, left in place, waiting while m is empty.
template <class A>
A readMVar(const MVar<A>& m) {
  auto& me = detail::async::self();
  auto& c = *m.cell();
  detail::async::Locked l;
  if (c.value) return *c.value;
  std::optional<A> got;
  typename MVar<A>::Cell::Waiter w{&me, false, &got, nullptr};
  detail::async::waitIn<A>(l, c.readers, w);
  return std::move(*got);
}
// `takeMVar` that does not wait: Nothing when m is empty.
template <class A>
Maybe<A> tryTakeMVar(const MVar<A>& m) {
  auto& c = *m.cell();
  detail::async::Locked l;
  if (!c.value) return std::nullopt;
  return detail::async::emptyLocked(c);
}
// `putMVar` that does not wait: false when m is full.
template <class A>
bool tryPutMVar(const MVar<A>& m, A a) {
  auto& c = *m.cell();
  detail::async::Locked l;
  if (c.value) return false;
  detail::async::fillLocked(c, std::move(a));
  return true;
}
template <class A>
Maybe<A> tryReadMVar(const MVar<A>& m) {
  auto& c = *m.cell();
  detail::async::Locked l;
  return c.value;
}
// Whether m is empty at this moment.
template <class A>
bool isEmptyMVar(const MVar<A>& m) {
  auto& c = *m.cell();
  detail::async::Locked l;
  return !c.value.has_value();
}

// Puts a in m in place of its value, which it gives; masked, so m is never left empty.
template <class A>
A swapMVar(const MVar<A>& m, A a) {
  return mask_([&] {
    A old = takeMVar(m);
    putMVar(m, std::move(a));
    return old;
  });
}

namespace detail::async {
// Takes m's value, runs body(value, restore) masked and puts `keep` back on failure.
template <class A, class F>
decltype(auto) withTaken(const MVar<A>& m, F body) {
  return mask([&](Restore restore) -> decltype(auto) {
    A a = takeMVar(m);
    try {
      return body(a, restore);
    } catch (...) {
      putMVar(m, std::move(a));
      throw;
    }
  });
}
}  // namespace detail::async

// f(value) with m's value taken for the duration and put back afterwards, also on failure.
template <class A, class F>
auto withMVar(const MVar<A>& m, F f) {
  return detail::async::withTaken(m, [&](const A& a, Restore restore) {
    auto r = restore([&] { return f(a); });
    putMVar(m, a);
    return r;
  });
}
// As `withMVar`, f running masked.
template <class A, class F>
auto withMVarMasked(const MVar<A>& m, F f) {
  return detail::async::withTaken(m, [&](const A& a, Restore) {
    auto r = f(a);
    putMVar(m, a);
    return r;
  });
}
// Replaces m's value a by f(a); on failure a is put back.
template <class A, class F>
void modifyMVar_(const MVar<A>& m, F f) {
  detail::async::withTaken(m, [&](const A& a, Restore restore) {
    A next = restore([&] { return f(a); });
    putMVar(m, std::move(next));
    return unit;
  });
}
// f(a) gives the pair (new value, result): the new value goes in m, the result is returned.
template <class A, class F>
auto modifyMVar(const MVar<A>& m, F f) {
  return detail::async::withTaken(m, [&](const A& a, Restore restore) {
    auto p = restore([&] { return f(a); });
    putMVar(m, std::move(p.first));
    return std::move(p.second);
  });
}
template <class A, class F>
void modifyMVarMasked_(const MVar<A>& m, F f) {
  detail::async::withTaken(m, [&](const A& a, Restore) {
    A next = f(a);
    putMVar(m, std::move(next));
    return unit;
  });
}
template <class A, class F>
auto modifyMVarMasked(const MVar<A>& m, F f) {
  return detail::async::withTaken(m, [&](const A& a, Restore) {
    auto p = f(a);
    putMVar(m, std::move(p.first));
    return std::move(p.second);
  });
}

}  // namespace foundry::platform
