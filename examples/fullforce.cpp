// A record with deferred fields, fully evaluated with `force`: the first failing field (in
// declaration order) is the failure reported. Then `assoc` and `swap` of a pair.
#include <cstdio>
#include <utility>

#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/show.hpp>
#include <platform/reflect/generic.hpp>

#include "Control/Fullforce.hpp"
#include "Data/Bifunctor/Assoc.hpp"
#include "Data/Bifunctor/Swap.hpp"

namespace foundry {
namespace p = platform;
using p::Int;
using p::Lazy;

namespace app {
// Each field holds a computation rather than a number, so a Reading can be built even when one of
// its values would fail.
struct Reading {
  Lazy<Int> celsius;
  Lazy<Int> humidity;
  Lazy<Int> pressure;
};
FOUNDRY_GENERIC(Reading, celsius, humidity, pressure);
}  // namespace app
}  // namespace foundry

int main() {
  using namespace foundry;
  app::Reading good{Lazy<Int>([] { return Int{21}; }), Lazy<Int>([] { return Int{40}; }),
                    Lazy<Int>([] { return Int{1013}; })};
  // The result is again a Reading with Lazy fields, which is why the values below are still read
  // through their own force().
  app::Reading r = control_fullforce::force(good);
  std::printf("forced: %lld C, %lld %%, %lld hPa\n", static_cast<long long>(r.celsius.force()),
              static_cast<long long>(r.humidity.force()),
              static_cast<long long>(r.pressure.force()));

  // Two fields fail here, so the message shows which comes first: celsius yields 21, then humidity
  // raises, and the pressure error is not the one reported. The failing lambdas spell out -> Int
  // because, with no return statement, their type would be deduced as void.
  app::Reading broken{Lazy<Int>([] { return Int{21}; }),
                      Lazy<Int>([]() -> Int { p::error(U"humidity sensor offline"); }),
                      Lazy<Int>([]() -> Int { p::error(U"pressure sensor offline"); })};
  try {
    control_fullforce::force(broken);
  } catch (const p::ErrorCall& e) {
    std::printf("first failing field: %s\n", p::utf8(e.message()).c_str());
  }

  // Regroups to the right with the order kept: ((1, 2), 3) becomes (1, (2, 3)).
  auto nested = std::pair{std::pair{Int{1}, Int{2}}, Int{3}};
  auto [a, bc] = data_bifunctor_assoc::assoc(nested);
  std::printf("assoc: (%lld, (%lld, %lld))\n", static_cast<long long>(a),
              static_cast<long long>(bc.first), static_cast<long long>(bc.second));
  // The component types trade places too: (1, "one") becomes ("one", 1), so first is now the
  // string.
  auto swapped = data_bifunctor_swap::swap(std::pair{Int{1}, p::String(U"one")});
  std::printf("swap: (%s, %lld)\n", p::utf8(swapped.first).c_str(),
              static_cast<long long>(swapped.second));
}
