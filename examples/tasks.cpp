// Asynchronous tasks: three "slow" computations fetched concurrently, a computation raced
// against a timeout, and a task cancelled, its outcome shown.
#include <cstdio>
#include <string>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/system/thread.hpp>

#include "Control/Concurrent/Async.hpp"

namespace foundry {
namespace ca = control_concurrent_async;
using platform::Int;

// A computation that takes a while: the sum 1 + ... + n, after a delay of n milliseconds.
Int slowSum(Int n) {
  platform::threadDelay(n * 1000);
  return n * (n + 1) / 2;
}
}  // namespace foundry

int main() {
  using namespace foundry;
  // Three computations at once; the results come back in their places.
  std::vector<Int> sums = ca::mapConcurrently(slowSum, std::vector<Int>{30, 10, 20});
  std::printf("sums: %s\n", platform::utf8(platform::show(sums)).c_str());

  // A computation against a timeout of 50 ms: whichever finishes first wins, the other is
  // cancelled.
  auto timeout = [] { platform::threadDelay(50'000); };
  for (Int n : {Int{5}, Int{500}}) {
    platform::Either<Int, platform::Unit> r = ca::race([n] { return slowSum(n); }, timeout);
    if (r.isLeft())
      std::printf("slowSum %lld: %lld\n", static_cast<long long>(n), static_cast<long long>(r.fromLeft()));
    else
      std::printf("slowSum %lld: timed out\n", static_cast<long long>(n));
  }

  // A task cancelled while it runs: its outcome is the cancellation, which `wait` raises again.
  ca::Async<Int> task = ca::async([] { return slowSum(10'000); });
  ca::cancel(task);
  ca::Outcome<Int> outcome = ca::waitCatch(task);
  std::printf("cancelled task: %s\n", platform::utf8(outcome.fromLeft().show()).c_str());
  try {
    ca::wait(task);
  } catch (const ca::AsyncCancelled& e) {
    std::printf("wait raised: %s\n", platform::utf8(e.show()).c_str());
  }
  return 0;
}
