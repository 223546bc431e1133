// Parse speed: read of a list of integers and of a list of pairs against a strtoll loop over
// the same text; of values inside deep parentheses against a loop that counts them; of deeply
// nested constructor forms (some read by two alternatives at every level) against a loop that
// walks them; and of a list whose elements two alternatives read (constructors of one name)
// against the same list of constructors of two names, and of a chain nested a million deep whose
// levels two alternatives of one name read (a shared first field) against the same chain of two
// names. For the nested forms, items_per_second counts levels: it stays flat as the depth grows
// when the time that nesting takes is linear in it. The rows of two names against one also give
// the peak memory of one read of each (`peak_MiB`, `baseline_peak_MiB`, `peak_ratio`): the
// resident set's peak above what was resident before it, from /proc/self/status (VmHWM, reset
// through /proc/self/clear_refs).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "../tests/read_nesting.hpp"
#include "bench_compare.hpp"

namespace foundry {
using platform::Int;

namespace {

constexpr std::size_t kValues = 100000;

// "[a,b,...]" by hand: strtoll and the separators.
std::vector<Int> handInts(const std::string& text) {
  std::vector<Int> out;
  const char* p = text.c_str() + 1;
  char* end;
  while (*p != ']') {
    out.push_back(std::strtoll(p, &end, 10));
    p = end;
    if (*p == ',') ++p;
  }
  return out;
}

// "[(a,True),...]" by hand.
std::vector<std::pair<Int, bool>> handPairs(const std::string& text) {
  std::vector<std::pair<Int, bool>> out;
  const char* p = text.c_str() + 1;
  char* end;
  while (*p == '(') {
    Int a = std::strtoll(p + 1, &end, 10);
    p = end + 1;
    bool b = std::strncmp(p, "True", 4) == 0;
    p += b ? 4 : 5;
    out.emplace_back(a, b);
    p += 1;  // ')'
    if (*p == ',') ++p;
  }
  return out;
}

// "(((a,b)))" by hand: the opening parentheses, the two numbers, as many closing ones.
std::pair<Int, Int> handNestedPair(const std::string& text) {
  const char* p = text.c_str();
  std::size_t open = 0;
  while (*p == '(') ++p, ++open;
  char* end;
  Int a = std::strtoll(p, &end, 10);
  Int b = std::strtoll(end + 1, &end, 10);
  p = end;
  while (*p == ')') ++p, --open;
  FOUNDRY_ASSERT(open == 0 && *p == '\0');
  return {a, b};
}

using platform::testing::repeat;

// A pair inside depth parentheses.
void BM_ReadNestedPair(benchmark::State& state) {
  auto depth = static_cast<std::size_t>(state.range(0));
  std::string bytes = repeat(depth, "(") + "(1,2)" + repeat(depth, ")");
  platform::String text = platform::fromUtf8(bytes);
  std::pair<Int, Int> v{1, 2};
  if (platform::read<std::pair<Int, Int>>(text) != v || handNestedPair(bytes) != v)
    state.SkipWithError("mismatch");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<std::pair<Int, Int>>(text)); },
      [&] { benchmark::DoNotOptimize(handNestedPair(bytes)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A constructor form inside depth parentheses whose field is a pair inside depth more:
// "((Just ((1,2))))".
void BM_ReadNestedConstructor(benchmark::State& state) {
  auto depth = static_cast<std::size_t>(state.range(0));
  std::string inner = repeat(depth, "(") + "(1,2)" + repeat(depth, ")");
  std::string bytes = repeat(depth, "(") + "Just " + inner + repeat(depth, ")");
  platform::String text = platform::fromUtf8(bytes);
  using M = platform::Maybe<std::pair<Int, Int>>;
  if (platform::read<M>(text) != M(std::pair<Int, Int>(1, 2))) state.SkipWithError("mismatch");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<M>(text)); },
      [&] {
        std::size_t at = bytes.find('J');
        FOUNDRY_ASSERT(bytes.compare(at, 5, "Just ") == 0);
        benchmark::DoNotOptimize(handNestedPair(bytes.substr(at + 5, inner.size())));
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A pair whose first field, a list of depth numbers, stands inside depth parentheses:
// "(((([1,2,3]))),7)". Each depth tried for the pair finds the list, so the list must not be
// copied (let alone read) once per depth.
void BM_ReadNestedLongField(benchmark::State& state) {
  auto depth = static_cast<std::size_t>(state.range(0));
  std::vector<Int> list(depth);
  for (std::size_t i = 0; i < depth; ++i) list[i] = static_cast<Int>(i);
  std::string bytes =
      "(" + repeat(depth, "(") + platform::utf8(platform::show(list)) + repeat(depth, ")") + ",7)";
  platform::String text = platform::fromUtf8(bytes);
  using P = std::pair<std::vector<Int>, Int>;
  if (platform::read<P>(text) != P(list, 7)) state.SkipWithError("mismatch");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<P>(text)); },
      [&] {
        std::size_t from = bytes.find('['), to = bytes.find(']');
        P p(handInts(bytes.substr(from, to - from + 1)), 0);
        const char* q = bytes.c_str() + to + 1;
        while (*q == ')') ++q;
        p.second = std::strtoll(q + 1, nullptr, 10);
        benchmark::DoNotOptimize(p);
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A tree of a user's recursive type nested depth constructors deep:
// "Node Leaf 1 (Node Leaf 1 (... Leaf ...))", against a loop that walks the same text.
// items_per_second counts the levels.
struct Tree {
  Int nodes = 0;
  friend bool operator==(const Tree&, const Tree&) = default;
};

Tree handNestedTree(const std::string& text) {
  const char* p = text.c_str();
  Tree t;
  while (std::strncmp(p, "Node Leaf ", 10) == 0) {
    char* end;
    std::strtoll(p + 10, &end, 10);
    FOUNDRY_ASSERT(end[0] == ' ' && end[1] == '(');
    p = end + 2;
    ++t.nodes;
  }
  FOUNDRY_ASSERT(std::strncmp(p, "Leaf", 4) == 0);
  p += 4;
  for (Int n = t.nodes; n > 0; --n, ++p) FOUNDRY_ASSERT(*p == ')');
  FOUNDRY_ASSERT(*p == '\0');
  return t;
}

void BM_ReadIntList(benchmark::State& state) {
  std::vector<Int> v(kValues);
  for (std::size_t i = 0; i < kValues; ++i) v[i] = static_cast<Int>(i * 7919 % 100000) - 50000;
  platform::String text = platform::show(v);
  std::string bytes = platform::utf8(text);
  if (platform::read<std::vector<Int>>(text) != v || handInts(bytes) != v)
    state.SkipWithError("mismatch");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<std::vector<Int>>(text)); },
      [&] { benchmark::DoNotOptimize(handInts(bytes)); });
}

