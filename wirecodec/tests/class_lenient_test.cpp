// Lenient forms of numbers (integers, naturals, floating point) read as list elements and after a
// field, by the in-place readers and the general ones.

#include <gtest/gtest.h>

#include "lenient_fixture.hpp"

namespace foundry::class_lenient_test {

namespace {

using namespace cls::names;
using lenient::large;
using lenient::readsEverywhere;

TEST(Lenient, IntegersInListsAndPairs) {
  struct Case {
    ByteString b;
    Integer v;
  } cases[] = {
      // Any sign byte but 01 is negative.
      {large(1, 0x00, {1, 0, 0, 0x80}), Integer(-2147483649LL)},
      {large(1, 0x02, {5}), Integer(-5)},
      {large(1, 0xFE, {0, 1}), Integer(-256)},
      // Any tag but 00 is the large form.
      {large(5, 1, {0x2A}), Integer(42)},
      {large(0xFF, 0xFF, {7}), Integer(-7)},
      // Small values in the large form, zero bytes at the top, no bytes at all.
      {large(1, 1, {5, 0, 0}), Integer(5)},
      {large(1, 0xFF, {}), Integer(0)},
  };
  for (const Case& c : cases) readsEverywhere(c.b, c.v);
}

TEST(Lenient, NaturalsInListsAndPairs) {
  ByteString count1 = enc(Int{1});
  readsEverywhere(bytes({7}) + count1 + bytes({5}), Natural(5));
  readsEverywhere(bytes({1}) + enc(Int{3}) + bytes({0, 1, 0}), Natural(256));
}

TEST(Lenient, FloatingPointInListsAndPairs) {
  // The mantissa in the large form with a sign byte of 00 (negative) or a tag of 09, then the
  // exponent.
  readsEverywhere(large(1, 0x00, {3}) + enc(Int{0}), -3.0);
  readsEverywhere(large(9, 1, {6}) + enc(Int{-1}), 3.0);
  readsEverywhere(large(1, 0x7F, {1, 0}) + enc(Int{2}), -4.0F);
}

}  // namespace

}  // namespace foundry::class_lenient_test
