// Every transformer over every inner computation runs chains of 10^6 binds (recursive, left-nested
// and right-nested) on a 256 KiB stack: each step is the innermost `pure` lifted through every
// layer, so each layer's bind meets an inner computation at every step.
#include <gtest/gtest.h>

#include <string>

#include "stack_depth.hpp"
#include "transformer_probe.hpp"

namespace p = platform;
using p::Int;

namespace {

constexpr Int kSteps = 1000000;

template <class K>
p::Of<K, Int> countDown(Int n, Int acc) {
  if (n == 0) return p::pure<K>(acc);
  return p::bind(probe::lifted<K>(n), [acc](Int x) { return countDown<K>(x - 1, acc + 1); });
}
template <class K>
p::Of<K, Int> leftNested(Int n) {
  p::Of<K, Int> m = p::pure<K>(Int{0});
  for (Int i = 0; i < n; ++i) m = p::bind(m, [](Int x) { return probe::lifted<K>(x + 1); });
  return m;
}
template <class K>
p::Of<K, Int> rightNested(Int n) {
  p::Of<K, Int> chain = p::pure<K>(n);
  for (Int i = 0; i < n; ++i) chain = p::then(probe::lifted<K>(i), chain);
  return chain;
}

// The three chains over K, each built, run and released on the small stack.
template <class K>
void chains() {
  Int loop = 0, left = 0, right = 0, expected = -2;
  p::testing::onSmallStack([&] {
    expected = probe::valueOf(probe::observe(p::pure<K>(kSteps)));
    loop = probe::valueOf(probe::observe(countDown<K>(kSteps, 0)));
    left = probe::valueOf(probe::observe(leftNested<K>(kSteps)));
    right = probe::valueOf(probe::observe(rightNested<K>(kSteps)));
  });
  EXPECT_EQ(loop, expected);
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, expected);
}

// T over every inner computation: the base computations and every transformer over Identity.
template <template <class> class T>
void overEveryInner() {
  using I = p::IdentityK;
  struct Case {
    const char* inner;
    void (*run)();
  };
  const Case cases[] = {
      {"Identity", chains<T<I>>},
      {"IO", chains<T<p::IOK>>},
      {"Maybe", chains<T<p::MaybeK>>},
      {"Either", chains<T<p::EitherK<p::String>>>},
      {"StateT", chains<T<probe::StateOn<I>>>},
      {"StrictStateT", chains<T<probe::StrictStateOn<I>>>},
      {"ReaderT", chains<T<probe::ReaderOn<I>>>},
      {"WriterT", chains<T<probe::WriterOn<I>>>},
      {"StrictWriterT", chains<T<probe::StrictWriterOn<I>>>},
      {"CPSWriterT", chains<T<probe::CPSWriterOn<I>>>},
      {"RWST", chains<T<probe::RWSOn<I>>>},
      {"StrictRWST", chains<T<probe::StrictRWSOn<I>>>},
      {"CPSRWST", chains<T<probe::CPSRWSOn<I>>>},
      {"ExceptT", chains<T<probe::ExceptOn<I>>>},
      {"MaybeT", chains<T<probe::MaybeOn<I>>>},
      {"IdentityT", chains<T<probe::IdentityOn<I>>>},
      {"AccumT", chains<T<probe::AccumOn<I>>>},
      {"SelectT", chains<T<probe::SelectOn<I>>>},
      {"ContT", chains<T<probe::ContOn<I>>>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("over ") + c.inner);
    c.run();
  }
}

}  // namespace

#ifndef FOUNDRY_STACK_FORM
TEST(StackDepth, StateTOverEveryInner) { overEveryInner<probe::StateOn>(); }
#else
TEST(StackDepth, OverEveryInner) { overEveryInner<probe::FOUNDRY_STACK_FORM>(); }
#endif
