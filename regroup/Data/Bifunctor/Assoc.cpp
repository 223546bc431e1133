/*
 * Builds the reflected constructors of Assoc and Swap through one helper; only the module and the
 * name differ between them.
 */
#include "Data/Bifunctor/Assoc.hpp"

#include "Data/Bifunctor/Swap.hpp"

namespace foundry::platform {

namespace {
TyCon regroupInterface(String moduleName, String name) {
  // Passed below as one argument, so its arrows stay grouped to the left of Constraint.
  KindRep binary = kindRepArrows({kindRepType(), kindRepType()}, kindRepType());
  return mkTyCon(U"regroup", std::move(moduleName), std::move(name), 0,
                 kindRepArrows({binary}, kindRepConstraint()));
}
}  // namespace

TyCon TypeableCon<data_bifunctor_assoc::Assoc>::tyCon() {
  return regroupInterface(U"Data.Bifunctor.Assoc", U"Assoc");
}
TyCon TypeableCon<data_bifunctor_swap::Swap>::tyCon() {
  return regroupInterface(U"Data.Bifunctor.Swap", U"Swap");
}

}  // namespace foundry::platform
