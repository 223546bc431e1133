// Shared by the tests that run every operation over each index type of the platform: its integer
// implementation (narrow and wide, signed and unsigned, bounds at the ends of the type),
// characters, Booleans, the unit, pairs and tuples. Each type has sample bounds and the text form
// of the Int array over them holding 10, 20, ..., written out; the expected lists come from `range`
// of the bounds.
#pragma once

#include <tuple>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/data/ix.hpp>

#include "type_list.hpp"

namespace foundry::fixture {

using platform::Char;
using platform::Int;
using platform::Unit;
using platform::unit;

// Bounds of a few indices of I and the text form of the Int array over them holding 10, 20, ...
template <class I>
struct Sample;
template <>
struct Sample<platform::Int8> {
  static constexpr std::pair<platform::Int8, platform::Int8> bounds{-1, 1};
  static constexpr const char32_t* shown = U"array (-1,1) [(-1,10),(0,20),(1,30)]";
};
template <>
struct Sample<platform::Word> {
  static constexpr std::pair<platform::Word, platform::Word> bounds{18446744073709551614u,
                                                                    18446744073709551615u};
  static constexpr const char32_t* shown =
      U"array (18446744073709551614,18446744073709551615) "
      U"[(18446744073709551614,10),(18446744073709551615,20)]";
};
template <>
struct Sample<Char> {
  static constexpr std::pair<Char, Char> bounds{U'x', U'z'};
  static constexpr const char32_t* shown = U"array ('x','z') [('x',10),('y',20),('z',30)]";
};
template <>
struct Sample<bool> {
  static constexpr std::pair<bool, bool> bounds{false, true};
  static constexpr const char32_t* shown = U"array (False,True) [(False,10),(True,20)]";
};
template <>
struct Sample<Unit> {
  static constexpr std::pair<Unit, Unit> bounds{unit, unit};
  static constexpr const char32_t* shown = U"array ((),()) [((),10)]";
};
using IntBool = std::pair<Int, bool>;
template <>
struct Sample<IntBool> {
  static constexpr std::pair<IntBool, IntBool> bounds{{0, false}, {1, true}};
  static constexpr const char32_t* shown =
      U"array ((0,False),(1,True)) "
      U"[((0,False),10),((0,True),20),((1,False),30),((1,True),40)]";
};
using BoolCharUnit = std::tuple<bool, Char, Unit>;
template <>
struct Sample<BoolCharUnit> {
  static inline const std::pair<BoolCharUnit, BoolCharUnit> bounds{{false, U'a', unit},
                                                                   {true, U'b', unit}};
  static constexpr const char32_t* shown =
      U"array ((False,'a',()),(True,'b',())) [((False,'a',()),10),((False,'b',()),20),"
      U"((True,'a',()),30),((True,'b',()),40)]";
};

// The indices of the sample bounds (by value: `range` of Bool is a std::vector<bool>), the
// elements 10, 20, ... and their associations.
template <class I>
struct Model {
  std::pair<I, I> b = Sample<I>::bounds;
  std::vector<I> is;
  std::vector<Int> xs;
  std::vector<std::pair<I, Int>> pairs;
  Model() {
    const std::vector<I> listed = platform::range(b);
    for (std::size_t k = 0; k < listed.size(); ++k) {
      I i = listed[k];
      is.push_back(i);
      xs.push_back(static_cast<Int>(k + 1) * 10);
      pairs.emplace_back(i, xs.back());
    }
  }
};

using IndexTypes =
    TypeList<platform::Int8, platform::Word, Char, bool, Unit, IntBool, BoolCharUnit>;

}  // namespace foundry::fixture
