// The generic form of declared records and sums.
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace generic_test {

namespace app {
using platform::Int;
struct Point {
  Int x;
  double y;
  friend bool operator==(const Point&, const Point&) = default;
};
FOUNDRY_GENERIC(Point, x, y);
struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
FOUNDRY_GENERIC(Empty);
struct Named {
  platform::String name;
  std::vector<Point> points;
  friend bool operator==(const Named&, const Named&) = default;
};
FOUNDRY_GENERIC(Named, name, points);
struct Shape : std::variant<Point, Empty, Named> {
  using variant::variant;
};
FOUNDRY_GENERIC_SUM(Shape);
enum class Five { A, B, C, D, E };
FOUNDRY_GENERIC_ENUM(Five, 5);
struct Never {
  Never() = delete;
  friend bool operator==(const Never&, const Never&) = default;
};
FOUNDRY_GENERIC_EMPTY(Never);

// Records whose form is empty, ten fields each: 10, 100 and 1000 bytes in memory.
using platform::Unit;
struct U10 {
  Unit a, b, c, d, e, f, g, h, i, j;
};
FOUNDRY_GENERIC(U10, a, b, c, d, e, f, g, h, i, j);
struct U100 {
  U10 a, b, c, d, e, f, g, h, i, j;
};
FOUNDRY_GENERIC(U100, a, b, c, d, e, f, g, h, i, j);
struct U1000 {
  U100 a, b, c, d, e, f, g, h, i, j;
};
FOUNDRY_GENERIC(U1000, a, b, c, d, e, f, g, h, i, j);

// A synthetic sum of field-less constructors whose count is known at run time only.
struct Wide {
  platform::Word64 tag;
  platform::Word64 count;
  friend bool operator==(const Wide& a, const Wide& b) { return a.tag == b.tag; }
};
// One descriptor per count, chosen by a thread-local the tests set.
inline thread_local platform::Word64 wideCount = 256;
}  // namespace app

}  // namespace generic_test

namespace platform {
template <>
struct Generic<generic_test::app::Wide> {
  static constexpr bool isSum = true;
  static constexpr std::string_view datatypeName = "Wide";
  static Word64 constructorCount() { return generic_test::app::wideCount; }
  static Word64 constructorIndex(const generic_test::app::Wide& w) { return w.tag; }
  template <class F>
  static decltype(auto) visit(const generic_test::app::Wide&, F&& f) {
    return std::forward<F>(f)(std::tuple<>{});
  }
  static generic_test::app::Wide injectIndex(Word64 c) {
    return generic_test::app::Wide{c, generic_test::app::wideCount};
  }
};
}  // namespace platform