void BM_ReadPairList(benchmark::State& state) {
  std::vector<std::pair<Int, bool>> v(kValues);
  for (std::size_t i = 0; i < kValues; ++i) v[i] = {static_cast<Int>(i), i % 3 == 0};
  platform::String text = platform::show(v);
  std::string bytes = platform::utf8(text);
  if (platform::read<std::vector<std::pair<Int, bool>>>(text) != v || handPairs(bytes) != v) {
    state.SkipWithError("mismatch");
  }
  bench::compare(
      state,
      [&] { benchmark::DoNotOptimize(platform::read<std::vector<std::pair<Int, bool>>>(text)); },
      [&] { benchmark::DoNotOptimize(handPairs(bytes)); });
}

}  // namespace

namespace {
struct OptionalField {
  Int n = 0;
};
struct BesideInfix {
  Int n = 0;
};
struct Plain {
  Int n = 0;
};
// "K a" or "K a b" (an optional trailing field), and the same with the longer form named "L".
struct SharedName {
  Int n = 0;
};
struct OwnNames {
  Int n = 0;
};
// "L", "C x" or "C x y" (the longer form sharing the shorter one's name and first field), and
// the same with the longer form named "D".
struct SharedPrefix {
  Int n = 0;
};
struct OwnPrefix {
  Int n = 0;
};
}  // namespace

template <>
struct platform::Read<OptionalField> {
  using O = OptionalField;
  static ReadPrec<O> readPrec() {
    return parens(
        choice(readConstructor<O>(U"Zero", [] { return O{}; }),
               platform::alt(
                   readConstructor<O, O>(U"Opt", [](O a) { return O{a.n + 1}; }),
                   readConstructor<O, O, O>(U"Opt", [](O a, O b) { return O{a.n + b.n + 1}; }))));
  }
};

