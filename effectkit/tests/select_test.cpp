#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include <platform/control/io.hpp>

#include "Control/Monad/Select.hpp"

using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace s = control_monad_select;

namespace {

// The candidate with the larger rank; with ranks -x it picks 3 of 3 and 4.
template <class K>
p::Of<K, int> program() {
  return s::select<K, int>([](const auto& rank) { return rank(3) >= rank(4) ? 3 : 4; });
}

using Base = p::SelectTK<int, IdentityK>;
// Runs a SelectT of Base, ranking each candidate outcome by -(its value) as `value` extracts it.
template <class A, class V>
A runBase(const p::SelectT<int, IdentityK, A>& m, V value) {
  return p::runIdentity(p::runSelectT(m, [value](const A& x) { return Identity<int>{-value(x)}; }));
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<int()> run;
};

}  // namespace

TEST(MonadSelect, EveryFormChoosesInTheInnerLayer) {
  auto same = [](int x) { return x; };
  auto first = [](const auto& x) { return x.first; };
  auto tuple0 = [](const auto& x) { return std::get<0>(x); };
  const std::vector<Case> cases = {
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
      {"WriterT",
       [&] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>()), first).first; }},
      {"StrictWriterT",
       [&] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>()), first).first; }},
      {"CPSWriterT",
       [&] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>()), first).first; }},
      {"RWST",
       [&] {
         return std::get<0>(
             runBase(p::runRWST(program<p::RWSTK<int, W, int, Base>>(), 0, 0), tuple0));
       }},
      {"StrictRWST",
       [&] {
         return std::get<0>(
             runBase(p::runRWST(program<p::StrictRWSTK<int, W, int, Base>>(), 0, 0), tuple0));
       }},
      {"CPSRWST",
       [&] {
         return std::get<0>(
             runBase(p::runRWST(program<p::CPSRWSTK<int, W, int, Base>>(), 0, 0), tuple0));
       }},
      {"AccumT",
       [&] { return runBase(p::runAccumT(program<p::AccumTK<W, Base>>(), W{}), first).first; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), 3);
  }
}

TEST(MonadSelect, TransformersAddNothingOfTheirOwn) {
  auto stateRun = runBase(p::runStateT(program<p::StateTK<int, Base>>(), 7),
                          [](const auto& x) { return x.first; });
  EXPECT_EQ(stateRun, std::make_pair(3, 7));
  auto logged = runBase(p::runWriterT(program<p::WriterTK<W, Base>>()),
                        [](const auto& x) { return x.first; });
  EXPECT_EQ(logged.second, W{});
  EXPECT_TRUE(runBase(p::runMaybeT(program<p::MaybeTK<Base>>()), [](const p::Maybe<int>& x) {
                return *x;
              }).has_value());
}

TEST(MonadSelect, SelectOverIdentityIsThePlatformsSelect) {
  auto strategy = [](const auto& rank) { return rank(1) > rank(2) ? 1 : 2; };
  auto ours = s::select<Base, int>(strategy);
  auto platforms = Base::select<int>(strategy);
  for (int sign : {1, -1}) {
    auto rank = [sign](int x) { return Identity<int>{sign * x}; };
    EXPECT_EQ(p::runIdentity(p::runSelectT(ours, rank)),
              p::runIdentity(p::runSelectT(platforms, rank)));
  }
  static_assert(!s::IsMonadSelect<p::SelectTK<int, p::IOK>>);
}
