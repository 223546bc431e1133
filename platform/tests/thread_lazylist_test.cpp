// An endless list read from several threads at once: each position is computed once, by one
// thread, and every thread sees the value kept for it, or the producer's failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/lazylist.hpp>

#include "await_sleeping.hpp"

namespace foundry::thread_lazylist_test {

using platform::LazyList;

constexpr std::size_t kLast = 100'000;
constexpr int kThreads = 8;

std::string label(std::size_t i) { return "element " + std::to_string(i * 7); }

TEST(ThreadLazyList, ThreadsReadingOneEndlessListSeeOneValuePerPosition) {
  // Runs per position, of the producer and of the mapping over its list.
  auto runs = std::make_shared<std::vector<std::atomic<int>>>(kLast + 1);
  auto mapRuns = std::make_shared<std::vector<std::atomic<int>>>(kLast + 1);
  auto xs = LazyList<std::string>::generate([runs](std::size_t i) {
    if (i <= kLast) ++(*runs)[i];
    return label(i);
  });
  auto lengths = platform::mapLazyList(
      [mapRuns](const std::string& s) {
        std::size_t i = std::stoul(s.substr(8)) / 7;
        if (i <= kLast) ++(*mapRuns)[i];
        return s.size();
      },
      xs);
  std::latch start(kThreads);
  std::vector<std::size_t> wrong(kThreads, 0);
  std::vector<const std::string*> seenLast(kThreads, nullptr);
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      LazyList<std::string> mine = xs;  // copies share the elements
      start.arrive_and_wait();
      std::size_t bad = 0;
      // Half the threads read up from 0, half down from the last position; odd ones also read
      // the mapped list, which reads xs under its own lock.
      for (std::size_t k = 0; k <= kLast; ++k) {
        std::size_t i = t % 2 == 0 ? k : kLast - k;
        bad += mine[i] != label(i);
        if (t % 4 == 1) bad += lengths[i] != label(i).size();
      }
      for (std::size_t i = 0; i <= kLast; i += 997) bad += mine.drop(i)[0] != label(i);
      wrong[static_cast<std::size_t>(t)] = bad;
      seenLast[static_cast<std::size_t>(t)] = &mine[kLast];
    });
  for (auto& t : ts) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0u) << "thread " << t;
    EXPECT_EQ(seenLast[static_cast<std::size_t>(t)], &xs[kLast]) << "thread " << t;
  }
  std::size_t notOnce = 0;
  for (std::size_t i = 0; i <= kLast; ++i) notOnce += (*runs)[i] != 1 || (*mapRuns)[i] != 1;
  EXPECT_EQ(notOnce, 0u);
}

