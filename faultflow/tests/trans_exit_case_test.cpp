// The exit case that generalBracket hands to release in every transformer over IO: use gives a
// value or raises, and MaybeT and ExceptT short-circuit (trans_exit_case.hpp).
#include "trans_exit_case.hpp"

namespace foundry::trans_exit_case_test {

namespace {

using namespace platform;
using namespace trans_exit_case;
namespace c = control_monad_catch;
using trans_fixture::cs;

template <class K>
class OverIO : public ExitCases<K> {};
TYPED_TEST_SUITE(OverIO, Stacks<IOK>);

TYPED_TEST(OverIO, SuccessAndException) {
  using K = TypeParam;
  bool raised = false;
  auto [value, seen] = this->bracket(pure<K>(7), raised);
  EXPECT_EQ(value, std::optional<int>(7));
  EXPECT_EQ(seen.exitCase, "ExitCaseSuccess 7");
  EXPECT_FALSE(raised);

  auto [none, failed] = this->bracket(c::throwM<K, int>(cs, this->boom), raised);
  EXPECT_EQ(failed.exitCase, "ExitCaseException user error (boom)");
  EXPECT_TRUE(failed.veryException);
  EXPECT_TRUE(raised);
}

TYPED_TEST(OverIO, OwnShortCircuitIsAbort) {
  using K = TypeParam;
  if constexpr (kShortCircuits<K>) {
    bool raised = false;
    auto [value, seen] = this->bracket(shortCircuit<K>(), raised);
    EXPECT_FALSE(value.has_value());
    EXPECT_EQ(seen.exitCase, "ExitCaseAbort");
    EXPECT_FALSE(raised);
  }
}

}  // namespace

}  // namespace foundry::trans_exit_case_test
