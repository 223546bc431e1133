// Reading while a thread or the process ends: an object destroyed after the thread's (or the
// process's) first read, whose destructor reads a recursive type, reads as any other code does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/read.hpp>

#include "run_again.hpp"

namespace foundry {
namespace thread_read_exit_test {

// "Leaf" or "Node l k r", whose value counts the nodes.
struct Tree {
  platform::Int nodes = 0;
  friend bool operator==(const Tree&, const Tree&) = default;
};

}  // namespace thread_read_exit_test

template <>
struct platform::Read<thread_read_exit_test::Tree> {
  using T = thread_read_exit_test::Tree;
  static ReadPrec<T> readPrec() {
    return parens(choice(readConstructor<T>(U"Leaf", [] { return T{}; }),
                         readConstructor<T, T, Int, T>(
                             U"Node", [](T l, Int, T r) { return T{l.nodes + r.nodes + 1}; })));
  }
};

namespace thread_read_exit_test {

using namespace platform;

constexpr std::u32string_view kText = U"Node (Node Leaf 1 Leaf) 2 (Node Leaf 3 (Node Leaf 4 Leaf))";
constexpr Tree kTree{4};

// Reads kText when destroyed and reports: 1 when it read kTree, 2 otherwise.
struct ReadsWhenDestroyed {
  std::atomic<int>* report = nullptr;
  ~ReadsWhenDestroyed() {
    Maybe<Tree> t = readMaybe<Tree>(kText);
    Maybe<std::vector<Tree>> ts = readMaybe<std::vector<Tree>>(U"[" + String(kText) + U",Leaf]");
    bool right = t == kTree && ts == std::vector<Tree>{kTree, Tree{}};
    if (report) report->store(right ? 1 : 2);
  }
};

TEST(ReadAtThreadExit, AThreadLocalReadsWhenItIsDestroyed) {
  // Made before the thread's first read, or with no read before it: the reader's state of the
  // thread is made after the object, and so ends before it.
  for (bool readBefore : {true, false}) {
    SCOPED_TRACE(readBefore ? "read before" : "no read before");
    std::atomic<int> report{0};
    std::thread([&] {
      thread_local ReadsWhenDestroyed r;
      r.report = &report;
      if (readBefore) {
        EXPECT_EQ(readMaybe<Tree>(kText), kTree);
      }
    }).join();
    EXPECT_EQ(report.load(), 1);
  }
}

// In a fresh process (this program again): a function-local static made before the process's
// first read, whose destructor reads after main's thread-locals and the readers' own statics
// made later have been destroyed. Exit status 0 when it read right, 3 when it read wrong.
std::atomic<int> staticReport{0};
struct ReportsAtExit {
  ~ReportsAtExit() {
    if (staticReport.load() != 1) std::_Exit(3);
  }
};
const bool kReadAtExit = [] {
  if (std::getenv("PLATFORM_READ_AT_EXIT")) {
    static ReportsAtExit last;  // destroyed after the reader below
    static ReadsWhenDestroyed reader;
    reader.report = &staticReport;
    if (readMaybe<Tree>(kText) != kTree) std::_Exit(2);
    std::exit(0);
  }
  return false;
}();

TEST(ReadAtThreadExit, AStaticReadsWhenItIsDestroyed) {
  static_cast<void>(kReadAtExit);
  platform::testing::expectRunAgainExitsZero("PLATFORM_READ_AT_EXIT=1");
}

}  // namespace thread_read_exit_test
}  // namespace foundry
