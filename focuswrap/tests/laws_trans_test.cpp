// The comonad laws over the three transformers (the table of laws.hpp), the store laws, traced
// values over a non-commutative monoid, and lower after cohoist.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/nonempty.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Store/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced/detail/core.hpp"
#include "laws.hpp"

namespace foundry::laws_trans_test {

namespace cw = control_comonad;
namespace te = control_comonad_trans_env;
namespace ts = control_comonad_trans_store;
namespace tt = control_comonad_trans_traced;
using laws::Gen;
using laws::Int;
using laws::Observed;
using platform::NonEmpty;
using platform::String;

using EnvW = te::EnvT<String, platform::NonEmptyK, Int>;
using StoreW = ts::Store<Int, Int>;
using StoreOverList = ts::StoreT<Int, platform::NonEmptyK, Int>;
using TracedW = tt::Traced<String, Int>;

// One to six elements, so fromList is not given an empty vector here.
NonEmpty<Int> randomList(Gen& gen) {
  std::vector<Int> xs;
  for (std::size_t n = laws::count(gen, 6); n-- > 0;) xs.push_back(laws::smallInt(gen));
  return NonEmpty<Int>::fromList(xs, platform::SrcLoc{});
}
// A random accessor: a quadratic in the position.
std::function<Int(const Int&)> randomAccessor(Gen& gen) {
  // The coefficients are drawn by separate declarators, which run in order, so the seed alone
  // decides the accessor.
  Int a = laws::smallInt(gen), b = laws::smallInt(gen), c = laws::smallInt(gen);
  // Evaluated as nested products: a = 2, b = -1, c = 4 at q = 3 gives (6 - 1) * 3 + 4 = 19. The
  // captures are copies, since the accessor outlives this call.
  return [a, b, c](const Int& q) { return (a * q + b) * q + c; };
}
StoreW randomStore(Gen& gen) {
  // The accessor is drawn in its own statement, before the position. As two arguments of one call
  // the draws could happen in either order, and the same seed could give other stores.
  auto acc = randomAccessor(gen);
  return ts::store(acc, laws::smallInt(gen));
}
// The position comes first, then the accessor at the seven points from -3 to 3. Two polynomials of
// degree two or less that agree at three points are equal, so seven points are ample for the
// quadratics drawn here.
Observed observeStore(const StoreW& s) {
  Observed o{ts::pos(s)};
  for (Int q = -3; q <= 3; ++q) o.push_back(ts::peek(q, s));
  return o;
}
const std::vector<String> kSamples{U"", U"a", U"b", U"ab", U"ba", U"abc"};
// There is no constant term, so the value at the empty string is 0. With a = 2 and b = 3, U"ab"
// gives 4 + 3 = 7 and U"ba" gives 4 + 6 = 10, which makes the order of an append visible.
TracedW randomTraced(Gen& gen) {
  Int a = laws::smallInt(gen), b = laws::smallInt(gen);
  return tt::traced<String>([a, b](const String& s) {
    Int first = s.empty() ? 0 : static_cast<Int>(s.front() - U'a' + 1);
    return a * static_cast<Int>(s.size()) + b * first;
  });
}
Observed observeTraced(const TracedW& t) {
  Observed o;
  for (const String& m : kSamples) o.push_back(tt::trace(m, t));
  return o;
}

TEST(ComonadLaws, EnvTOverNonEmpty) {
  laws::checkLaws<EnvW>("EnvT", {[](Gen& gen) { return EnvW(laws::word(gen), randomList(gen)); },
                                 [](const EnvW& x) {
                                   // Uses the environment, the focus and the wrapped list
                                   // together: environment U"ab" over [4, 5] gives 2 * 4 + 4 = 12.
                                   return static_cast<Int>(te::ask(x).size()) * cw::extract(x) + x.wrapped().head();
                                 },
                                 [](const EnvW& x) { return static_cast<Int>(x.wrapped().size()) - cw::extract(x); },
                                 [](const EnvW& x) {
                                   // The environment's letters follow the list's elements, so a
                                   // law that kept the values but lost or changed the environment
                                   // would still fail.
                                   Observed o = x.wrapped().toList();
                                   for (char32_t c : te::ask(x)) o.push_back(c);
                                   return o;
                                 }});
}

TEST(ComonadLaws, StoreTOverIdentity) {
  // The first function reads one step beyond the current position, so it depends on extend moving
  // the position for each cell: for q * q at 3 it gives 16 - 9 = 7. The second uses the position
  // itself as well as the value.
  laws::checkLaws<StoreW>("StoreT", {randomStore,
                                     [](const StoreW& s) { return ts::peek(ts::pos(s) + 1, s) - cw::extract(s); },
                                     [](const StoreW& s) { return 2 * cw::extract(s) + ts::pos(s); }, observeStore});
}

TEST(ComonadLaws, StoreTOverNonEmpty) {
  laws::checkLaws<StoreOverList>(
      "StoreT NonEmpty",
      {[](Gen& gen) {
         std::vector<StoreOverList::accessor_type> accs;
         // One to four accessors, so the fromList below receives at least one.
         for (std::size_t n = laws::count(gen, 4); n-- > 0;) accs.push_back(randomAccessor(gen));
         return StoreOverList(NonEmpty<StoreOverList::accessor_type>::fromList(accs, platform::SrcLoc{}),
                              laws::smallInt(gen));
       },
       [](const StoreOverList& s) { return ts::peek(ts::pos(s) - 1, s) * static_cast<Int>(s.accessors().size()); },
       [](const StoreOverList& s) { return cw::extract(s) + s.accessors().size(); },
       [](const StoreOverList& s) {
         // The position is followed by five readings per accessor, so three accessors give 1 + 3 *
         // 5 = 16 numbers and a lost accessor changes the length.
         Observed o{ts::pos(s)};
         for (const auto& acc : s.accessors())
           for (Int q = -2; q <= 2; ++q) o.push_back(acc(q));
         return o;
       }});
}

TEST(ComonadLaws, TracedTOverIdentity) {
  // The functions read away from the empty string, at U"a" and U"ba", so nested extends have to
  // combine their shifts in the right order to agree.
  laws::checkLaws<TracedW>("TracedT", {randomTraced,
                                       [](const TracedW& t) { return tt::trace(String(U"a"), t) + cw::extract(t); },
                                       [](const TracedW& t) { return 2 * tt::trace(String(U"ba"), t); }, observeTraced});
}

// peek (pos w) w = extract w; seek s . seek t = seek s; pos (seek s w) = s; the interface's
// defaults over an EnvT agree with the store's own operations.
TEST(StoreLaws, HoldForTheStoreAndThroughAnEnvT) {
  namespace sc = control_comonad_store_class;
  Gen gen(laws::kSeed);
  SCOPED_TRACE("seed " + std::to_string(laws::kSeed));
  for (int t = 0; t < 25; ++t) {
    StoreW w = randomStore(gen);
    Int s = laws::smallInt(gen), u = laws::smallInt(gen);
    EXPECT_EQ(ts::peek(ts::pos(w), w), cw::extract(w));
    // A seek replaces the position outright, so the earlier move to u must leave no mark on either
    // the position or the accessor.
    EXPECT_EQ(observeStore(ts::seek(s, ts::seek(u, w))), observeStore(ts::seek(s, w)));
    EXPECT_EQ(ts::pos(ts::seek(s, w)), s);
    EXPECT_EQ(cw::extract(ts::seek(s, w)), ts::peek(s, w));
    // The store now lies beneath an environment of 7. The class operations have to reach through
    // to the store, and a move must hand the environment on unchanged.
    te::EnvT<Int, ts::StoreTK<Int, platform::IdentityK>, Int> e(7, w);
    EXPECT_EQ(sc::peek(sc::pos(e), e), cw::extract(e));
    auto moved = sc::seek(s, sc::seek(u, e));
    EXPECT_EQ(sc::pos(moved), s);
    // Observing the wrapped store checks its accessor as well as its position: after two seeks
    // through the EnvT it must match one direct seek to s.
    EXPECT_EQ(observeStore(moved.wrapped()), observeStore(ts::seek(s, w)));
    EXPECT_EQ(te::ask(moved), 7);
    // The function is applied to the current position, so a store at 4 is read at 8; e was not
    // moved by the seeks that built `moved`.
    EXPECT_EQ(sc::peeks([](Int q) { return q * 2; }, e), ts::peek(ts::pos(w) * 2, w));
  }
}

// Reading duplicate at t1, then t2, is reading at t1 <> t2 (t1 left); extract is at mempty.
TEST(TracedLaws, ShiftByTheMonoidLeftFirst) {
  Gen gen(laws::kSeed);
  SCOPED_TRACE("seed " + std::to_string(laws::kSeed));
  for (int t = 0; t < 25; ++t) {
    TracedW w = randomTraced(gen);
    EXPECT_EQ(cw::extract(w), tt::trace(String(), w));
    // The values of d are themselves traced values: tracing d at t1 yields one already shifted by
    // t1, which is then traced at t2.
    auto d = cw::duplicate(w);
    // All 36 ordered pairs are tried. For t1 = U"a" and t2 = U"b" the reading must be the one at
    // U"ab"; appending the other way would read at U"ba", which differs whenever the second
    // coefficient is not 0.
    for (const String& t1 : kSamples)
      for (const String& t2 : kSamples) EXPECT_EQ(tt::trace(t2, tt::trace(t1, d)), tt::trace(t1 + t2, w));
  }
}

// lower (cohoist t x) = t (lower x), for a conversion t from lists to their first element.
TEST(HoistLaws, LowerAfterCohoistIsTheConversionAfterLower) {
  namespace cl = control_comonad_trans_class;
  namespace ch = control_comonad_hoist_class;
  // The conversion is generic because cohoist applies it to what each transformer really wraps:
  // numbers under IdentityT and EnvT, functions under StoreT and TracedT. decay_t makes the
  // Identity hold a value, not a reference to the list's head.
  auto toHead = [](const auto& xs) { return platform::Identity<std::decay_t<decltype(xs.head())>>{xs.head()}; };
  Gen gen(laws::kSeed);
  for (int t = 0; t < 10; ++t) {
    NonEmpty<Int> xs = randomList(gen);
    platform::IdentityT<platform::NonEmptyK, Int> i(xs);
    EXPECT_EQ(cl::lower(ch::cohoist(toHead, i)), toHead(cl::lower(i)));
    EnvW e(laws::word(gen), xs);
    EXPECT_EQ(cl::lower(ch::cohoist(toHead, e)), toHead(cl::lower(e)));
    Int p = laws::smallInt(gen);
    // Two accessors, so the conversion has something to drop: both sides must come down to the
    // first accessor read at p.
    std::vector<StoreOverList::accessor_type> accs{randomAccessor(gen), randomAccessor(gen)};
    StoreOverList s(NonEmpty<StoreOverList::accessor_type>::fromList(accs, platform::SrcLoc{}), p);
    EXPECT_EQ(cl::lower(ch::cohoist(toHead, s)), toHead(cl::lower(s)));
    // Lowering reads each function at the empty string, giving [p + 0, 4], and the head of that is
    // p. Converting first keeps only the first function, which must give the same p.
    tt::TracedT<String, platform::NonEmptyK, Int> tr{
        platform::NonEmpty<tt::TracedT<String, platform::NonEmptyK, Int>::function_type>(
            [p](const String& m) { return p + static_cast<Int>(m.size()); }, {[](const String&) { return Int{4}; }})};
    EXPECT_EQ(cl::lower(ch::cohoist(toHead, tr)), toHead(cl::lower(tr)));
  }
}

}  // namespace foundry::laws_trans_test
