// Part of Data.Binary.Class (included by Class.hpp; not to be included directly): the wire forms
// of type constructors, kinds, runtime representations and type representations.
#pragma once

#include <platform/reflect/typeable.hpp>

namespace foundry::data_binary_class {

// Package, module and name as strings, the number of kind arguments, the kind.
template <>
struct Binary<platform::TyCon> {
  static constexpr Int minBytes = 33;
  static Put put(const platform::TyCon& tc);
  static Get<platform::TyCon> get();
};

// A tag byte (0 constructor application, 1 variable, 2 application, 3 arrow, 4 TYPE, 5 literal),
// then the parts. Tag 6 or more fails with "Corvexi.Kiln.Binary.putKindRep: invalid tag".
template <>
struct Binary<platform::KindRep> {
  static constexpr Int minBytes = 1;
  static Put put(const platform::KindRep& k);
  static Get<platform::KindRep> get();
};

// A tag byte (see the wire table: the forms without parts take 5 to 17), then the parts. Tag 18
// or more fails with "Corvexi.Kiln.Binary.putRuntimeRep: invalid tag".
template <>
struct Binary<platform::RuntimeRep> {
  static constexpr Int minBytes = 1;
  static Put put(const platform::RuntimeRep& r);
  static Get<platform::RuntimeRep> get();
};

// One byte, 0 to 2; 3 or more fails with "Corvexi.Kiln.Binary.putTypeLitSort: invalid tag".
template <>
struct Binary<platform::TypeLitSort> {
  static constexpr std::size_t maxBytes = 1;
  static constexpr Int minBytes = 1;
  static Word8* write(platform::TypeLitSort s, Word8* p) noexcept {
    *p = static_cast<Word8>(s);
    return p + 1;
  }
  static Put put(platform::TypeLitSort s) { return data_binary_put::putWord8(static_cast<Word8>(s)); }
  static Get<platform::TypeLitSort> get();
};

// The position, one byte. A byte beyond the enumeration fails decoding after it with the
// platform's out-of-range text ("toEnum{VecCount}: tag (6) is outside of enumeration's range
// (0,5)"; for `VecElem` "(0,9)"); inside a `VecRep` both bytes are read first, then the count is
// checked, then the element.
template <>
struct Binary<platform::VecCount> {
  static constexpr std::size_t maxBytes = 1;
  static constexpr Int minBytes = 1;
  static Word8* write(platform::VecCount c, Word8* p) noexcept {
    *p = static_cast<Word8>(c);
    return p + 1;
  }
  static Put put(platform::VecCount c) { return data_binary_put::putWord8(static_cast<Word8>(c)); }
  static Get<platform::VecCount> get();
};
template <>
struct Binary<platform::VecElem> {
  static constexpr std::size_t maxBytes = 1;
  static constexpr Int minBytes = 1;
  static Word8* write(platform::VecElem e, Word8* p) noexcept {
    *p = static_cast<Word8>(e);
    return p + 1;
  }
  static Put put(platform::VecElem e) { return data_binary_put::putWord8(static_cast<Word8>(e)); }
  static Get<platform::VecElem> get();
};

// `putTypeRep`: 00 for the ordinary-type kind; 01, the constructor and its kind arguments; 02,
// the function and the argument.
[[nodiscard]] Put putTypeRep(const platform::SomeTypeRep& rep);
// `getSomeTypeRep`: reads a representation and checks the kind of every application, in order:
// the function's kind is an arrow, its argument is the argument's kind, its result is of the
// ordinary-type kind. A kind that cannot be computed fails its check, never raises.
[[nodiscard]] Get<platform::SomeTypeRep> getSomeTypeRep();

template <>
struct Binary<platform::SomeTypeRep> {
  static constexpr Int minBytes = 1;
  static Put put(const platform::SomeTypeRep& r) { return putTypeRep(r); }
  static Get<platform::SomeTypeRep> get() { return getSomeTypeRep(); }
};

namespace detail {
// The type-mismatch failure of reading a `TypeRep<A>` that holds another type.
String typeMismatch(const platform::SomeTypeRep& found, const platform::SomeTypeRep& expected);
}  // namespace detail

// As `SomeTypeRep`, then compared with A's representation; another type fails with
// "Corvexi.Kiln.Binary: Type mismatch" and the two displays.
template <class A>
  requires platform::IsTypeable<A>
struct Binary<platform::TypeRep<A>> {
  static constexpr Int minBytes = 1;
  static Put put(const platform::TypeRep<A>& r) { return putTypeRep(r.some()); }
  static Get<platform::TypeRep<A>> get() {
    return detail::cached<platform::TypeRep<A>>([] {
      return data_binary_get_internal::bindG(
          getSomeTypeRep(), [](const platform::SomeTypeRep& r) -> Get<platform::TypeRep<A>> {
            const platform::TypeRep<A>& want = platform::typeRep<A>();
            if (!platform::sameTypeRep(r, want.some()))
              return data_binary_get_internal::failG<platform::TypeRep<A>>(
                  detail::typeMismatch(r, want.some()));
            return data_binary_get_internal::pureG(want);
          });
    });
  }
};

}  // namespace foundry::data_binary_class
