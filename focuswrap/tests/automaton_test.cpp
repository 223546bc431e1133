// Rule 110 over a store of a ring of 1,000 cells for 100 generations, against the plain array
// simulation: the same cells at every generation.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "rule110.hpp"

namespace foundry::automaton_test {

TEST(Rule110, TheStoreAutomatonMatchesThePlainLoop) {
  constexpr rule110::Int n = 1000;
  constexpr std::uint64_t seed = 110;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  rule110::Row row(n);
  for (char& c : row) c = static_cast<char>(gen() % 2);
  rule110::Cells cells = rule110::fromRow(std::make_shared<const rule110::Row>(row), 17);
  for (int generation = 1; generation <= 100; ++generation) {
    row = rule110::stepRow(row);
    cells = rule110::stepCells(cells, n);
    ASSERT_EQ(rule110::rowOf(cells, n), row) << "generation " << generation;
    ASSERT_EQ(control_comonad_trans_store::pos(cells), 17);
  }
  // The rule's table, neighbourhoods 111 down to 000: 0 1 1 0 1 1 1 0.
  const char* table = "01101110";
  for (int k = 0; k < 8; ++k) {
    int pattern = 7 - k;
    EXPECT_EQ(rule110::next(pattern & 4, pattern & 2, pattern & 1), table[k] == '1') << "pattern " << pattern;
  }
  // A lone live cell grows to the left.
  rule110::Row one(8, 0);
  one[7] = 1;
  EXPECT_EQ(rule110::stepRow(one), (rule110::Row{0, 0, 0, 0, 0, 0, 1, 1}));
}

}  // namespace foundry::automaton_test
