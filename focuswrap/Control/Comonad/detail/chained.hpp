// Control.Comonad: a deferred field whose chains of steps are computed in a loop, for the
// environment and store transformers; not to be included directly.
#pragma once

#include <cxxabi.h>

#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/memory/counted.hpp>
#include <platform/system/thread.hpp>

namespace foundry::control_comonad::detail {

// Raises ErrorCall "Control.Comonad: a value depends on itself".
[[noreturn]] void chainedLoop();

// A value of T that is given, or computed when first forced: a step applied to another such value
// (`then`), or a thunk (`later`). Forcing the last of a chain of steps of any length computes the
// chain from its first unforced link in a loop, in constant stack; each link is computed once, and
// drops its step and its predecessor once computed. A failure of a step is every later link's
// failure too, rethrown on every force. An asynchronous exception or a forced unwind that ends a
// step passes on to the thread computing it, and the links it had claimed and not computed go
// back to unforced, their steps kept, for the next force or a waiting thread to compute.
//
// A link whose computation forces that same link (through a knot the caller tied) would wait for
// itself: that force raises ErrorCall "Control.Comonad: a value depends on itself" instead, which
// becomes the link's failure unless the computation catches it (then the link's value is what the
// computation returns); the links that force claimed go back to unforced.
//
// Thread-safety: any number of threads may force values of one chain; each link is computed by one
// of them, the others wait for it.
template <class T>
class Chained {
 public:
  // A given value: held in place when it is small and trivially copied, else in a node that every
  // copy shares (a structure of many positions carries one environment or position).
  Chained(T value) {  // NOLINT: a given value
    if constexpr (kInPlace) {
      ready_.emplace(std::move(value));
    } else {
      node_ = platform::makeCounted<Ready>(std::move(value));
    }
  }

  // step applied to prev's value, when this value is first forced.
  template <class F>
  static Chained then(F step, const Chained& prev) {
    return Chained(platform::makeCounted<Step<F>>(std::move(step), prev.asNode()));
  }
  // f(), when this value is first forced.
  template <class F>
  static Chained later(F f) {
    return Chained(platform::makeCounted<Thunk<F>>(std::move(f)));
  }

  const T& force() const {
    if (!node_) return *ready_;
    const Node& n = *node_;
    if (!n.done.load(std::memory_order_acquire)) evaluate(&n);
    if (n.failure) std::rethrow_exception(n.failure);
    return *n.value;
  }

 private:
  static constexpr bool kInPlace = std::is_trivially_copyable_v<T> && sizeof(T) <= 16;

  struct Node : platform::Counted {
    // Computes value (or failure) from the predecessor, already computed, and drops what it held;
    // an interruption passes on, and the node keeps what it held.
    virtual void compute() const = 0;
    static constexpr int kIdle = 0, kRunning = 1, kDone = 2;
    mutable std::atomic<int> state{kIdle};
    mutable std::atomic<bool> done{false};
    // The thread that claimed the node, set right after the claim.
    mutable std::atomic<std::thread::id> owner{};
    mutable std::optional<T> value;
    mutable std::exception_ptr failure;
    // A step's predecessor; read only by the thread that has claimed the node.
    mutable platform::Ref<Node> prev;

    // Keeps what f() gives: its value, or its own failure. An asynchronous exception or a forced
    // unwind (a thread's exit or cancellation) is what happened to the thread, not to the value:
    // it passes on and the node stays as it was. A forced unwind is no C++ exception and has no
    // type, so it is told inside the catch-all (a handler of `abi::__forced_unwind` would bind
    // its reference to no object).
    template <class F>
    void keep(F&& f) const {
      try {
        value.emplace(std::forward<F>(f)());
      } catch (const platform::SomeAsyncException&) {
        throw;
      } catch (...) {
        if (abi::__cxa_current_exception_type() == nullptr) throw;
        failure = std::current_exception();
      }
    }

