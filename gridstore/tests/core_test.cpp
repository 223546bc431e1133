#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace core_test {

using namespace data_array_base;
using namespace fixture;
using platform::ErrorCall;

namespace {

// A mutable array that logs its operations and gives only `unsafeNewArray_` for making arrays,
// so that `newArray` and `newArray_` are the interface's defaults. The cells and the log belong
// to the array.
struct LogArray {
  struct State {
    std::vector<Int> cells;
    std::vector<std::string> log;
  };
  std::shared_ptr<State> s;
  B b;
};
struct LogArrayK {
  template <class I, class E>
  using of = LogArray;
};
// An immutable array that gives only the four required operations.
struct Plain {
  B b;
  std::vector<String> xs;
};
struct PlainK {
  template <class I, class E>
  using of = Plain;
};
// An element type of this file alone. The placeholder of a deferred element type is one value
// per type for the whole program, which a test run earlier may have forced (that of Lazy<Int>,
// by mutable_test.cpp's); that of Lazy<Slot> is forced only here.
struct Slot {
  Int v;
};

}  // namespace

}  // namespace core_test

template <>
struct platform::KindOf<core_test::LogArray> {
  using type = core_test::LogArrayK;
  using value = Int;
  using index = Int;
};
template <>
struct platform::KindOf<core_test::Plain> {
  using type = core_test::PlainK;
  using value = String;
  using index = Int;
};

template <class S>
struct data_array_base::MArray<core_test::LogArrayK, platform::Int, platform::STThread<S>> {
  using Computation = platform::STThread<S>;
  static fixture::B getBounds(Computation, const core_test::LogArray& a) { return a.b; }
  static platform::Int getNumElements(Computation, const core_test::LogArray& a) {
    return static_cast<platform::Int>(a.s->cells.size());
  }
  static core_test::LogArray unsafeNewArray_(Computation, const fixture::B& b) {
    auto s = std::make_shared<core_test::LogArray::State>();
    s->cells.resize(static_cast<std::size_t>(platform::rangeSize(b)));
    s->log.push_back("new");
    return {s, b};
  }
  static platform::Int unsafeRead(Computation, const core_test::LogArray& a, platform::Int k) {
    return a.s->cells[static_cast<std::size_t>(k)];
  }
  static void unsafeWrite(Computation, const core_test::LogArray& a, platform::Int k,
                          platform::Int e) {
    a.s->log.push_back("write " + std::to_string(k) + " " + std::to_string(e));
    a.s->cells[static_cast<std::size_t>(k)] = e;
  }
};

template <>
struct data_array_base::IArray<core_test::PlainK, platform::String> {
  static fixture::B bounds(const core_test::Plain& a) { return a.b; }
  static platform::Int numElements(const core_test::Plain& a) {
    return static_cast<platform::Int>(a.xs.size());
  }
  template <class R>
  static core_test::Plain unsafeArray(const fixture::B& b, R&& pairs) {
    core_test::Plain a{
        b, std::vector<platform::String>(static_cast<std::size_t>(platform::rangeSize(b)))};
    for (auto&& p : pairs) a.xs[static_cast<std::size_t>(p.first)] = p.second;
    return a;
  }
  static platform::String unsafeAt(const core_test::Plain& a, platform::Int k) {
    return a.xs[static_cast<std::size_t>(k)];
  }
};

