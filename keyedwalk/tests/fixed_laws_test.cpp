// The law table's rows for the containers of one element or none: `Maybe`, `Identity`, `Par1`
// (index unit), pairs (the first component), and `Proxy`, `U1`, `Const`, `Constant`, `K1`
// (index `Void`, no element).
#include <gtest/gtest.h>

#include "laws.hpp"

namespace foundry::fixed_laws_test {

using laws::Pairs;
using laws::row;
using platform::Int;
using platform::show;

TEST(Laws, OneElementOrNone) {
  row("Maybe", 10, [](std::mt19937_64& rng) {
    int x = laws::element(rng);
    bool some = rng() % 3 != 0;
    return std::pair(some ? platform::Just(x) : platform::Maybe<int>(), some ? Pairs{{U"()", x}} : Pairs{});
  });
  row("Identity", 5, [](std::mt19937_64& rng) {
    int x = laws::element(rng);
    return std::pair(platform::Identity<int>{x}, Pairs{{U"()", x}});
  });
  row("Par1", 5, [](std::mt19937_64& rng) {
    int x = laws::element(rng);
    return std::pair(platform::generic::Par1<int>{x}, Pairs{{U"()", x}});
  });
  row("pair", 5, [](std::mt19937_64& rng) {
    int x = laws::element(rng);
    platform::String k = show(static_cast<Int>(rng() % 9));
    return std::pair(std::pair<platform::String, int>(k, x), Pairs{{show(k), x}});
  });
  row("Proxy", 1, [](std::mt19937_64&) { return std::pair(platform::Proxy<int>{}, Pairs{}); });
  row("U1", 1, [](std::mt19937_64&) { return std::pair(platform::generic::U1<int>{}, Pairs{}); });
  row("Const", 1, [](std::mt19937_64&) { return std::pair(platform::Const<char, int>{'c'}, Pairs{}); });
  row("Constant", 1, [](std::mt19937_64&) { return std::pair(platform::Constant<char, int>{'c'}, Pairs{}); });
  row("K1", 1, [](std::mt19937_64&) { return std::pair(platform::generic::K1<char, int>{'c'}, Pairs{}); });
}

}  // namespace foundry::fixed_laws_test
