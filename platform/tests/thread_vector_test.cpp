// Deferred vector elements examined from several threads at once: each is computed once, by one
// thread, while the others wait for it, and every thread sees the computed value or failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/data/vector.hpp>

namespace thread_vector_test {

using platform::Int;

TEST(ThreadVector, EachDeferredElementIsComputedOnce) {
  std::atomic<int> calls{0};
  auto v = platform::Vector<Int>::generate(256, [&calls](Int i) {
    ++calls;
    return i + 1;
  });
  std::atomic<Int> total{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([&, t] {
      Int s = 0;
      // Different threads start at different places, so they meet on each other's elements.
      for (Int k = 0; k < v.size(); ++k) s += v[(k + t * 32) % v.size()];
      total += s;
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(calls.load(), 256);
  EXPECT_EQ(total.load(), 8 * (256 * 257 / 2));
}

TEST(ThreadVector, WaitersSeeTheComputedValueOrFailure) {
  std::atomic<int> calls{0};
  auto v = platform::Vector<Int>::generate(2, [&calls](Int i) -> Int {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // long enough for others to wait
    if (i == 1) platform::error(U"no element 1");
    return 7;
  });
  std::atomic<int> sevens{0}, failures{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 6; ++t)
    ts.emplace_back([&] {
      if (v[0] == 7) ++sevens;
      try {
        (void)v[1];
      } catch (const platform::ErrorCall&) {
        ++failures;
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(sevens.load(), 6);
  EXPECT_EQ(failures.load(), 6);
}

}  // namespace thread_vector_test
