// The law table's rows for the list family and sequences (index: the position from 0).
#include <gtest/gtest.h>

#include <platform/data/seq.hpp>

#include "laws.hpp"

namespace foundry::lists_laws_test {

using laws::Pairs;
using laws::row;
using platform::Int;

// Each generator returns a container paired with positions worked out from a plain vector of the
// same elements, never by reading the container back.
TEST(Laws, ListFamilyAndSequences) {
  row("list", 30, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 20);
    return std::pair(xs, laws::positions(xs));
  });
  row("ZipList", 20, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 20);
    return std::pair(platform::ZipList<int>{xs}, laws::positions(xs));
  });
  row("NonEmpty", 20, [](std::mt19937_64& rng) {
    // Drawing h and t in separate statements fixes the order in which they use rng.
    int h = laws::element(rng);
    auto t = laws::elementsOf(rng, 20);
    // The head goes first, so the tail starts at position 1: h = 4 and t = {7, 9} give {4, 7, 9}.
    std::vector<int> all{h};
    all.insert(all.end(), t.begin(), t.end());
    return std::pair(platform::NonEmpty<int>(h, t), laws::positions(all));
  });
  row("Seq", 20, [](std::mt19937_64& rng) {
    auto xs = laws::elementsOf(rng, 20);
    return std::pair(platform::Seq<int>::fromList(xs), laws::positions(xs));
  });
}

}  // namespace foundry::lists_laws_test
