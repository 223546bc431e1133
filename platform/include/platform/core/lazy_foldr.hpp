// platform/core/lazy_foldr.hpp
//
// The right fold whose function takes the fold of the rest deferred: f(x1, f(x2, ... f(xn, z)))
// over the items a walk yields, f given the rest as a `Lazy<B>` that is computed only if f forces
// it. Every container's lazy right fold runs here, in constant stack.
//
//   namespace platform = foundry::platform;
//   struct Upto {
//     int n = 0;
//     std::optional<int> next() { return n < 4 ? std::optional<int>(n++) : std::nullopt; }
//   };
//   auto sum = [](int x, const platform::Lazy<int>& r) { return x + r.force(); };
//   platform::lazyFoldr(Upto{}, sum, 0);                             // 6
//   auto toOne = [](int x, const platform::Lazy<int>& r) { return x == 1 ? x : r.force(); };
//   platform::lazyFoldr(Upto{}, toOne, 0);                           // 1, the walk read up to 1
//
// The walk: `std::optional<Item> next()` gives the next item and moves past it, nothing at the
// end; a failure it raises is the failure of the rest that was reading (kept in it, raised on
// every force). Items stay valid once the walk has moved on (an index, a pointer into what the
// walk holds alive, a copy). The fold keeps one walk and never copies it: a rest that reads the
// walk is made only once the items before it are read, and at most one such rest is unforced at
// a time, so the walk is exactly at that rest's position whenever it is forced. A walk may give
// `replayer()`, an object whose `call(step, item, rest)` stands for `step(item, rest)` once the
// walk has moved past the item (a tree's walk, whose items share one path).
//
// Stack: a force of a rest nests inside the step that forced it. Up to `kShallowLazyFoldr`
// forces nested on a thread, a rest is one step; deeper, a loop works the rest out. Whether f
// forces its rest cannot depend on the rest's value (f has not seen it), so the loop asks f at
// each item with a stand-in rest that gives z and looks whether it was forced:
//   1. From the forced position on, read items while f forces its stand-in, keeping them.
//   2. At the first item where f forces nothing, its answer is that item's outcome when it did
//      not keep the stand-in either (f would have answered so with any rest); otherwise f is
//      called again there with the rest deferred. At the end of the walk z is the outcome; a
//      failure of the walk, or of f, is one.
//   3. Then f at each kept item, from the last one back, gets the outcome after it, already
//      computed, and its result (or failure) is the outcome before it.
// So f is called once at every item where it forces nothing and twice at each item the loop
// keeps (the stand-in's answer thrown away), and never past the item where it stops: the walk
// reads no further than one step per item would, so an endless walk ends where f stops.
//
// Thread-safety: a rest may be forced on any thread (`Lazy`); the walk is read by one force at a
// time. Failures of f and of the walk are kept in the deferred values; an asynchronous exception
// (`SomeAsyncException`) and a forced unwind pass on at once.
#pragma once

#include <cxxabi.h>

#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
// Forces of lazy right folds' rests running on this thread, one inside another.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local int lazyFoldrNesting;
// Whether the failure being handled must pass on at once (an asynchronous exception) instead of
// being kept in a deferred value. Call it inside a handler only.
[[nodiscard]] bool failurePassesOn() noexcept;
// What a stand-in without a value raises when forced (a fold whose steps end it, with no z and
// a result without a default value); never seen outside the fold.
struct LazyFoldrStandIn {};
}  // namespace detail

// Forces nested on a thread that run one step each; deeper ones run the loop.
inline constexpr int kShallowLazyFoldr = 32;

namespace detail {

template <class Walk>
concept WalkReplays = requires(Walk& w) { w.replayer(); };

template <class B, class Walk, class Step>
class LazyFoldr {
 public:
  using Item = typename decltype(std::declval<Walk&>().next())::value_type;
  using Cell = Lazy<B>;

  // z nothing: the steps end the fold (the walk's last item's step never forces its rest, or
  // the walk is endless); reaching the end is then a fault of the caller.
  static B fold(Walk w, Step s, std::optional<B> z) {
    return step(makeCounted<State>(std::move(w), std::move(s), std::move(z)));
  }

 private:
  struct State : Counted {
    State(Walk w, Step s, std::optional<B> e)
        : walk(std::move(w)), step(std::move(s)), z(std::move(e)) {}
    mutable Walk walk;
    mutable Step step;
    std::optional<B> z;
  };
  using StateRef = Ref<State>;
  // Marks a question's stand-in: unique again once nobody holds the stand-in.
  struct Token : Counted {};
  struct Nesting {
    Nesting() : depth(++lazyFoldrNesting) {}
    ~Nesting() { --lazyFoldrNesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    int depth;
  };
  struct Direct {
    B call(Step& s, const Item& it, const Cell& rest) { return s(it, rest); }
  };

  static const B& end(const State& s) {
    if (!s.z)
      FOUNDRY_UNREACHABLE("a lazy right fold without an end value reached the end of its walk");
    return *s.z;
  }
  static B standInValue(const State& s) {
    if (s.z) return *s.z;
    if constexpr (std::is_default_constructible_v<B>) {
      return B{};
    } else {
      throw LazyFoldrStandIn{};
    }
  }