namespace generic_test {

namespace {

using app::Empty;
using app::Point;
using app::Shape;
using cls::dec;
using cls::enc;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Int;

TEST(GenericRecords, FieldsBackToBack) {
  EXPECT_EQ(enc(Point{7, 1.0}), enc(Int{7}) + enc(1.0));
  EXPECT_TRUE(enc(Empty{}).empty());
  cls::roundTrip(Point{-3, 2.5});
  cls::roundTrip(std::vector<Point>{{1, 1.0}, {2, -0.5}});
  cls::roundTrip(app::Named{U"n", {{1, 2.0}}});
  EXPECT_EQ(enc(std::vector<Point>{{1, 1.0}}), enc(Int{1}) + enc(Int{1}) + enc(1.0));
}

// No input bounds the count of a list whose elements have an empty form, so the memory its
// elements take does: 8 bytes of count never make gigabytes, whatever the elements' size.
TEST(GenericRecords, ListsOfEmptyFormsAreBoundedByTheirMemory) {
  const ByteString huge = bytes({0, 0, 0, 0, 0x10, 0, 0, 0});  // 2^28 elements
  for (const cls::BoxedOutcome& o :
       {cls::decAny<std::vector<platform::Unit>>(huge), cls::decAny<std::vector<app::U10>>(huge),
        cls::decAny<std::vector<app::U1000>>(huge), cls::decAny<std::vector<app::U10>>(huge, 1)}) {
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(cls::utf8(o.message), "element count too large");
    EXPECT_EQ(o.offset, 8);
  }
  // The most that fit, and one more.
  constexpr Int most = data_binary_class::kMaxEmptyFormBytes / Int{sizeof(app::U1000)};
  static_assert(sizeof(app::U1000) == 1000);
  for (std::size_t n : {0, 1}) {
    auto full = dec<std::vector<app::U1000>>(enc(most), n);
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(static_cast<Int>(full.value->size()), most);
    EXPECT_EQ(cls::utf8(dec<std::vector<app::U1000>>(enc(most + 1), n).message),
              "element count too large");
  }
  EXPECT_EQ(hex(enc(std::vector<app::U10>(3))), "00 00 00 00 00 00 00 03");
}

TEST(GenericSums, CodesInDeclarationOrder) {
  EXPECT_EQ(hex(enc(Shape(Empty{}))), "01");
  EXPECT_EQ(enc(Shape(Point{7, 0.0})), bytes({0}) + enc(Point{7, 0.0}));
  cls::roundTrip(Shape(app::Named{U"x", {}}));
  EXPECT_EQ(hex(enc(app::Five::A)), "00");
  EXPECT_EQ(hex(enc(app::Five::E)), "04");
  EXPECT_EQ(*dec<app::Five>(bytes({3})).value, app::Five::D);
  auto bad = dec<app::Five>(bytes({5}));
  EXPECT_EQ(cls::utf8(bad.message), "Unknown encoding for constructor");
  EXPECT_EQ(bad.offset, 1);
  EXPECT_EQ(cls::utf8(dec<Shape>(bytes({3})).message), "Unknown encoding for constructor");
  EXPECT_EQ(cls::utf8(dec<Shape>(ByteString()).message), "not enough bytes");
}

TEST(GenericSums, CodeWidthFollowsTheCount) {
  struct Case {
    platform::Word64 count;
    std::size_t width;
  } cases[] = {{256, 1}, {257, 2}, {65536, 2}, {65537, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Each count is its own descriptor: the reader is made per count in this test.
    app::wideCount = c.count;
    app::Wide last{c.count - 1, c.count};
    ByteString b = data_binary_put::runPut(data_binary_generic::GenericBinary<app::Wide>::put(last))
                       .toStrict();
    EXPECT_EQ(b.length(), c.width);
    EXPECT_EQ(b[b.length() - 1], static_cast<platform::Word8>((c.count - 1) & 0xFF));
    auto g = data_binary_generic::detail::codeGet(data_binary_generic::codeWidth(c.count));
    EXPECT_EQ(data_binary_get::runGet(g, platform::LazyByteString::fromStrict(b)), c.count - 1);
  }
  EXPECT_EQ(data_binary_generic::codeWidth(platform::Word64{1} << 32), 4);
  EXPECT_EQ(data_binary_generic::codeWidth((platform::Word64{1} << 32) + 1), 8);
}

TEST(GenericEmpty, WritesNothingAndFailsWhereReadConsumingNothing) {
  // No value exists: lists and options of it that hold none read and write as usual.
  EXPECT_EQ(hex(enc(std::vector<app::Never>{})), "00 00 00 00 00 00 00 00");
  cls::roundTrip(std::vector<app::Never>{});
  cls::roundTrip(std::optional<app::Never>{});
  // A read of one fails as a decoder does (hostile bytes never raise out of decodeOrFail), at
  // the offset where the value would start.
  struct Case {
    const char* what;
    cls::BoxedOutcome outcome;
    platform::Int64 offset;
  };
  const Case cases[] = {
      {"alone", cls::decAny<app::Never>(bytes({1, 2})), 0},
      {"alone, no input", cls::decAny<app::Never>(ByteString()), 0},
      {"in an option", cls::decAny<std::optional<app::Never>>(bytes({1})), 1},
      {"in a list", cls::decAny<std::vector<app::Never>>(enc(Int{1})), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.outcome.ok);
    EXPECT_EQ(cls::utf8(c.outcome.message), "Prelude.undefined");
    EXPECT_EQ(c.outcome.offset, c.offset);
  }
  auto r = data_binary::decodeOrFail<std::optional<app::Never>>(
      platform::LazyByteString::fromStrict(bytes({1})));
  ASSERT_TRUE(r.isLeft());
}

}  // namespace

}  // namespace generic_test
}  // namespace foundry