TEST(ThreadLazyList, EveryThreadSeesTheProducersFailure) {
  constexpr std::size_t kFail = 5'000;
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto xs = LazyList<std::size_t>::generate([runs](std::size_t i) {
    ++*runs;
    if (i == kFail) throw std::runtime_error("no element " + std::to_string(i));
    return i;
  });
  std::latch start(kThreads);
  std::atomic<int> failures{0}, good{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      start.arrive_and_wait();
      try {
        (void)xs[kFail + static_cast<std::size_t>(t)];
      } catch (const std::runtime_error& e) {
        if (std::string(e.what()) == "no element 5000") ++failures;
      }
      if (xs[kFail - 1] == kFail - 1) ++good;
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(failures.load(), kThreads);
  EXPECT_EQ(good.load(), kThreads);
  EXPECT_EQ(runs->load(), static_cast<int>(kFail + 1));
}

// Readers waiting for later positions while the producer is held up at an earlier one: once it
// goes on, every position up to the furthest one asked for is made once, in order, by whichever
// thread holds the producer, and none beyond it.
TEST(ThreadLazyList, WaitingReadersGetTheirPositionsMadeOnceAndNoneBeyond) {
  struct Made {
    std::mutex m;
    std::vector<std::size_t> positions;
    std::atomic<bool> started{false}, open{false};
  };
  auto made = std::make_shared<Made>();
  auto xs = LazyList<std::size_t>::generate([made](std::size_t i) {
    {
      std::lock_guard<std::mutex> g(made->m);
      made->positions.push_back(i);
    }
    if (i == 3) {
      made->started = true;
      made->started.notify_all();
      made->open.wait(false);
    }
    return 10 * i;
  });
  const std::size_t asked[] = {3, 40, 7, 25, 40, 1000, 12};
  std::vector<std::size_t> got(std::size(asked));
  std::vector<std::thread> ts;
  ts.emplace_back([&] { got[0] = xs[asked[0]]; });
  made->started.wait(false);
  for (std::size_t t = 1; t < std::size(asked); ++t) ts.emplace_back([&, t] { got[t] = xs[asked[t]]; });
  // Let the others come to wait (a wait ends only once its position is made, so a late one is
  // harmless), then let the producer go on.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  made->open = true;
  made->open.notify_all();
  for (auto& t : ts) t.join();
  for (std::size_t t = 0; t < std::size(asked); ++t) EXPECT_EQ(got[t], 10 * asked[t]) << t;
  std::vector<std::size_t> upTo1000(1001);
  for (std::size_t i = 0; i <= 1000; ++i) upTo1000[i] = i;
  EXPECT_EQ(made->positions, upTo1000);
}

// A reader far ahead waits while another makes an early position: the early read makes a few
// positions more for it, not all of them, and the far reader makes the rest itself.
TEST(ThreadLazyList, AnEarlyReadIsNotHeldUpByAFarReadersRequest) {
  constexpr std::size_t kFar = 200'000;
  std::atomic<std::size_t> calls{0};
  std::atomic<std::size_t> byEarly{0};
  std::atomic<bool> release{false};
  thread_local bool early = false;
  auto xs = platform::LazyList<long>::generate([&](std::size_t i) {
    calls.fetch_add(1);
    if (early) byEarly.fetch_add(1);
    if (i == 1)
      while (!release.load()) std::this_thread::yield();
    return static_cast<long>(i);
  });
  std::atomic<pid_t> farTid{0};
  long far = 0;
  std::thread earlyReader([&] {
    early = true;
    EXPECT_EQ(xs[1], 1);
  });
  while (calls.load() < 2) std::this_thread::yield();  // the early read is making position 1
  std::thread farReader([&] {
    farTid.store(::gettid());
    far = xs[kFar];
  });
  while (farTid.load() == 0) std::this_thread::yield();
  ASSERT_TRUE(platform::testing::awaitSleeping(farTid.load())) << "the far reader never came to wait";
  release.store(true);
  earlyReader.join();
  farReader.join();
  EXPECT_LT(byEarly.load(), kFar / 10) << "the early read made the far reader's positions";
  EXPECT_EQ(far, static_cast<long>(kFar));
  EXPECT_EQ(calls.load(), kFar + 1);
}


// The list's last handle goes on one of its readers while the others may still run: nothing but
// the handles' count orders the work of the threads that made its elements (whichever held the
// role as the readers went on, each making positions in the blocks it added) before the
// destruction of those elements and blocks, on whichever thread lets go last.
TEST(ThreadLazyList, TheReaderThatLetsGoLastDestroysWhatEveryThreadMade) {
  struct Element {
    explicit Element(std::size_t i, std::atomic<long>* count) : text(label(i)), live(count) {
      live->fetch_add(1, std::memory_order_relaxed);
    }
    Element(const Element& o) : text(o.text), live(o.live) {
      live->fetch_add(1, std::memory_order_relaxed);
    }
    Element& operator=(const Element&) = default;
    ~Element() {
      text.assign("gone");  // a write to what the making thread wrote, on the destroying thread
      live->fetch_sub(1, std::memory_order_relaxed);
    }
    std::string text;
    std::atomic<long>* live;
  };
  constexpr std::size_t kUpTo = 20'000;  // past the blocks the node holds itself
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::atomic<long> live{0};
    std::latch start(kThreads);
    std::atomic<std::size_t> wrong{0};
    std::vector<std::thread> ts;
    {
      auto xs = LazyList<Element>::generate([&live](std::size_t i) { return Element(i, &live); });
      for (int t = 0; t < kThreads; ++t)
        // Each reader reads to a point of its own, the nearest ones last.
        ts.emplace_back([&, t, mine = xs]() mutable {
          start.arrive_and_wait();
          const std::size_t last = kUpTo / kThreads * static_cast<std::size_t>(kThreads - t) - 1;
          std::size_t bad = 0;
          for (std::size_t i = 0; i <= last; ++i) bad += mine[i].text != label(i);
          wrong.fetch_add(bad);
          mine = LazyList<Element>();  // lets go before the thread ends, and before any join
        });
    }  // the test's own handle goes while the readers run
    for (auto& t : ts) t.join();
    EXPECT_EQ(wrong.load(), 0u);
    EXPECT_EQ(live.load(), 0) << "elements were left undestroyed";
  }
}


