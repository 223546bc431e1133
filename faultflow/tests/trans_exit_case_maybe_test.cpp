// The exit case that generalBracket hands to release in every transformer over a MaybeT over IO:
// the abort of the MaybeT below reaches release unchanged (trans_exit_case.hpp).
#include "trans_exit_case.hpp"

namespace foundry::trans_exit_case_maybe_test {

namespace {

using namespace platform;
using namespace trans_exit_case;
namespace c = control_monad_catch;
using trans_fixture::cs;

// Every layer over a MaybeT hands the abort of the MaybeT below to release unchanged, and the
// other two cases too. CatchT is the exception: its bracket runs release only when the inner
// use comes back with a result, so a short-circuit below leaves it without release.
template <class K>
class OverMaybeT : public ExitCases<K> {};
TYPED_TEST_SUITE(OverMaybeT, Stacks<MaybeTK<IOK>>);

TYPED_TEST(OverMaybeT, EveryCasePassesThrough) {
  using K = TypeParam;
  bool raised = false;
  auto [value, seen] = this->bracket(pure<K>(7), raised);
  EXPECT_EQ(value, std::optional<int>(7));
  EXPECT_EQ(seen.exitCase, "ExitCaseSuccess 7");

  auto [none, failed] = this->bracket(c::throwM<K, int>(cs, this->boom), raised);
  EXPECT_EQ(failed.exitCase, "ExitCaseException user error (boom)");
  EXPECT_TRUE(failed.veryException);
  EXPECT_TRUE(raised);

  auto [stopped, aborted] = this->bracket(lift<typename K::trans>(shortCircuit<MaybeTK<IOK>>()), raised);
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(aborted.exitCase, IsCatchT<K>::value ? "" : "ExitCaseAbort");
  EXPECT_FALSE(raised);
}

}  // namespace

}  // namespace foundry::trans_exit_case_maybe_test
