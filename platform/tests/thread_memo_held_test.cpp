// A memo cell lives while it is computed and while its value is handed back, whoever drops the
// handles to it meanwhile: the computation itself (a cursor moved on to the rest that this very
// force computes) or another thread. A value kept so for its caller goes once nothing can read it
// any more: when the computation that forced it ends, or, forced outside every computation, when
// its thread ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <thread>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/data/vector.hpp>
#include "memo_probes.hpp"

namespace foundry::thread_memo_held_test {

using platform::Lazy;

using platform::testing::Probe;
using platform::testing::expectHandedBackWhole;
using platform::testing::probes;

// Captured by a computation: tells whether the computation's captures are still alive.
struct Sentinel {
  explicit Sentinel(std::atomic<bool>* d) : dead(d) {}
  Sentinel(const Sentinel& o) : dead(o.dead) {}
  Sentinel(Sentinel&& o) noexcept : dead(o.dead) { o.dead = nullptr; }
  ~Sentinel() {
    if (dead != nullptr) dead->store(true);
  }
  std::atomic<bool>* dead;
};

TEST(MemoHeld, AComputationThatDropsTheLastHandleToItsValueRunsToTheEnd) {
  std::thread([] {
    static std::optional<Lazy<Probe>> cursor;
    std::atomic<bool> dead{false};
    bool aliveAfterDrop = false;
    cursor.emplace([s = Sentinel(&dead), &aliveAfterDrop, &dead] {
      cursor.reset();  // the only handle to the value being computed
      aliveAfterDrop = !dead.load();
      return Probe(42);
    });
    const Lazy<Probe>& x = *cursor;
    const Probe& p = x.force();
    expectHandedBackWhole(aliveAfterDrop, p, 42);
    EXPECT_FALSE(cursor.has_value());
  }).join();
  EXPECT_EQ(probes().count(), 0u) << "a value kept for its caller outlived its thread";
}

// The value is made on one thread and forced on another, which has made nothing of its own
// before: kept for its caller, it goes with that thread, leaving nothing behind (under the leak
// checker, what the thread's end freed into lists of its that the end had already closed).
TEST(MemoHeld, AValueKeptForAThreadThatMadeNothingGoesWithIt) {
  static std::optional<Lazy<Probe>> cursor;
  cursor.emplace([] {
    cursor.reset();
    return Probe(9);
  });
  std::thread([] {
    const Lazy<Probe>& x = *cursor;
    EXPECT_EQ(x.force().v, 9);
  }).join();
  EXPECT_EQ(probes().count(), 0u);
}

// The walk over handed-back rests from the report: each force's step moves the cursor on to the
// next rest, dropping the rest being computed.
TEST(MemoHeld, ACursorOverHandedBackRestsReadsEveryValue) {
  std::thread([] {
    static std::optional<Lazy<long>> cursor;
    long sum = platform::lazyFoldr(
        platform::IndexWalk{10},
        [](std::size_t i, const Lazy<long>& r) {
          cursor = r;
          return static_cast<long>(i);
        },
        -1L);
    for (int k = 0; k < 9; ++k) sum += cursor->force();
    EXPECT_EQ(sum, 45);
    cursor.reset();
  }).join();
}

// A value forced inside another computation is kept for it while it runs, and goes when it ends.
TEST(MemoHeld, AValueKeptForAComputationGoesWhenItEnds) {
  std::thread([] {
    static std::optional<Lazy<Probe>> inner;
    const Probe* innerValue = nullptr;
    bool innerAliveInside = false;
    Lazy<Probe> outer([&] {
      inner.emplace([] {
        inner.reset();
        return Probe(1);
      });
      const Lazy<Probe>& in = *inner;
      const Probe& a = in.force();
      innerValue = &a;
      Lazy<Probe> other([] { return Probe(2); });  // more work after the read
      long b = other.force().v;
      innerAliveInside = probes().alive(&a);
      return Probe(a.v + b);
    });
    EXPECT_EQ(outer.force().v, 3);
    EXPECT_TRUE(innerAliveInside);
    EXPECT_FALSE(probes().alive(innerValue)) << "the inner value outlived the computation that read it";
  }).join();
  EXPECT_EQ(probes().count(), 0u);
}

// The last other handle goes on another thread while this one computes.
TEST(MemoHeld, AHandleDroppedOnAnotherThreadMeanwhileLeavesTheComputationItsValue) {
  std::thread([] {
    static std::optional<Lazy<Probe>> mine;
    std::optional<Lazy<Probe>> theirs;
    std::atomic<bool> dead{false};
    bool aliveAfterDrop = false;
    mine.emplace([s = Sentinel(&dead), &theirs, &aliveAfterDrop, &dead] {
      mine.reset();
      std::thread([&theirs] { theirs.reset(); }).join();
      aliveAfterDrop = !dead.load();
      return Probe(5);
    });
    theirs = *mine;
    const Lazy<Probe>& x = *mine;
    const Probe& p = x.force();
    expectHandedBackWhole(aliveAfterDrop, p, 5);
  }).join();
  EXPECT_EQ(probes().count(), 0u);
}

// An endless list's producer that drops the last handle to its list, or whose list's last other
// handle goes on another thread meanwhile: the list lives while the position is made, and the
// element handed back stays.
using platform::LazyList;

// The ways an endless list makes its positions: each list's position i is f(i).
struct ListKind {
  const char* what;
  std::function<LazyList<Probe>(std::function<Probe(std::size_t)>)> make;
};
std::vector<ListKind> listKinds() {
  return {
      {"generate", [](std::function<Probe(std::size_t)> f) { return LazyList<Probe>::generate(f); }},
      {"endlessFrom",
       [](std::function<Probe(std::size_t)> f) {
         return LazyList<Probe>::endlessFrom(
             std::views::iota(std::size_t{0}) |
             std::views::transform([f](std::size_t i) { return f(i); }));
       }},
      {"mapped",
       [](std::function<Probe(std::size_t)> f) {
         auto is = LazyList<std::size_t>::generate([](std::size_t i) { return i; });
         return platform::mapLazyList([f](std::size_t i) { return f(i); }, is);
       }},
  };
}

TEST(MemoHeld, AListProducerThatDropsTheLastHandleToItsListRunsToTheEnd) {
  for (const ListKind& k : listKinds()) {
    SCOPED_TRACE(k.what);
    std::thread([&k] {
      static std::optional<LazyList<Probe>> cursor;
      // Held by the producer's captures alone: it expires when they are destroyed.
      auto token = std::make_shared<int>(0);
      std::weak_ptr<int> captures = token;
      bool aliveAfterDrop = false;
      cursor.emplace(k.make([token = std::move(token), &aliveAfterDrop, &captures](std::size_t i) {
        if (i == 1) {
          cursor.reset();  // the only handle to the list being made
          aliveAfterDrop = !captures.expired();
        }
        return Probe(static_cast<long>(40 + i));
      }));
      EXPECT_EQ((*cursor)[0].v, 40);
      const LazyList<Probe>& xs = *cursor;
      const Probe& p = xs[1];
      expectHandedBackWhole(aliveAfterDrop, p, 41);
      EXPECT_FALSE(cursor.has_value());
    }).join();
    EXPECT_EQ(probes().count(), 0u) << "a list kept for its reader outlived its thread";
  }
}

TEST(MemoHeld, AListHandleDroppedOnAnotherThreadMeanwhileLeavesTheProducerItsList) {
  for (const ListKind& k : listKinds()) {
    SCOPED_TRACE(k.what);
    std::thread([&k] {
      static std::optional<LazyList<Probe>> mine;
      std::optional<LazyList<Probe>> theirs;
      auto token = std::make_shared<int>(0);
      std::weak_ptr<int> captures = token;
      bool aliveAfterDrop = false;
      mine.emplace(k.make([token = std::move(token), &theirs, &aliveAfterDrop, &captures](std::size_t i) {
        mine.reset();
        std::thread([&theirs] { theirs.reset(); }).join();
        aliveAfterDrop = !captures.expired();
        return Probe(static_cast<long>(5 + i));
      }));
      theirs.emplace(*mine);
      const LazyList<Probe>& xs = *mine;
      const Probe& p = xs[0];
      expectHandedBackWhole(aliveAfterDrop, p, 5);
    }).join();
    EXPECT_EQ(probes().count(), 0u);
  }
}

// A generated vector's element: the generator that drops the last handle is the element's own,
// or that of an element it reads (the element being computed further out then belongs to the
// dropped block too).
TEST(MemoHeld, AGeneratorThatDropsTheLastHandleToItsVectorRunsToTheEnd) {
  struct Case {
    const char* what;
    platform::Int dropAt;  // the element whose generator drops the handle
  };
  const Case cases[] = {{"the element's own generator", 2},
                        {"the generator of the element it reads", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread([c] {
      static std::optional<platform::Vector<Probe>> cursor;
      // The generator goes with the block, which is kept until the thread ends: what its captures
      // point to outlives the thread.
      static std::atomic<bool> dead;
      dead = false;
      bool aliveAfterDrop = false;
      cursor = platform::Vector<Probe>::generate(
          3, [s = Sentinel(&dead), &aliveAfterDrop, c](platform::Int i) {
            if (i == c.dropAt) {
              cursor.reset();  // the only handle to the vector
              aliveAfterDrop = !dead.load();
              return Probe(i);
            }
            return Probe((*cursor)[i - 1].v + 1);
          });
      const platform::Vector<Probe>& v = *cursor;
      const Probe& p = v[2];
      expectHandedBackWhole(aliveAfterDrop, p, 2);
      EXPECT_FALSE(cursor.has_value());
    }).join();
    EXPECT_EQ(probes().count(), 0u) << "an element kept for its caller outlived its thread";
  }
}

TEST(MemoHeld, AVectorsLastHandleDroppedOnAnotherThreadMeanwhileLeavesTheGeneratorItsElement) {
  std::thread([] {
    static std::optional<platform::Vector<Probe>> mine;
    std::optional<platform::Vector<Probe>> theirs;
    static std::atomic<bool> dead;  // outlives the thread, as the generator does
    dead = false;
    bool aliveAfterDrop = false;
    mine = platform::Vector<Probe>::generate(
        3, [s = Sentinel(&dead), &theirs, &aliveAfterDrop](platform::Int i) {
          mine.reset();
          std::thread([&theirs] { theirs.reset(); }).join();
          aliveAfterDrop = !dead.load();
          return Probe(40 + i);
        });
    theirs = *mine;
    const platform::Vector<Probe>& v = *mine;
    const Probe& p = v[2];
    expectHandedBackWhole(aliveAfterDrop, p, 42);
  }).join();
  EXPECT_EQ(probes().count(), 0u);
}

// A deferred lazy byte string: the computation that drops the last handle is the string's own,
// or that of the deferred string it gives (which the string's force walks into).
TEST(MemoHeld, ALazyByteStringsComputationThatDropsTheLastHandleRunsToTheEnd) {
  using platform::ByteString;
  using platform::LazyByteString;
  for (bool inGiven : {false, true}) {
    SCOPED_TRACE(inGiven ? "the computation of the string it gives"
                         : "the string's own computation");
    std::thread([inGiven] {
      static std::optional<LazyByteString> cursor;
      std::atomic<bool> dead{false};
      bool aliveAfterDrop = false;
      auto drop = [&aliveAfterDrop, &dead] {
        cursor.reset();  // the only handle to the string being computed
        aliveAfterDrop = !dead.load();
        return LazyByteString::fromChunks(
            {ByteString::fromString("ab"), ByteString::fromString("cd")});
      };
      cursor = LazyByteString::deferred([s = Sentinel(&dead), drop, inGiven]() -> LazyByteString {
        if (inGiven) return LazyByteString::deferred(drop);
        return drop();
      });
      const LazyByteString& s = *cursor;
      auto step = s.uncons();
      EXPECT_TRUE(aliveAfterDrop) << "the computation's captures were destroyed while it ran";
      ASSERT_TRUE(step.has_value());
      EXPECT_EQ(step->first.toString(), "ab");
      EXPECT_EQ(step->second.toStrict().toString(), "cd");
      EXPECT_FALSE(cursor.has_value());
    }).join();
  }
}

TEST(MemoHeld, ALazyByteStringsLastHandleDroppedOnAnotherThreadMeanwhileLeavesItsChunk) {
  using platform::ByteString;
  using platform::LazyByteString;
  std::thread([] {
    static std::optional<LazyByteString> mine;
    std::optional<LazyByteString> theirs;
    std::atomic<bool> dead{false};
    bool aliveAfterDrop = false;
    mine = LazyByteString::deferred([s = Sentinel(&dead), &theirs, &aliveAfterDrop, &dead] {
      mine.reset();
      std::thread([&theirs] { theirs.reset(); }).join();
      aliveAfterDrop = !dead.load();
      return LazyByteString::fromChunks(
          {ByteString::fromString("ab"), ByteString::fromString("cd")});
    });
    theirs = *mine;
    const LazyByteString& s = *mine;
    auto step = s.uncons();
    EXPECT_TRUE(aliveAfterDrop);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->first.toString(), "ab");
    EXPECT_EQ(step->second.toStrict().toString(), "cd");
  }).join();
}

}  // namespace foundry::thread_memo_held_test
