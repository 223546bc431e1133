// Lenient forms of characters, strings and tags read as list elements and after a field, by the
// in-place readers and the general ones.
#include <optional>

#include <gtest/gtest.h>

#include "lenient_fixture.hpp"

namespace foundry::class_lenient_text_test {

namespace {

using namespace cls::names;
using lenient::large;
using lenient::readsEverywhere;

TEST(Lenient, CharactersInListsAndPairs) {
  readsEverywhere(bytes({0xC1, 0x81}), U'A');  // an overlong form
  readsEverywhere(bytes({0x80, 0x80}), static_cast<Char>(0x1000));
  readsEverywhere(bytes({0xC3, 0x41}), static_cast<Char>(0xC1));
  readsEverywhere(enc(Int{2}) + bytes({0xC1, 0x81, 0x62}), String(U"Ab"));
}

TEST(Lenient, TagsInListsAndPairs) {
  // Any tag but 00 is `Just` and `Right`.
  readsEverywhere(bytes({0xFF, 7}), std::optional<Int8>(7));
  readsEverywhere(bytes({7, 1}), platform::Either<Int8, bool>::right(true));
  readsEverywhere(bytes({2}) + large(3, 0, {9}), std::optional<Integer>(Integer(-9)));
}

}  // namespace

}  // namespace foundry::class_lenient_text_test
