// Transactions run concurrently: what each one sees holds together, commits over shared variables
// lose no update, nested branches keep and drop their writes, a retry wakes on a write of any
// variable it read, and a variable made inside a transaction lives as long as the transaction.
#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "expect_throw.hpp"

namespace foundry::thread_stm_test {

namespace {

using namespace platform;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 2'000;
#else
constexpr int kRounds = 20'000;
#endif

// Runs body(i) on n threads of its own at once and waits for them.
template <class F>
void onThreads(int n, F body) {
  std::vector<std::thread> ts;
  for (int i = 0; i < n; ++i) ts.emplace_back([&body, i] { body(i); });
  for (auto& t : ts) t.join();
}

TEST(STMConcurrent, IncrementsOfOneVariableAreNeverLost) {
  auto tv = newTVarIO(0L);
  auto inc = modifyTVar(tv, [](long x) { return x + 1; });
  onThreads(4, [&](int) {
    for (int i = 0; i < kRounds; ++i) atomically(inc);
  });
  EXPECT_EQ(readTVarIO(tv), 4L * kRounds);
}

// Transfers between accounts keep the total; a transaction that reads every account always sees
// that total, also when it reads them while transfers commit, and raises on nothing it saw.
TEST(STMConcurrent, EveryRunSeesOneMomentOfTheVariables) {
  constexpr int kAccounts = 8;
  constexpr long kEach = 100;
  std::vector<TVar<long>> accounts;
  for (int i = 0; i < kAccounts; ++i) accounts.push_back(newTVarIO(kEach));
  // The sum, read one account at a time; an inconsistent view raises.
  STM<long> sum = pure<STMK>(0L);
  for (const auto& a : accounts)
    sum = platform::bind(sum, [a](long s) {
      return platform::fmap([s](long x) { return s + x; }, readTVar(a));
    });
  auto audited = platform::bind(sum, [](long s) -> STM<long> {
    if (s != kAccounts * kEach) return throwSTM<long>(userError(U"inconsistent view"));
    return pure<STMK>(s);
  });
  std::atomic<bool> stop{false};
  std::atomic<long> audits{0};
  std::thread auditor([&] {
    while (!stop.load()) {
      EXPECT_EQ(atomically(audited), kAccounts * kEach);
      ++audits;
    }
  });
  onThreads(4, [&](int seed) {
    std::mt19937 g(static_cast<unsigned>(seed));
    for (int i = 0; i < kRounds; ++i) {
      int from = static_cast<int>(g() % kAccounts), to = static_cast<int>(g() % kAccounts);
      long amount = static_cast<long>(g() % 7);
      atomically(platform::bind(readTVar(accounts[from]), [&, from, to, amount](long x) {
        if (x < amount || from == to) return pure<STMK>(unit);
        return platform::then(writeTVar(accounts[from], x - amount),
                              modifyTVar(accounts[to], [amount](long y) { return y + amount; }));
      }));
    }
  });
  stop = true;
  auditor.join();
  EXPECT_GT(audits.load(), 0);
  long total = 0;
  for (const auto& a : accounts) total += readTVarIO(a);
  EXPECT_EQ(total, kAccounts * kEach);
}

// Values that cannot be read in one word are read whole: a reader never sees half of a write.
TEST(STMConcurrent, LargeValuesAreReadWhole) {
  auto tv = newTVarIO(std::string(64, 'a'));
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load()) {
      std::string s = readTVarIO(tv);
      std::string t = atomically(readTVar(tv));
      EXPECT_EQ(s, std::string(64, s[0]));
      EXPECT_EQ(t, std::string(64, t[0]));
    }
  });
  onThreads(2, [&](int w) {
    for (int i = 0; i < kRounds / 4; ++i)
      atomically(writeTVar(tv, std::string(64, static_cast<char>('b' + (i + w) % 20))));
  });
  stop = true;
  reader.join();
}

TEST(STMNested, BranchWritesJoinTheEnclosingLogOrAreDropped) {
  auto tv = newTVarIO(1);
  // A write in the branch that succeeds replaces the enclosing one; the enclosing log reads it.
  auto kept = platform::then(
      writeTVar(tv, 2),
      platform::then(orElse(modifyTVar(tv, [](int x) { return x * 10; }), retry<Unit>()),
                     readTVar(tv)));
  EXPECT_EQ(atomically(kept), 20);
  EXPECT_EQ(readTVarIO(tv), 20);
  // A branch that raises leaves the enclosing write as it was.
  auto dropped = platform::then(
      writeTVar(tv, 3),
      platform::then(catchSTM(platform::then(writeTVar(tv, 99), throwSTM<Unit>(userError(U"no"))),
                              [](const SomeException&) { return pure<STMK>(unit); }),
                     readTVar(tv)));
  EXPECT_EQ(atomically(dropped), 3);
  EXPECT_EQ(readTVarIO(tv), 3);
  // Nested twice: the inner branch retries, the middle one keeps its own write.
  auto inner = platform::then(writeTVar(tv, 7), retry<Unit>());
  auto middle = platform::then(writeTVar(tv, 5), orElse(inner, modifyTVar(tv, [](int x) { return x + 1; })));
  EXPECT_EQ(atomically(platform::then(orElse(middle, retry<Unit>()), readTVar(tv))), 6);
  EXPECT_EQ(readTVarIO(tv), 6);
}

