// Chains of `modify` steps over every stack of the state form table run in constant stack; the
// writer and reader chains are in writer_reader_chains_test.cpp.
#include "Control/Monad/State/Class.hpp"
#include "interface_chains.hpp"

namespace foundry::state_chains_test {

namespace p = platform;
using chains::with;
using p::Int;
using namespace probe;
using I = p::IdentityK;

namespace {

template <class K>
struct Modify {
  p::Of<K, Int> operator()(Int x) const {
    return p::then(control_monad_state_class::modify<K>([](Int s) { return s + 1; }),
                   p::pure<K>(x + 1));
  }
};
}  // namespace

TEST(InterfaceChains, ModifyOverEveryStateForm) {
  chains::runAll({
      {"StateT", with<Modify, StateOn<I>>},
      {"StrictStateT", with<Modify, StrictStateOn<I>>},
      {"RWST", with<Modify, RWSOn<I>>},
      {"StrictRWST", with<Modify, StrictRWSOn<I>>},
      {"CPSRWST", with<Modify, CPSRWSOn<I>>},
      {"StateT over IO", with<Modify, StateOn<p::IOK>>},
      {"StateT over ExceptT", with<Modify, StateOn<ExceptOn<I>>>},
      {"ReaderT over StateT", with<Modify, ReaderOn<StrictStateOn<I>>>},
      {"WriterT over StateT", with<Modify, WriterOn<StateOn<I>>>},
      {"ExceptT over StateT", with<Modify, ExceptOn<StateOn<I>>>},
      {"MaybeT over StateT", with<Modify, MaybeOn<StateOn<I>>>},
      {"AccumT over StateT", with<Modify, AccumOn<StateOn<I>>>},
      {"ContT over StateT", with<Modify, ContOn<StateOn<I>>>},
  });
}

}  // namespace foundry::state_chains_test
