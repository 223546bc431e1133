// Language.Quillon.Kiln.Datatype.TyVarBndr
//
// One set of operations on the platform's type-variable binders (`platform::TyVarBndr<Flag>`),
// so that code builds, inspects and rewrites binders without matching on their two forms:
// builders for each kind of flag, eliminators and field accessors, maps, applicative traversals
// and monadic maps over a binder's name, flag and kind, the default flag of each flag type, and
// the visibility of declaration binders.
//
//   namespace tv = foundry::language_quillon_kiln_datatype_tyvarbndr;
//   namespace platform = foundry::platform;
//   auto b = tv::kindedTVSpecified(platform::mkName(U"a"), platform::StarT());
//   tv::tvName(b);                                  // a
//   tv::tvKind(tv::plainTVReq(platform::mkName(U"b")));   // StarT
//   tv::changeTVFlags(platform::unit, std::vector{b});    // [KindedTV a () StarT]
//   tv::mapTVName([](const platform::Name&) { return platform::mkName(U"c"); }, b);
//                                                   // KindedTV c SpecifiedSpec StarT
//
// Binders are plain values: the maps build the new binder at once, each mapping function called
// once (the kind function never for a `PlainTV`). The traversals take the computation's tag from
// the result of the name (or flag, or kind) function.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry::language_quillon_kiln_datatype_tyvarbndr {

// ---- Flags and visibility ---------------------------------------------------------------------

// The visibility of a declaration binder: in this platform version the unit value.
using BndrVis = platform::Unit;
// The visibility of a required binder, and of an invisible one: both the unit value.
inline constexpr BndrVis bndrReq = platform::unit;
inline constexpr BndrVis bndrInvis = platform::unit;
// The tests of the two visibilities: every value is required, none is invisible.
constexpr bool isBndrReq(BndrVis) noexcept { return true; }
constexpr bool isBndrInvis(BndrVis) noexcept { return false; }

// `DefaultBndrFlag<Flag>`: the flag a binder gets when none is given (`defaultBndrFlag()`).
template <class Flag>
struct DefaultBndrFlag;
template <>
struct DefaultBndrFlag<platform::Unit> {
  static constexpr platform::Unit defaultBndrFlag() noexcept { return platform::unit; }
};
template <>
struct DefaultBndrFlag<platform::Specificity> {
  static constexpr platform::Specificity defaultBndrFlag() noexcept {
    return platform::Specificity::SpecifiedSpec;
  }
};
template <class Flag>
concept IsDefaultBndrFlag = requires { DefaultBndrFlag<Flag>::defaultBndrFlag(); };

template <IsDefaultBndrFlag Flag>
[[nodiscard]] constexpr Flag defaultBndrFlag() noexcept {
  return DefaultBndrFlag<Flag>::defaultBndrFlag();
}

// ---- Builders ---------------------------------------------------------------------------------

template <class Flag>
[[nodiscard]] platform::TyVarBndr<Flag> plainTVFlag(platform::Name name, Flag flag) {
  return platform::PlainTV(std::move(name), std::move(flag));
}
[[nodiscard]] platform::TyVarBndr<platform::Specificity> plainTVInferred(platform::Name name);
[[nodiscard]] platform::TyVarBndr<platform::Specificity> plainTVSpecified(platform::Name name);
// The `Req` and `Invis` forms are the same operation: a unit-flagged binder.
[[nodiscard]] platform::TyVarBndr<platform::Unit> plainTVReq(platform::Name name);
[[nodiscard]] platform::TyVarBndr<platform::Unit> plainTVInvis(platform::Name name);

template <class Flag>
[[nodiscard]] platform::TyVarBndr<Flag> kindedTVFlag(platform::Name name, Flag flag,
                                                     platform::Kind kind) {
  return platform::KindedTV(std::move(name), std::move(flag), std::move(kind));
}
[[nodiscard]] platform::TyVarBndr<platform::Specificity> kindedTVInferred(platform::Name name,
                                                                          platform::Kind kind);
[[nodiscard]] platform::TyVarBndr<platform::Specificity> kindedTVSpecified(platform::Name name,
                                                                           platform::Kind kind);
[[nodiscard]] platform::TyVarBndr<platform::Unit> kindedTVReq(platform::Name name,
                                                              platform::Kind kind);
[[nodiscard]] platform::TyVarBndr<platform::Unit> kindedTVInvis(platform::Name name,
                                                                platform::Kind kind);

// ---- Eliminators and accessors ----------------------------------------------------------------

