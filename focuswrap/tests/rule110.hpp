// The rule-110 automaton over a ring of cells, two ways: as a store comonad whose rule reads the
// neighbours of the current cell (`extend`, each generation then held in an array), and as a
// plain loop over an array. Shared by the automaton test and the benchmark.
#pragma once

#include <memory>
#include <numeric>
#include <vector>

#include <platform/core/base.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Store.hpp"

namespace foundry::rule110 {

using platform::Int;
using Row = std::vector<char>;
using Cells = control_comonad_trans_store::Store<Int, bool>;

// The new state of a cell from its left neighbour, itself and its right neighbour.
inline bool next(bool left, bool here, bool right) {
  return ((110 >> ((left ? 4 : 0) | (here ? 2 : 0) | (right ? 1 : 0))) & 1) != 0;
}

// One generation of the ring, the plain way.
inline Row stepRow(const Row& cells) {
  std::size_t n = cells.size();
  Row out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = next(cells[(i + n - 1) % n] != 0, cells[i] != 0, cells[(i + 1) % n] != 0) ? 1 : 0;
  return out;
}

// The store reading the cells of a row, at position p.
inline Cells fromRow(std::shared_ptr<const Row> cells, Int p) {
  return control_comonad_trans_store::store([cells](const Int& q) { return (*cells)[static_cast<std::size_t>(q)] != 0; },
                                           p);
}

// The rule at the current cell of a ring of n cells.
struct Rule {
  Int n;
  bool operator()(const Cells& w) const {
    namespace ts = control_comonad_trans_store;
    Int p = ts::pos(w);
    return next(ts::peek((p + n - 1) % n, w), control_comonad::extract(w), ts::peek((p + 1) % n, w));
  }
};

// One generation of the store: the rule extended over it, every cell then read once into a new
// row (without that, each generation's accessor would read the one before three times per cell).
inline Cells stepCells(const Cells& w, Int n) {
  namespace ts = control_comonad_trans_store;
  Cells nextGen = control_comonad::extend(Rule{n}, w);
  std::vector<Int> everyCell(static_cast<std::size_t>(n));
  std::iota(everyCell.begin(), everyCell.end(), Int{0});
  std::vector<bool> states = ts::experiment([&everyCell](const Int&) { return everyCell; }, nextGen);
  return fromRow(std::make_shared<const Row>(states.begin(), states.end()), ts::pos(w));
}

// The cells of a store over a ring of n cells.
inline Row rowOf(const Cells& w, Int n) {
  Row out(static_cast<std::size_t>(n));
  for (Int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = control_comonad_trans_store::peek(i, w) ? 1 : 0;
  return out;
}

}  // namespace foundry::rule110