namespace core_test {

TEST(SafeRangeSize, EmptyIsZeroNegativeFails) {
  EXPECT_EQ(safeRangeSize(B{1, 0}), 0);
  EXPECT_EQ(safeRangeSize(B{1, 5}), 5);
  EXPECT_THROW_TEXT(safeRangeSize(skewed(-2)), ErrorCall, negRangeText);
}

TEST(SafeIndex, OffsetsOfTheBoundsAndTheFailureText) {
  EXPECT_EQ(safeIndex(B{10, 14}, 5, Int{10}), 0);
  EXPECT_EQ(safeIndex(B{10, 14}, 5, Int{14}), 4);
  // An offset equal to the count: the count appears in the message.
  EXPECT_THROW_TEXT(safeIndex(B{10, 14}, 4, Int{14}), ErrorCall,
                    U"Error in array index; 4 not in range [0..4)\nCallStack (from HasCallStack):\n"
                    U"  error, called at Data/Array/Base:107:31 in gridstore:Data.Array.Base");
  EXPECT_THROW_TEXT(safeIndex(B{0, 9}, 5, Int{7}), ErrorCall,
                    U"Error in array index; 7 not in range [0..5)\nCallStack (from HasCallStack):\n"
                    U"  error, called at Data/Array/Base:107:31 in gridstore:Data.Array.Base");
  // The index type's own failure comes first.
  EXPECT_THROW_TEXT(safeIndex(B{10, 14}, 5, Int{15}), ErrorCall,
                    U"Ix{Int}.index: Index (15) out of range ((10,14))");
  EXPECT_THROW_TEXT(
      safeIndex(crooked(-3), 5, Crooked{1}), ErrorCall,
      U"Error in array index; -3 not in range [0..5)\nCallStack (from HasCallStack):\n"
      U"  error, called at Data/Array/Base:107:31 in gridstore:Data.Array.Base");
}

TEST(ArrEleBottom, FailsEachTimeItIsUsed) {
  platform::Lazy<Slot> held = arrEleBottom<platform::Lazy<Slot>>();
  platform::Lazy<Slot> again = arrEleBottom<platform::Lazy<Slot>>();
  EXPECT_FALSE(held.isEvaluated());
  EXPECT_THROW_TEXT(held.force(), ErrorCall, bottomText);
  EXPECT_THROW_TEXT(again.force(), ErrorCall, bottomText);
  EXPECT_THROW_TEXT(arrEleBottom<Int>(), ErrorCall, bottomText);
}

TEST(MArrayDefaults, NewArrayWritesEveryOffsetInAscendingOrder) {
  LogArray a = platform::runST([](auto st) { return newArray<LogArray>(st, B{5, 7}, Int{9}); });
  EXPECT_EQ(a.s->log, (std::vector<std::string>{"new", "write 0 9", "write 1 9", "write 2 9"}));
  a.s->log.clear();
  platform::runST([&](auto st) {
    writeArray(st, a, 6, Int{4});
    return readArray(st, a, 6);
  });
  EXPECT_EQ(a.s->log, std::vector<std::string>{"write 1 4"});
  // The default `newArray_` stores the placeholder, which a plain element type cannot hold.
  EXPECT_THROW_TEXT(platform::runST([](auto st) { return newArray_<LogArray>(st, B{0, 1}); }),
                    ErrorCall, bottomText);
}

TEST(IArrayDefaults, ReplaceKeepsTheLaterPairAccumAppliesInListOrder) {
  auto concat = [](const String& x, const String& v) { return U"(" + x + U"+" + v + U")"; };
  Plain a = listArray<Plain>(B{0, 1}, std::vector<String>{U"p", U"q"});
  Plain r = unsafeReplace(a, std::vector<std::pair<Int, String>>{{1, U"x"}, {1, U"y"}});
  EXPECT_EQ(r.xs, (std::vector<String>{U"p", U"y"}));
  Plain c = unsafeAccum(concat, a, std::vector<std::pair<Int, String>>{{0, U"a"}, {0, U"b"}});
  EXPECT_EQ(c.xs, (std::vector<String>{U"((p+a)+b)", U"q"}));
  EXPECT_EQ(a.xs, (std::vector<String>{U"p", U"q"}));
  Plain d = accumArray<Plain>(concat, String(U"0"), B{0, 1},
                              std::vector<std::pair<Int, String>>{{1, U"a"}, {1, U"b"}});
  EXPECT_EQ(d.xs, (std::vector<String>{U"0", U"((0+a)+b)"}));
}

}  // namespace core_test
}  // namespace foundry
