// Chains of 10^6 binds of IO and the engine transformers run and are released on a 256 KiB
// stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/select.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>

#include "stack_depth.hpp"

namespace foundry::transformers_depth_test {

using platform::Either;
using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::IO;
using platform::IOK;
using platform::Maybe;
using platform::String;
using platform::Unit;
using platform::unit;
namespace p = platform;

using Log = std::vector<int>;

// ---- Constant stack depth ---------------------------------------------------------------------

namespace {

// At this length even one byte of stack per step would need nearly four times the 256 KiB
// available, so recursion per bind cannot pass unnoticed.
constexpr Int kSteps = 1000000;

// The next bind is made inside the continuation, so the chain grows while it runs and is never
// held whole. From (2, 0) it passes (1, 1) and (0, 2) and gives 2. n must not be negative, since
// only 0 ends the loop.
template <class K>
p::Of<K, Int> countDown(Int n, Int acc) {
  if (n == 0) return p::pure<K>(acc);
  return p::bind(p::pure<K>(n), [acc](Int x) { return countDown<K>(x - 1, acc + 1); });
}

template <class K>
p::Of<K, Int> leftNested(Int n) {
  p::Of<K, Int> m = p::pure<K>(Int{0});
  // Each pass puts the whole chain so far on the left of a new bind, so the outermost bind is the
  // last step and the run has to get past n binds to reach the first value.
  for (Int i = 0; i < n; ++i) m = p::bind(m, [](Int x) { return p::pure<K>(x + 1); });
  return m;
}

// s0 >> (s1 >> (s2 >> ... >> pure n)): built inside out, so the whole chain exists before it runs.
template <class K>
p::Of<K, Int> rightNested(Int n) {
  p::Of<K, Int> chain = p::pure<K>(n);
  // The values i are discarded by `then`, so the result is the innermost n, which arrives only if
  // the run gets to the end of the chain.
  for (Int i = 0; i < n; ++i) chain = p::then(p::pure<K>(i), chain);
  return chain;
}

}  // namespace

// The three chain shapes, then a count of real effects. Results are written to locals outside the
// lambda and compared after the small stack is done with.
TEST(StackDepth, IOChainsRunInConstantStack) {
  Int loop = 0, left = 0, right = 0, effects = 0;
  p::testing::onSmallStack([&] {
    // The last pair of parentheses runs the action, and it stands inside the lambda so that the
    // run happens on the small stack and not just the building.
    loop = countDown<IOK>(kSteps, 0)();
    left = leftNested<IOK>(kSteps)();
    right = rightNested<IOK>(kSteps)();
    IO<Int> m = p::pure<IOK>(Int{0});
    // Each pass puts one more counting action in front of the chain. The value stays 0 throughout,
    // so the counter is what proves that every action ran once.
    for (Int i = 0; i < kSteps; ++i) m = p::then(p::io([&effects] { ++effects; }), m);
    m();
  });
  EXPECT_EQ(loop, kSteps);
  EXPECT_EQ(left, kSteps);
  EXPECT_EQ(right, kSteps);
  EXPECT_EQ(effects, kSteps);
}

TEST(StackDepth, StateTChainsRunInConstantStack) {
  using S = p::StrictStateTK<Int, IdentityK>;
  using L = p::StateTK<Int, IOK>;
  std::pair<Int, Int> loop, left, overIO, readerLeft;
  Int right = 0, readerLoop = 0, readerRight = 0, readerLocals = 0;
  p::testing::onSmallStack([&] {
    // A std::function lets the lambda call itself. It is captured by reference, so it must outlive
    // the run of the computations it makes.
    std::function<p::StrictStateT<Int, IdentityK, Int>(Int)> tick = [&tick](Int n) {
      // The last step reads the state as its value, so both halves of the result must equal the
      // number of ticks.
      if (n == 0) return S::get();
      return p::bind(S::modify([](Int s) { return s + 1; }),
                     [&tick, n](Unit) { return tick(n - 1); });
    };
    loop = p::runIdentity(p::runStateT(tick(kSteps), 0));
    // Pure steps must leave the state alone, so the starting 7 is expected back beside the count.
    left = p::runIdentity(p::runStateT(leftNested<S>(kSteps), 7));
    right = p::runIdentity(p::evalStateT(rightNested<S>(kSteps), 0));
    p::StateT<Int, IOK, Int> m = L::get();
    for (Int i = 0; i < kSteps; ++i) {
      // Each round lifts an empty action and then adds 1 to the value and 2 to the state. The two
      // different increments tell the halves apart: (1000000, 2000000) at the end.
      m = p::bind(m, [](Int x) {
        return p::then(p::lift<p::StateTT<Int>>(p::io([] {})),
                       L::state([x](Int s) { return std::make_pair(x + 1, s + 2); }));
      });
    }
    overIO = p::runStateT(m, 0)();
    using R = p::ReaderTK<Int, S>;
    // Two engine layers at once: each tick reads the environment, 2, and adds it to the state
    // below, which gives 2 * kSteps.
    std::function<p::ReaderT<Int, S, Unit>(Int)> readerTick = [&readerTick](Int n) {
      if (n == 0) return p::pure<R>(unit);
      return p::bind(R::ask(), [&readerTick, n](Int r) {
        return p::then(p::lift<p::ReaderTT<Int>>(S::modify([r](Int s) { return s + r; })),
                       readerTick(n - 1));
      });
    };
    readerLoop = p::runIdentity(p::execStateT(p::runReaderT(readerTick(kSteps), 2), 0));
    readerLeft = p::runIdentity(p::runStateT(p::runReaderT(leftNested<R>(kSteps), 0), 1));
    readerRight = p::runIdentity(p::evalStateT(p::runReaderT(rightNested<R>(kSteps), 0), 0));
    p::ReaderT<Int, S, Int> locals = R::ask();
    // Each pass wraps one more `local` round the single `ask`, so the innermost read sees the
    // environment 0 raised by 1 a hundred thousand times.
    for (Int i = 0; i < kSteps / 10; ++i) locals = R::local([](Int r) { return r + 1; }, locals);
    // The value is that of the second run. It must start from the environment 0 again; if the
    // first run left its changes behind, it would read 200000 and not 100000.
    readerLocals = p::runIdentity(p::evalStateT(p::runReaderT(p::then(locals, locals), 0), 0));
  });
  EXPECT_EQ(readerLoop, 2 * kSteps);
  EXPECT_EQ(readerLeft, std::make_pair(kSteps, Int{1}));
  EXPECT_EQ(readerRight, kSteps);
  EXPECT_EQ(readerLocals, kSteps / 10);
  EXPECT_EQ(loop, std::make_pair(kSteps, kSteps));
  EXPECT_EQ(left, std::make_pair(kSteps, Int{7}));
  EXPECT_EQ(right, kSteps);
  EXPECT_EQ(overIO, std::make_pair(kSteps, 2 * kSteps));
}

// Continuation chains over Identity and over IO, including one that jumps at every step.
TEST(StackDepth, ContTChainsRunInConstantStack) {
  using C = p::ContTK<Int, IdentityK>;
  using CI = p::ContTK<Int, IOK>;
  Int loop = 0, left = 0, right = 0, jumps = 0, overIO = 0;
  p::testing::onSmallStack([&] {
    loop = p::runIdentity(p::evalContT(countDown<C>(kSteps, 0)));
    left = p::runIdentity(p::evalContT(leftNested<C>(kSteps)));
    right = p::runIdentity(p::evalContT(rightNested<C>(kSteps)));
    // A loop that escapes out of every step.
    std::function<p::ContT<Int, IdentityK, Int>(Int)> escaping = [&escaping](Int n) {
      if (n == 0) return p::pure<C>(Int{0});
      // The jump hands n to the bind, and the -1 after it is skipped. The map adds 1 after the
      // recursive part, so the maps pile up: n = 2 gives 0 + 1 + 1 = 2.
      return p::bind(
          C::callCC<Int>([n](auto k) { return p::then(k(n), p::pure<C>(Int{-1})); }),
          [&escaping](Int x) { return p::fmap([](Int y) { return y + 1; }, escaping(x - 1)); });
    };
    jumps = p::runIdentity(p::evalContT(escaping(kSteps / 10)));
    std::function<p::ContT<Int, IOK, Int>(Int)> lifted = [&lifted](Int n) {
      if (n == 0) return p::pure<CI>(Int{0});
      // Each step passes its number through an IO action, so the run alternates between the two
      // engines. Only the base value 0 comes back.
      return p::bind(p::lift<p::ContTT<Int>>(p::io([n] { return n; })),
                     [&lifted](Int x) { return lifted(x - 1); });
    };
    overIO = p::evalContT(lifted(kSteps))();
  });
  EXPECT_EQ(loop, kSteps);
  EXPECT_EQ(left, kSteps);
  EXPECT_EQ(right, kSteps);
  EXPECT_EQ(jumps, kSteps / 10);
  EXPECT_EQ(overIO, 0);
}

TEST(StackDepth, CPSWriterTChainsRunInConstantStack) {
  using W = p::CPSWriterTK<String, IdentityK>;
  String log;
  p::testing::onSmallStack([&] {
    p::CPSWriterT<String, IdentityK, Unit> m = p::pure<W>(unit);
    // The log text is empty, so the chain tests the binds and not the growth of a string. Any
    // character other than the final U"end" would show as a difference.
    for (Int i = 0; i < kSteps; ++i) m = p::then(m, W::tell(U""));
    log = p::runIdentity(p::execWriterT(p::then(m, W::tell(U"end"))));
  });
  EXPECT_EQ(log, U"end");
}

// None of these chains is run. Each block's closing brace destroys one while still on the small
// stack, where a release that recursed from node to node would overflow.
TEST(StackDepth, LongChainsAreReleasedInConstantStack) {
  p::testing::onSmallStack([] {
    {
      auto m = leftNested<IOK>(kSteps);
    }
    {
      auto m = leftNested<p::StateTK<Int, IdentityK>>(kSteps);
    }
    {
      auto m = leftNested<p::ContTK<Int, IdentityK>>(kSteps);
    }
    {
      // Two stacked layers, so a released node of the outer chain may own computations of the
      // inner one.
      auto m = leftNested<p::ReaderTK<Int, p::StrictStateTK<Int, IdentityK>>>(kSteps);
    }
    {
      // In the right-nested shape the long part hangs off the second operand of each `then`, so
      // the release goes down the other side.
      auto m = rightNested<IOK>(kSteps);
    }
    {
      auto m = rightNested<p::StrictStateTK<Int, IdentityK>>(kSteps);
    }
  });
  // Getting here is the result: a stack overflow would end the process before this line.
  SUCCEED();
}

}  // namespace foundry::transformers_depth_test
