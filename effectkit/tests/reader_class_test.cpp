#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "reader_forms.hpp"

// The forms tables are in reader_forms_test.cpp and reader_forms_lifted_test.cpp.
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
