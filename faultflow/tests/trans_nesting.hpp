// Catches, masks and brackets nested a million deep over a transformer over IO, built, run and
// released on a 256 KiB stack, with and without an exception passing every level; instantiated
// for the transformers in trans_nesting_test.cpp and trans_nesting_state_test.cpp.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Control/Monad/Catch.hpp"
#include "Control/Monad/Catch/Pure.hpp"
#include "stack_depth.hpp"
#include "trans_fixture.hpp"

namespace foundry::trans_nesting {

namespace c = control_monad_catch;
namespace cp = control_monad_catch_pure;
using namespace platform;
using c::ExitCase;
using trans_fixture::cs;

// Under the sanitizers the nesting is a tenth as deep: a frame per level still overflows the
// small stack long before, and the binary stays within its time.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDepth = 100000;
#else
constexpr int kDepth = 1000000;
#endif

// Runs a computation of K to its value; what it raises (a CatchT failure too) is raised.
template <class K>
struct Over;
template <>
struct Over<IdentityTK<IOK>> {
  static int value(const IdentityT<IOK, int>& m) { return runIdentityT(m)(); }
};
template <class K>
struct StateRun {
  static int value(const Of<K, int>& m) { return runStateT(m, 0)().first; }
};
template <>
struct Over<StateTK<int, IOK>> : StateRun<StateTK<int, IOK>> {};
template <>
struct Over<StrictStateTK<int, IOK>> : StateRun<StrictStateTK<int, IOK>> {};
template <>
struct Over<ReaderTK<int, IOK>> {
  static int value(const ReaderT<int, IOK, int>& m) { return runReaderT(m, 0)(); }
};
template <class K>
struct WriterRun {
  static int value(const Of<K, int>& m) { return runWriterT(m)().first; }
};
template <>
struct Over<WriterTK<String, IOK>> : WriterRun<WriterTK<String, IOK>> {};
template <>
struct Over<StrictWriterTK<String, IOK>> : WriterRun<StrictWriterTK<String, IOK>> {};
template <class K>
struct RWSRun {
  static int value(const Of<K, int>& m) { return std::get<0>(runRWST(m, 0, 0)()); }
};
template <>
struct Over<RWSTK<int, String, int, IOK>> : RWSRun<RWSTK<int, String, int, IOK>> {};
template <>
struct Over<StrictRWSTK<int, String, int, IOK>> : RWSRun<StrictRWSTK<int, String, int, IOK>> {};
template <>
struct Over<MaybeTK<IOK>> {
  static int value(const MaybeT<IOK, int>& m) { return runMaybeT(m)().value(); }
};
template <>
struct Over<ExceptTK<String, IOK>> {
  static int value(const ExceptT<String, IOK, int>& m) { return runExceptT(m)().fromRight(); }
};
template <>
struct Over<cp::CatchTK<IOK>> {
  static int value(const cp::CatchT<IOK, int>& m) {
    auto r = cp::runCatchT(m)();
    if (r.isLeft()) r.fromLeft().rethrow();
    return r.fromRight();
  }
};

template <class K>
class Nesting : public ::testing::Test {
 protected:
  // The exception raised at the bottom, which must come out of every level as the same object.
  const SomeException boom = SomeException::of(userError(U"deep"));

  // Runs m and says whether it raised boom itself (false: it gave 1); anything else fails.
  bool raisedBoom(const Of<K, int>& m) {
    try {
      EXPECT_EQ(Over<K>::value(m), 1);
      return false;
    } catch (...) {
      EXPECT_TRUE(SomeException::current().pointer() == boom.pointer());
      return true;
    }
  }
  Of<K, int> bottom(bool raise) const {
    return raise ? c::throwM<K, int>(cs, boom) : pure<K>(1);
  }
};
TYPED_TEST_SUITE_P(Nesting);

// Each handler takes the exception and raises it again, so it passes through every level.
TYPED_TEST_P(Nesting, Catch) {
  using K = TypeParam;
  for (bool raise : {false, true}) {
    SCOPED_TRACE(raise);
    int handled = 0;
    bool raised = false;
    platform::testing::onSmallStack([&] {
      Of<K, int> m = this->bottom(raise);
      for (int i = 0; i < kDepth; ++i) {
        m = c::catchM<SomeException>(cs, m, [&handled](const SomeException& e) {
          ++handled;
          return c::throwM<K, int>(cs, e);
        });
      }
      raised = this->raisedBoom(m);
    });
    EXPECT_EQ(raised, raise);
    EXPECT_EQ(handled, raise ? kDepth : 0);
  }
}

// Masks and uninterruptible masks in turn, each running the level below through its restore: the
// bottom runs unmasked, and the thread is unmasked again afterwards.
TYPED_TEST_P(Nesting, Mask) {
  using K = TypeParam;
  for (bool raise : {false, true}) {
    SCOPED_TRACE(raise);
    bool raised = false;
    MaskingState atBottom = MaskingState::MaskedUninterruptible, after = atBottom;
    platform::testing::onSmallStack([&] {
      auto seen = liftIO<K>(io([&atBottom] { atBottom = getMaskingState(); }));
      Of<K, int> m = Monad<K>::then(seen, this->bottom(raise));
      for (int i = 0; i < kDepth; ++i) {
        auto body = [m](auto restore) { return restore(m); };
        m = i % 2 == 0 ? c::mask<K>(cs, body) : c::uninterruptibleMask<K>(cs, body);
      }
      raised = this->raisedBoom(m);
      after = getMaskingState();
    });
    EXPECT_EQ(raised, raise);
    EXPECT_EQ(atBottom, MaskingState::Unmasked);
    EXPECT_EQ(after, MaskingState::Unmasked);
  }
}

// Brackets nested through their use steps (every release sees how the level below ended), and
// through their acquire steps down to one that raises (no release runs).
TYPED_TEST_P(Nesting, GeneralBracket) {
  using K = TypeParam;
  struct Row {
    bool throughUse, raise;
  };
  for (Row row : {Row{true, false}, Row{true, true}, Row{false, true}}) {
    SCOPED_TRACE(std::string(row.throughUse ? "use" : "acquire") + (row.raise ? ", raising" : ""));
    int successes = 0, exceptions = 0, others = 0;
    bool raised = false;
    platform::testing::onSmallStack([&] {
      auto release = [&](int, const ExitCase<int>& ec) {
        if (ec.isSuccess() && ec.successValue() == 1) {
          ++successes;
        } else if (ec.isException() && ec.exceptionValue().pointer() == this->boom.pointer()) {
          ++exceptions;
        } else {
          ++others;
        }
        return pure<K>(unit);
      };
      auto first = [](const std::pair<int, Unit>& p) { return p.first; };
      Of<K, int> m = this->bottom(row.raise);
      for (int i = 0; i < kDepth; ++i) {
        auto bracketed = row.throughUse
                             ? c::generalBracket(cs, pure<K>(0), release, [m](int) { return m; })
                             : c::generalBracket(cs, m, release, [](int a) { return pure<K>(a); });
        m = Functor<K>::fmap(first, bracketed);
      }
      raised = this->raisedBoom(m);
    });
    EXPECT_EQ(raised, row.raise);
    EXPECT_EQ(successes, row.raise ? 0 : kDepth);
    EXPECT_EQ(exceptions, row.raise && row.throughUse ? kDepth : 0);
    EXPECT_EQ(others, 0);
  }
}

REGISTER_TYPED_TEST_SUITE_P(Nesting, Catch, Mask, GeneralBracket);

}  // namespace foundry::trans_nesting
