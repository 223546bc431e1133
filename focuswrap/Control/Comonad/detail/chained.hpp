// Control.Comonad: a deferred field whose chains of steps are computed in a loop, for the
// environment and store transformers; not to be included directly.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/memo.hpp>
#include <platform/core/stack.hpp>
#include <platform/memory/counted.hpp>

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
// The links are memo cells of the platform's protocol (platform/core/memo.hpp): a step or thunk
// runs on the growing stack, so values whose computations force other chains (the combined
// environments of `EnvT`, the combined positions of `StoreT`) nest as deeply as they are built, on
// any thread; the forced link, and the chain below it, live while they are computed and while the
// value is handed back, whatever the computation drops.
//
// Thread-safety: any number of threads may force values of one chain; each link is computed by one
// of them, the others wait for it. That wait is an interruptible point: an asynchronous exception
// thrown to a waiting thread (unless it is masked uninterruptibly) ends its wait, gives back the
// links that its force had claimed above the awaited one, and leaves the rest to the computing
// thread.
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
    if (n.state.load(std::memory_order_acquire) != Node::kDone) [[unlikely]]
      evaluate(&n);
    if (n.failure) std::rethrow_exception(n.failure);
    return *n.value;
  }

 private:
  static constexpr bool kInPlace = std::is_trivially_copyable_v<T> && sizeof(T) <= 16;

  struct Node : platform::Counted {
    // Computes value (or failure) from the predecessor, already computed, and drops what it held;
    // an interruption passes on, and the node keeps what it held.
    virtual void compute() const = 0;
    // And the running words of the threads computing it (platform/core/memo.hpp).
    static constexpr std::uint32_t kIdle = 0, kDone = 1;
    static_assert(kDone < platform::kLeastMemoRunningWord);
    mutable std::atomic<std::uint32_t> state{kIdle};
    mutable std::optional<T> value;
    mutable std::exception_ptr failure;
    // A step's predecessor; read only by the thread that has claimed the node.
    mutable platform::Ref<Node> prev;

    // Keeps what f() gives: its value, or its own failure. An asynchronous exception or a forced
    // unwind (a thread's exit or cancellation) is what happened to the thread, not to the value:
    // it passes on and the node stays as it was.
    template <class F>
    void keep(F&& f) const {
      try {
        value.emplace(std::forward<F>(f)());
      } catch (...) {
        if (platform::memoFailurePassesOn()) throw;
        failure = std::current_exception();
      }
    }

    // Computed, or unforced again (the thread that claimed it, `waited` marked, was interrupted or
    // gave it back uncomputed): waiters wake.
    void finish(std::uint32_t waited) const { platform::memoPublish(state, kDone, waited); }
    void unclaim(std::uint32_t waited) const { platform::memoPublish(state, kIdle, waited); }
    // Waits for the thread that claimed the node (its state `st`): true once it is computed,
    // false when it went back to unforced (to be claimed again). A wait is an interruptible point.
    bool waitDone(std::uint32_t st) const {
      // A node running under this thread's own word: this thread is forcing a link inside that
      // link's own computation.
      if (platform::memoRunningHere(st)) chainedLoop();
      while (st >= platform::kLeastMemoRunningWord) {
        platform::memoAwait(state, platform::memoUnmarked(st), platform::memoMarked(st));
        st = state.load(std::memory_order_acquire);
      }
      return st == kDone;
    }
  };
  struct Ready : Node {
    explicit Ready(T v) {
      this->value.emplace(std::move(v));
      this->state.store(Node::kDone, std::memory_order_relaxed);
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

  // The links a force claimed, from the forced one down: the first in place (a link whose
  // predecessor is computed, as in a nesting of values that force one another, claims that one
  // alone), the others in a vector.
  struct Claimed {
    const Node* first = nullptr;
    std::vector<const Node*> more;
    [[nodiscard]] std::size_t size() const noexcept { return first == nullptr ? 0 : 1 + more.size(); }
    const Node* operator[](std::size_t k) const noexcept { return k == 0 ? first : more[k - 1]; }
    // Makes room for one more before it is claimed, so that no room to remember it leaves it claimed.
    void reserveOne() {
      if (first != nullptr && more.size() == more.capacity()) more.reserve(2 * more.size() + 8);
    }
    void push(const Node* n) {
      if (first == nullptr) {
        first = n;
      } else {
        more.push_back(n);
      }
    }
  };

  // Claims the unforced links from n down, waits for a link another thread computes, then
  // computes the claimed ones from the deepest up, each on the growing stack (a step that forces
  // another chain nests there).
  static void evaluate(const Node* n) {
    // The chain hangs from n: it lives while it is computed and while n's value is handed back,
    // whatever the steps drop.
    const platform::MemoComputing held(*n);
    const std::uint32_t running = platform::memoRunningWord();
    const std::uint32_t waited = platform::memoMarked(running);
    Claimed claimed;
    const Node* cur = n;
    try {
      while (cur != nullptr) {
        claimed.reserveOne();
        std::uint32_t st = Node::kIdle;
        if (!cur->state.compare_exchange_strong(st, running, std::memory_order_acquire)) {
          if (st == Node::kDone || cur->waitDone(st)) break;
          continue;  // its thread was interrupted: claim it here
        }
        claimed.push(cur);
        const Node* p = cur->prev.get();
        cur = (p != nullptr && p->state.load(std::memory_order_acquire) != Node::kDone) ? p : nullptr;
      }
    } catch (...) {
      // A link down the chain is one this thread is computing further out (the value depends on
      // itself), no room to remember the next link, or an interruption of the wait. Nothing was
      // computed: the links claimed here go back to unforced, so that none waits forever and the
      // next force computes them, and the failure passes on to the caller, whose computation it
      // fails unless it catches it. A link this frame did not claim is not its to touch: the
      // frame computing it finishes it.
      for (std::size_t k = 0; k < claimed.size(); ++k) claimed[k]->unclaim(waited);
      throw;
    }
    for (std::size_t k = claimed.size(); k-- > 0;) {
      const Node* c = claimed[k];
      try {
        platform::growStack([c] { c->compute(); });
      } catch (...) {  // an interruption: this link and the later ones of the chain stay unforced
        for (std::size_t j = 0; j <= k; ++j) claimed[j]->unclaim(waited);
        throw;
      }
      c->finish(waited);
      held.settle();  // the nodes kept for the link's step go: it has read them
    }
  }

  std::optional<T> ready_;
  platform::Ref<Node> node_;
};

}  // namespace foundry::control_comonad::detail
