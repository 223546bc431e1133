// The lazy monadic list over I/O computations: what each operation runs, and when.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <platform/control/io.hpp>

#include "System/Directory/Internal/Common/ListT.hpp"
#include "stack_depth.hpp"

namespace foundry::listt_test {

namespace c = system_directory_internal_common;
using platform::IO;
using platform::IOK;
using L = c::ListT<IOK, int>;

// A list whose steps log their runs: 1 and 2, then a step that raises.
L loggedThenFailing(std::vector<std::string>& log) {
  // The list is built from its end, because each step captures the rest of the list by value. The
  // log is captured by reference and must outlive every run of the list.
  L failing{IO<L::Step>([&log]() -> L::Step {
    log.push_back("fail");
    throw std::runtime_error("third step");
  })};
  L two{IO<L::Step>([&log, failing]() -> L::Step {
    log.push_back("2");
    return std::pair<int, L>(2, failing);
  })};
  return L{IO<L::Step>([&log, two]() -> L::Step {
    log.push_back("1");
    return std::pair<int, L>(1, two);
  })};
}

TEST(ListT, HeadRunsTheFirstStepOnly) {
  std::vector<std::string> log;
  L l = loggedThenFailing(log);
  EXPECT_TRUE(log.empty());  // building runs nothing
  // The first step returns its value paired with the rest of the list, and that rest is not run,
  // so "2" stays out of the log.
  EXPECT_EQ(c::listTHead(l)(), std::optional<int>(1));
  EXPECT_EQ(log, std::vector<std::string>{"1"});
  EXPECT_EQ(c::listTHead(c::emptyListT<IOK, int>())(), std::nullopt);
}

TEST(ListT, ToListRunsEveryStepInOrderAndPassesAFailureOn) {
  std::vector<std::string> log;
  L l = loggedThenFailing(log);
  // The failure surfaces as the exception itself, and the 1 and 2 gathered before it are lost; the
  // log shows that their steps did run.
  EXPECT_THROW(c::listTToList(l)(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "fail"}));
  EXPECT_EQ(c::listTToList(c::emptyListT<IOK, int>())(), std::vector<int>{});
  EXPECT_EQ(c::listTToList(c::listToListT<IOK>(std::vector<int>{4, 5, 6}))(), (std::vector<int>{4, 5, 6}));
}

TEST(ListT, EveryRunRunsTheEffectsAgain) {
  int runs = 0;
  L once = c::maybeToListT(IO<std::optional<int>>([&runs] {
    ++runs;
    return std::optional<int>(7);
  }));
  // Making the collecting computation runs nothing; each call of it does, which is why the counter
  // goes up by one per call.
  IO<std::vector<int>> all = c::listTToList(once);
  EXPECT_EQ(all(), std::vector<int>{7});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(all(), std::vector<int>{7});  // a fresh collection, not the first run's
  EXPECT_EQ(runs, 2);
  // An empty result gives an empty list, but the computation still has to run to find that out, so
  // the counter reaches 3.
  L none = c::maybeToListT(IO<std::optional<int>>([&runs] {
    ++runs;
    return std::optional<int>();
  }));
  EXPECT_EQ(c::listTToList(none)(), std::vector<int>{});
  EXPECT_EQ(runs, 3);
}

TEST(ListT, LiftJoinRunsItsComputationThenTheListsFirstStep) {
  std::vector<std::string> log;
  L joined = c::liftJoinListT(IO<L>([&log] {
    log.push_back("outer");
    return c::listToListT<IOK>(std::vector<int>{8, 9});
  }));
  EXPECT_TRUE(log.empty());
  // Getting the head needs the outer computation, which yields the inner list, and then that
  // list's first step.
  EXPECT_EQ(c::listTHead(joined)(), std::optional<int>(8));
  EXPECT_EQ(log, std::vector<std::string>{"outer"});
  EXPECT_EQ(c::listTToList(joined)(), (std::vector<int>{8, 9}));
  // The second run did not reuse the inner list from the first: "outer" was logged again.
  EXPECT_EQ(log.size(), 2u);
}

// A list of 10^5 steps collects on a small stack: the steps chain in the runtime's loop.
TEST(ListT, LongListsCollectInConstantStack) {
  std::vector<int> xs(100000);
  for (int i = 0; i < 100000; ++i) xs[static_cast<std::size_t>(i)] = i;
  L l = c::listToListT<IOK>(xs);
  std::vector<int> got;
  // A collector that recursed once per step would need 100000 nested frames here. The result goes
  // to a variable outside the call, so the comparison runs on the ordinary stack.
  platform::testing::onSmallStack([&] { got = c::listTToList(l)(); });
  EXPECT_EQ(got, xs);
}

}  // namespace foundry::listt_test
