// The deferred fields of the environment and store transformers (`detail::Chained`) as memo
// cells: links whose computations force other chains nest as deeply as they are built, on any
// thread (what holds across threads: thread_chained_test.cpp).
#include <gtest/gtest.h>

#include <platform/core/wrappers.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "stack_depth.hpp"

namespace foundry::chained_test {

namespace te = control_comonad_trans_env;
using platform::Int;

// Environments combined one after another (`*>` of `EnvT`): each combined environment's
// computation forces the one before, so asking for the last nests a computation a level, on the
// growing stack: as deep as the chain on the main thread, a tenth as deep on a 256 KiB task and on
// a 64 KiB thread.
TEST(EnvT, CombinedEnvironmentsNestAsDeepAsTheyAreBuilt) {
  using E = platform::Sum<Int>;
  auto run = [](Int n) {
    auto x = te::env(E{0}, 'c');
    for (Int k = 0; k < n; ++k) x = platform::then(x, te::env(E{1}, 'c'));
    return te::ask(x).getSum;
  };
  const auto deep = static_cast<Int>(platform::testing::deepNesting);
  EXPECT_EQ(run(deep), deep) << "the main thread";
  Int onThread = 0;
  platform::testing::onStackOf(64 * 1024, [&] { onThread = run(deep / 10); });
  EXPECT_EQ(onThread, deep / 10) << "a 64 KiB thread";
  platform::setForkStackSize(platform::smallStackSize);
  auto done = platform::newEmptyMVar<Int>();
  platform::forkIO([run, done, deep] { platform::putMVar(done, run(deep / 10)); });
  platform::setForkStackSize(0);
  EXPECT_EQ(platform::takeMVar(done), deep / 10) << "a 256 KiB task";
}

}  // namespace foundry::chained_test
