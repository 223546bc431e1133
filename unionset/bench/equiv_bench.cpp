// 10^6 random equates, then 10^6 equivalents, over Int elements: through the store and through
// EquivT over Identity, against Boost's disjoint_sets doing the same job with a std::map from
// element to index (the store finds elements by their order) and over bare indices.
#include <boost/pending/disjoint_sets.hpp>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "Data/Equivalence/Monad.hpp"
#include "Data/Equivalence/STT.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
constexpr int kOps = 1000000;
// Elements are drawn below this and then multiplied by 3, so the largest possible is 999999 * 3 =
// 2999997.
constexpr Int kRange = 1000000;

// The seed is fixed, so the generator yields the same number sequence on each run.
struct Work {
  std::vector<std::pair<Int, Int>> equates, queries;
  Work() {
    std::mt19937_64 g(7);
    for (int i = 0; i < kOps; ++i) equates.emplace_back(Int(g() % kRange) * 3, Int(g() % kRange) * 3);
    for (int i = 0; i < kOps; ++i) queries.emplace_back(Int(g() % kRange) * 3, Int(g() % kRange) * 3);
  }
};
// Built on the first call and kept, so all contenders work through the same pairs.
const Work& work() {
  static const Work w;
  return w;
}

Int boostWithMap() {
  std::map<Int, int> index;
  std::vector<int> rank, parent;
  // At most kRange = 1000000 distinct elements occur, so this capacity is never exceeded and the
  // arrays do not move.
  rank.reserve(2 * kOps);
  parent.reserve(2 * kOps);
  auto idx = [&](Int x) {
    // The next free index is the current array length: the first element met gets 0, the second 1.
    // A fresh one starts as its own parent with rank 0, a set of one.
    auto [it, fresh] = index.try_emplace(x, int(parent.size()));
    if (fresh) {
      rank.push_back(0);
      parent.push_back(it->second);
    }
    return it->second;
  };
  Int hits = 0;
  for (auto [x, y] : work().equates) {
    int a = idx(x), b = idx(y);
    // The view holds bare pointers into the arrays, so it is made after both lookups, which may
    // append.
    boost::disjoint_sets<int*, int*> ds(rank.data(), parent.data());
    ds.union_set(a, b);
  }
  for (auto [x, y] : work().queries) {
    int a = idx(x), b = idx(y);
    boost::disjoint_sets<int*, int*> ds(rank.data(), parent.data());
    hits += ds.find_set(a) == ds.find_set(b);
  }
  return hits;
}

Int boostBare() {
  // An element is its own index here, with no lookup; 2999997 at most fits the 3 * kRange places.
  std::vector<int> rank(3 * kRange), parent(3 * kRange);
  boost::disjoint_sets<int*, int*> ds(rank.data(), parent.data());
  for (int i = 0; i < 3 * kRange; ++i) ds.make_set(i);
  Int hits = 0;
  for (auto [x, y] : work().equates) ds.union_set(int(x), int(y));
  for (auto [x, y] : work().queries) hits += ds.find_set(int(x)) == ds.find_set(int(y));
  return hits;
}

Int store() {
  return platform::runST([](auto st) {
    // Unit descriptors keep descriptor work small: a union of two classes still records a combined
    // node, but nothing here forces it.
    auto eq = data_equivalence_stt::leastEquiv<Int>(
        st, [](const Int&) { return platform::unit; },
        [](platform::Unit, platform::Unit) { return platform::unit; });
    Int hits = 0;
    for (auto [x, y] : work().equates) data_equivalence_stt::equate(st, eq, x, y);
    for (auto [x, y] : work().queries) hits += data_equivalence_stt::equivalent(st, eq, x, y);
    return hits;
  });
}

Int equivM() {
  namespace dem = data_equivalence_monad;
  return dem::runEquivMPrime<Int>([](auto k) {
    using K = decltype(k);
    // The chained actions carry the hit count: equates pass h on unchanged, queries add 1 or 0.
    auto m = platform::pure<K>(Int{0});
    for (auto [x, y] : work().equates)
      m = platform::bind(m, [x, y](Int h) {
        return platform::then(dem::equate<K>(x, y), platform::pure<K>(h));
      });
    for (auto [x, y] : work().queries)
      m = platform::bind(m, [x, y](Int h) {
        return platform::fmap([h](bool s) { return h + s; }, dem::equivalent<K>(x, y));
      });
    return m;
  });
}

void StoreVsBoostMap(benchmark::State& s) {
  // Summing the results into a value handed to DoNotOptimize keeps the compiler from dropping the
  // work.
  Int sink = 0;
  bench::compare(s, [&] { sink += store(); }, [&] { sink += boostWithMap(); });
  benchmark::DoNotOptimize(sink);
}
void StoreVsBoostBare(benchmark::State& s) {
  Int sink = 0;
  bench::compare(s, [&] { sink += store(); }, [&] { sink += boostBare(); });
  benchmark::DoNotOptimize(sink);
}
void EquivMVsBoostMap(benchmark::State& s) {
  Int sink = 0;
  bench::compare(s, [&] { sink += equivM(); }, [&] { sink += boostWithMap(); });
  benchmark::DoNotOptimize(sink);
}

}  // namespace

BENCHMARK(StoreVsBoostMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StoreVsBoostBare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EquivMVsBoostMap)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace foundry
BENCHMARK_MAIN();
