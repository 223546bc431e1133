/*
 * Checks selection through transformer stacks from three sides: the layers leave their own state,
 * log or failure untouched, the class-level select agrees with the platform's SelectT, and a table
 * of stacks makes the same choice. Every run goes through runBase, which is given a function that
 * reads the ranked number out of the layer's result.
 */
#include <gtest/gtest.h>

#include <platform/control/io.hpp>

#include "select_forms.hpp"

namespace foundry::select_test {

// The first forms table is at the end of this file (its stacks are those of the tests above),
// the second in select_forms_output_test.cpp.
using namespace select_forms;

TEST(MonadSelect, TransformersAddNothingOfTheirOwn) {
  // The projection ranks by the value alone, so the state carried beside it has no say in the
  // choice.
  auto stateRun = runBase(p::runStateT(program<p::StateTK<int, Base>>(), 7),
                          [](const auto& x) { return x.first; });
  // 3 is the program's choice and 7 is the initial state, which comes back unchanged because
  // selecting must not touch it.
  EXPECT_EQ(stateRun, std::make_pair(3, 7));
  auto logged = runBase(p::runWriterT(program<p::WriterTK<W, Base>>()),
                        [](const auto& x) { return x.first; });
  // The program itself tells nothing, so a non-empty log here would mean that lifting the
  // selection had written something.
  EXPECT_EQ(logged.second, W{});
  EXPECT_TRUE(runBase(p::runMaybeT(program<p::MaybeTK<Base>>()), [](const p::Maybe<int>& x) {
                return *x;
              }).has_value());
}

TEST(MonadSelect, SelectOverIdentityIsThePlatformsSelect) {
  // Picks 1 only when it ranks strictly higher than 2, so a tie would go to 2.
  auto strategy = [](const auto& rank) { return rank(1) > rank(2) ? 1 : 2; };
  auto ours = s::select<Base, int>(strategy);
  auto platforms = Base::select<int>(strategy);
  // The two signs force opposite choices: with 1 the ranks are 1 and 2 and the strategy picks 2,
  // with -1 they are -1 and -2 and it picks 1. An implementation that ignored the ranking could
  // not agree on both.
  for (int sign : {1, -1}) {
    auto rank = [sign](int x) { return Identity<int>{sign * x}; };
    EXPECT_EQ(p::runIdentity(p::runSelectT(ours, rank)),
              p::runIdentity(p::runSelectT(platforms, rank)));
  }
  // SelectT over IO must stay outside the concept; giving it an instance stops the build here.
  static_assert(!s::IsMonadSelect<p::SelectTK<int, p::IOK>>);
}

// SelectT itself, its lifting form, and the layers without an output over SelectT.
TEST(MonadSelect, EveryFormChoosesInTheInnerLayer) {
  auto same = [](int x) { return x; };
  auto first = [](const auto& x) { return x.first; };
  checkForms({
      {"SelectT", [&] { return runBase(program<Base>(), same); }},
      {"LiftingSelect",
       [&] {
         return runBase(p::runStateT(program<s::LiftingSelectK<p::StateTT<int>, Base>>().run, 0),
                        first)
             .first;
       }},
      {"MaybeT",
       [&] {
         return *runBase(p::runMaybeT(program<p::MaybeTK<Base>>()),
                         [](const p::Maybe<int>& x) { return *x; });
       }},
      {"ContT", [&] { return runBase(p::evalContT(program<p::ContTK<int, Base>>()), same); }},
      {"ExceptT",
       [&] {
         // A row returns a plain int, so the Right is opened twice: once to rank a candidate and
         // once on the final result.
         return runBase(p::runExceptT(program<p::ExceptTK<String, Base>>()),
                        [](const auto& x) { return x.fromRight(); })
             .fromRight();
       }},
      {"IdentityT", [&] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>()), same); }},
      {"ReaderT",
       [&] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0), same); }},
      {"StateT",
       [&] { return runBase(p::runStateT(program<p::StateTK<int, Base>>(), 7), first).first; }},
      {"StrictStateT",
       [&] {
         return runBase(p::runStateT(program<p::StrictStateTK<int, Base>>(), 7), first).first;
       }},
  });
}

}  // namespace foundry::select_test