  // The fold from the walk's position, computed when forced. The fold's state is held by the
  // rests that read the walk: each hands its reference on to the rest it makes (at most one
  // such rest is unforced at a time), so a step costs no count of the state.
  static Cell restAt(StateRef s) {
    return Cell([s = std::move(s)]() mutable -> B {
      Nesting in;
      if (in.depth > kShallowLazyFoldr) return loop(s);
      return step(std::move(s));
    });
  }
  // One item, the rest deferred; the rest made takes over s, and keeps the state alive while
  // the step runs.
  static B step(StateRef s) {
    const State* st = s.get();
    std::optional<Item> it = st->walk.next();
    if (!it) return end(*st);
    return st->step(*it, restAt(std::move(s)));
  }

  // The outcome at an item the loop has worked out: a value or a failure, handed to the step
  // before it as a computed rest.
  struct Outcome {
    std::optional<Cell> cell;
    std::exception_ptr failure;
    void value(B v) {
      cell.emplace(Cell::ready(std::move(v)));
      failure = nullptr;
    }
    // Called inside a handler. A failure passed on from the rest keeps the rest's cell.
    void fail() {
      std::exception_ptr e = std::current_exception();
      if (cell && e == failure) return;
      failure = std::move(e);
      cell.emplace([e = failure]() -> B { std::rethrow_exception(e); });
    }
    template <class Call>
    void of(Call&& call) {
      try {
        value(call());
      } catch (const abi::__forced_unwind&) {
        throw;
      } catch (...) {
        if (failurePassesOn()) throw;
        fail();
      }
    }
  };

  enum class Answer { Forced, Given, KeptRest };
  // f at it, asked with a stand-in rest: whether it forced it; else, when nobody holds the
  // stand-in any more, its outcome (`Given`), which is then the outcome with any rest.
  static Answer ask(const StateRef& s, const Item& it, Ref<Token>& token, Outcome& out) {
    if (!token->unique()) token = makeCounted<Token>();
    std::optional<Cell> standIn(std::in_place, [s, t = token]() -> B { return standInValue(*s); });
    out.of([&] { return s->step(it, *standIn); });
    if (standIn->isEvaluated()) return Answer::Forced;
    standIn.reset();
    return token->unique() ? Answer::Given : Answer::KeptRest;
  }

  [[gnu::noinline]] static B loop(const StateRef& s) {
    std::vector<Item> kept;
    Outcome after;
    Ref<Token> token = makeCounted<Token>();
    for (;;) {
      std::optional<Item> it;
      try {
        it = s->walk.next();
      } catch (const abi::__forced_unwind&) {
        throw;
      } catch (...) {
        if (kept.empty() || failurePassesOn()) throw;
        after.fail();
        break;
      }
      if (!it) {
        if (kept.empty()) return end(*s);
        after.value(end(*s));
        break;
      }
      Outcome answer;
      Answer a = ask(s, *it, token, answer);
      if (a == Answer::Forced) {
        kept.push_back(std::move(*it));
        continue;
      }
      if (a == Answer::KeptRest) {
        if (kept.empty()) return s->step(*it, restAt(s));
        after.of([&] { return s->step(*it, restAt(s)); });
      } else {
        if (kept.empty()) return answer.cell->force();
        after = std::move(answer);
      }
      break;
    }
    auto r = [&] {
      if constexpr (WalkReplays<Walk>) {
        return s->walk.replayer();
      } else {
        return Direct{};
      }
    }();
    for (std::size_t i = kept.size(); --i > 0;)
      after.of([&] { return r.call(s->step, kept[i], *after.cell); });
    return r.call(s->step, kept[0], *after.cell);
  }
};

}  // namespace detail

// The walk over the positions 0 to n - 1 (without n, endless): an indexed container's fold reads
// its element at the position in its step.
struct IndexWalk {
  std::size_t n = static_cast<std::size_t>(-1);
  std::size_t i = 0;
  std::optional<std::size_t> next() {
    if (i >= n) return std::nullopt;
    return i++;
  }
};

// f(x1, f(x2, ... f(xn, z))) over the items `walk.next()` yields, f(item, rest) given the fold
// of the later items as a `Lazy<B>` (see above).
template <class B, class Walk, class Step>
[[nodiscard]] B lazyFoldr(Walk walk, Step step, B z) {
  return detail::LazyFoldr<B, Walk, Step>::fold(std::move(walk), std::move(step),
                                                std::optional<B>(std::move(z)));
}
// The same for a fold whose steps end it: the step at the walk's last item never forces its
// rest, or the walk is endless (a right fold over a non-empty structure whose last element has
// a step of its own). A stand-in gives B's default value (or, without one, raises a failure of
// the fold's own that the step sees if it forces it).
template <class B, class Walk, class Step>
[[nodiscard]] B lazyFoldrToEnd(Walk walk, Step step) {
  return detail::LazyFoldr<B, Walk, Step>::fold(std::move(walk), std::move(step), std::nullopt);
}

}  // namespace foundry::platform
