// The monad laws of the CPS RWST form and the wrapping and continuation transformers over a
// state transformer. The checks of AccumT, SelectT and ContT are compiled in
// monad_laws_wrappers_cont.cpp, so that no unit instantiates all seven stacks.
#include "monad_laws.hpp"
#include "monad_laws_wrappers.hpp"

namespace foundry::monad_laws_wrappers_test {

namespace p = platform;
using laws::Case;
using laws::checkLaws;

TEST(MonadLaws, OtherTransformersOverAStateTransformer) {
  using S = laws::StateInner;
  const Case cases[] = {
      {"CPSRWST", checkLaws<probe::CPSRWSOn<S>>}, {"ExceptT", checkLaws<probe::ExceptOn<S>>},
      {"MaybeT", checkLaws<probe::MaybeOn<S>>},   {"IdentityT", checkLaws<probe::IdentityOn<S>>},
      {"AccumT", laws::checkAccumOverState},      {"SelectT", laws::checkSelectOverState},
      {"ContT", laws::checkContOverState},
  };
  laws::runCases(cases);
}

}  // namespace foundry::monad_laws_wrappers_test