template <>
struct platform::Read<BesideInfix> {
  using I = BesideInfix;
  static ReadPrec<I> readPrec() {
    auto infix = testing::infixThroughBind<I, I>(
        5, U":+:", [](const I& a, const I& b) { return I{a.n + b.n + 1}; });
    return parens(choice(readConstructor<I>(U"L", [] { return I{}; }),
                         readConstructor<I, I>(U"N", [](I a) { return I{a.n + 1}; }), infix));
  }
};

template <>
struct platform::Read<Plain> {
  static ReadPrec<Plain> readPrec() {
    return parens(
        choice(readConstructor<Plain>(U"Zero", [] { return Plain{}; }),
               readConstructor<Plain, Plain>(U"Opt", [](Plain a) { return Plain{a.n + 1}; })));
  }
};

template <>
struct platform::Read<SharedName> {
  using S = SharedName;
  static ReadPrec<S> readPrec() {
    return parens(
        choice(readConstructor<S, Int>(U"K", [](Int a) { return S{a}; }),
               readConstructor<S, Int, Int>(U"K", [](Int a, Int b) { return S{a + b}; })));
  }
};

template <>
struct platform::Read<OwnNames> {
  using S = OwnNames;
  static ReadPrec<S> readPrec() {
    return parens(
        choice(readConstructor<S, Int>(U"K", [](Int a) { return S{a}; }),
               readConstructor<S, Int, Int>(U"L", [](Int a, Int b) { return S{a + b}; })));
  }
};

template <>
struct platform::Read<SharedPrefix> {
  using S = SharedPrefix;
  static ReadPrec<S> readPrec() {
    return parens(choice(readConstructor<S>(U"L", [] { return S{}; }),
                         readConstructor<S, S>(U"C", [](S x) { return S{x.n + 1}; }),
                         readConstructor<S, S, S>(U"C", [](S x, S y) { return S{x.n + y.n + 1}; })));
  }
};

template <>
struct platform::Read<OwnPrefix> {
  using S = OwnPrefix;
  static ReadPrec<S> readPrec() {
    return parens(choice(readConstructor<S>(U"L", [] { return S{}; }),
                         readConstructor<S, S>(U"C", [](S x) { return S{x.n + 1}; }),
                         readConstructor<S, S, S>(U"D", [](S x, S y) { return S{x.n + y.n + 1}; })));
  }
};

template <>
struct platform::Read<Tree> {
  static ReadPrec<Tree> readPrec() {
    return parens(choice(readConstructor<Tree>(U"Leaf", [] { return Tree{}; }),
                         readConstructor<Tree, Tree, Int, Tree>(U"Node", [](Tree l, Int, Tree r) {
                           return Tree{l.nodes + r.nodes + 1};
                         })));
  }
};

namespace {

// Chains nested depth levels deep that two alternatives read at every level: "Opt (Opt (...
// Zero))" with a constructor whose second field is optional (two forms of one name), and
// "N (N (... L))" whose type has an infix constructor beside the prefix one (at precedence 5,
// through bind, as a derived reader reads it), so that every level's child is read by both;
// beside the plain chain, whose reader has the prefix form alone. Each against a loop that walks
// the text; items_per_second counts the levels.
Int handChain(const std::string& text, const char* open, const char* leaf) {
  const char* p = text.c_str();
  std::size_t n = std::strlen(open);
  Int levels = 0;
  for (; std::strncmp(p, open, n) == 0; p += n) ++levels;
  FOUNDRY_ASSERT(std::strncmp(p, leaf, std::strlen(leaf)) == 0);
  p += std::strlen(leaf);
  for (Int k = levels; k > 0; --k, ++p) FOUNDRY_ASSERT(*p == ')');
  FOUNDRY_ASSERT(*p == '\0');
  return levels;
}

template <class T>
void readChain(benchmark::State& state, const char* open, const char* leaf) {
  auto depth = static_cast<std::size_t>(state.range(0));
  std::string bytes = repeat(depth, open) + leaf + repeat(depth, ")");
  platform::String text = platform::fromUtf8(bytes);
  auto levels = static_cast<Int>(depth);
  if (platform::read<T>(text).n != levels || handChain(bytes, open, leaf) != levels)
    state.SkipWithError("mismatch");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<T>(text)); },
      [&] { benchmark::DoNotOptimize(handChain(bytes, open, leaf)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadChainOptionalField(benchmark::State& state) {
  readChain<OptionalField>(state, "Opt (", "Zero");
}
void BM_ReadChainBesideInfix(benchmark::State& state) { readChain<BesideInfix>(state, "N (", "L"); }
void BM_ReadChainPlain(benchmark::State& state) { readChain<Plain>(state, "Opt (", "Zero"); }

// "[K 0,K 1 7,K 2,...]": each element read by both alternatives, against the list of "K" and
// "L", told apart by their names.
// The kibibytes a line of /proc/self/status gives ("VmRSS:", "VmHWM:").
long statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, field.size(), field) == 0) return std::atol(line.c_str() + field.size());
  }
  return 0;
}