    void finish() const {
      done.store(true, std::memory_order_release);
      state.store(kDone, std::memory_order_release);
      state.notify_all();
    }
    // Unforced again: the thread that claimed it was interrupted, or gave it back uncomputed.
    void unclaim() const {
      owner.store(std::thread::id(), std::memory_order_relaxed);
      state.store(kIdle, std::memory_order_release);
      state.notify_all();
    }
    // Waits for the thread that claimed the node: true once it is computed, false when it went
    // back to unforced (to be claimed again).
    bool waitDone() const {
      int s = state.load(std::memory_order_acquire);
      // Only this thread writes its own id, before it computes: a thread that sees it here is
      // forcing a link inside that link's own computation.
      if (s == kRunning && owner.load(std::memory_order_relaxed) == std::this_thread::get_id())
        chainedLoop();
      while (s == kRunning) {
        state.wait(s, std::memory_order_acquire);
        s = state.load(std::memory_order_acquire);
      }
      return s == kDone;
    }
  };
  struct Ready : Node {
    explicit Ready(T v) {
      this->value.emplace(std::move(v));
      this->state.store(Node::kDone, std::memory_order_relaxed);
      this->done.store(true, std::memory_order_relaxed);
    }
    void compute() const override {}
  };
  template <class F>
  struct Step : Node {
    Step(F f, platform::Ref<Node> p) : step(std::move(f)) { this->prev = std::move(p); }
    void compute() const override {
      const Node& p = *this->prev;
      if (p.failure) {
        this->failure = p.failure;
      } else {
        this->keep([&]() -> decltype(auto) { return (*step)(*p.value); });
      }
      step.reset();
      this->prev.reset();
    }
    mutable std::optional<F> step;
  };
  template <class F>
  struct Thunk : Node {
    explicit Thunk(F f) : thunk(std::move(f)) {}
    void compute() const override {
      this->keep([&]() -> decltype(auto) { return (*thunk)(); });
      thunk.reset();
    }
    mutable std::optional<F> thunk;
  };

  explicit Chained(platform::Ref<Node> n) : node_(std::move(n)) {}

  platform::Ref<Node> asNode() const {
    if (node_) return node_;
    return platform::makeCounted<Ready>(*ready_);
  }

  // Claims the unforced links from n down, waits for a link another thread computes, then
  // computes the claimed ones from the deepest up.
  static void evaluate(const Node* n) {
    // The links this frame claimed. Each is remembered before it is claimed, so that no room to
    // remember it leaves it unclaimed.
    std::vector<const Node*> claimed;
    const Node* cur = n;
    try {
      while (cur != nullptr) {
        claimed.push_back(cur);
        int expected = Node::kIdle;
        if (!cur->state.compare_exchange_strong(expected, Node::kRunning, std::memory_order_acquire)) {
          claimed.pop_back();
          if (cur->waitDone()) break;
          continue;  // its thread was interrupted: claim it here
        }
        cur->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        const Node* p = cur->prev.get();
        cur = (p != nullptr && !p->done.load(std::memory_order_acquire)) ? p : nullptr;
      }
    } catch (...) {
      // A link down the chain is one this thread is computing further out (the value depends on
      // itself), or no room to remember the next link. Nothing was computed: the links claimed
      // here go back to unforced, so that none waits forever and the next force computes them,
      // and the failure passes on to the caller, whose computation it fails unless it catches
      // it. A link this frame did not claim is not its to touch: the frame computing it
      // finishes it.
      for (const Node* c : claimed) c->unclaim();
      throw;
    }
    for (std::size_t k = claimed.size(); k-- > 0;) {
      try {
        claimed[k]->compute();
      } catch (...) {  // an interruption: this link and the later ones of the chain stay unforced
        for (std::size_t j = 0; j <= k; ++j) claimed[j]->unclaim();
        throw;
      }
      claimed[k]->finish();
    }
  }

  std::optional<T> ready_;
  platform::Ref<Node> node_;
};

}  // namespace foundry::control_comonad::detail