// plain(name) of a `PlainTV`, kinded(name, kind) of a `KindedTV`; the flag is not passed.
template <class Flag, class P, class K>
[[nodiscard]] auto elimTV(P plain, K kinded, const platform::TyVarBndr<Flag>& b) {
  if (const platform::Kind* k = b.kind()) return kinded(b.name(), *k);
  return plain(b.name());
}
// plain(name, flag) of a `PlainTV`, kinded(name, flag, kind) of a `KindedTV`.
template <class Flag, class P, class K>
[[nodiscard]] auto elimTVFlag(P plain, K kinded, const platform::TyVarBndr<Flag>& b) {
  if (const platform::Kind* k = b.kind()) return kinded(b.name(), b.flag(), *k);
  return plain(b.name(), b.flag());
}

template <class Flag>
[[nodiscard]] const platform::Name& tvName(const platform::TyVarBndr<Flag>& b) noexcept {
  return b.name();
}
template <class Flag>
[[nodiscard]] const Flag& tvFlag(const platform::TyVarBndr<Flag>& b) noexcept {
  return b.flag();
}
// The kind of a `KindedTV`; for a `PlainTV` the kind of ordinary types, `StarT`.
template <class Flag>
[[nodiscard]] platform::Kind tvKind(const platform::TyVarBndr<Flag>& b) {
  if (const platform::Kind* k = b.kind()) return *k;
  return platform::StarT();
}

// ---- Maps ---------------------------------------------------------------------------------------

// The binder with its name, flag and kind mapped (a `PlainTV` has no kind to map).
template <class Flag, class FN, class FF, class FK>
[[nodiscard]] auto mapTV(FN fn, FF ff, FK fk, const platform::TyVarBndr<Flag>& b) {
  using NewFlag = std::decay_t<std::invoke_result_t<FF&, const Flag&>>;
  if (const platform::Kind* k = b.kind())
    return platform::KindedTV<NewFlag>(fn(b.name()), ff(b.flag()), fk(*k));
  return platform::PlainTV<NewFlag>(fn(b.name()), ff(b.flag()));
}
template <class Flag, class FN>
[[nodiscard]] platform::TyVarBndr<Flag> mapTVName(FN fn, const platform::TyVarBndr<Flag>& b) {
  if (const platform::Kind* k = b.kind()) return platform::KindedTV(fn(b.name()), b.flag(), *k);
  return platform::PlainTV(fn(b.name()), b.flag());
}
template <class Flag, class FF>
[[nodiscard]] auto mapTVFlag(FF ff, const platform::TyVarBndr<Flag>& b) {
  return mapTV([](const platform::Name& n) { return n; }, std::move(ff),
               [](const platform::Kind& k) { return k; }, b);
}
template <class Flag, class FK>
[[nodiscard]] platform::TyVarBndr<Flag> mapTVKind(FK fk, const platform::TyVarBndr<Flag>& b) {
  if (const platform::Kind* k = b.kind()) return platform::KindedTV(b.name(), b.flag(), fk(*k));
  return b;
}

// The list with every binder's flag replaced by flag; names, kinds and order kept.
template <class NewFlag, class Flag>
[[nodiscard]] std::vector<platform::TyVarBndr<NewFlag>> changeTVFlags(
    const NewFlag& flag, const std::vector<platform::TyVarBndr<Flag>>& bs) {
  std::vector<platform::TyVarBndr<NewFlag>> out;
  out.reserve(bs.size());
  for (const auto& b : bs) {
    if (const platform::Kind* k = b.kind())
      out.push_back(platform::KindedTV(b.name(), flag, *k));
    else
      out.push_back(platform::PlainTV(b.name(), flag));
  }
  return out;
}

// ---- Applicative traversals ---------------------------------------------------------------------

