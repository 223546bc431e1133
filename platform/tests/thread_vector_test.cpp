// Deferred vector elements examined from several threads at once: each is computed once, by one
// thread, while the others wait for it, and every thread sees the computed value or failure.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/lazy.hpp>

#include <platform/core/exception.hpp>
#include <platform/data/vector.hpp>

#include "chain_stacks.hpp"

namespace foundry::thread_vector_test {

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

// A computation that takes a little while without sleeping, so that threads meet inside it.
Int spinFor(std::chrono::microseconds d, Int x) {
  auto until = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < until) {
  }
  return x;
}

// Rounds of threads meeting on one fresh deferred value each: every waiter is woken (a lost
// wake-up hangs the test), the value is computed once a round, and values published meanwhile by
// a thread that waits on nothing are right. One thread waits on a slow value throughout, so
// publishing sees waiters elsewhere as well as none.
TEST(ThreadVector, EveryWaiterOfADeferredValueIsWoken) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  platform::Lazy<Int> slow([] { return spinFor(std::chrono::milliseconds(30), Int{5}); });
  std::thread slowWaiter([&slow] { EXPECT_EQ(slow.force(), 5); });
  std::vector<platform::Lazy<Int>> values;
  std::atomic<int> runs{0};
  for (int r = 0; r < kRounds; ++r)
    values.emplace_back([&runs, r] {
      ++runs;
      return spinFor(std::chrono::microseconds(20 + r % 7 * 10), Int{r});
    });
  std::barrier round(kThreads);
  std::vector<std::thread> ts;
  std::atomic<int> right{0};
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        round.arrive_and_wait();
        if (values[r].force() == r) ++right;
      }
    });
  for (int r = 0; r < 50; ++r) {
    platform::Lazy<Int> alone([r] { return Int{r} * 2; });
    EXPECT_EQ(alone.force(), r * 2);
  }
  for (auto& t : ts) t.join();
  slowWaiter.join();
  EXPECT_EQ(runs.load(), kRounds);
  EXPECT_EQ(right.load(), kThreads * kRounds);
}

