// Catches, masks and brackets nested a million deep in IdentityT, ReaderT, MaybeT, ExceptT and
// CatchT over IO (trans_nesting.hpp).
#include "trans_nesting.hpp"

namespace foundry::trans_nesting {

using Wrappers = ::testing::Types<IdentityTK<IOK>, ReaderTK<int, IOK>, MaybeTK<IOK>,
                                  ExceptTK<String, IOK>, cp::CatchTK<IOK>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Wrappers, Nesting, Wrappers);

}  // namespace foundry::trans_nesting
