#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "reader_forms.hpp"

namespace foundry::reader_class_test {

// The first forms table is at the end of this file, the second in reader_forms_lifted_test.cpp.
using namespace reader_forms;

TEST(MonadReader, ContTLocalRestoresTheEnvironmentForTheContinuation) {
  // m calls its continuation: before the call it sees f r; the continuation sees r.
  using K = p::ContTK<std::pair<Int, Int>, Base>;
  auto m = r::local([](Int e) { return e + 100; }, r::ask<K>());
  auto inner = p::runContT(m, [](Int before) {
    return p::fmap([before](Int after) { return std::make_pair(before, after); }, r::ask<Base>());
  });
  EXPECT_EQ(runBase(inner), std::make_pair(Int{103}, Int{3}));
}

TEST(MonadReader, CPSWriterTLocalKeepsTheOrderOfTheLog) {
  using K = p::CPSWriterTK<W, Base>;
  auto m = p::then(K::tell(W{1}),
                   r::local([](Int e) { return e * 2; },
                            p::bind(r::ask<K>(), [](Int e) { return K::tell(W{int(e)}); })));
  EXPECT_EQ(runBase(p::execWriterT(m)), (W{1, 6}));
}

TEST(MonadReader, RWSTReadersKeepStateAndLog) {
  using L = p::RWSTK<Int, W, int, IdentityK>;
  using C = p::CPSRWSTK<Int, W, int, IdentityK>;
  EXPECT_EQ(
      p::runIdentity(p::runRWST(p::then(L::tell(W{1}), r::asks<L>([](Int e) { return e; })), 5, 9)),
      std::make_tuple(Int{5}, 9, W{1}));
  EXPECT_EQ(p::runIdentity(p::runRWST(p::then(C::tell(W{1}), r::ask<C>()), 5, 9)),
            std::make_tuple(Int{5}, 9, W{1}));
}

TEST(ReaderModule, ReExportsReaderT) {
  namespace rd = control_monad_reader;
  using K = p::ReaderTK<int, IdentityK>;
  EXPECT_EQ(p::runIdentity(p::runReaderT(rd::asks<K>([](int e) { return e * 2; }), 21)), 42);
}

// The program over the forms that own the environment (the function, ReaderT, the three RWST) and
// the layers that continue or fail over ReaderT.
TEST(MonadReader, EveryFormRunsTheSameProgram) {
  checkForms({
      {"function", [] { return program<p::FunctionK<Int>>()(3); }},
      {"ReaderT", [] { return runBase(program<Base>()); }},
      {"RWST",
       [] {
         return std::get<0>(
             p::runIdentity(p::runRWST(program<p::RWSTK<Int, W, int, IdentityK>>(), 3, 0)));
       }},
      {"StrictRWST",
       [] {
         return std::get<0>(
             p::runIdentity(p::runRWST(program<p::StrictRWSTK<Int, W, int, IdentityK>>(), 3, 0)));
       }},
      {"CPSRWST",
       [] {
         return std::get<0>(
             p::runIdentity(p::runRWST(program<p::CPSRWSTK<Int, W, int, IdentityK>>(), 3, 0)));
       }},
      {"ContT", [] { return runBase(p::evalContT(program<p::ContTK<Seen, Base>>())); }},
      {"ExceptT",
       [] { return runBase(p::runExceptT(program<p::ExceptTK<String, Base>>())).fromRight(); }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT", [] { return *runBase(p::runMaybeT(program<p::MaybeTK<Base>>())); }},
  });
}

}  // namespace foundry::reader_class_test
