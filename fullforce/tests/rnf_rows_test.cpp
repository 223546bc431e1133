/*
 * Checks rnf with a table of values of many types, most with failing deferred parts, and the
 * message that each walk must raise first. Two failing parts in one row fix the order of the walk,
 * since only the first message can come out. A failing part with an empty expected text shows that
 * the walk stays out of it. A separate test covers thread-related values, where the point is that
 * the calls return.
 */
#include "Control/Fullforce.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/reflect/typeable.hpp>

#include "Control/Fullforce/BackDoor.hpp"
#include "expect_throw.hpp"
#include "fullforce_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::rnf_rows_test {

namespace p = platform;
namespace ff = control_fullforce;
using p::Int;
using p::Lazy;
using p::String;
using namespace fixture;  // NOLINT: the test values

namespace {

// Each row of the platform's implementations with failing deferred parts, and the failure that
// its walk meets first.
TEST(Rnf, WalksEveryPlatformTypeInOrder) {
  using Arr = p::Array<Int, Lazy<Int>>;
  auto arrayOf = [](std::vector<Lazy<Int>> xs) {
    std::vector<std::pair<Int, Lazy<Int>>> kv;
    for (std::size_t i = 0; i < xs.size(); ++i) kv.emplace_back(static_cast<Int>(i), xs[i]);
    // The size becomes an Int before 1 is subtracted, so an empty list gives the bounds (0, -1), a
    // range with no elements. Three elements give (0, 2).
    return Arr::unsafeArray({0, static_cast<Int>(xs.size()) - 1}, kv);
  };
  auto unsetAt1 = [] {
    auto m = p::STArray<p::RealWorld, Int, Lazy<Int>>::newUnset(
        {0, 2}, [] { p::error(U"MArray: undefined array element"); });
    // Slots 0 and 2 are written and slot 1 is left unset. Slot 2 would fail with third, so the
    // row's expected message shows that the walk stops at the gap and does not skip it.
    m.unsafeWrite(0, Lazy<Int>::ready(1));
    m.unsafeWrite(2, bad(U"third"));
    return m.unsafeFreeze();
  };
  // std::function lets rows over different types share one table. Rows that build arrays capture
  // arrayOf and unsetAt1 by reference, so they must run while this test's locals are alive, as the
  // loop below does.
  struct Case {
    const char* row;
    std::function<void()> run;
    std::string expected;
  } cases[] = {
      {"Int", [] { ff::rnf(Int{3}); }, ""},
      {"Integer", [] { ff::rnf(p::Integer::fromString("123456789012345678901234567890")); }, ""},
      {"Fixed", [] { ff::rnf(p::Centi::fromScaled(p::Integer(125))); }, ""},
      {"C types",
       [] { ff::rnf(std::make_tuple(p::CInt{1}, p::CSize{2}, p::CDouble{3}, p::CWchar{4})); }, ""},
      {"IORef holding a failure", [] { ff::rnf(p::newIORef(bad(U"held"))); }, ""},
      {"STRef holding a failure", [] { ff::rnf(p::newSTRef(p::ioContext, bad(U"held"))); }, ""},
      {"StableName of a failure",
       [] {
         // Neither naming the cell nor walking the name forces it, so the failure stays inside.
         Lazy<Int> x = bad(U"named");
         ff::rnf(p::makeStableName(x));
       },
       ""},
      {"Unique and Proxy", [] { ff::rnf(std::make_pair(p::newUnique(), p::Proxy<Lazy<Int>>{})); },
       ""},
      {"equality witnesses", [] { ff::rnf(std::make_pair(p::Refl<Int>(), p::HRefl<Int>())); }, ""},
      {"Ptr", [] { ff::rnf(p::Ptr<Lazy<Int>>()); }, ""},
      {"function",
       [] { ff::rnf(std::function<Int(Int)>([](Int) -> Int { p::error(U"applied"); })); }, ""},
      {"Lazy", [] { ff::rnf(bad(U"lazy")); }, "lazy"},
      {"Identity", [] { ff::rnf(p::Identity<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Sum", [] { ff::rnf(p::Sum<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Down", [] { ff::rnf(p::Down<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Dual", [] { ff::rnf(p::Dual<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Product", [] { ff::rnf(p::Product<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Min and Max: left to right",
       [] { ff::rnf(std::make_pair(p::Min<Lazy<Int>>{bad(U"min")}, p::Max<Lazy<Int>>{bad(U"max")})); },
       "min"},
      {"semigroup First", [] { ff::rnf(p::semigroup::First<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"semigroup Last", [] { ff::rnf(p::semigroup::Last<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"WrappedMonoid", [] { ff::rnf(p::WrappedMonoid<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Tagged", [] { ff::rnf(p::Tagged<String, Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Const", [] { ff::rnf(p::Const<Lazy<Int>, String>{bad(U"held")}); }, "held"},
      {"Solo", [] { ff::rnf(p::Solo<Lazy<Int>>{bad(U"held")}); }, "held"},
      {"Nothing", [] { ff::rnf(std::optional<Lazy<Int>>()); }, ""},
      {"Just", [] { ff::rnf(std::optional<Lazy<Int>>(bad(U"just"))); }, "just"},
      {"monoid First", [] { ff::rnf(p::First<Lazy<Int>>{bad(U"just")}); }, "just"},
      {"monoid Last", [] { ff::rnf(p::Last<Lazy<Int>>{bad(U"just")}); }, "just"},
      {"Left", [] { ff::rnf(p::Either<Lazy<Int>, Lazy<Int>>(p::Left(bad(U"left")))); }, "left"},
      {"Right", [] { ff::rnf(p::Either<Lazy<Int>, Lazy<Int>>(p::Right(bad(U"right")))); }, "right"},
      {"ExitFailure", [] { ff::rnf(p::ExitFailure(3)); }, ""},
      {"list: element before tail",
       [] { ff::rnf(std::vector<Lazy<Int>>{ok(1), bad(U"second"), bad(U"third")}); }, "second"},
      {"ZipList", [] { ff::rnf(p::ZipList<Lazy<Int>>{{ok(1), bad(U"second")}}); }, "second"},
      {"NonEmpty head", [] { ff::rnf(p::NonEmpty<Lazy<Int>>(bad(U"head"), {bad(U"tail")})); },
       "head"},
      {"pair", [] { ff::rnf(std::pair<Lazy<Int>, Lazy<Int>>(bad(U"first"), bad(U"second"))); },
       "first"},
      {"9-tuple: third before fifth",
       [] {
         // Components 3 and 5 both fail. Only third can come out, because the exception ends the
         // walk before it gets to fifth.
         ff::rnf(std::make_tuple(ok(1), ok(2), bad(U"third"), ok(4), bad(U"fifth"), ok(6), ok(7),
                                 ok(8), ok(9)));
       },
       "third"},
      {"Arg", [] { ff::rnf(p::Arg<Lazy<Int>, Lazy<Int>>{ok(1), bad(U"payload")}); }, "payload"},
      {"Ratio: numerator before denominator",
       [] { ff::rnf(p::Ratio<Lazy<Int>>::unreduced(bad(U"numerator"), bad(U"denominator"))); },
       "numerator"},
      {"Complex", [] { ff::rnf(p::Complex<Lazy<Int>>{bad(U"real"), bad(U"imaginary")}); }, "real"},
      {"Compose",
       [] { ff::rnf(p::Compose<p::ListK, p::MaybeK, Lazy<Int>>{{std::nullopt, bad(U"inner")}}); },
       "inner"},
      {"functor Product",
       [] {
         // Both halves fail, so the message shows that the Maybe half is walked before the list
         // half.
         ff::rnf(
             p::functor::Product<p::MaybeK, p::ListK, Lazy<Int>>{bad(U"left"), {bad(U"right")}});
       },
       "left"},
      {"functor Sum",
       [] {
         // InR picks the list side. Its first element completes, so the walk goes on and fails at
         // the second.
         ff::rnf(p::functor::Sum<p::MaybeK, p::ListK, Lazy<Int>>::InR({ok(1), bad(U"right")}));
       },
       "right"},
      {"Array elements in order", [&] { ff::rnf(arrayOf({ok(1), bad(U"second"), bad(U"third")})); },
       "second"},
      {"Array unset slot", [&] { ff::rnf(unsetAt1()); }, "MArray: undefined array element"},
      {"Array without elements", [&] { ff::rnf(arrayOf({})); }, ""},
      {"Version", [] { ff::rnf(p::Version{{1, 2}, {U"tag"}}); }, ""},
      {"SrcLoc and CallStack",
       [] { ff::rnf(p::CallStack{{U"f", p::SrcLoc{"pkg", "M", "f.src", 1, 2, 1, 5}}}); }, ""},
      {"TypeRep", [] { ff::rnf(p::typeRep<std::optional<Int>>().some()); }, ""},
      {"map: key before value",
       [] { ff::rnf(std::map<Int, Lazy<Int>>{{1, ok(1)}, {2, bad(U"two")}, {3, bad(U"three")}}); },
       "two"},
      {"Tree: label before subtrees",
       [] {
         using T = p::Tree<Lazy<Int>>;
         // The root label completes, so the walk moves to the subtrees and meets child before
         // sibling.
         ff::rnf(T::Node(ok(0), {T::Node(bad(U"child")), T::Node(bad(U"sibling"))}));
       },
       "child"},
      {"record: fields left to right", [] { ff::rnf(Point{ok(1), bad(U"y"), bad(U"z")}); }, "y"},
      {"sum: only the variant present", [] { ff::rnf(Shape(Origin{})); }, ""},
      {"user NFData", [] { ff::rnf(std::vector<Opaque>{{ok(1)}, {bad(U"opaque")}}); }, "opaque"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // A mismatch is reported with the row's name and the loop goes on. failureOf catches only
    // ErrorCall, so any other exception would leave the loop with the later rows not run.
    EXPECT_EQ(failureOf(c.run), c.expected);
  }
}

}  // namespace

namespace {
// There is no expected message here: the test passes when all three calls return. Nothing ever
// fills the MVar, so a walk that waited for a value would hang.
TEST(Rnf, ThreadRowsNeitherLookIntoNorWaitOnTheCell) {
  // An empty MVar: evaluating it must not wait for a value.
  control_fullforce::rnf(platform::newEmptyMVar<int>());
  // This is the id of the running thread itself, so waiting for that thread to end would never
  // finish.
  control_fullforce::rnf(platform::myThreadId());
  control_fullforce::rnf(platform::MaskingState::MaskedInterruptible);
}
}  // namespace

}  // namespace foundry::rnf_rows_test