// The binder rebuilt from the wrapped results of fn, ff and fk, effects in that order.
template <class Flag, class FN, class FF, class FK>
[[nodiscard]] auto traverseTV(FN fn, FF ff, FK fk, const platform::TyVarBndr<Flag>& b) {
  using NewFlag = platform::ValueOf_t<std::invoke_result_t<FF&, const Flag&>>;
  if (const platform::Kind* k = b.kind()) {
    auto withKind = platform::liftA2(
        [](const platform::Name& n, const NewFlag& f) {
          return [n, f](const platform::Kind& kind) { return platform::KindedTV(n, f, kind); };
        },
        fn(b.name()), ff(b.flag()));
    return platform::ap(withKind, fk(*k));
  }
  return platform::liftA2(
      [](const platform::Name& n, const NewFlag& f) { return platform::PlainTV(n, f); },
      fn(b.name()), ff(b.flag()));
}
// The binder with its name replaced by the wrapped result of fn (a functor suffices).
template <class Flag, class FN>
[[nodiscard]] auto traverseTVName(FN fn, const platform::TyVarBndr<Flag>& b) {
  return platform::fmap([b](const platform::Name& n) { return mapTVName([&](const auto&) { return n; }, b); },
                        fn(b.name()));
}
// The binder with its flag replaced by the wrapped result of ff.
template <class Flag, class FF>
[[nodiscard]] auto traverseTVFlag(FF ff, const platform::TyVarBndr<Flag>& b) {
  using NewFlag = platform::ValueOf_t<std::invoke_result_t<FF&, const Flag&>>;
  return platform::fmap(
      [b](const NewFlag& f) { return mapTVFlag([&](const auto&) { return f; }, b); },
      ff(b.flag()));
}
// The binder with its kind replaced by the wrapped result of fk; a `PlainTV` wrapped with `pure`,
// no effect of fk run.
template <class Flag, class FK>
[[nodiscard]] auto traverseTVKind(FK fk, const platform::TyVarBndr<Flag>& b) {
  using K = platform::KindOf_t<std::invoke_result_t<FK&, const platform::Kind&>>;
  using Result = platform::Of<K, platform::TyVarBndr<Flag>>;
  if (const platform::Kind* k = b.kind()) {
    return Result(platform::fmap(
        [b](const platform::Kind& kind) { return platform::KindedTV(b.name(), b.flag(), kind); },
        fk(*k)));
  }
  return Result(platform::pure<K>(b));
}

// ---- Monadic maps -------------------------------------------------------------------------------

// The name, flag and kind computations run in that order, then the binder is rebuilt.
template <class Flag, class FN, class FF, class FK>
[[nodiscard]] auto mapMTV(FN fn, FF ff, FK fk, const platform::TyVarBndr<Flag>& b) {
  using K = platform::KindOf_t<std::invoke_result_t<FN&, const platform::Name&>>;
  using NewFlag = platform::ValueOf_t<std::invoke_result_t<FF&, const Flag&>>;
  using Result = platform::Of<K, platform::TyVarBndr<NewFlag>>;
  const platform::Kind* k = b.kind();
  std::optional<platform::Kind> kind = k == nullptr ? std::nullopt : std::optional(*k);
  return Result(platform::bind(fn(b.name()), [ff, fk, b, kind](const platform::Name& n) {
    return Result(platform::bind(ff(b.flag()), [fk, n, kind](const NewFlag& f) {
      if (!kind) return Result(platform::pure<K>(platform::PlainTV(n, f)));
      return Result(platform::bind(fk(*kind), [n, f](const platform::Kind& k2) {
        return platform::pure<K>(platform::KindedTV(n, f, k2));
      }));
    }));
  }));
}
template <class Flag, class FN>
[[nodiscard]] auto mapMTVName(FN fn, const platform::TyVarBndr<Flag>& b) {
  using K = platform::KindOf_t<std::invoke_result_t<FN&, const platform::Name&>>;
  return platform::bind(fn(b.name()), [b](const platform::Name& n) {
    return platform::pure<K>(mapTVName([&](const auto&) { return n; }, b));
  });
}
template <class Flag, class FF>
[[nodiscard]] auto mapMTVFlag(FF ff, const platform::TyVarBndr<Flag>& b) {
  using K = platform::KindOf_t<std::invoke_result_t<FF&, const Flag&>>;
  using NewFlag = platform::ValueOf_t<std::invoke_result_t<FF&, const Flag&>>;
  return platform::bind(ff(b.flag()), [b](const NewFlag& f) {
    return platform::pure<K>(mapTVFlag([&](const auto&) { return f; }, b));
  });
}
// For a `PlainTV`, `return` of the binder itself.
template <class Flag, class FK>
[[nodiscard]] auto mapMTVKind(FK fk, const platform::TyVarBndr<Flag>& b) {
  using K = platform::KindOf_t<std::invoke_result_t<FK&, const platform::Kind&>>;
  using Result = platform::Of<K, platform::TyVarBndr<Flag>>;
  if (const platform::Kind* k = b.kind()) {
    return Result(platform::bind(fk(*k), [b](const platform::Kind& kind) {
      return platform::pure<K>(platform::KindedTV(b.name(), b.flag(), kind));
    }));
  }
  return Result(platform::pure<K>(b));
}

}  // namespace foundry::language_quillon_kiln_datatype_tyvarbndr
