// The right fold whose function takes the fold of the rest as a `platform::Lazy<B>`, shared by
// every module of the library. Not to be included directly by users of the library.
//
// The rest is decoded only when f forces it. A function that forces the rest before it returns
// (`1 + rest.force()`) nests one force per character, so past `kShallowNesting` such forces
// running one inside another on a thread, a forced rest is worked out by a loop instead. Whether
// f forces the rest at a character cannot depend on the rest's value (f has not seen it), so the
// loop asks f at each character with a stand-in for the rest that gives the initial value (a
// call f must answer anyway, for an input that ends there) and notes whether it was forced:
//   1. From the forced position on, decode characters while f forces its stand-in, keeping them.
//   2. At the first character where f does not force it, f with the rest deferred (as a step
//      gives it) is that character's outcome; at the end of the input the initial value is;
//      at a failure of the input, that failure is.
//   3. Then f at each kept character, from the last one back, gets the outcome after it,
//      already computed, and its result (or failure) is the outcome before it.
// f is called twice at each character the loop keeps, the stand-in's result thrown away; the
// loop decodes exactly what one step per character would decode, and the stack stays constant.
#pragma once

#include <cxxabi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>

#include "Codec/Binary/detail/utf8.hpp"

namespace foundry::codec_binary_unibytes::detail {

// Forces of a fold's rest running on this thread, one inside another.
inline constinit thread_local int foldrNesting = 0;
// Nested forces that run one decoding step each; deeper ones run the loop.
inline constexpr int kShallowNesting = 32;

// Whether the failure being handled must pass on at once instead of waiting in a deferred
// value (an asynchronous exception). Call it inside a handler only.
[[nodiscard]] bool failurePassesOn() noexcept;

// A position in a buffer of bytes that `keep` holds alive, and the walk from it.
template <class Keep>
struct BufferWalk {
  struct Pos {
    Keep keep;
    const Word8* p;
    std::size_t size;
    std::size_t off;
  };
  explicit BufferWalk(Pos at) : pos(std::move(at)) {}
  // The next character, moving past its bytes; nothing at the end.
  std::optional<Char> next() {
    if (pos.off >= pos.size) return std::nullopt;
    Decoded d = stepIn(pos.p, pos.size, pos.off);
    pos.off += static_cast<std::size_t>(d.n);
    return d.c;
  }
  [[nodiscard]] Pos rest() const { return pos; }
  Pos pos;
};

// f(c1, f(c2, ... f(cn, z))) over the characters a Walk yields: `Walk(pos)` starts one, `next()`
// gives the next character (nothing at the end) and `rest()` the position after those given.
template <class Walk, class F, class B>
class LazyFoldr {
 public:
  using Pos = typename Walk::Pos;

  static B fold(F f, B z, Pos start) {
    auto s = std::make_shared<Shared>(Shared{std::move(f), std::move(z)});
    return step(s, std::move(start));
  }

 private:
  struct Shared {
    F f;
    B z;
  };
  using SharedRef = std::shared_ptr<Shared>;
  using Cell = platform::Lazy<B>;
  struct Nesting {
    Nesting() : depth(++foldrNesting) {}
    ~Nesting() { --foldrNesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    int depth;
  };

  // The fold from p, computed when forced.
  static Cell restAt(const SharedRef& s, Pos p) {
    return Cell([s, p = std::move(p)]() -> B {
      Nesting in;
      return in.depth > kShallowNesting ? loop(s, p) : step(s, p);
    });
  }

  // One character, the rest deferred.
  static B step(const SharedRef& s, const Pos& p) {
    Walk w(p);
    std::optional<Char> c = w.next();
    if (!c) return s->z;
    return s->f(*c, restAt(s, w.rest()));
  }

  // A computed value, handed over as a value not yet forced.
  static Cell valueCell(B v) {
    return Cell([v = std::move(v)]() mutable -> B { return std::move(v); });
  }
  static Cell failed() {
    return Cell([e = std::current_exception()]() -> B { std::rethrow_exception(e); });
  }

  // Whether f at c forces the rest: asked with a stand-in giving the initial value, whose
  // force records the question's number.
  using Seen = std::shared_ptr<std::atomic<std::uint64_t>>;
  static bool forces(const SharedRef& s, Char c, const Seen& seen, std::uint64_t question) {
    Cell standIn([s, seen, question]() -> B {
      seen->store(question, std::memory_order_relaxed);
      return s->z;
    });
    try {
      (void)s->f(c, standIn);
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (...) {
      if (failurePassesOn()) throw;
    }
    return seen->load(std::memory_order_relaxed) == question;
  }

  // f at c with the rest `tail`: its value or its failure.
  static Cell outcome(const SharedRef& s, Char c, const Cell& tail) {
    try {
      return valueCell(s->f(c, tail));
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (...) {
      if (failurePassesOn()) throw;
      return failed();
    }
  }

  static B loop(const SharedRef& s, const Pos& from) {
    auto seen = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::vector<Char> kept;
    Walk w(from);
    std::optional<Cell> after;
    while (!after) {
      std::optional<Char> c;
      try {
        c = w.next();
      } catch (const abi::__forced_unwind&) {
        throw;
      } catch (...) {
        if (kept.empty() || failurePassesOn()) throw;
        after.emplace(failed());
        break;
      }
      if (!c) {
        if (kept.empty()) return s->z;
        after.emplace(valueCell(s->z));
      } else if (forces(s, *c, seen, kept.size() + 1)) {
        kept.push_back(*c);
      } else if (kept.empty()) {
        return s->f(*c, restAt(s, w.rest()));
      } else {
        after.emplace(outcome(s, *c, restAt(s, w.rest())));
      }
    }
    for (std::size_t i = kept.size(); --i > 0;) after.emplace(outcome(s, kept[i], *after));
    return s->f(kept[0], *after);
  }
};

// The fold over a walk from `start`, f kept once for every step.
template <class Walk, class F, class B>
B lazyFoldr(F&& f, B z, typename Walk::Pos start) {
  return LazyFoldr<Walk, std::decay_t<F>, B>::fold(std::forward<F>(f), std::move(z),
                                                   std::move(start));
}

}  // namespace foundry::codec_binary_unibytes::detail
