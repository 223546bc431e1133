// Normalisation of a data declaration of 100 prefix constructors of 10 fields each, against a
// hand loop that builds the same records from the same declaration.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

namespace ds = language_quillon_kiln_datatype;
using platform::Type;

// Times normalizeDec on one generated declaration against a direct loop that fills the same
// records. declaration() builds the input once, and both contenders read that same object. Before
// any timing, the benchmark compares the two results and gives up if they differ, so the figures
// are for equal work.
platform::Name numbered(const char32_t* base, int i) {
  return platform::mkName(base + platform::fromUtf8(std::to_string(i)));
}

const platform::Dec& declaration() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid and construction can be kept out of the timings.
  static const platform::Dec d = [] {
    const platform::Name a = platform::mkName(U"a");
    const Type fieldTypes[] = {
        platform::VarT(a), platform::ConT(platform::mkName(U"Int")),
        platform::AppT(platform::ConT(platform::mkName(U"Maybe")), platform::VarT(a))};
    const platform::Bang bangs[] = {
        {platform::SourceUnpackedness::NoSourceUnpackedness,
         platform::SourceStrictness::NoSourceStrictness},
        {platform::SourceUnpackedness::SourceUnpack, platform::SourceStrictness::SourceStrict},
        {platform::SourceUnpackedness::NoSourceUnpackedness,
         platform::SourceStrictness::SourceLazy}};
    std::vector<platform::Con> cons;
    for (int c = 0; c < 100; ++c) {
      std::vector<platform::BangType> fields;
      // The type depends on f alone, while the bang also shifts with c. Field 4 of C5 gets
      // bangs[0] (9 % 3) and fieldTypes[1], which is Int; in C6 the same field gets bangs[1].
      for (int f = 0; f < 10; ++f) fields.push_back({bangs[(c + f) % 3], fieldTypes[f % 3]});
      cons.push_back(platform::NormalC(numbered(U"C", c), std::move(fields)));
    }
    return platform::DataD({}, platform::mkName(U"T"), {platform::PlainTV(a, platform::unit)},
                           std::nullopt, std::move(cons), {});
  }();
  return d;
}

// The plain way: one record per constructor, straight from the declaration.
ds::DatatypeInfo handNormalize(const platform::Dec& dec) {
  // Holds for a plain data declaration only: std::get throws on another form, as it does below for
  // a constructor that is not a prefix one.
  const auto& d = std::get<platform::Dec::Data>(dec.form());
  std::vector<Type> instTypes;
  for (const auto& b : d.binders) instTypes.push_back(platform::VarT(b.name()));
  std::vector<ds::ConstructorInfo> cons;
  cons.reserve(d.cons.size());
  for (const platform::Con& c : d.cons) {
    const auto& n = std::get<platform::Con::Normal>(c.form());
    std::vector<Type> types;
    std::vector<ds::FieldStrictness> ss;
    types.reserve(n.fields.size());
    ss.reserve(n.fields.size());
    for (const auto& f : n.fields) {
      types.push_back(f.type);
      // The casts carry the bare enumerator numbers over, so the enums on both sides must number
      // their cases alike.
      ss.push_back({static_cast<ds::Unpackedness>(f.bang.unpackedness),
                    static_cast<ds::Strictness>(f.bang.strictness)});
    }
    cons.push_back({n.name,
                    {},
                    {},
                    std::move(types),
                    std::move(ss),
                    ds::ConstructorVariant::NormalConstructor()});
  }
  return ds::DatatypeInfo{
      d.cxt,          d.name, d.binders, std::move(instTypes), ds::DatatypeVariant::Datatype,
      std::move(cons)};
}

void BM_NormalizeDec_100x10(benchmark::State& state) {
  platform::ReflectionTable env;
  const platform::Dec& d = declaration();
  if (!(platform::runQ(env, ds::normalizeDec(d)).fromRight() == handNormalize(d))) {
    state.SkipWithError("the two ways disagree");
    // SkipWithError does not leave the function by itself, so the return is what keeps the timing
    // from starting.
    return;
  }
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(platform::runQ(env, ds::normalizeDec(d))); },
      [&] { benchmark::DoNotOptimize(handNormalize(d)); });
}
BENCHMARK(BM_NormalizeDec_100x10);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
