/*
 * Builds the reflected constructors, with their kinds, for interfaces and lifting wrappers. The
 * interface and wrapper functions assemble a kind and register a name under the package effectkit.
 * The promoted constructor copies package, module and name from a wrapper constructor, so that one
 * has to be built first.
 */
#include "Control/Monad/detail/Reflection.hpp"

#include <utility>

namespace foundry::effectkit_detail {

using platform::KindRep;
using platform::kindRepType;

const KindRep& computationKind() {
  // Allocated on the first call and never deleted, so the returned reference stays valid even
  // while other statics are being destroyed.
  static const KindRep* const k = new KindRep(platform::KindRepFun(kindRepType(), kindRepType()));
  return *k;
}

platform::TyCon interfaceCon(platform::String moduleName, platform::String name,
                             const std::vector<KindRep>& params) {
  return platform::mkTyCon(U"effectkit", std::move(moduleName), std::move(name), 0,
                           platform::kindRepArrows(params, platform::kindRepConstraint()));
}

platform::TyCon liftingCon(platform::String moduleName, platform::String name) {
  KindRep transformer = platform::KindRepFun(computationKind(), computationKind());
  return platform::mkTyCon(
      U"effectkit", std::move(moduleName), std::move(name), 0,
      platform::kindRepArrows({transformer, computationKind(), kindRepType()}, kindRepType()));
}

platform::TyCon liftingDataCon(const platform::TyCon& wrapper) {
  // Variables 0, 1 and 2 are t, m and a; the count 3 passed below has to match them.
  std::vector<KindRep> vars{platform::KindRepVar(0), platform::KindRepVar(1),
                            platform::KindRepVar(2)};
  KindRep wrapped = platform::KindRepApp(platform::KindRepApp(vars[0], vars[1]), vars[2]);
  KindRep result = platform::KindRepTyConApp(wrapper, vars);
  return platform::mkPromotedTyCon(platform::tyConPackage(wrapper), platform::tyConModule(wrapper),
                                   platform::tyConName(wrapper), 3,
                                   platform::KindRepFun(std::move(wrapped), std::move(result)));
}

}  // namespace foundry::effectkit_detail
