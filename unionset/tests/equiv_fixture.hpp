// Shared by the interface tests of EquivT: the module aliases, an element whose comparisons are
// counted, and a runner that counts the merges of descriptors.
#pragma once

#include <vector>

#include "Data/Equivalence/Monad.hpp"

namespace foundry::equiv_fixture {

namespace dem = data_equivalence_monad;
namespace rd = control_monad_reader_class;
namespace stc = control_monad_state_class;
namespace wr = control_monad_writer_class;
namespace er = control_monad_error_class;
using platform::Identity;
using platform::IdentityK;
using platform::String;
using platform::Unit;

// An element whose comparisons are counted: the store compares only when an operation runs.
inline int comparisons = 0;
struct Counted {
  int v;
  friend bool operator<(const Counted& a, const Counted& b) {
    ++comparisons;
    return a.v < b.v;
  }
};

// Runs body in EquivM over int elements whose descriptors are lists, counting the merges.
inline int combines = 0;
inline const auto countingRun = [](auto body) {
  combines = 0;
  return dem::runEquivM<int>([](const int& x) { return std::vector<int>{x}; },
                             [](std::vector<int> a, const std::vector<int>& b) {
                               ++combines;
                               a.insert(a.end(), b.begin(), b.end());
                               return a;
                             },
                             body);
};

}  // namespace foundry::equiv_fixture
