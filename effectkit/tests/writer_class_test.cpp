/*
 * Checks the writer operations where the layers could disagree: the argument order of the plain
 * pair, what remains of a log after a failure, and which log is written when two are stacked. It
 * also defines two tags that reuse the WriterT type but supply only part of the interface, to
 * exercise the default definitions. A final table runs the shared program through layers that lift
 * the log from a WriterT below.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "writer_forms.hpp"

namespace foundry {
namespace writer_class_test {

// The forms tables are in writer_forms_test.cpp, writer_forms_state_test.cpp and, for the lifted
// forms whose stacks the tests above use, at the end of this file.
using namespace writer_forms;

// The pair monad keeps its log first, while writer takes the value first, so (3, [1]) comes back
// as ([1], 3). listen copies the log in beside the value, and pass applies the function it finds
// there, turning [1] into [1, 1].
TEST(MonadWriter, PairTakesItsArgumentApart) {
  EXPECT_EQ(w::writer<p::PairK<W>>(std::make_pair(3, W{1})), std::make_pair(W{1}, 3));
  EXPECT_EQ(w::tell<p::PairK<W>>(W{2}), std::make_pair(W{2}, p::unit));
  EXPECT_EQ(w::listen(std::make_pair(W{1}, 5)), std::make_pair(W{1}, std::make_pair(5, W{1})));
  EXPECT_EQ(w::pass(std::make_pair(W{1}, std::make_pair(5, LogFn(twice)))),
            std::make_pair(W{1, 1}, 5));
}

TEST(MonadWriter, FailingLayersKeepTheLogWrittenBeforeTheFailure) {
  using E = p::ExceptTK<String, Base>;
  // With ExceptT outside the writer, a run gives the Either paired with the log, so a throw
  // replaces the value but cannot discard what was told before it.
  auto failsAfterWriting = p::then(w::tell<E>(W{1}), E::throwE<Unit>(String(U"e")));
  auto listened = runBase(p::runExceptT(w::listen(failsAfterWriting)));
  EXPECT_EQ(listened.first.fromLeft(), U"e");
  EXPECT_EQ(listened.second, W{1});
  auto failingPass =
      p::fmap([](Unit) { return std::make_pair(Unit{}, LogFn(twice)); }, failsAfterWriting);
  // After the throw there is no pair to take a log function from, so pass must leave [1] as it is
  // rather than double it to [1, 1].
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
  // Two logs of the same type are in play. The class-level tell goes to the base writer, giving
  // [4], while look reads AccumT's own log, still the initial [1], and the empty W shows that
  // nothing was added to it.
  auto m = p::then(w::tell<A>(W{4}), A::look());
  EXPECT_EQ(runBase(p::runAccumT(m, W{1})), std::make_pair(std::make_pair(W{1}, W{}), W{4}));
}

namespace {
// Implementations giving only one of writer and tell; the front doors supply the other.
struct OnlyTellK {
  // This is the same type that Base produces, so runBase accepts the computations; the separate
  // tag exists to carry its own MonadWriter instance.
  template <class A>
  using of = p::WriterT<W, IdentityK, A>;
};
struct OnlyWriterK {
  template <class A>
  using of = p::WriterT<W, IdentityK, A>;
};
}  // namespace

}  // namespace writer_class_test

// Specializations have to be declared outside writer_class_test, and before the tests that use
// them. Inheriting from the instances of Base gives the tags ordinary WriterT sequencing, so only
// the writer operations differ.
template <>
struct platform::Monad<writer_class_test::OnlyTellK> : platform::Monad<writer_forms::Base> {};
template <>
struct platform::Applicative<writer_class_test::OnlyTellK>
    : platform::Applicative<writer_forms::Base> {};
template <>
struct platform::Functor<writer_class_test::OnlyTellK> : platform::Functor<writer_forms::Base> {};
template <>
struct platform::Monad<writer_class_test::OnlyWriterK> : platform::Monad<writer_forms::Base> {};
template <>
struct platform::Applicative<writer_class_test::OnlyWriterK>
    : platform::Applicative<writer_forms::Base> {};
template <>
struct platform::Functor<writer_class_test::OnlyWriterK> : platform::Functor<writer_forms::Base> {};
// There is no writer here, so w::writer on this tag has to be built from tell.
template <>
struct control_monad_writer_class::MonadWriter<writer_class_test::OnlyTellK> {
  using log_type = writer_forms::W;
  static auto tell(const writer_forms::W& x) { return writer_forms::Base::tell(x); }
  template <class M>
  static auto listen(const M& m) {
    return writer_forms::Base::listen(m);
  }
  template <class M>
  static auto pass(const M& m) {
    return writer_forms::Base::pass(m);
  }
};
// The reverse case: tell is absent and has to come from writer, while listen and pass still
// forward to Base.
template <>
struct control_monad_writer_class::MonadWriter<writer_class_test::OnlyWriterK> {
  using log_type = writer_forms::W;
  template <class A>
  static auto writer(const std::pair<A, writer_forms::W>& x) {
    return writer_forms::Base::writer(x);
  }
  template <class M>
  static auto listen(const M& m) {
    return writer_forms::Base::listen(m);
  }
  template <class M>
  static auto pass(const M& m) {
    return writer_forms::Base::pass(m);
  }
};

namespace writer_class_test {

TEST(MonadWriter, DefaultsAreDefinedThroughEachOther) {
  EXPECT_EQ(runBase(w::writer<OnlyTellK>(std::make_pair(Int{2}, W{6}))),
            std::make_pair(Int{2}, W{6}));
  EXPECT_EQ(runBase(w::tell<OnlyWriterK>(W{6})), std::make_pair(p::unit, W{6}));
  // The program calls both tell and writer, so it covers the supplied default mixed with the
  // operations given directly.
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

// The program over the layers without a state that pass the log of a WriterT below them through.
TEST(MonadWriter, EveryLiftedFormRunsTheSameProgram) {
  // The expected log builds up in order: tell and writer give [1, 2], the listened tell adds 3,
  // pass doubles [4] to [4, 4], and censor replaces [5, 6] with [9].
  checkForms({
      {"ExceptT",
       [] {
         // The log is outside the Either, so only the value half needs fromRight.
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
  });
}

}  // namespace writer_class_test
}  // namespace foundry
