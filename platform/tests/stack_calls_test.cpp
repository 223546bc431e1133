// The growing stack as a call: a level may hold a frame as large as the red zone on any stack
// (the thread's own, a small thread's, a segment's), and `growStack(f)` takes whatever a plain
// call `f()` takes and gives its result as such (references, a type that cannot be moved, no
// result), in place and across a segment alike, with no copy or move a plain call would not make.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <utility>

#include <platform/core/stack.hpp>

#include "stack_depth.hpp"
#include "stack_edge.hpp"

namespace foundry::stack_calls_test {

using platform::growStack;

// A level of N bytes of locals, every page of them written, checking before the next one.
template <int N>
long level(long n) {
  volatile char b[N];
  for (int i = 0; i < N; i += 512) b[i] = static_cast<char>(n);
  if (n == 0) return 0;
  return 1 + growStack([n] { return level<N>(n - 1); }) + (b[0] - static_cast<char>(n));
}

// Calls f from just past the floor of the calling stack, so that a check in f moves on to a
// fresh segment; the levels on the way down are in place.
void atTheFloor(const std::function<void()>& f) { platform::testing::atTheEdgeOf(0, f); }

TEST(GrowStackCalls, ALevelAsLargeAsTheRedZoneStaysOnItsStack) {
  struct Size {
    const char* name;
    long (*run)(long);
  };
  const Size sizes[] = {
      {"16 KiB", &level<16 * 1024>}, {"24 KiB", &level<24 * 1024>}, {"32 KiB", &level<32 * 1024>},
      {"40 KiB", &level<40 * 1024>}, {"48 KiB", &level<48 * 1024>}, {"56 KiB", &level<56 * 1024>},
      {"60 KiB", &level<60 * 1024>},
  };
  constexpr long kLevels = 3000;
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.run(kLevels), kLevels) << "the main thread";
    // A thread smaller than such a level runs what it checks on a segment.
    long onSmall = -1;
    platform::testing::onStackOf(64 * 1024, [&] { onSmall = growStack([&] { return s.run(kLevels); }); });
    EXPECT_EQ(onSmall, kLevels) << "a 64 KiB thread";
    long onSegment = -1;
    atTheFloor([&] { onSegment = growStack([&] { return s.run(kLevels); }); });
    EXPECT_EQ(onSegment, kLevels) << "a segment";
  }
}

// Counts what a plain call would not do, and remembers where it was built.
struct Counted {
  static inline int copies = 0;
  static inline int moves = 0;
  const Counted* built;
  int value;
  explicit Counted(int v) : built(this), value(v) {}
  Counted(const Counted& o) : built(this), value(o.value) { ++copies; }
  Counted(Counted&& o) noexcept : built(this), value(o.value) { ++moves; }
  Counted& operator=(const Counted&) = delete;
  Counted& operator=(Counted&&) = delete;
  ~Counted() = default;
};

// A result that can be neither copied nor moved: a plain call still gives it.
struct Fixed {
  explicit Fixed(int v) : value(v) {}
  Fixed(const Fixed&) = delete;
  Fixed(Fixed&&) = delete;
  int value;
};

int hits = 0;
void noResult() { ++hits; }
Counted counted() { return Counted(5); }

// A callable that keeps a counted value: it is neither copied nor moved on its way to the call.
struct Keeper {
  Counted kept{11};
  Counted operator()() const { return Counted(kept.value + 1); }
};

TEST(GrowStackCalls, TakesWhatAPlainCallTakesAndGivesItsResultUnmoved) {
  struct Where {
    const char* name;
    std::function<void(const std::function<void()>&)> run;
  };
  const Where wheres[] = {
      {"in place", [](const std::function<void()>& f) { f(); }},
      {"across a segment", [](const std::function<void()>& f) { atTheFloor(f); }},
  };
  for (const Where& w : wheres) {
    SCOPED_TRACE(w.name);
    w.run([] {
      Counted::copies = Counted::moves = 0;
      Counted c = growStack([] { return Counted(7); });
      EXPECT_EQ(c.value, 7);
      EXPECT_EQ(c.built, &c);
      Counted d = growStack(counted);
      EXPECT_EQ(d.value, 5);
      EXPECT_EQ(d.built, &d);
      const Keeper keeper;
      Counted e = growStack(keeper);
      EXPECT_EQ(e.value, 12);
      Counted f = growStack(Keeper{});
      EXPECT_EQ(f.value, 12);
      EXPECT_EQ(Counted::copies, 0);
      EXPECT_EQ(Counted::moves, 0);

      Fixed x = growStack([] { return Fixed(3); });
      EXPECT_EQ(x.value, 3);

      int g = 1;
      int& l = growStack([&g]() -> int& { return g; });
      EXPECT_EQ(&l, &g);
      int&& r = growStack([&g]() -> int&& { return std::move(g); });
      EXPECT_EQ(&r, &g);
      const int& k = growStack([&g]() -> const int& { return g; });
      EXPECT_EQ(&k, &g);

      hits = 0;
      const auto bump = [] { ++hits; };
      growStack(bump);
      growStack(noResult);
      growStack(&noResult);
      EXPECT_EQ(hits, 3);
    });
  }
}

__extension__ typedef __int128 Int128;

// A result that lives in registers of each kind the calling convention has comes back whole.
TEST(GrowStackCalls, ResultsInEveryKindOfRegisterComeBackWhole) {
  struct Pair {
    double a, b;
  };
  struct Wide {
    long a, b;
  };
  atTheFloor([] {
    EXPECT_EQ(growStack([] { return 0.25L; }), 0.25L);
    const Pair p = growStack([] { return Pair{1.5, -2.5}; });
    EXPECT_EQ(p.a, 1.5);
    EXPECT_EQ(p.b, -2.5);
    const Wide w = growStack([] { return Wide{1L << 40, -3}; });
    EXPECT_EQ(w.a, 1L << 40);
    EXPECT_EQ(w.b, -3);
    EXPECT_TRUE(growStack([] { return static_cast<Int128>(1) << 100; }) == static_cast<Int128>(1) << 100);
    EXPECT_EQ(growStack([] { return 2.0f; }), 2.0f);
  });
}

}  // namespace foundry::stack_calls_test