// The resident set's peak while f runs, above what was resident before it, in MiB.
template <class F>
double peakMiB(F f) {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak becomes what is resident now
  long before = statusKiB("VmRSS:");
  f();
  return static_cast<double>(statusKiB("VmHWM:") - before) / 1024.0;
}

// bench::compare, and the peak memory of one run of each (before the timed ones).
template <class Work, class Baseline>
void compareWithPeaks(benchmark::State& state, Work work, Baseline baseline) {
  double peak = peakMiB(work), base = peakMiB(baseline);
  bench::compare(state, work, baseline);
  state.counters["peak_MiB"] = peak;
  state.counters["baseline_peak_MiB"] = base;
  state.counters["peak_ratio"] = base > 0 ? peak / base : 0;
}

void BM_ReadListOfSharedNames(benchmark::State& state) {
  auto list = [](std::u32string_view longer) {
    platform::String text = U"[";
    for (std::size_t i = 0; i < kValues; ++i) {
      if (i > 0) text += U',';
      text += i % 2 == 0 ? platform::String(U"K ") : platform::String(longer) + U" ";
      text += platform::show(static_cast<Int>(i));
      if (i % 2 != 0) text += U" 7";
    }
    return text + U"]";
  };
  platform::String shared = list(U"K"), own = list(U"L");
  if (platform::read<std::vector<SharedName>>(shared).size() != kValues ||
      platform::read<std::vector<OwnNames>>(own).size() != kValues)
    state.SkipWithError("mismatch");
  compareWithPeaks(
      state, [&] { benchmark::DoNotOptimize(platform::read<std::vector<SharedName>>(shared)); },
      [&] { benchmark::DoNotOptimize(platform::read<std::vector<OwnNames>>(own)); });
}

// "C (C (... L))" depth levels deep, read with "C x" beside "C x y" (every level's field read
// by both), against the same text read with "C x" beside "D x y".
void BM_ReadChainSharedPrefix(benchmark::State& state) {
  auto depth = static_cast<std::size_t>(state.range(0));
  platform::String text = platform::testing::repeat(depth, U"C (") + U"L" +
                          platform::testing::repeat(depth, U")");
  auto levels = static_cast<Int>(depth);
  if (platform::read<SharedPrefix>(text).n != levels || platform::read<OwnPrefix>(text).n != levels)
    state.SkipWithError("mismatch");
  compareWithPeaks(
      state, [&] { benchmark::DoNotOptimize(platform::read<SharedPrefix>(text)); },
      [&] { benchmark::DoNotOptimize(platform::read<OwnPrefix>(text)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadNestedTree(benchmark::State& state) {
  auto depth = static_cast<std::size_t>(state.range(0));
  std::string bytes = repeat(depth, "Node Leaf 1 (") + "Leaf" + repeat(depth, ")");
  platform::String text = platform::fromUtf8(bytes);
  Tree expected{static_cast<Int>(depth)};
  if (platform::read<Tree>(text) != expected || handNestedTree(bytes) != expected)
    state.SkipWithError("mismatch");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<Tree>(text)); },
      [&] { benchmark::DoNotOptimize(handNestedTree(bytes)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReadIntList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPairList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedPair)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedConstructor)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNestedLongField)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
// Before the memo of deferred readers the first two took time that doubled per level (20 levels:
// about a second; 40: days).
BENCHMARK(BM_ReadChainOptionalField)->DenseRange(10, 40, 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChainBesideInfix)->DenseRange(10, 40, 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChainPlain)->DenseRange(10, 40, 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListOfSharedNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChainSharedPrefix)->Arg(1000000)->Unit(benchmark::kMillisecond);
// 5000 levels: the most that the tree before constant-stack nesting read on an 8 MiB stack.
BENCHMARK(BM_ReadNestedTree)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
}  // namespace foundry

BENCHMARK_MAIN();
