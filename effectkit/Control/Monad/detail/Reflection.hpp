// Reflected constructors of effectkit's interfaces and lifting wrappers.
//
// Not to be included directly: each interface's header registers its constructor with
// `platform::TypeableCon` through these.
#pragma once

#include <vector>

#include <platform/core/base.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry::effectkit_detail {

// The kind of a computation: Type -> Type.
[[nodiscard]] const platform::KindRep& computationKind();

// An interface of effectkit in module `moduleName`: params[0] -> ... -> Constraint.
[[nodiscard]] platform::TyCon interfaceCon(platform::String moduleName, platform::String name,
                                           const std::vector<platform::KindRep>& params);

// A wrapper over a transformer t applied to a computation m and a result a, of kind
// ((Type -> Type) -> Type -> Type) -> (Type -> Type) -> Type -> Type.
[[nodiscard]] platform::TyCon liftingCon(platform::String moduleName, platform::String name);
// The wrapper's promoted constructor, of kind t m a -> W t m a at the kind arguments t, m and a,
// where W is `wrapper`.
[[nodiscard]] platform::TyCon liftingDataCon(const platform::TyCon& wrapper);

}  // namespace foundry::effectkit_detail
