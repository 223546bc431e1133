#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Reader.hpp"
#include "Control/Monad/Reader/Class.hpp"

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace r = control_monad_reader_class;

namespace {

// ask, reader, asks and local (nested twice), then ask again after them: in the environment 3 it
// gives (3, 31, 6, 300, 3).
using Seen = std::tuple<Int, Int, Int, Int, Int>;
template <class K>
p::Of<K, Seen> program() {
  auto times10 = [](Int e) { return e * 10; };
  return p::bind(r::ask<K>(), [=](Int a) {
    return p::bind(r::local(times10, r::asks<K>([](Int e) { return e + 1; })), [=](Int b) {
      return p::bind(r::reader<K>([](Int e) { return e * 2; }), [=](Int c) {
        return p::bind(r::local(times10, r::local(times10, r::ask<K>())), [=](Int d) {
          return p::fmap([=](Int e) { return Seen(a, b, c, d, e); }, r::ask<K>());
        });
      });
    });
  });
}

using Base = p::ReaderTK<Int, IdentityK>;
template <class A>
A runBase(const p::ReaderT<Int, IdentityK, A>& m) {
  return p::runIdentity(p::runReaderT(m, 3));
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<Seen()> run;
};

}  // namespace

TEST(MonadReader, EveryFormRunsTheSameProgram) {
  const std::vector<Case> cases = {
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
      {"StateT", [] { return runBase(p::evalStateT(program<p::StateTK<int, Base>>(), 0)); }},
      {"StrictStateT",
       [] { return runBase(p::evalStateT(program<p::StrictStateTK<int, Base>>(), 0)); }},
      {"WriterT", [] { return runBase(p::runWriterT(program<p::WriterTK<W, Base>>())).first; }},
      {"StrictWriterT",
       [] { return runBase(p::runWriterT(program<p::StrictWriterTK<W, Base>>())).first; }},
      {"CPSWriterT",
       [] { return runBase(p::runWriterT(program<p::CPSWriterTK<W, Base>>())).first; }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<W, Base>>(), W{})); }},
      {"SelectT",
       [] {
         auto m = program<p::SelectTK<int, Base>>();
         return runBase(p::runSelectT(m, [](const Seen&) { return p::pure<Base>(0); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), Seen(3, 31, 6, 300, 3));
  }
}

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
