// Unboxed arrays against the plain C++ way of doing the same work: std::vector, memcpy and
// std::vector<bool>, each pair in the same run, reported as a ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "Data/Array/Base.hpp"
#include "bench_compare.hpp"

namespace foundry {
using namespace data_array_base;
using platform::Int;
using platform::Word64;

namespace {

constexpr Int kElems = Int{16} << 20;   // 16M elements
// Has to stay equal to kElems * 8, the size of the Word64 buffer behind built(): 16,777,216 * 8 =
// 134,217,728. copyByMemcpy reads this many bytes from that buffer, so a smaller kElems with an
// unchanged kBytes would read past its end.
constexpr Int kBytes = Int{128} << 20;  // 128 MiB
constexpr Int kBits = Int{64} << 20;    // 64M Booleans

// The vector is a function-local static, filled with 1 to kElems on the first call and shared by
// later ones. Callers that need to modify it take their own copy, as BM_ReadWrite does.
const std::vector<Word64>& source() {
  static const std::vector<Word64> xs = [] {
    std::vector<Word64> v(static_cast<std::size_t>(kElems));
    std::iota(v.begin(), v.end(), Word64{1});
    return v;
  }();
  return xs;
}

// The first call also triggers source(), so the single call in main prepares both inputs. Bounds
// start at 0, which makes an index and its offset the same number in the loops below.
const UArray<Int, Word64>& built() {
  static const UArray<Int, Word64> a =
      listArray<UArray<Int, Word64>>(std::pair<Int, Int>{0, kElems - 1}, source());
  return a;
}

// ---- listArray: 16M Word64 from a list ----------------------------------------------------------

void BM_ListArray(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        auto a = listArray<UArray<Int, Word64>>(std::pair<Int, Int>{0, kElems - 1}, source());
        // Passing the buffer's address to DoNotOptimize makes the result count as used; otherwise
        // the compiler could drop the construction being measured.
        benchmark::DoNotOptimize(a.contents.data());
      },
      [] {
        std::vector<Word64> v(source().begin(), source().end());
        benchmark::DoNotOptimize(v.data());
      });
}

// ---- unsafeAt: read every element -----------------------------------------------------------------

void BM_ReadAll(benchmark::State& state) {
  const auto& a = built();
  const auto& v = source();
  bench::compare(
      state,
      [&] {
        Word64 sum = 0;
        // The sum of 1 to 16,777,216 is 140,737,496,743,936, which fits in a Word64.
        for (Int k = 0; k < kElems; ++k) sum += unsafeAt(a, k);
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        Word64 sum = 0;
        for (std::size_t k = 0; k < v.size(); ++k) sum += v[k];
        benchmark::DoNotOptimize(sum);
      });
}

// ---- STUArray: a read-modify-write pass (running sums) --------------------------------------------

void BM_ReadWrite(benchmark::State& state) {
  // The plain side also updates in place, so it works on a copy and leaves the shared source() as
  // it was.
  std::vector<Word64> v = source();
  platform::runST([&](auto st) {
    using S = platform::StateOf<decltype(st)>;
    auto m = thawSTUArray(st, built());
    bench::compare(
        state,
        [&] {
          // Starts at 1 because each step reads its left neighbour: 1, 2, 3, 4 becomes 1, 3, 6,
          // 10. Neither side resets its data, so a repeated pass sums the previous sums; Word64
          // arithmetic wraps on overflow, which is well defined.
          for (Int k = 1; k < kElems; ++k) {
            unsafeWrite(st, m, k, unsafeRead(st, m, k) + unsafeRead(st, m, k - 1));
          }
          benchmark::DoNotOptimize(m.contents.data());
        },
        [&] {
          for (std::size_t k = 1; k < v.size(); ++k) v[k] = v[k] + v[k - 1];
          benchmark::DoNotOptimize(v.data());
        });
    return STUArray<S, Int, Word64>(m);
  });
}

// ---- freeze and thaw of 128 MiB, against malloc and memcpy ----------------------------------------

void copyByMemcpy() {
  const void* src = built().contents.data();
  // Allocation and release belong to the measured work, since thawing and freezing also produce a
  // new buffer on each call.
  void* dst = std::malloc(static_cast<std::size_t>(kBytes));
  std::memcpy(dst, src, static_cast<std::size_t>(kBytes));
  benchmark::DoNotOptimize(dst);
  std::free(dst);
}

void BM_Thaw(benchmark::State& state) {
  const auto& a = built();
  platform::runST([&](auto st) {
    bench::compare(
        state,
        [&] {
          auto m = thawSTUArray(st, a);
          benchmark::DoNotOptimize(m.contents.data());
        },
        copyByMemcpy);
    return 0;
  });
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Freeze(benchmark::State& state) {
  platform::runST([&](auto st) {
    // Thawed once outside the measured lambda, so the library side covers the freeze alone.
    auto m = thawSTUArray(st, built());
    bench::compare(
        state,
        [&] {
          auto a = freezeSTUArray(st, m);
          benchmark::DoNotOptimize(a.contents.data());
        },
        copyByMemcpy);
    return 0;
  });
  // Counts the bytes of one copy per iteration, not those of both sides added together.
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// ---- Bool arrays bit by bit, against std::vector<bool> --------------------------------------------

void BM_Bits(benchmark::State& state) {
  std::vector<bool> v(static_cast<std::size_t>(kBits));
  platform::runST([&](auto st) {
    using S = platform::StateOf<decltype(st)>;
    auto m = newArray_<STUArray<S, Int, bool>>(st, std::pair<Int, Int>{0, kBits - 1});
    bench::compare(
        state,
        [&] {
          // Each bit is written before the second loop reads it, so what newArray_ leaves in the
          // buffer does not matter. Both sides should count 22,369,622 set bits, the multiples of
          // 3 below 67,108,864.
          for (Int k = 0; k < kBits; ++k) unsafeWrite(st, m, k, (k % 3) == 0);
          Int set = 0;
          for (Int k = 0; k < kBits; ++k) set += unsafeRead(st, m, k) ? 1 : 0;
          benchmark::DoNotOptimize(set);
        },
        [&] {
          for (std::size_t k = 0; k < v.size(); ++k) v[k] = (k % 3) == 0;
          Int set = 0;
          for (std::size_t k = 0; k < v.size(); ++k) set += v[k] ? 1 : 0;
          benchmark::DoNotOptimize(set);
        });
    return 0;
  });
}

}  // namespace

BENCHMARK(BM_ListArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Freeze)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bits)->Unit(benchmark::kMillisecond);
}  // namespace foundry

int main(int argc, char** argv) {
  using namespace foundry;
  // Build the shared inputs before any timing starts.
  benchmark::DoNotOptimize(built().contents.data());
  // Initialize takes the benchmark flags out of argv, so it has to run before
  // RunSpecifiedBenchmarks, which obeys them.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
