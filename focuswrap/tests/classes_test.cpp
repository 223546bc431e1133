// The environment, store and traced interfaces over every stack of the transformers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/wrappers.hpp>

#include "Control/Comonad/Env.hpp"
#include "Control/Comonad/Store.hpp"
#include "Control/Comonad/Traced.hpp"

namespace foundry::classes_test {

namespace cw = control_comonad;
namespace ec = control_comonad_env_class;
namespace sc = control_comonad_store_class;
namespace tc = control_comonad_traced_class;
namespace te = control_comonad_trans_env;
namespace ts = control_comonad_trans_store;
namespace tt = control_comonad_trans_traced;
using platform::Int;
using platform::String;
using Ints = std::vector<Int>;

using Cells = ts::Store<Int, Int>;
// This store's accessor multiplies its position by ten and it stands at 2, so its extract is 20
// and the store expectations below read as ten times a position.
Cells tens() {
  return ts::store([](const Int& q) { return q * 10; }, Int{2});
}
using StoreK = ts::StoreTK<Int, platform::IdentityK>;

// Each case hides the environment at a different depth, and ask has to find it without touching
// the value held beside it.
TEST(ComonadEnv, AsksPairsArgsAndThroughTheOtherTransformers) {
  std::pair<char, Int> p('e', 1);
  EXPECT_EQ(ec::ask(p), 'e');
  EXPECT_TRUE(ec::asks([](char c) { return c == 'e'; }, p));
  EXPECT_EQ(ec::ask(platform::Arg<char, Int>{'k', 1}), 'k');
  EXPECT_EQ(ec::ask(te::env(Int{4}, 'x')), 4);
  using PairK = platform::PairK<char>;
  // The pair sits inside the store transformer and carries the accessor as its second component.
  // Asking has to pass through StoreT to the pair's first component, so neither the accessor nor
  // the position 0 affects the answer.
  ts::StoreT<Int, PairK, Int> overPair(std::pair<char, ts::StoreT<Int, PairK, Int>::accessor_type>(
                                           'q', [](const Int& q) { return q; }),
                                       Int{0});
  EXPECT_EQ(ec::ask(overPair), 'q');
  EXPECT_EQ(ec::ask(platform::IdentityT<PairK, Int>(p)), 'e');
  // Here the pair's second component is the function from messages, which ask leaves uncalled:
  // only the 't' beside it is read.
  tt::TracedT<String, PairK, Int> tracedPair{
      std::pair<char, tt::TracedT<String, PairK, Int>::function_type>('t', [](const String&) { return Int{0}; })};
  EXPECT_EQ(ec::ask(tracedPair), 't');
}

TEST(ComonadTraced, TracesFunctionsAndThroughTheOtherTransformers) {
  // A plain function from a monoid is itself a traced structure, so tracing it at a message is
  // just applying it: "abc" gives 3.
  std::function<Int(String)> len = [](String s) { return static_cast<Int>(s.size()); };
  EXPECT_EQ(tc::trace(String(U"abc"), len), 3);
  // The message is computed from the current value. That value is len of the empty string, 0, so
  // the lambda builds a string of 0 + 2 characters and len gives 2.
  EXPECT_EQ(tc::traces([](Int n) { return String(static_cast<std::size_t>(n + 2), U'x'); }, len), 2);
  auto t = tt::traced<String>([](const String& s) { return s; });
  EXPECT_EQ(tc::trace(String(U"ab"), t), U"ab");
  // EnvT and IdentityT add no message of their own. The trace goes to the wrapped t, which returns
  // the message it was given.
  te::EnvT<char, tt::TracedTK<String, platform::IdentityK>, String> e('c', t);
  EXPECT_EQ(tc::trace(String(U"q"), e), U"q");
  EXPECT_EQ(tc::trace(String(U"r"), platform::IdentityT<tt::TracedTK<String, platform::IdentityK>, String>(t)), U"r");
  using FnK = platform::FunctionK<String>;
  // The function yields an accessor rather than a value, and the position 100 is kept outside it.
  // Tracing "abcd" fixes n at 4, and reading that accessor at 100 gives 104.
  ts::StoreT<Int, FnK, Int> overFn(std::function<ts::StoreT<Int, FnK, Int>::accessor_type(String)>([](String s) {
                                     return ts::StoreT<Int, FnK, Int>::accessor_type(
                                         [n = static_cast<Int>(s.size())](const Int& q) { return n + q; });
                                   }),
                                   Int{100});
  EXPECT_EQ(tc::trace(String(U"abcd"), overFn), 104);
}

TEST(ComonadStore, StoreOperationsAndTheirDefaultsThroughEnvT) {
  Cells s = tens();
  EXPECT_EQ(sc::pos(s), 2);
  // Peeking at the unchanged position is the same as extracting, and seeking to it leaves the
  // position at 2.
  EXPECT_EQ(sc::peeks([](Int q) { return q; }, s), cw::extract(s));
  EXPECT_EQ(sc::pos(sc::seeks([](Int q) { return q; }, s)), 2);
  // The positions tried are 2, 0 and 2. Results keep their order, and a repeated position gives a
  // repeated result.
  EXPECT_EQ(sc::experiment([](Int q) { return Ints{q, 0, q}; }, s), (Ints{20, 0, 20}));
  te::EnvT<char, StoreK, Int> e('c', s);
  // Seeking replaces the position 2 by 5 and leaves the accessor and the environment 'c' alone, so
  // the value becomes 50.
  auto moved = sc::seek(Int{5}, e);
  EXPECT_EQ(te::ask(moved), 'c');
  EXPECT_EQ(sc::pos(moved), 5);
  EXPECT_EQ(cw::extract(moved), 50);
  auto shifted = sc::seeks([](Int q) { return q - 1; }, e);
  EXPECT_EQ(sc::pos(shifted), 1);
  // These start from e, still at position 2 because seek returned a new structure: peeks reads at
  // 3, and experiment reads at 3 and then at 1.
  EXPECT_EQ(sc::peeks([](Int q) { return q + 1; }, e), 30);
  EXPECT_EQ(sc::experiment([](Int q) { return Ints{q + 1, q - 1}; }, e), (Ints{30, 10}));
}

TEST(ComonadStore, PosAndPeekPassThroughEveryTransformer) {
  Cells s = tens();
  platform::IdentityT<StoreK, Int> i(s);
  te::EnvT<char, StoreK, Int> e('c', s);
  using TracedOverStore = tt::TracedT<String, StoreK, Int>;
  // Mapping over the store turns each value v into a function that adds the message's length to v.
  // The position stays 2, and every position now yields such a function.
  TracedOverStore t{platform::Functor<StoreK>::fmap(
      [](Int v) { return TracedOverStore::function_type([v](const String& m) { return v + static_cast<Int>(m.size()); }); },
      s)};
  EXPECT_EQ(sc::pos(i), 2);
  EXPECT_EQ(sc::peek(Int{3}, i), 30);
  EXPECT_EQ(sc::pos(sc::seek(Int{4}, i)), 4);
  EXPECT_EQ(sc::pos(e), 2);
  EXPECT_EQ(sc::peek(Int{3}, e), 30);
  EXPECT_EQ(sc::pos(t), 2);
  // Peeking must give a plain number, so the function found at position 3 is read at the empty
  // message: 30 + 0.
  EXPECT_EQ(sc::peek(Int{3}, t), 30);
  // Position 1 holds 10, and the message "ab" adds its length 2.
  EXPECT_EQ(tt::trace(String(U"ab"), sc::seek(Int{1}, t)), 12);
  EXPECT_EQ(sc::lowerPos(i), 2);
  EXPECT_EQ(sc::lowerPos(e), 2);
  EXPECT_EQ(sc::lowerPos(t), 2);
  EXPECT_EQ(sc::lowerPeek(Int{7}, e), 70);
}

TEST(ModulesWithoutCode, OfferTheirNames) {
  using namespace control_comonad_store;
  // The peeked position replaces the store's own 0, so the result is 2 * 2.
  EXPECT_EQ(peek(Int{2}, store([](const Int& q) { return q * q; }, Int{0})), 4);
  // local changes the environment from 1 to 2 before ask reads it, and the value 'v' plays no
  // part.
  EXPECT_EQ(control_comonad_env::ask(control_comonad_env::local([](Int e) { return e + 1; },
                                                                control_comonad_env::env(Int{1}, 'v'))),
            2);
  EXPECT_EQ(control_comonad_traced::trace(String(U"ab"), control_comonad_traced::traced<String>(
                                                               [](const String& m) { return m.size(); })),
            2u);
}

}  // namespace foundry::classes_test
