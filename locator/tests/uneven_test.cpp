// The 16-bit family on strings of odd byte length: each rule fails exactly where it reads units.
#include <gtest/gtest.h>

#include <functional>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#include "families.hpp"

namespace foundry::uneven_test {

namespace {

using W = fixture::Word16Windows;
using R = W::R;
using S = platform::ShortByteString;

// Builds the expected message for n bytes. Decimal digits are ASCII, so widening them one by one
// is enough.
std::u32string uneven(std::size_t n) {
  const std::string count = std::to_string(n);
  return U"Uneven number of bytes: " + platform::String(count.begin(), count.end()) +
         U". This is not a Word16 bytestream.";
}

// One call and its expected outcome. The label names the arguments by byte count, or as "ok" and
// "empty", and is printed when the row fails.
struct Row {
  const char* what;
  std::function<void()> run;
  std::optional<std::size_t> failsWith;  // the byte count named, or no failure
};

TEST(Word16Parity, FailsWhereUnitsAreRead) {
  // Two odd strings of different length let the count in the message show that the right string
  // was measured. The empty string is even, with zero bytes.
  const S odd1 = W::raw(1), odd3 = W::raw(3), none = W::make(U""), ok = W::make(U"ab");
  // An odd argument is harmless when it is passed through or only compared as bytes. Joining with
  // an empty side returns the other side untouched, and addSlash checks its second argument but
  // not its first. The lambdas refer to the strings above, which outlive this table.
  const std::vector<Row> rows = {
      {"splitSearchPath 3", [&] { (void)R::splitSearchPath(odd3); }, 3},
      {"splitSearchPath empty", [&] { (void)R::splitSearchPath(none); }, std::nullopt},
      {"splitDrive 1", [&] { (void)R::splitDrive(odd1); }, 1},
      {"isDrive empty", [&] { (void)R::isDrive(none); }, std::nullopt},
      {"isDrive 3", [&] { (void)R::isDrive(odd3); }, 3},
      {"isRelative 1", [&] { (void)R::isRelative(odd1); }, 1},
      {"hasTrailingPathSeparator empty", [&] { (void)R::hasTrailingPathSeparator(none); },
       std::nullopt},
      {"hasTrailingPathSeparator 3", [&] { (void)R::hasTrailingPathSeparator(odd3); }, 3},
      {"addTrailingPathSeparator 3", [&] { (void)R::addTrailingPathSeparator(odd3); }, 3},
      {"dropTrailingPathSeparator 3", [&] { (void)R::dropTrailingPathSeparator(odd3); }, 3},
      {"joinDrive empty 3", [&] { EXPECT_EQ(R::joinDrive(none, odd3), odd3); }, std::nullopt},
      {"joinDrive 3 empty", [&] { EXPECT_EQ(R::joinDrive(odd3, none), odd3); }, std::nullopt},
      {"joinDrive 3 ok", [&] { (void)R::joinDrive(odd3, ok); }, 3},
      {"joinDrive ok 3", [&] { (void)R::joinDrive(ok, odd3); }, 3},
      {"addSlash ok 3", [&] { (void)R::addSlash(ok, odd3); }, 3},
      {"addSlash 3 ok", [&] { (void)R::addSlash(odd3, ok); }, std::nullopt},
      {"combine 3 empty", [&] { EXPECT_EQ(R::combine(odd3, none), odd3); }, std::nullopt},
      {"combine ok 3", [&] { (void)R::combine(ok, odd3); }, 3},
      {"splitPath 1", [&] { (void)R::splitPath(odd1); }, 1},
      {"joinPath [3]", [&] { EXPECT_EQ(R::joinPath(std::vector<S>{odd3}), odd3); }, std::nullopt},
      {"joinPath [ok, 3]", [&] { (void)R::joinPath(std::vector<S>{ok, odd3}); }, 3},
      {"joinPath [3, ok]", [&] { (void)R::joinPath(std::vector<S>{odd3, ok}); }, 3},
      {"joinPath [3, empty]", [&] { EXPECT_EQ(R::joinPath(std::vector<S>{odd3, none}), odd3); },
       std::nullopt},
      {"takeFileName 3", [&] { (void)R::takeFileName(odd3); }, 3},
      {"addExtension ok 3", [&] { (void)R::addExtension(ok, odd3); }, 3},
      {"addExtension 3 empty", [&] { EXPECT_EQ(R::addExtension(odd3, none), odd3); }, std::nullopt},
      {"stripExtension ok 3", [&] { EXPECT_EQ(R::stripExtension(ok, odd3), std::nullopt); },
       std::nullopt},
      {"stripExtension 3 ok", [&] { (void)R::stripExtension(odd3, ok); }, 3},
      {"isExtensionOf 3 ok", [&] { (void)R::isExtensionOf(odd3, ok); }, 3},
      {"normalise 1", [&] { (void)R::normalise(odd1); }, 1},
      {"equalLocator empty 3", [&] { (void)R::equalLocator(none, odd3); }, 3},
      {"makeRelative 3 ok", [&] { (void)R::makeRelative(odd3, ok); }, 3},
      {"makeRelative_takeAbs 3", [&] { (void)R::makeRelative_takeAbs(odd3); }, 3},
      {"makeRelative_dropAbs empty", [&] { EXPECT_EQ(R::makeRelative_dropAbs(none), none); },
       std::nullopt},
      {"isValid 3", [&] { (void)R::isValid(odd3); }, 3},
      {"isValid empty", [&] { EXPECT_FALSE(R::isValid(none)); }, std::nullopt},
      {"makeValid 3", [&] { (void)R::makeValid(odd3); }, 3},
  };
  for (const Row& r : rows) {
    // Adds the row's label to failures raised inside the lambdas as well, since some of them hold
    // their own expectations.
    SCOPED_TRACE(r.what);
    if (r.failsWith) {
      try {
        r.run();
        // Reached only if nothing was thrown. It records the failure without stopping, so the
        // remaining rows still run.
        ADD_FAILURE() << "no failure";
      } catch (const platform::ErrorCall& e) {
        // Only the message is compared, byte count included; the call stack is left out. Another
        // exception type is not caught here and ends the whole test.
        EXPECT_EQ(platform::utf8(e.message()), platform::utf8(uneven(*r.failsWith)));
      }
    } else {
      // A throw here is reported against this row and the loop goes on.
      EXPECT_NO_THROW(r.run());
    }
  }
}

// Pins down a case where an odd path gets through without a parity failure.
TEST(Word16Parity, StripExtensionComparesBytesUnchecked) {
  // The suffix test is a byte comparison: an odd path that ends in the needle's bytes loses them.
  const S path = S::pack({0x61, 0x2E, 0x00, 0x6F, 0x00});
  // The extension is given without its dot, so the suffix looked for is ".o", the bytes 2E 00 6F
  // 00. The path has five bytes, and its last four match although they start at an odd offset,
  // which leaves the single byte 61.
  const auto r = R::stripExtension(W::make(U"o"), path);
  // Fatal if there is no value, because the next line dereferences it.
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, S::pack({0x61}));
}

}  // namespace

}  // namespace foundry::uneven_test