// Threads reading a generated vector in the same order meet on most elements; each is computed
// once and every reader is woken.
TEST(ThreadVector, ReadersInStepAreAllWoken) {
  constexpr int kThreads = 4;
  constexpr Int kN = 2000;
  std::atomic<int> calls{0};
  auto v = platform::Vector<Int>::generate(kN, [&calls](Int i) {
    ++calls;
    return spinFor(std::chrono::microseconds(i % 3 == 0 ? 15 : 1), i);
  });
  std::atomic<Int> total{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&] {
      Int s = 0;
      for (Int k = 0; k < kN; ++k) s += v[k];
      total += s;
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(calls.load(), kN);
  EXPECT_EQ(total.load(), kThreads * (kN * (kN - 1) / 2));
}

// Threads released together read every slot of fresh generated vectors, forwards, backwards and
// by strides, so that they claim, compute and wait on the same slots at once; one slot in seven
// fails. Every slot is computed once, and every thread gets each value or the slot's failure.
void forceTogether(int threads, int rounds) {
  constexpr Int kN = 3000;
  for (int r = 0; r < rounds; ++r) {
    auto calls = std::make_unique<std::atomic<int>[]>(kN);
    auto v = platform::Vector<Int>::generate(kN, [&calls](Int i) -> Int {
      calls[static_cast<std::size_t>(i)].fetch_add(1, std::memory_order_relaxed);
      if (i % 7 == 3) platform::error(U"slot fails");
      return i * 5 + 1;
    });
    std::barrier start(threads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t)
      ts.emplace_back([&, t] {
        start.arrive_and_wait();
        Int stride = t % 3 == 2 ? 7 : 1;  // 7 is prime to kN: a stride of 7 visits every slot
        for (Int k = 0; k < kN; ++k) {
          Int i = t % 3 == 1 ? kN - 1 - k : (k * stride + t) % kN;
          try {
            if (v[i] != i * 5 + 1 || i % 7 == 3) ++wrong;
          } catch (const platform::ErrorCall&) {
            if (i % 7 != 3) ++wrong;
          }
        }
      });
    for (auto& t : ts) t.join();
    ASSERT_EQ(wrong.load(), 0) << "round " << r;
    for (Int i = 0; i < kN; ++i) ASSERT_EQ(calls[static_cast<std::size_t>(i)].load(), 1) << "slot " << i;
    for (Int i = 0; i < kN; ++i) ASSERT_TRUE(v.isEvaluated(i));
  }
}

TEST(ThreadVector, ThreadsForcingTheSameSlotsComputeEachOnce) { forceTogether(6, 20); }

// The same where the process-wide barrier is not at hand: publishers exchange the word and
// waiters pass full fences (the state every publisher and waiter takes when the system lacks the
// barrier, set here for the test's duration and restored after).
TEST(ThreadVector, ThreadsForcingTheSameSlotsWithoutTheProcessWideBarrier) {
  using platform::detail::asymmetricFences;
  using platform::detail::deferredWaiters;
  bool had = asymmetricFences.load();
  if (had) {
    deferredWaiters.fetch_add(1);  // publishers exchange from now on
    asymmetricFences.store(false);
  }
  forceTogether(6, 10);
  if (had) {
    asymmetricFences.store(true);
    deferredWaiters.fetch_sub(1);
  }
}

// A generated vector whose every element reads the one before: reading the last computes them
// all, each generator's call nested in the next one's, as deep as the vector is long, on any
// thread. The same through a mutable vector over the same slots.
TEST(ThreadVector, ElementsThatReadTheOneBeforeNestAsDeepAsTheVectorIsLong) {
  platform::testing::onChainStacks([](std::size_t depth) {
    const auto n = static_cast<Int>(depth);
    std::optional<platform::Vector<Int>> v;
    v = platform::Vector<Int>::generate(n,
                                        [&v](Int i) { return i == 0 ? Int{0} : (*v)[i - 1] + 1; });
    EXPECT_EQ((*v)[n - 1], n - 1);
    EXPECT_TRUE(v->isEvaluated(0));
    EXPECT_EQ((*v)[n / 2], n / 2);

    std::optional<platform::IOVector<Int>> m;
    m = platform::Vector<Int>::generate(n, [&m](Int i) {
          return i == 0 ? Int{7} : m->read(i - 1) + 1;
        }).unsafeThaw<platform::RealWorld>();
    EXPECT_EQ(m->read(n - 1), n + 6);
  });
}

// Elements that count how many of them live.
struct Live {
  explicit Live(Int x) : v(x) { count.fetch_add(1); }
  Live(const Live& o) : v(o.v) { count.fetch_add(1); }
  Live& operator=(const Live&) = delete;
  ~Live() { count.fetch_sub(1); }
  Int v;
  static inline std::atomic<int> count{0};
};

// Threads each holding a handle to one generated vector read one element each, and each element's
// generator drops its reader's handle, then waits for the others to have dropped theirs: the last
// one goes while every other thread's generator runs, on one of those threads. Each thread still
// gets its element (or its failure) and reads it; the block goes once the last of them has let it
// go.
TEST(ThreadVector, ABlockDroppedWhileThreadsComputeItsElementsLastsUntilTheyHaveThem) {
  constexpr int kThreads = 6;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::optional<platform::Vector<Live>>> handles(kThreads);
    std::barrier dropped(kThreads);
    {
      auto v = platform::Vector<Live>::generate(kThreads, [&handles, &dropped, round](Int i) {
        handles[static_cast<std::size_t>(i)].reset();  // the reading thread's own handle
        dropped.arrive_and_wait();
        spinFor(std::chrono::microseconds((i * 7 + round) % 5 * 20), 0);
        if (i == 0) platform::error(U"no element 0");
        return Live(i * 2);
      });
      for (auto& h : handles) h = v;
    }
    std::barrier start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
      ts.emplace_back([&, t] {
        start.arrive_and_wait();
        const platform::Vector<Live>& mine = *handles[static_cast<std::size_t>(t)];
        try {
          const Live& x = mine[t];
          spinFor(std::chrono::microseconds(30), 0);  // read after the others have ended
          if (x.v != t * 2 || t == 0) ++wrong;
        } catch (const platform::ErrorCall&) {
          if (t != 0) ++wrong;
        }
      });
    for (auto& t : ts) t.join();
    ASSERT_EQ(wrong.load(), 0) << "round " << round;
    ASSERT_EQ(Live::count.load(), 0)
        << "round " << round << ": the block outlived every thread that kept it";
  }
}

}  // namespace foundry::thread_vector_test
