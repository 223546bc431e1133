// The law table's rows for the containers of at most one element (std::optional, Identity,
// Tagged: the unit index; Proxy: no index) and for boxed vectors (the position).
#include <gtest/gtest.h>

#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/data/vector.hpp>

#include "laws.hpp"

namespace foundry::laws_fixed_test {

using pairmesh_laws::element;
using pairmesh_laws::row;
struct Mark {};

TEST(Laws, OneElementAndVectors) {
  row<platform::MaybeK>("Maybe", 20, [](std::mt19937_64& rng) { return pairmesh_laws::maybeOf(rng); });
  row<platform::IdentityK>("Identity", 10, [](std::mt19937_64& rng) { return platform::Identity<int>{element(rng)}; });
  row<platform::TaggedK<Mark>>("Tagged", 10, [](std::mt19937_64& rng) { return platform::Tagged<Mark, int>{element(rng)}; });
  row<platform::ProxyK>("Proxy", 2, [](std::mt19937_64&) { return platform::Proxy<int>{}; });
  row<platform::VectorK>("Vector", 25, [](std::mt19937_64& rng) {
    return platform::Vector<int>::fromList(pairmesh_laws::elementsOf(rng, 7));
  });
}

}  // namespace foundry::laws_fixed_test