// A variable made in a transaction and written there outlives the step that made it.
TEST(STMNested, VariableMadeInTheTransactionLivesUntilItEnds) {
  auto made = platform::bind(newTVar(std::string("fresh")), [](const TVar<std::string>& v) {
    return platform::then(writeTVar(v, std::string("written")),
                          modifyTVar(v, [](const std::string& s) { return s + "!"; }));
  });
  for (int i = 0; i < 3; ++i) atomically(made);
  auto kept = atomically(newTVar(5));
  EXPECT_EQ(readTVarIO(kept), 5);
}

// A retry over two variables wakes when either is written, in whichever order.
TEST(STMRetry, WakesOnAWriteOfAnyVariableRead) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    auto a = newTVarIO(0), b = newTVarIO(0);
    auto done = newEmptyMVar<int>();
    auto waitA = platform::bind(readTVar(a), [](int x) {
      return platform::then(check(x > 0), pure<STMK>(1));
    });
    auto waitB = platform::bind(readTVar(b), [](int x) {
      return platform::then(check(x > 0), pure<STMK>(2));
    });
    forkIO([=] { putMVar(done, atomically(orElse(waitA, waitB))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    atomically(writeTVar(which == 0 ? a : b, 1));
    EXPECT_EQ(takeMVar(done), which + 1);
  }
}

// Retrying threads woken by many writers all see the final value and none is left waiting.
TEST(STMRetry, ManyWaitersWakeOnCommitsFromManyThreads) {
  constexpr int kWaiters = 8;
  auto gate = newTVarIO(0);
  auto done = newEmptyMVar<Unit>();
  for (int i = 0; i < kWaiters; ++i)
    forkIO([=] {
      atomically(platform::bind(readTVar(gate), [](int x) { return check(x >= 4); }));
      putMVar(done, unit);
    });
  onThreads(4, [&](int) { atomically(modifyTVar(gate, [](int x) { return x + 1; })); });
  for (int i = 0; i < kWaiters; ++i) takeMVar(done);
  EXPECT_EQ(readTVarIO(gate), 4);
}

TEST(STMMisuse, OutsideAtomicallyAndNestedRaise) {
  auto tv = newTVarIO(0);
  EXPECT_THROW_TEXT(readTVar(tv)(), ErrorCall, U"an STM computation was run outside atomically");
  auto nested = STM<int>([tv] { return atomically(readTVar(tv)); });
  EXPECT_THROW_TEXT(atomically(nested), ErrorCall, U"atomically was nested");
  // Also from the function of a transaction that is one modification.
  auto nestedInStep = modifyTVar(tv, [tv](int x) { return x + atomically(readTVar(tv)); });
  EXPECT_THROW_TEXT(atomically(nestedInStep), ErrorCall, U"atomically was nested");
  EXPECT_EQ(readTVarIO(tv), 0);
}

// A transaction of one modification whose function runs transactional code of its own (in the
// direct style) is one transaction with it: it reads, retries and raises as a whole.
TEST(STMOneVariable, FunctionsThatRunTransactionalCodeJoinTheTransaction) {
  auto tv = newTVarIO(1), other = newTVarIO(10);
  atomically(modifyTVar(tv, [other](int x) { return x + readTVar(other)(); }));
  EXPECT_EQ(readTVarIO(tv), 11);
  // A function that writes another variable: both writes commit together.
  atomically(modifyTVar(tv, [other](int x) {
    writeTVar(other, 20)();
    return x * 2;
  }));
  EXPECT_EQ(readTVarIO(tv), 22);
  EXPECT_EQ(readTVarIO(other), 20);
  // A function that retries waits for a write of what it read.
  auto gate = newTVarIO(false);
  auto done = newEmptyMVar<Unit>();
  forkIO([=] {
    atomically(modifyTVar(tv, [gate](int x) {
      if (!readTVar(gate)()) return retry<int>()();
      return x + 1;
    }));
    putMVar(done, unit);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(readTVarIO(tv), 22);
  atomically(writeTVar(gate, true));
  takeMVar(done);
  EXPECT_EQ(readTVarIO(tv), 23);
  // A failure of the function leaves the variable as it was.
  EXPECT_THROW_TEXT(atomically(modifyTVar(tv, [](int) -> int { throw ErrorCall(U"no"); })), ErrorCall,
                    U"no");
  EXPECT_THROW_TEXT(atomically(modifyTVar(tv, [other](int x) -> int {
                      if (readTVar(other)() == 20) throw ErrorCall(U"twenty");
                      return x;
                    })),
                    ErrorCall, U"twenty");
  EXPECT_EQ(readTVarIO(tv), 23);
}

}  // namespace

}  // namespace foundry::thread_stm_test
