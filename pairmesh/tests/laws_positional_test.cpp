// The law table's rows for the positional containers: lists, ZipList, NonEmpty and Seq (the
// index the position from 0).
#include <gtest/gtest.h>

#include "laws.hpp"

namespace foundry::laws_positional_test {

using pairmesh_laws::elementsOf;
using pairmesh_laws::row;

TEST(Laws, Positional) {
  row<platform::ListK>("list", 25, [](std::mt19937_64& rng) { return elementsOf(rng, 7); });
  row<platform::ZipListK>("ZipList", 25, [](std::mt19937_64& rng) {
    return platform::ZipList<int>{elementsOf(rng, 7)};
  });
  row<platform::NonEmptyK>("NonEmpty", 25, [](std::mt19937_64& rng) {
    return platform::NonEmpty<int>(pairmesh_laws::element(rng), elementsOf(rng, 6));
  });
  row<platform::SeqK>("Seq", 25, [](std::mt19937_64& rng) { return platform::Seq<int>::fromList(elementsOf(rng, 7)); });
}

}  // namespace foundry::laws_positional_test
