// The tables shared by the tests of the two dynamic-programming modules: each test file runs
// them over its module's operations.
#pragma once

#include <string>
#include <vector>

#include "Text/Spellgap/EditCosts.hpp"

namespace foundry::dpcases {

using namespace text_spellgap_editcosts;
using platform::Char;
using platform::Int;
using platform::String;

struct UnitCase {
  String a, b;
  Int lev, osa;
};

inline std::vector<UnitCase> unitCases() {
  return {
      {U"", U"", 0, 0},           {U"", U"abc", 3, 3},         {U"abc", U"", 3, 3},
      {U"ab", U"ba", 2, 1},       {U"sunday", U"saturday", 3, 3}, {U"saturday", U"sunday", 3, 3},
      {U"flaw", U"lawn", 2, 2},   {U"abc", U"acb", 2, 1},      {U"aab", U"aba", 2, 1},
      {U"abcd", U"badc", 3, 2},   {U"ca", U"abc", 3, 3},       {U"abcdef", U"badcfe", 4, 3},
  };
}

// A cost field that fails when forced.
template <class A>
platform::Lazy<Costs<A>> failing(const char32_t* what) {
  return platform::Lazy<Costs<A>>([what]() -> Costs<A> { platform::error(what); });
}

}  // namespace foundry::dpcases
