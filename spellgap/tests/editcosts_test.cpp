/*
 * Checks the edit-cost records: the test that recognises four constant unit costs, and the lookups
 * that turn a cost field into a number for given characters. Fields built by failing() raise when
 * they are forced, so the tests can tell which fields were looked at, while a counter and a list
 * of recorded arguments show when and with what a cost function is called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Text/Spellgap/EditCosts.hpp"
#include "expect_throw.hpp"

namespace foundry::editcosts_test {

using namespace text_spellgap_editcosts;
using platform::Char;
using platform::ErrorCall;
using platform::Int;
using platform::Lazy;

namespace {

// A field that raises ErrorCall when it is evaluated. A record can be built from it without harm;
// only reading the field shows.
template <class A>
Lazy<Costs<A>> failing() {
  return Lazy<Costs<A>>([]() -> Costs<A> { platform::error(U"field forced"); });
}

TEST(IsDefaultEditCosts, TrueOnlyForFourConstantOnes) {
  EXPECT_TRUE(isDefaultEditCosts(defaultEditCosts()));
  EXPECT_TRUE(isDefaultEditCosts(EditCosts(ConstantCost(1), ConstantCost(1), ConstantCost(1),
                                           ConstantCost(1))));
  // Both functions answer 1 for every argument, so the first two cases are refused for their kind
  // of cost, not for its value.
  auto one = [](Char) { return Int{1}; };
  auto onePair = [](CharPair) { return Int{1}; };
  struct Case {
    const char* name;
    EditCosts costs;
  };
  std::vector<Case> cases = {
      {"variable deletion", EditCosts(VariableCost(one), ConstantCost(1), ConstantCost(1),
                                      ConstantCost(1))},
      {"variable substitution", EditCosts(ConstantCost(1), ConstantCost(1),
                                          VariableCost(onePair), ConstantCost(1))},
      {"zero insertion", EditCosts(ConstantCost(1), ConstantCost(0), ConstantCost(1),
                                   ConstantCost(1))},
      {"two substitution", EditCosts(ConstantCost(1), ConstantCost(1), ConstantCost(2),
                                     ConstantCost(1))},
      {"two transposition", EditCosts(ConstantCost(1), ConstantCost(1), ConstantCost(1),
                                      ConstantCost(2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(isDefaultEditCosts(c.costs));
  }
}

TEST(IsDefaultEditCosts, StopsAtTheFirstNonUnitField) {
  // The insertion cost of 2 settles the answer before the two failing fields are reached.
  EditCosts c(ConstantCost(1), ConstantCost(2), failing<CharPair>(), failing<CharPair>());
  EXPECT_FALSE(isDefaultEditCosts(c));
  // Three unit fields leave the answer to the fourth, which has to be forced and raises.
  EditCosts d(ConstantCost(1), ConstantCost(1), ConstantCost(1), failing<CharPair>());
  EXPECT_THROW_TEXT(isDefaultEditCosts(d), ErrorCall, U"field forced");
}

TEST(IsDefaultEditCosts, NeverCallsAVariableCost) {
  int calls = 0;
  EditCosts c(VariableCost([&](Char) { ++calls; return Int{1}; }), ConstantCost(1),
              ConstantCost(1), ConstantCost(1));
  EXPECT_FALSE(isDefaultEditCosts(c));
  EXPECT_EQ(calls, 0);
}

TEST(CostLookup, ConstantsAndFunctionsWithPairsInArgumentOrder) {
  std::vector<CharPair> seen;
  auto pair = [&](CharPair p) { seen.push_back(p); return Int{7}; };
  // The insertion function returns the character's code, so U'a' gives 97; the deletion constant
  // shows that a negative cost comes back unchanged.
  EditCosts c(ConstantCost(-3), VariableCost([](Char x) { return Int{x}; }), VariableCost(pair),
              VariableCost(pair));
  EXPECT_EQ(deletionCost(c, U'z'), -3);
  EXPECT_EQ(insertionCost(c, U'a'), 97);
  EXPECT_EQ(substitutionCost(c, U'a', U'b'), 7);
  EXPECT_EQ(transpositionCost(c, U'c', U'd'), 7);
  EXPECT_EQ(seen, (std::vector<CharPair>{{U'a', U'b'}, {U'c', U'd'}}));
  // Equal addresses mean that both lookups reach one stored value and not a fresh copy.
  EXPECT_EQ(&deletionCosts(c).force(), &deletionCosts(c).force());
}

}  // namespace

}  // namespace foundry::editcosts_test
