#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Writer.hpp"
#include "Control/Monad/Writer/CPS.hpp"
#include "Control/Monad/Writer/Class.hpp"
#include "Control/Monad/Writer/Strict.hpp"

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace w = control_monad_writer_class;

namespace {

using W = std::vector<int>;
using LogFn = std::function<W(const W&)>;
W twice(const W& x) {
  W out = x;
  out.insert(out.end(), x.begin(), x.end());
  return out;
}

// writer, tell, listen, listens, pass and censor: gives (7, [1, 2], 1) and writes
// [1, 2, 3, 4, 4, 9].
using Seen = std::tuple<Int, W, std::size_t>;
template <class K>
p::Of<K, Seen> program() {
  auto listened = w::listen(p::then(w::tell<K>(W{1}), w::writer<K>(std::make_pair(Int{7}, W{2}))));
  return p::bind(listened, [](const std::pair<Int, W>& a) {
    return p::bind(
        w::listens([](const W& x) { return x.size(); }, w::tell<K>(W{3})),
        [a](const std::pair<Unit, std::size_t>& b) {
          auto passed = w::pass(
              p::fmap([](Unit) { return std::make_pair(Unit{}, LogFn(twice)); }, w::tell<K>(W{4})));
          auto censored = w::censor([](const W&) { return W{9}; }, w::tell<K>(W{5, 6}));
          return p::then(passed, p::then(censored, p::pure<K>(Seen(a.first, a.second, b.second))));
        });
  });
}
const Seen expectedValue{7, W{1, 2}, 1};
const W expectedLog{1, 2, 3, 4, 4, 9};

using Base = p::WriterTK<W, IdentityK>;
template <class A>
std::pair<A, W> runBase(const p::WriterT<W, IdentityK, A>& m) {
  return p::runIdentity(p::runWriterT(m));
}

struct Case {
  const char* form;
  std::function<std::pair<Seen, W>()> run;
};

}  // namespace

