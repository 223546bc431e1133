// Long chains of binds through an effect interface, run on a 256 KiB stack: a loop that calls
// itself through `bind` and a left-nested chain, each step one use of the interface (`op<K>(x)`
// gives x + 1 through it), over the stacks of the interface's form table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "stack_depth.hpp"
#include "transformer_probe.hpp"

namespace foundry::chains {

namespace p = platform;
using p::Int;

// Under the sanitizers the chains are a tenth as long, which still overflows the small stack if a
// bind nests any frame (each of theirs is larger).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr Int kSteps = 20000;
#else
inline constexpr Int kSteps = 200000;
#endif

template <class K, class Op>
p::Of<K, Int> loop(Int n, Int x, Op op) {
  if (n == 0) return p::pure<K>(x);
  return p::bind(op(x), [n, op](Int y) { return loop<K>(n - 1, y, op); });
}
template <class K, class Op>
p::Of<K, Int> leftNested(Int n, Op op) {
  p::Of<K, Int> m = p::pure<K>(Int{0});
  for (Int i = 0; i < n; ++i) m = p::bind(m, op);
  return m;
}

// Both chains over K, each built, run and released on the small stack: each gives what
// `pure(kSteps)` gives.
template <class K, class Op>
void run(Op op) {
  Int looped = 0, left = 0, expected = -2;
  p::testing::onSmallStack([&] {
    expected = probe::valueOf(probe::observe(p::pure<K>(kSteps)));
    looped = probe::valueOf(probe::observe(loop<K>(kSteps, 0, op)));
    left = probe::valueOf(probe::observe(leftNested<K>(kSteps, op)));
  });
  EXPECT_EQ(looped, expected);
  EXPECT_EQ(left, expected);
}

// The chains of the step `Op<K>{}` over K.
template <template <class> class Op, class K>
void with() {
  run<K>(Op<K>{});
}

// Runs every case, naming its stack in a failure.
struct Case {
  const char* stack;
  void (*run)();
};
inline void runAll(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("over ") + c.stack);
    c.run();
  }
}

}  // namespace foundry::chains
