// Reliability of the scopes: rounds of `withAsync`, `race`, `concurrently` and `mapConcurrently`
// over actions that return, fail or block until cancelled, at random, while another thread
// throws to the caller at random. After every round no action it ran is still running and every
// thread it started has ended; the results and failures are the ones the operations promise.
#include "Control/Concurrent/Async.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

namespace foundry::thread_scope_test {

namespace {

using namespace tasks;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRounds = 1'000;
#else
constexpr int kRounds = 10'000;
#endif

// What the caller is interrupted with.
class Poke : public Exception {
 public:
  void showsPrec(int, String& out) const override { out += U"poke"; }
};

// One side of a round: gives its id, fails with Boom(id), or blocks until cancelled; a value or
// a failure may come after a short delay.
struct Side {
  enum Kind { Value, Fail, Block } kind;
  int id;
  Int delay;
};

struct Round {
  std::mt19937& rng;
  const Running& running;
  int next = 0;
  std::vector<int> mayFail;  // the ids of the failures the round may raise

  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  Side side(bool mayBlock) {
    int r = pick(mayBlock ? 10 : 8);
    Side::Kind k = r < 5 ? Side::Value : r < 8 ? Side::Fail : Side::Block;
    if (k == Side::Fail) mayFail.push_back(next);
    return Side{k, next++, pick(3) == 0 ? Int{pick(300)} : Int{0}};
  }
  auto action(Side s) const {
    return running.wrap([s] {
      if (s.kind == Side::Block) threadDelay(10'000'000);
      if (s.delay > 0) threadDelay(s.delay);
      if (s.kind == Side::Fail) throw Boom(s.id);
      return s.id;
    });
  }
};

struct Tally {
  std::atomic<long> rounds{0}, pokes{0}, failures{0}, outlived{0}, leftThreads{0}, wrong{0};
  std::string firstWrong;
  void bad(const std::string& what) {
    if (wrong++ == 0) firstWrong = what;
  }
};

// Runs one round; raises what the operation raised.
void runRound(Round& r, Tally& t) {
  switch (r.pick(4)) {
    case 0: {  // withAsync: the inner action returns at once, waits for the task, or fails.
      Side task = r.side(true);
      int how = r.pick(3);
      int innerId = r.next++;
      if (task.kind == Side::Block && how == 1) how = 0;
      if (how == 2) r.mayFail.push_back(innerId);
      int got = ca::withAsync(r.action(task), [&](const ca::Async<int>& a) {
        if (how == 1) return ca::wait(a);
        if (how == 2) throw Boom(innerId);
        return -1;
      });
      if ((how == 1 && (task.kind != Side::Value || got != task.id)) || (how == 0 && got != -1) || how == 2)
        t.bad("withAsync gave " + std::to_string(got));
      return;
    }
    case 1: {  // race: at least one side ends by itself.
      Side a = r.side(true), b = r.side(a.kind != Side::Block);
      Either<int, int> got = ca::race(r.action(a), r.action(b));
      const Side& winner = got.isLeft() ? a : b;
      int v = got.isLeft() ? got.fromLeft() : got.fromRight();
      if (winner.kind != Side::Value || v != winner.id) t.bad("race gave " + std::to_string(v));
      return;
    }
    case 2: {  // concurrently: a side blocks only beside one that fails.
      Side a = r.side(true);
      Side b = r.side(false);
      if (a.kind == Side::Block && b.kind != Side::Fail) {
        b.kind = Side::Fail;
        r.mayFail.push_back(b.id);
      }
      auto got = ca::concurrently(r.action(a), r.action(b));
      if (a.kind != Side::Value || b.kind != Side::Value || got != std::pair(a.id, b.id))
        t.bad("concurrently gave a pair");
      return;
    }
    default: {  // mapConcurrently over one to six elements.
      int n = 1 + r.pick(6);
      std::vector<Side> sides;
      bool fails = false;
      for (int i = 0; i < n; ++i) {
        sides.push_back(r.side(false));
        fails = fails || sides.back().kind == Side::Fail;
      }
      // An element that blocks beside one that fails.
      int blocks = r.pick(n);
      if (fails && sides[blocks].kind == Side::Value) sides[blocks].kind = Side::Block;
      std::vector<int> got = ca::mapConcurrently([&r](const Side& s) { return r.action(s)(); }, sides);
      for (int i = 0; i < n; ++i)
        if (sides[i].kind != Side::Value || got[i] != sides[i].id) t.bad("mapConcurrently gave a list");
      return;
    }
  }
}

TEST(Scopes, NoTaskOutlivesItsScope) {
  Tally t;
  Running running;
  std::atomic<bool> done{false};
  auto callerId = newEmptyMVar<ThreadId>();
  auto finished = newEmptyMVar<Unit>();
  auto throwerEnded = newEmptyMVar<Unit>();
  forkIO([&, callerId, throwerEnded] {
    ThreadId caller = readMVar(callerId);
    std::mt19937 rng(7);
    while (!done.load()) {
      threadDelay(50 + static_cast<Int>(rng() % 1000));
      throwTo(caller, Poke());
    }
    putMVar(throwerEnded, unit);
  });
  forkIO([&, callerId, finished, throwerEnded] {
    putMVar(callerId, myThreadId());
    const std::size_t baseline = liveThreadCount();  // this thread and the thrower
    std::mt19937 rng(42);
    auto rounds = [&] {
      for (int i = 0; i < kRounds; ++i) {
        Round round{rng, running};
        try {
          runRound(round, t);
        } catch (const Poke&) {
          ++t.pokes;
        } catch (const Boom& b) {
          ++t.failures;
          if (std::find(round.mayFail.begin(), round.mayFail.end(), b.n) == round.mayFail.end())
            t.bad("a failure no side raised: " + std::to_string(b.n));
        }
        ++t.rounds;
        if (running.now() != 0) ++t.outlived;
        // The threads a round started end soon after it: the cancelling thread of a clean-up may
        // outlive the call briefly, the others only by their exit.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (liveThreadCount() > baseline && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        if (liveThreadCount() > baseline) ++t.leftThreads;
      }
    };
    try {
      rounds();
    } catch (const Exception& e) {
      t.bad("the rounds ended with " + utf8(e.show()));
    } catch (const std::exception& e) {
      t.bad(std::string("the rounds ended with ") + e.what());
    }
    // Whatever ended the rounds, the thrower stops (its last pokes caught here) before the main
    // thread wakes.
    done.store(true);
    for (bool ended = false; !ended;) {
      try {
        takeMVar(throwerEnded);
        ended = true;
      } catch (const Poke&) {
      }
    }
    putMVar(finished, unit);
  });
  takeMVar(finished);
  EXPECT_EQ(t.rounds.load(), kRounds);
  EXPECT_EQ(t.outlived.load(), 0);
  EXPECT_EQ(t.leftThreads.load(), 0);
  EXPECT_EQ(t.wrong.load(), 0) << t.firstWrong;
  EXPECT_GT(t.pokes.load(), 0);
  EXPECT_GT(t.failures.load(), 0);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::thread_scope_test
