// The error interface through EquivT: catchError keeps what the failed part changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Equivalence/Monad.hpp"
#include "equiv_fixture.hpp"

namespace foundry::effects_error_test {

using namespace equiv_fixture;

namespace {

TEST(EquivT, CatchErrorKeepsStoreChanges) {
  using EK = platform::EitherK<String>;
  auto r = dem::runEquivTPrime<EK, int>([](auto k) {
    using K = decltype(k);
    // `then` runs the merge of 1 and 2 before the throw, so the handler has a change of the failed
    // part to look for.
    auto failing = platform::then(dem::equate<K>(1, 2), er::throwError<K, bool>(U"stop"));
    auto caught = er::catchError(failing, [](const String& e) {
      EXPECT_EQ(e, U"stop");
      return dem::equivalent<K>(1, 2);
    });
    // The bool here is the handler's answer, since `failing` throws before it can yield one; the
    // second query asks again once catchError has finished.
    return platform::bind(caught, [](bool inHandler) {
      EXPECT_TRUE(inHandler);
      return dem::equivalent<K>(2, 1);
    });
  });
  ASSERT_TRUE(r.isRight());
  EXPECT_TRUE(r.fromRight());
  auto uncaught = dem::runEquivTPrime<EK, int>([](auto k) {
    using K = decltype(k);
    return platform::then(dem::equate<K>(1, 2), er::throwError<K, Unit>(U"out"));
  });
  // With no handler around it, the throw becomes the Left of the whole run.
  ASSERT_TRUE(uncaught.isLeft());
  EXPECT_EQ(uncaught.fromLeft(), U"out");
}

}  // namespace

}  // namespace foundry::effects_error_test