TEST(MonadWriter, EveryFormRunsTheSameProgram) {
  auto rws = [](const auto& m) {
    auto t = p::runIdentity(p::runRWST(m, 0, 0));
    return std::make_pair(std::get<0>(t), std::get<2>(t));
  };
  const std::vector<Case> cases = {
      {"pair",
       [] {
         auto r = program<p::PairK<W>>();
         return std::make_pair(r.second, r.first);
       }},
      {"WriterT", [] { return runBase(program<Base>()); }},
      {"StrictWriterT",
       [] { return p::runIdentity(p::runWriterT(program<p::StrictWriterTK<W, IdentityK>>())); }},
      {"CPSWriterT",
       [] { return p::runIdentity(p::runWriterT(program<p::CPSWriterTK<W, IdentityK>>())); }},
      {"RWST", [&] { return rws(program<p::RWSTK<int, W, int, IdentityK>>()); }},
      {"StrictRWST", [&] { return rws(program<p::StrictRWSTK<int, W, int, IdentityK>>()); }},
      {"CPSRWST", [&] { return rws(program<p::CPSRWSTK<int, W, int, IdentityK>>()); }},
      {"ExceptT",
       [] {
         auto r = runBase(p::runExceptT(program<p::ExceptTK<String, Base>>()));
         return std::make_pair(r.first.fromRight(), r.second);
       }},
      {"IdentityT", [] { return runBase(p::runIdentityT(program<p::IdentityTK<Base>>())); }},
      {"MaybeT",
       [] {
         auto r = runBase(p::runMaybeT(program<p::MaybeTK<Base>>()));
         return std::make_pair(*r.first, r.second);
       }},
      {"ReaderT", [] { return runBase(p::runReaderT(program<p::ReaderTK<int, Base>>(), 0)); }},
      {"StateT", [] { return runBase(p::evalStateT(program<p::StateTK<int, Base>>(), 0)); }},
      {"StrictStateT",
       [] { return runBase(p::evalStateT(program<p::StrictStateTK<int, Base>>(), 0)); }},
      {"AccumT", [] { return runBase(p::evalAccumT(program<p::AccumTK<String, Base>>(), U"")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto [value, log] = c.run();
    EXPECT_EQ(value, expectedValue);
    EXPECT_EQ(log, expectedLog);
  }
}

TEST(MonadWriter, PairTakesItsArgumentApart) {
  EXPECT_EQ(w::writer<p::PairK<W>>(std::make_pair(3, W{1})), std::make_pair(W{1}, 3));
  EXPECT_EQ(w::tell<p::PairK<W>>(W{2}), std::make_pair(W{2}, p::unit));
  EXPECT_EQ(w::listen(std::make_pair(W{1}, 5)), std::make_pair(W{1}, std::make_pair(5, W{1})));
  EXPECT_EQ(w::pass(std::make_pair(W{1}, std::make_pair(5, LogFn(twice)))),
            std::make_pair(W{1, 1}, 5));
}

TEST(MonadWriter, FailingLayersKeepTheLogWrittenBeforeTheFailure) {
  using E = p::ExceptTK<String, Base>;
  auto failsAfterWriting = p::then(w::tell<E>(W{1}), E::throwE<Unit>(String(U"e")));
  auto listened = runBase(p::runExceptT(w::listen(failsAfterWriting)));
  EXPECT_EQ(listened.first.fromLeft(), U"e");
  EXPECT_EQ(listened.second, W{1});
  auto failingPass =
      p::fmap([](Unit) { return std::make_pair(Unit{}, LogFn(twice)); }, failsAfterWriting);
  EXPECT_EQ(runBase(p::runExceptT(w::pass(failingPass))).second, W{1});

  using M = p::MaybeTK<Base>;
  auto nothingAfterWriting = p::then(w::tell<M>(W{1}), M::nothing<Unit>());
  auto mListened = runBase(p::runMaybeT(w::listen(nothingAfterWriting)));
  EXPECT_EQ(mListened.first, std::nullopt);
  EXPECT_EQ(mListened.second, W{1});
  auto mPass =
      p::fmap([](Unit) { return std::make_pair(Unit{}, LogFn(twice)); }, nothingAfterWriting);
  EXPECT_EQ(runBase(p::runMaybeT(w::pass(mPass))).second, W{1});
}

TEST(MonadWriter, AccumTWritesToTheInnerLogOnly) {
  using A = p::AccumTK<W, Base>;
  auto m = p::then(w::tell<A>(W{4}), A::look());
  EXPECT_EQ(runBase(p::runAccumT(m, W{1})), std::make_pair(std::make_pair(W{1}, W{}), W{4}));
}

namespace {
// Implementations giving only one of writer and tell; the front doors supply the other.
struct OnlyTellK {
  template <class A>
  using of = p::WriterT<W, IdentityK, A>;
};
struct OnlyWriterK {
  template <class A>
  using of = p::WriterT<W, IdentityK, A>;
};
}  // namespace

template <>
struct platform::Monad<OnlyTellK> : platform::Monad<Base> {};
template <>
struct platform::Applicative<OnlyTellK> : platform::Applicative<Base> {};
template <>
struct platform::Functor<OnlyTellK> : platform::Functor<Base> {};
template <>
struct platform::Monad<OnlyWriterK> : platform::Monad<Base> {};
template <>
struct platform::Applicative<OnlyWriterK> : platform::Applicative<Base> {};
template <>
struct platform::Functor<OnlyWriterK> : platform::Functor<Base> {};
template <>
struct control_monad_writer_class::MonadWriter<OnlyTellK> {
  using log_type = W;
  static auto tell(const W& x) { return Base::tell(x); }
  template <class M>
  static auto listen(const M& m) {
    return Base::listen(m);
  }
  template <class M>
  static auto pass(const M& m) {
    return Base::pass(m);
  }
};
template <>
struct control_monad_writer_class::MonadWriter<OnlyWriterK> {
  using log_type = W;
  template <class A>
  static auto writer(const std::pair<A, W>& x) {
    return Base::writer(x);
  }
  template <class M>
  static auto listen(const M& m) {
    return Base::listen(m);
  }
  template <class M>
  static auto pass(const M& m) {
    return Base::pass(m);
  }
};

TEST(MonadWriter, DefaultsAreDefinedThroughEachOther) {
  EXPECT_EQ(runBase(w::writer<OnlyTellK>(std::make_pair(Int{2}, W{6}))),
            std::make_pair(Int{2}, W{6}));
  EXPECT_EQ(runBase(w::tell<OnlyWriterK>(W{6})), std::make_pair(p::unit, W{6}));
  auto both = program<OnlyTellK>();
  EXPECT_EQ(runBase(both), std::make_pair(expectedValue, expectedLog));
}

TEST(WriterModules, ReExportTheirForm) {
  namespace lazy = control_monad_writer;
  namespace cps = control_monad_writer_cps;
  EXPECT_EQ(p::runIdentity(p::execWriterT(lazy::tell<p::WriterTK<String, IdentityK>>(U"ab"))),
            U"ab");
  EXPECT_EQ(p::runIdentity(p::execWriterT(cps::tell<p::CPSWriterTK<String, IdentityK>>(U"ab"))),
            U"ab");
}
