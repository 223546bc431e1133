// Chains of `callCC` steps over every stack of the continuation form table run in constant stack.
#include "Control/Monad/Cont/Class.hpp"
#include "interface_chains.hpp"

namespace foundry::cont_chains_test {

namespace p = platform;
using chains::with;
using p::Int;
using namespace probe;
using I = p::IdentityK;

namespace {

// An escape out of the rest of the step: callCC gives x + 1.
template <class K>
struct Escape {
  p::Of<K, Int> operator()(Int x) const {
    return control_monad_cont_class::callCC<K, Int>(
        [x](auto k) { return p::then(k(x + 1), p::pure<K>(Int{-1})); });
  }
};

}  // namespace

TEST(InterfaceChains, CallCCOverEveryContinuationForm) {
  chains::runAll({
      {"ContT", with<Escape, ContOn<I>>},
      {"ContT over IO", with<Escape, ContOn<p::IOK>>},
      {"StateT over ContT", with<Escape, StateOn<ContOn<I>>>},
      {"ReaderT over ContT", with<Escape, ReaderOn<ContOn<I>>>},
      {"ExceptT over ContT", with<Escape, ExceptOn<ContOn<I>>>},
      {"WriterT over ContT", with<Escape, WriterOn<ContOn<I>>>},
  });
}

}  // namespace foundry::cont_chains_test
