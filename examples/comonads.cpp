// Comonads in the small: a moving average over a list with extend, the rule-110 automaton over a
// store of a ring of cells printed for 20 generations, and an environment carrying a
// configuration beside a list of readings.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/nonempty.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Env.hpp"
#include "Control/Comonad/Store.hpp"

namespace foundry {
namespace cw = control_comonad;
namespace ts = control_comonad_trans_store;
using platform::Int;
using platform::NonEmpty;

// The average of the first three values of a suffix (fewer at the end of the list).
double average3(const NonEmpty<double>& s) {
  double total = s.head();
  std::size_t k = 1;
  for (; k < 3 && k - 1 < s.tail().size(); ++k) total += s.tail()[k - 1];
  return total / static_cast<double>(k);
}

// The ring of rule 110: each cell's next state from its neighbourhood, one generation a step.
constexpr Int kCells = 48;
using Ring = ts::Store<Int, bool>;
bool rule110(const Ring& w) {
  Int p = ts::pos(w);
  int pattern = (ts::peek((p + kCells - 1) % kCells, w) ? 4 : 0) | (cw::extract(w) ? 2 : 0) |
                (ts::peek((p + 1) % kCells, w) ? 1 : 0);
  return ((110 >> pattern) & 1) != 0;
}
// The next generation, read once into a table so that the accessors do not pile up.
Ring generation(const Ring& w) {
  Ring next = cw::extend(rule110, w);
  auto table = std::make_shared<std::vector<bool>>();
  for (Int i = 0; i < kCells; ++i) table->push_back(ts::peek(i, next));
  return ts::store([table](const Int& q) -> bool { return (*table)[static_cast<std::size_t>(q)]; }, ts::pos(w));
}

// The configuration that travels with the readings.
struct Config {
  double threshold;
  std::string unit;
};
}  // namespace foundry

int main() {
  using namespace foundry;
  // A moving average: extend gives each position the suffix that starts there.
  NonEmpty<double> readings(3.0, {5.0, 4.0, 8.0, 10.0, 9.0, 2.0});
  auto averages = cw::extend(average3, readings);
  std::printf("moving averages:");
  for (double a : averages) std::printf(" %.2f", a);
  std::printf("\n");

  // Rule 110 from one live cell at the right end of the ring.
  Ring ring = ts::store([](const Int& q) { return q == kCells - 1; }, Int{0});
  for (int g = 0; g < 20; ++g) {
    std::string line;
    for (Int i = 0; i < kCells; ++i) line += ts::peek(i, ring) ? '#' : '.';
    std::printf("%s\n", line.c_str());
    ring = generation(ring);
  }

  // An environment carrying a configuration: every position of the readings can ask for it.
  using Readings = control_comonad_env::EnvT<Config, platform::NonEmptyK, double>;
  Readings withConfig(Config{6.0, "C"}, readings);
  auto flagged = cw::extend(
      [](const Readings& w) {
        const Config& c = control_comonad_env::ask(w);
        return cw::extract(w) > c.threshold ? std::string("high ") + c.unit : std::string("ok");
      },
      control_comonad_env::local([](const Config& c) { return Config{c.threshold + 1.0, c.unit}; }, withConfig));
  std::printf("threshold %.1f:", control_comonad_env::ask(flagged).threshold);
  for (const std::string& f : control_comonad_env::lowerEnvT(flagged)) std::printf(" %s", f.c_str());
  std::printf("\n");
  return 0;
}