// A producer held at a position until the test lets it go on.
struct Held {
  std::atomic<bool> there{false}, release{false};
  void hold() {
    there.store(true);
    while (!release.load()) std::this_thread::yield();
  }
};
// What the reads of a test of making ahead raised ("" for none).
struct Failures {
  std::string near, far;
};
// `near` reads an early position whose producer is held there; `far` reads a later one, of the
// same list or another, and comes to wait meanwhile; then the producer goes on.
Failures readNearThenFar(Held& held, const std::function<void()>& near,
                         const std::function<void()>& far) {
  Failures failed;
  auto reading = [](const std::function<void()>& read, std::string& failure) {
    try {
      read();
    } catch (const std::exception& e) {
      failure = e.what();
    }
  };
  std::thread t([&] { reading(near, failed.near); });
  while (!held.there.load()) std::this_thread::yield();
  std::atomic<pid_t> farTid{0};
  std::thread r([&] {
    farTid.store(::gettid());
    reading(far, failed.far);
  });
  while (farTid.load() == 0) std::this_thread::yield();
  EXPECT_TRUE(platform::testing::awaitSleeping(farTid.load())) << "the far reader never came to wait";
  held.release.store(true);
  t.join();
  r.join();
  return failed;
}

// A thread makes positions ahead of its own for readers waiting for them only when it computes
// nothing else. Here a thread reads L[0], whose producer reads M[0], while a reader waits for
// M[5]: M[1] reads L[0], which the first thread is computing, so making it from inside L's
// computation would take the lists for a cycle they do not hold (L[i] = M[i] + 1, M[0] = 0,
// M[j] = L[j - 1]).
TEST(ThreadLazyList, MakingAheadInsideAnotherComputationTakesNoListForACycle) {
  Held held;
  LazyList<long> l, m;
  l = LazyList<long>::generate([&m](std::size_t i) { return m[i] + 1; });
  m = LazyList<long>::generate([&](std::size_t j) -> long {
    if (j == 0) {
      held.hold();
      return 0;
    }
    return l[j - 1];
  });
  long first = -1, far = -1;
  const Failures failed = readNearThenFar(held, [&] { first = l[0]; }, [&] { far = m[5]; });
  EXPECT_EQ(failed.near, "");
  EXPECT_EQ(failed.far, "");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(far, 5);
  if (failed.near.empty()) {
    EXPECT_EQ(l[9], 10);
  }
}

// A failure of the producer's own at a position made ahead for a waiting reader is kept for that
// position and the later ones: the read of the earlier position that made it gets its element.
TEST(ThreadLazyList, AFailureMadeAheadIsRaisedAtItsPositionOnly) {
  Held held;
  auto xs = LazyList<long>::generate([&](std::size_t i) -> long {
    if (i == 0) held.hold();
    if (i == 3) throw std::runtime_error("no element 3");
    return static_cast<long>(i);
  });
  long first = -1;
  const Failures failed = readNearThenFar(held, [&] { first = xs[0]; }, [&] { (void)xs[5]; });
  EXPECT_EQ(failed.near, "");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(failed.far, "no element 3");
  EXPECT_EQ(xs[2], 2);
  EXPECT_THROW((void)xs[3], std::runtime_error);
}

}  // namespace foundry::thread_lazylist_test
