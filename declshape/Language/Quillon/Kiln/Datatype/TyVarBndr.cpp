/*
 * Builds type-variable binders whose flag is fixed by the function called, moving the by-value
 * name, and the kind if there is one, into the platform's constructors.
 */
#include "Language/Quillon/Kiln/Datatype/TyVarBndr.hpp"

namespace foundry::language_quillon_kiln_datatype_tyvarbndr {

using platform::Kind;
using platform::Name;
using platform::Specificity;
using platform::TyVarBndr;
using platform::Unit;

TyVarBndr<Specificity> plainTVInferred(Name name) {
  // The flag is written out because `defaultBndrFlag` would give `SpecifiedSpec` here.
  return platform::PlainTV(std::move(name), Specificity::InferredSpec);
}
TyVarBndr<Specificity> plainTVSpecified(Name name) {
  return platform::PlainTV(std::move(name), Specificity::SpecifiedSpec);
}
TyVarBndr<Unit> plainTVReq(Name name) { return platform::PlainTV(std::move(name), platform::unit); }
// Unit has a single value, so the result carries no trace of invisibility.
TyVarBndr<Unit> plainTVInvis(Name name) { return plainTVReq(std::move(name)); }

TyVarBndr<Specificity> kindedTVInferred(Name name, Kind kind) {
  return platform::KindedTV(std::move(name), Specificity::InferredSpec, std::move(kind));
}
TyVarBndr<Specificity> kindedTVSpecified(Name name, Kind kind) {
  return platform::KindedTV(std::move(name), Specificity::SpecifiedSpec, std::move(kind));
}
TyVarBndr<Unit> kindedTVReq(Name name, Kind kind) {
  return platform::KindedTV(std::move(name), platform::unit, std::move(kind));
}
// Forwards so that both forms stay equal: a change to `kindedTVReq` changes this one too.
TyVarBndr<Unit> kindedTVInvis(Name name, Kind kind) {
  return kindedTVReq(std::move(name), std::move(kind));
}

}  // namespace foundry::language_quillon_kiln_datatype_tyvarbndr
