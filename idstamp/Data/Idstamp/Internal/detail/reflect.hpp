// Data.Idstamp.Internal's reflection: the data-type description and constructor name of UUID and
// its `Lift` and `Data` interfaces. Part of Data/Idstamp/Internal.hpp; a unit that needs them
// and not the binary form includes this header beside detail/core.hpp.
#pragma once

#include <utility>

#include <platform/reflect/data.hpp>
#include <platform/reflect/lift.hpp>
#include <platform/reflect/syntax.hpp>

#include "Data/Idstamp/Internal/detail/core.hpp"

namespace foundry {
namespace data_idstamp_internal {

// ---- Reflection -------------------------------------------------------------------------------

// The data-type description of UUID: "Data.Idstamp.UUID", without representation (no
// constructors to enumerate). One shared constant.
[[nodiscard]] const platform::DataType& uuidType();

// The global data-constructor name `UUID` of module Data.Idstamp.Internal, package idstamp.
[[nodiscard]] const platform::Name& uuidConName();

namespace detail {
// Aborts: a UUID has no constructor to build from.
[[noreturn]] void gunfoldFailed();
}  // namespace detail

}  // namespace data_idstamp_internal

namespace platform {

// `UUID` applied to the integer literals of the high and the low word, as unsigned values; the
// pieces are made in the computation in the order constructor, high literal, inner application,
// low literal, outer application. `liftTyped` takes each literal from the typed lifting of the
// word.
template <>
struct Lift<data_idstamp_internal::UUID> {
  using UUID = data_idstamp_internal::UUID;
  template <class K>
  static Of<K, Exp> lift(const UUID& u) {
    return build<K>(u, [](Word64 w) { return platform::lift<K>(w); });
  }
  template <class K>
  static Code<K, UUID> liftTyped(const UUID& u) {
    return unsafeCodeCoerce<UUID>(
        build<K>(u, [](Word64 w) { return unTypeCode(platform::liftTyped<K>(w)); }));
  }

 private:
  template <class K, class L>
  static Of<K, Exp> build(const UUID& u, L literal) {
    Of<K, Exp> con = platform::pure<K>(ConE(data_idstamp_internal::uuidConName()));
    return platform::bind(con, [u, literal](const Exp& c) {
      return platform::bind(literal(u.high()), [u, literal, c](const Exp& h) {
        return platform::bind(platform::pure<K>(AppE(c, h)), [u, literal](const Exp& inner) {
          return platform::bind(literal(u.low()), [inner](const Exp& l) {
            return platform::pure<K>(AppE(inner, l));
          });
        });
      });
    });
  }
};

// An abstract type with no children: the constructor description is named by the text form and
// its fixity aborts with "fixity" when looked at; `gunfold` aborts with "gunfold". The other
// operations are the defaults over `gfoldl`, which never applies its combining function.
template <>
struct Data<data_idstamp_internal::UUID> {
  using UUID = data_idstamp_internal::UUID;
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, const UUID& u) {
    return z(u);
  }
  template <class K, class Z>
  static auto gunfold(const K&, Z&& z, const Constr&) -> decltype(z(std::declval<UUID>())) {
    data_idstamp_internal::detail::gunfoldFailed();
  }
  static Constr toConstr(const UUID& u);
  static DataType dataTypeOf(const UUID&) { return data_idstamp_internal::uuidType(); }
};

}  // namespace platform
}  // namespace foundry
