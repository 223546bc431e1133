// Decimal arithmetic and ordering on 10^6 pairs of 18-digit values with exponents within +-20,
// against Boost.Multiprecision's cpp_dec_float_50 (when installed) and a plain double loop; the
// shortest digits of 10^6 doubles against std::to_chars. Each benchmark reports the ratio of our
// time to its baseline's.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#if __has_include(<boost/multiprecision/cpp_dec_float.hpp>)
#include <boost/multiprecision/cpp_dec_float.hpp>
// Guards the Boost vectors, their filling and the Boost benchmarks, so the file still builds with
// the other baselines when the header is absent.
#define DECINUM_HAVE_BOOST 1
#endif

#include "Data/Scientific/detail/core.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace ds = data_scientific;

namespace {

constexpr std::size_t pairs = 1000000;

// Index i names the same operand in each representation: a[i], da[i] and ba[i] come from one draw,
// so all loops work on the same pairs.
struct Data {
  std::vector<ds::Scientific> a, b;
  std::vector<double> da, db;
#ifdef DECINUM_HAVE_BOOST
  std::vector<boost::multiprecision::cpp_dec_float_50> ba, bb;
#endif
};

const Data& data() {
  // Built on the first call and never freed; the fixed seed repeats the same operands in every
  // run.
  static const Data* d = [] {
    auto* out = new Data();
    std::mt19937_64 rng(18);
    auto one = [&](std::vector<ds::Scientific>& s, std::vector<double>& f, auto& b) {
      // The remainder runs from 0 to 899999999999999999, so adding 10^17 gives exactly 18 digits,
      // which still fits a signed 64-bit integer.
      auto c = static_cast<platform::Int>(rng() % 900000000000000000ULL + 100000000000000000ULL);
      if (rng() % 2 == 0) c = -c;
      // 0..40 shifted to -20..20; the cast comes first so that the subtraction is signed.
      auto e = static_cast<platform::Int>(rng() % 41) - 20;
      s.emplace_back(platform::Integer(c), e);
      f.push_back(ds::toRealFloat<double>(s.back()));
      (void)b;
#ifdef DECINUM_HAVE_BOOST
      // Goes through text of the form "-123e-5", which keeps the decimal from being rounded to a
      // double first.
      b.emplace_back(std::to_string(c) + "e" + std::to_string(e));
#endif
    };
    for (std::size_t i = 0; i < pairs; ++i) {
#ifdef DECINUM_HAVE_BOOST
      one(out->a, out->da, out->ba);
      one(out->b, out->db, out->bb);
#else
      // A placeholder: the third parameter is a non-const reference and needs a variable to bind
      // to.
      int none = 0;
      one(out->a, out->da, none);
      one(out->b, out->db, none);
#endif
    }
    return out;
  }();
  return *d;
}

template <class Op>
void ours(Op op) {
  const Data& d = data();
  // DoNotOptimize makes the compiler keep each result, which nothing else uses.
  for (std::size_t i = 0; i < pairs; ++i) benchmark::DoNotOptimize(op(d.a[i], d.b[i]));
}
template <class Op>
void doubles(Op op) {
  const Data& d = data();
  for (std::size_t i = 0; i < pairs; ++i) benchmark::DoNotOptimize(op(d.da[i], d.db[i]));
}
#ifdef DECINUM_HAVE_BOOST
template <class Op>
void boosts(Op op) {
  const Data& d = data();
  for (std::size_t i = 0; i < pairs; ++i) benchmark::DoNotOptimize(op(d.ba[i], d.bb[i]));
}
#endif

// Generic, so one lambda serves both the Scientific and the double loops.
auto add = [](const auto& x, const auto& y) { return x + y; };
auto sub = [](const auto& x, const auto& y) { return x - y; };
auto mul = [](const auto& x, const auto& y) { return x * y; };
auto cmpS = [](const ds::Scientific& x, const ds::Scientific& y) { return ds::compare(x, y); };
auto cmpPlain = [](const auto& x, const auto& y) { return x < y; };

// cmp is the baseline's operation, not necessarily a comparison. data() is called first so that
// the operands exist before bench::compare starts. The inner lambdas need no capture because op
// and cmp name namespace-scope variables.
#define DECINUM_BENCH(name, op, cmp)                                                             \
  void name##_vs_double(benchmark::State& state) {                                            \
    data();                                                                                    \
    bench::compare(state, [] { ours(op); }, [] { doubles(cmp); });                             \
  }                                                                                            \
  BENCHMARK(name##_vs_double)->Unit(benchmark::kMillisecond);
DECINUM_BENCH(Add, add, add)
DECINUM_BENCH(Subtract, sub, sub)
DECINUM_BENCH(Multiply, mul, mul)
DECINUM_BENCH(Compare, cmpS, cmpPlain)

#ifdef DECINUM_HAVE_BOOST
// Boost's operators give expression templates: each result is evaluated into a number.
using Dec = boost::multiprecision::cpp_dec_float_50;
auto addB = [](const Dec& x, const Dec& y) { return Dec(x + y); };
auto subB = [](const Dec& x, const Dec& y) { return Dec(x - y); };
auto mulB = [](const Dec& x, const Dec& y) { return Dec(x * y); };
#define DECINUM_BENCH_BOOST(name, op, cmp)                                                       \
  void name##_vs_cpp_dec_float_50(benchmark::State& state) {                                  \
    data();                                                                                    \
    bench::compare(state, [] { ours(op); }, [] { boosts(cmp); });                              \
  }                                                                                            \
  BENCHMARK(name##_vs_cpp_dec_float_50)->Unit(benchmark::kMillisecond);
DECINUM_BENCH_BOOST(Add, add, addB)
DECINUM_BENCH_BOOST(Subtract, sub, subB)
DECINUM_BENCH_BOOST(Multiply, mul, mulB)
DECINUM_BENCH_BOOST(Compare, cmpS, cmpPlain)
#endif

const std::vector<double>& randomDoubles() {
  static const std::vector<double>* v = [] {
    auto* out = new std::vector<double>();
    std::mt19937_64 rng(7);
    while (out->size() < pairs) {
      // Random bit patterns spread the values over the whole exponent range of double, not just
      // over one interval.
      double x = std::bit_cast<double>(rng());
      // Patterns with all exponent bits set, about one in 2048, are infinities or NaNs; they are
      // dropped and drawn again, so the vector ends with exactly `pairs` finite values.
      if (std::isfinite(x)) out->push_back(x);
    }
    return out;
  }();
  return *v;
}

void FromFloatDigits_vs_to_chars(benchmark::State& state) {
  const std::vector<double>& xs = randomDoubles();
  bench::compare(
      state,
      [&] {
        for (double x : xs) benchmark::DoNotOptimize(ds::fromFloatDigits(x));
      },
      [&] {
        // Ample: the longest shortest-form text, such as -1.7976931348623157e+308, has 24
        // characters.
        char buf[64];
        for (double x : xs) {
          auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
          benchmark::DoNotOptimize(r.ptr);
          // Keeps the written characters in use, not just the end pointer.
          benchmark::DoNotOptimize(buf[0]);
        }
      });
}
BENCHMARK(FromFloatDigits_vs_to_chars)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
