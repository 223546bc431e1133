// Unboxed arrays against the plain C++ way of doing the same work: std::vector, memcpy and
// std::vector<bool>. Each pair runs in the same binary; compare the times as a ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "Data/Array/Base.hpp"

using namespace data_array_base;
using platform::Word64;

namespace {

constexpr Int kElems = Int{16} << 20;      // 16M elements
constexpr Int kBytes = Int{128} << 20;     // 128 MiB
constexpr Int kBits = Int{64} << 20;       // 64M Booleans

const std::vector<Word64>& source() {
  static const std::vector<Word64> xs = [] {
    std::vector<Word64> v(static_cast<std::size_t>(kElems));
    std::iota(v.begin(), v.end(), Word64{1});
    return v;
  }();
  return xs;
}

const UArray<Int, Word64>& built() {
  static const UArray<Int, Word64> a =
      listArray<UArray<Int, Word64>>(std::pair<Int, Int>{0, kElems - 1}, source());
  return a;
}

// ---- listArray: 16M Word64 from a list ----------------------------------------------------------

void BM_ListArray_UArray(benchmark::State& state) {
  for (auto _ : state) {
    auto a = listArray<UArray<Int, Word64>>(std::pair<Int, Int>{0, kElems - 1}, source());
    benchmark::DoNotOptimize(a.contents.data());
  }
}
void BM_ListArray_Vector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Word64> v(source().begin(), source().end());
    benchmark::DoNotOptimize(v.data());
  }
}

// ---- unsafeAt: read every element -----------------------------------------------------------------

void BM_ReadAll_UnsafeAt(benchmark::State& state) {
  const auto& a = built();
  for (auto _ : state) {
    Word64 sum = 0;
    for (Int k = 0; k < kElems; ++k) sum += unsafeAt(a, k);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_ReadAll_Vector(benchmark::State& state) {
  const auto& v = source();
  for (auto _ : state) {
    Word64 sum = 0;
    for (std::size_t k = 0; k < v.size(); ++k) sum += v[k];
    benchmark::DoNotOptimize(sum);
  }
}

// ---- STUArray: a read-modify-write pass (running sums) --------------------------------------------

void BM_ReadWrite_STUArray(benchmark::State& state) {
  platform::runST([&](auto st) {
    using S = platform::StateOf<decltype(st)>;
    auto m = thawSTUArray(st, built());
    for (auto _ : state) {
      for (Int k = 1; k < kElems; ++k) {
        unsafeWrite(st, m, k, unsafeRead(st, m, k) + unsafeRead(st, m, k - 1));
      }
      benchmark::DoNotOptimize(m.contents.data());
    }
    return STUArray<S, Int, Word64>(m);
  });
}
void BM_ReadWrite_Vector(benchmark::State& state) {
  std::vector<Word64> v = source();
  for (auto _ : state) {
    for (std::size_t k = 1; k < v.size(); ++k) v[k] = v[k] + v[k - 1];
    benchmark::DoNotOptimize(v.data());
  }
}

// ---- freeze and thaw of 128 MiB -------------------------------------------------------------------

void BM_Thaw_STUArray(benchmark::State& state) {
  const auto& a = built();
  platform::runST([&](auto st) {
    for (auto _ : state) {
      auto m = thawSTUArray(st, a);
      benchmark::DoNotOptimize(m.contents.data());
    }
    return 0;
  });
  state.SetBytesProcessed(state.iterations() * kBytes);
}
void BM_Freeze_STUArray(benchmark::State& state) {
  platform::runST([&](auto st) {
    auto m = thawSTUArray(st, built());
    for (auto _ : state) {
      auto a = freezeSTUArray(st, m);
      benchmark::DoNotOptimize(a.contents.data());
    }
    return 0;
  });
  state.SetBytesProcessed(state.iterations() * kBytes);
}
void BM_Copy_Memcpy(benchmark::State& state) {
  const void* src = built().contents.data();
  for (auto _ : state) {
    void* dst = std::malloc(static_cast<std::size_t>(kBytes));
    std::memcpy(dst, src, static_cast<std::size_t>(kBytes));
    benchmark::DoNotOptimize(dst);
    std::free(dst);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// ---- Bool arrays bit by bit -------------------------------------------------------------------------

void BM_Bits_STUArray(benchmark::State& state) {
  platform::runST([&](auto st) {
    using S = platform::StateOf<decltype(st)>;
    auto m = newArray_<STUArray<S, Int, bool>>(st, std::pair<Int, Int>{0, kBits - 1});
    for (auto _ : state) {
      for (Int k = 0; k < kBits; ++k) unsafeWrite(st, m, k, (k % 3) == 0);
      Int set = 0;
      for (Int k = 0; k < kBits; ++k) set += unsafeRead(st, m, k) ? 1 : 0;
      benchmark::DoNotOptimize(set);
    }
    return 0;
  });
}
void BM_Bits_VectorBool(benchmark::State& state) {
  std::vector<bool> v(static_cast<std::size_t>(kBits));
  for (auto _ : state) {
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = (k % 3) == 0;
    Int set = 0;
    for (std::size_t k = 0; k < v.size(); ++k) set += v[k] ? 1 : 0;
    benchmark::DoNotOptimize(set);
  }
}

}  // namespace

BENCHMARK(BM_ListArray_UArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListArray_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAll_UnsafeAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAll_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWrite_STUArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWrite_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thaw_STUArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Freeze_STUArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bits_STUArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bits_VectorBool)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Build the shared inputs before any timing starts.
  benchmark::DoNotOptimize(built().contents.data());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
