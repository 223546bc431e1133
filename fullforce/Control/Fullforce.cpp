/*
 * Builds the runtime type descriptions of the full-evaluation interfaces and their helper tags.
 * Each definition passes its name and a hand-written kind to one helper, which adds the shared
 * package and module names, so a change to a template's parameters must be repeated here.
 */
#include "Control/Fullforce.hpp"

namespace foundry::platform {

namespace {
TyCon fullforceCon(String name, KindRep kind) {
  return mkTyCon(U"fullforce", U"Control.Fullforce", std::move(name), 0, std::move(kind));
}
// Nesting a call inside args yields a higher-order kind: NFData1 below gets (Type -> Type) ->
// Constraint.
KindRep arrows(std::vector<KindRep> args, KindRep res) {
  return kindRepArrows(args, std::move(res));
}
}  // namespace

TyCon TypeableCon<control_fullforce::NFData>::tyCon() {
  return fullforceCon(U"NFData", arrows({kindRepType()}, kindRepConstraint()));
}
TyCon TypeableCon<control_fullforce::NFData1>::tyCon() {
  return fullforceCon(U"NFData1",
                      arrows({arrows({kindRepType()}, kindRepType())}, kindRepConstraint()));
}
TyCon TypeableCon<control_fullforce::NFData2>::tyCon() {
  return fullforceCon(U"NFData2", arrows({arrows({kindRepType(), kindRepType()}, kindRepType())},
                                         kindRepConstraint()));
}
TyCon TypeableCon<control_fullforce::GNFData>::tyCon() {
  return fullforceCon(U"GNFData", arrows({kindRepType(), arrows({kindRepType()}, kindRepType())},
                                         kindRepConstraint()));
}
// Ends in Type, not Constraint, because RnfArgs is a data type rather than an interface.
TyCon TypeableCon<control_fullforce::RnfArgs>::tyCon() {
  return fullforceCon(U"RnfArgs", arrows({kindRepType(), kindRepType()}, kindRepType()));
}
// Zero takes no parameters, so its constructor alone is already a complete type representation.
SomeTypeRep Typeable<control_fullforce::Zero>::typeRep() {
  return mkTrCon(fullforceCon(U"Zero", kindRepType()));
}
SomeTypeRep Typeable<control_fullforce::One>::typeRep() {
  return mkTrCon(fullforceCon(U"One", kindRepType()));
}

}  // namespace foundry::platform
