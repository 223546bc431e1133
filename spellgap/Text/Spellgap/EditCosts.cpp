/*
 * Supplies the shared unit costs and answers cost queries by forcing the one deferred field
 * concerned, then applying it to the character or pair.
 */
#include "Text/Spellgap/EditCosts.hpp"

namespace foundry::text_spellgap_editcosts {

const EditCosts& defaultEditCosts() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const EditCosts unit(ConstantCost(1), ConstantCost(1), ConstantCost(1), ConstantCost(1));
  return unit;
}

platform::Int deletionCost(const EditCosts& e, platform::Char c) { return deletionCosts(e).force()(c); }
platform::Int insertionCost(const EditCosts& e, platform::Char c) {
  return insertionCosts(e).force()(c);
}
platform::Int substitutionCost(const EditCosts& e, platform::Char c1, platform::Char c2) {
  return substitutionCosts(e).force()(CharPair{c1, c2});
}
platform::Int transpositionCost(const EditCosts& e, platform::Char c1, platform::Char c2) {
  return transpositionCosts(e).force()(CharPair{c1, c2});
}

namespace {
// A VariableCost fails this test even if its function would return 1 for every argument, because
// only the stored form is examined.
template <class A>
bool unit(const platform::Lazy<Costs<A>>& field) {
  const Costs<A>& c = field.force();
  return c.isConstant() && c.constant() == 1;
}
}  // namespace

bool isDefaultEditCosts(const EditCosts& e) {
  return unit(deletionCosts(e)) && unit(insertionCosts(e)) && unit(substitutionCosts(e)) &&
         unit(transpositionCosts(e));
}

}  // namespace foundry::text_spellgap_editcosts
