// Substitution and free variables over a type of 10^5 nodes, against a hand-written recursive
// rewriter and collector over the same nodes; synonym resolution along chains of 10^4 to 4*10^4
// synonyms, against a hand loop that follows the chain through the same table.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

namespace ds = language_quillon_kiln_datatype;
using platform::Name;
using platform::Type;

// Times applySubstitution, freeVariables and resolveTypeSynonyms, each against a plain
// hand-written counterpart on the same input. The first two share one large random tree over the
// hundred names made here; the third gets a chain of synonyms built for each requested length.
// Inputs are prepared before the comparison starts, so their construction is not part of what is
// measured.
std::vector<Name> variables() {
  std::vector<Name> vs;
  for (int i = 0; i < 100; ++i) vs.push_back(platform::mkName(U"v" + platform::fromUtf8(std::to_string(i))));
  return vs;
}

// A random binary tree of applications with `leaves` leaves (2 * leaves - 1 nodes); leaves are
// variables (three in four) and constructors.
Type randomType(std::mt19937& g, const std::vector<Name>& vs, int leaves) {
  if (leaves <= 1) {
    int k = std::uniform_int_distribution<int>(0, 3)(g);
    if (k == 0) return platform::ConT(platform::mkName(U"T"));
    return platform::VarT(vs[std::uniform_int_distribution<std::size_t>(0, vs.size() - 1)(g)]);
  }
  // The split lies between 1 and leaves - 1, so neither side is empty and the recursion ends at
  // single leaves.
  int left = std::uniform_int_distribution<int>(1, leaves - 1)(g);
  // Two separate statements fix the order of the draws from g; as arguments of one call, the sides
  // could be built in either order.
  Type f = randomType(g, vs, left);
  Type x = randomType(g, vs, leaves - left);
  return platform::AppT(std::move(f), std::move(x));
}

const Type& bigType() {
  static const Type t = [] {
    // The fixed seed gives the same tree on each run with the same standard library. 50001 leaves
    // make 100001 nodes.
    std::mt19937 g(12345);
    return randomType(g, variables(), 50001);
  }();
  return t;
}

ds::Substitution halfTheVariables() {
  ds::Substitution s;
  std::vector<Name> vs = variables();
  // Even names are replaced: v0 becomes Int, v2 becomes v3, v4 becomes Int, and so on up to v98,
  // which becomes v99. The images mention odd names only, which are not keys, so one pass leaves
  // nothing further to replace.
  for (std::size_t i = 0; i < vs.size(); i += 2)
    s.emplace(vs[i], i % 4 == 0 ? platform::ConT(platform::mkName(U"Int")) : platform::VarT(vs[i + 1]));
  return s;
}

// The plain way: recursion over the forms the type holds, sharing unchanged subtrees.
Type handSubstitute(const ds::Substitution& s, const Type& t) {
  if (const auto* v = std::get_if<Type::Var>(&t.form())) {
    auto it = s.find(v->name);
    return it == s.end() ? t : it->second;
  }
  if (const auto* a = std::get_if<Type::App>(&t.form())) {
    Type f = handSubstitute(s, a->fun);
    Type x = handSubstitute(s, a->arg);
    // Compares node identity, not structure: when neither side was rebuilt, t itself is returned
    // and no new application is allocated.
    if (f.node() == a->fun.node() && x.node() == a->arg.node()) return t;
    return platform::AppT(std::move(f), std::move(x));
  }
  // Returning other forms whole is enough here, since randomType makes only variables,
  // constructors and applications.
  return t;
}

void handFreeVariables(const Type& t, std::set<Name>& seen, std::vector<Name>& out) {
  if (const auto* v = std::get_if<Type::Var>(&t.form())) {
    // The set decides whether a name is new, while the vector keeps the order of first occurrence.
    if (seen.insert(v->name).second) out.push_back(v->name);
    return;
  }
  if (const auto* a = std::get_if<Type::App>(&t.form())) {
    handFreeVariables(a->fun, seen, out);
    handFreeVariables(a->arg, seen, out);
  }
}

void BM_ApplySubstitution(benchmark::State& state) {
  const Type& t = bigType();
  ds::Substitution s = halfTheVariables();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(ds::applySubstitution(s, t)); },
      [&] { benchmark::DoNotOptimize(handSubstitute(s, t)); });
}
BENCHMARK(BM_ApplySubstitution)->Unit(benchmark::kMillisecond);

void BM_FreeVariables(benchmark::State& state) {
  const Type& t = bigType();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(ds::freeVariables(t)); },
      [&] {
        // Fresh containers for each call; a set kept from an earlier one would suppress the names
        // already seen.
        std::set<Name> seen;
        std::vector<Name> out;
        handFreeVariables(t, seen, out);
        benchmark::DoNotOptimize(out);
      });
}
BENCHMARK(BM_FreeVariables)->Unit(benchmark::kMillisecond);

// S0 a = S1 a, ..., S(n-1) a = Sn a, Sn a = [a].
struct Chain {
  platform::ReflectionTable table;
  std::map<Name, platform::Dec> synonyms;
  explicit Chain(int n) {
    platform::Name a = platform::mkName(U"a");
    // The bound is inclusive, so n = 2 defines three synonyms: S0 a = S1 a, S1 a = S2 a and S2 a =
    // [a]. Each goes into both the table and the map, so both contenders follow the same chain.
    for (int i = 0; i <= n; ++i) {
      Name name = platform::mkName(U"S" + platform::fromUtf8(std::to_string(i)));
      Type rhs = i < n ? platform::AppT(platform::ConT(platform::mkName(U"S" + platform::fromUtf8(std::to_string(i + 1)))),
                                        platform::VarT(a))
                       : platform::AppT(platform::ListT(), platform::VarT(a));
      platform::Dec d = platform::TySynD(name, {platform::PlainTV(a, platform::unit)}, rhs);
      table.define(name, platform::TyConI(d));
      synonyms.emplace(name, d);
    }
  }
};

// The plain way: follow the chain through the declarations, one parameter each.
Type handExpand(const std::map<Name, platform::Dec>& synonyms, const Type& start) {
  Type t = start;
  for (;;) {
    const auto* app = std::get_if<Type::App>(&t.form());
    const auto* head = app != nullptr ? std::get_if<Type::Con>(&app->fun.form()) : nullptr;
    // The end iterator stands both for a type without a constructor head and for a head that is no
    // synonym. From S0 Int the loop passes S1 Int up to Sn Int, and stops at [Int] after n + 1
    // expansions.
    auto it = head != nullptr ? synonyms.find(head->name) : synonyms.end();
    if (it == synonyms.end()) return t;
    const auto& syn = std::get<platform::Dec::TySyn>(it->second.form());
    Type arg = app->arg;
    // Reads the first binder without a check, so each synonym in the map needs at least one
    // parameter, as those of Chain have.
    t = ds::applySubstitution(ds::Substitution{{syn.binders[0].name(), arg}}, syn.rhs);
  }
}

void BM_ResolveSynonymChain(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  Type start = platform::AppT(platform::ConT(platform::mkName(U"S0")), platform::ConT(platform::mkName(U"Int")));
  auto q = ds::resolveTypeSynonyms(start);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::runQ(chain.table, q)); },
      [&] { benchmark::DoNotOptimize(handExpand(chain.synonyms, start)); });
}
// Each length doubles the one before, so time growing in step with the chain should roughly double
// too, while quadratic growth would show as a factor of four.
BENCHMARK(BM_ResolveSynonymChain)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
