// The distance modules against a plain dynamic programme over an (m + 1)(n + 1)
// std::vector<int64_t>, in the same run: the bit-parallel kernels at unit costs, the matrix and
// row-buffer modules at constant and at variable costs.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Text/Spellgap/Bits.hpp"
#include "Text/Spellgap/STUArray.hpp"
#include "Text/Spellgap/SquareSTUArray.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
using text_spellgap_editcosts::CharPair;
using text_spellgap_editcosts::ConstantCost;
using text_spellgap_editcosts::EditCosts;
using text_spellgap_editcosts::VariableCost;

// Letters come from the 20 that start at a, so two random characters match about one time in
// twenty and most cells have to price a substitution.
std::u32string randomText(std::mt19937_64& g, size_t n) {
  std::u32string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char32_t>(U'a' + g() % 20));
  return s;
}

// The baseline at fixed unit costs, without a transposition step: ab against ba gives 2. Cell (i,
// j) lies at i * (n + 1) + j, so the inner loop over the second string walks contiguous cells.
int64_t plainDP(const std::u32string& a, const std::u32string& b) {
  size_t m = a.size(), n = b.size();
  std::vector<int64_t> d((m + 1) * (n + 1));
  // The borders are the distances to an empty prefix, i deletions or j insertions; they must be
  // set before the main loops, which read them from i = 1 and j = 1.
  for (size_t i = 0; i <= m; ++i) d[i * (n + 1)] = static_cast<int64_t>(i);
  for (size_t j = 0; j <= n; ++j) d[j] = static_cast<int64_t>(j);
  for (size_t i = 1; i <= m; ++i)
    for (size_t j = 1; j <= n; ++j) {
      int64_t best = std::min(d[(i - 1) * (n + 1) + j], d[i * (n + 1) + j - 1]) + 1;
      int64_t diag = d[(i - 1) * (n + 1) + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i * (n + 1) + j] = std::min(best, diag);
    }
  return d[m * (n + 1) + n];
}

// Seeding the generator with n gives all benchmarks of one size the same 16 pairs, so their times
// can be set side by side.
struct Inputs {
  std::vector<std::pair<std::u32string, std::u32string>> pairs;
  explicit Inputs(size_t n) {
    std::mt19937_64 g(n);
    for (int k = 0; k < 16; ++k) pairs.emplace_back(randomText(g, n), randomText(g, n));
  }
};

// Passes two closures over the same pairs to the comparison, f in the first and plainDP in the
// second. The Damerau benchmarks are measured against plainDP too, although it does no
// transposition work.
template <class F>
void run(benchmark::State& state, F f) {
  Inputs in(static_cast<size_t>(state.range(0)));
  int64_t sink = 0;
  bench::compare(
      state,
      [&] {
        for (auto& [a, b] : in.pairs) sink += f(a, b);
        // Keeps the sum observable, so that the optimizer cannot drop the distance calls.
        benchmark::DoNotOptimize(sink);
      },
      [&] {
        for (auto& [a, b] : in.pairs) sink += plainDP(a, b);
        benchmark::DoNotOptimize(sink);
      });
}

const EditCosts& constantCosts() {
  static const EditCosts c(ConstantCost(1), ConstantCost(1), ConstantCost(1), ConstantCost(1));
  return c;
}
// Prices every edit at 1 like constantCosts, so the distances are equal and the cost calls make
// the difference in time. A function field also keeps constantRow false, which rules out the
// constantCells loop.
const EditCosts& variableCosts() {
  static const EditCosts c(VariableCost([](char32_t) { return Int{1}; }),
                           VariableCost([](char32_t) { return Int{1}; }),
                           VariableCost([](CharPair) { return Int{1}; }), ConstantCost(1));
  return c;
}

void BitsLevenshtein(benchmark::State& s) {
  run(s, [](auto& a, auto& b) { return text_spellgap_bits::levenshteinDistance(a, b); });
}
void BitsDamerau(benchmark::State& s) {
  run(s, [](auto& a, auto& b) {
    return text_spellgap_bits::restrictedDamerauLevenshteinDistance(a, b);
  });
}
void MatrixConstant(benchmark::State& s) {
  run(s, [](auto& a, auto& b) {
    return text_spellgap_squarestuarray::levenshteinDistance(constantCosts(), a, b);
  });
}
void MatrixVariable(benchmark::State& s) {
  run(s, [](auto& a, auto& b) {
    return text_spellgap_squarestuarray::levenshteinDistance(variableCosts(), a, b);
  });
}
void RowsConstant(benchmark::State& s) {
  run(s, [](auto& a, auto& b) {
    return text_spellgap_stuarray::levenshteinDistance(constantCosts(), a, b);
  });
}
void RowsVariable(benchmark::State& s) {
  run(s, [](auto& a, auto& b) {
    return text_spellgap_stuarray::levenshteinDistance(variableCosts(), a, b);
  });
}
// rowDamerau has no constant-row branch: even with these costs each cell goes through cell().
void RowsDamerauConstant(benchmark::State& s) {
  run(s, [](auto& a, auto& b) {
    return text_spellgap_stuarray::restrictedDamerauLevenshteinDistance(constantCosts(), a, b);
  });
}

}  // namespace

// A pattern of 64 characters still fits one machine word; 100 and 1000 need the wide kernel.
BENCHMARK(BitsLevenshtein)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(100)->Arg(1000);
BENCHMARK(BitsDamerau)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(100)->Arg(1000);
// At 1000 the full matrix has 1001 * 1001 cells of 8 bytes, about 8 MB, where the row buffers hold
// 1001 cells each.
BENCHMARK(MatrixConstant)->Arg(8)->Arg(32)->Arg(64)->Arg(1000);
BENCHMARK(MatrixVariable)->Arg(8)->Arg(32)->Arg(64)->Arg(1000);
BENCHMARK(RowsConstant)->Arg(8)->Arg(32)->Arg(64)->Arg(1000);
BENCHMARK(RowsVariable)->Arg(8)->Arg(32)->Arg(64)->Arg(1000);
BENCHMARK(RowsDamerauConstant)->Arg(32)->Arg(1000);
}  // namespace foundry
BENCHMARK_MAIN();
