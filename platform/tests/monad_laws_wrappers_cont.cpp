// The law checks of AccumT, SelectT and ContT over a state transformer, for the table of
// MonadLaws.OtherTransformersOverAStateTransformer (monad_laws_wrappers_test.cpp).
#include "monad_laws.hpp"
#include "monad_laws_wrappers.hpp"

namespace foundry::laws {

void checkAccumOverState() { checkLaws<probe::AccumOn<StateInner>>(); }
void checkSelectOverState() { checkLaws<probe::SelectOn<StateInner>>(); }
void checkContOverState() { checkLaws<probe::ContOn<StateInner>>(); }

}  // namespace foundry::laws
