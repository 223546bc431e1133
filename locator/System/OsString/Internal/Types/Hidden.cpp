/*
 * Supplies the parts of the string types that need no template in the header: the decoding of
 * Windows units, the expression trees behind `Lift`, and the `Typeable` members. The reflection
 * code draws its names from one package, one module and the `TypeName` table, so lifted
 * expressions and type representations agree on them.
 */
#include "System/OsString/Internal/Types/Hidden.hpp"

#include "System/OsPath/Data/ByteString/Short/Internal/Hidden.hpp"

namespace foundry {
namespace system_osstring_internal_types_hidden {

platform::String windowsUnitsToChars(const WindowsString& s) {
  namespace si = system_ospath_data_bytestring_short_internal_hidden;
  // Checked before the division below, which would otherwise drop the last byte of an odd count: 3
  // / 2 is 1.
  const platform::ShortByteString& b = si::assertEven(s.getWindowsString);
  platform::String out(b.size() / 2, U'\0');
  for (std::size_t k = 0; k < out.size(); ++k) {
    // For k = 1 this reads bytes 2 and 3; the pair 41 00 becomes U+0041.
    out[k] = si::word16ToChar(si::decodeWord16LE(b[2 * k], b[2 * k + 1]));
  }
  return out;
}

}  // namespace system_osstring_internal_types_hidden

namespace platform {

namespace {
const char32_t* const kPackage = U"locator";
const char32_t* const kModule = U"System.OsString.Internal.Types.Hidden";

namespace t = system_osstring_internal_types_hidden;
// Left undefined, so `con` for a type without an entry below fails to compile.
template <class T>
struct TypeName;
template <> struct TypeName<t::PosixString> { static constexpr const char32_t* text = U"PosixString"; };
template <> struct TypeName<t::WindowsString> { static constexpr const char32_t* text = U"WindowsString"; };
template <> struct TypeName<t::OsString> { static constexpr const char32_t* text = U"OsString"; };
template <> struct TypeName<t::PosixChar> { static constexpr const char32_t* text = U"PosixChar"; };
template <> struct TypeName<t::WindowsChar> { static constexpr const char32_t* text = U"WindowsChar"; };
template <> struct TypeName<t::OsChar> { static constexpr const char32_t* text = U"OsChar"; };

// T's constructor, built once and kept for the life of the process.
template <class T>
const TyCon& con() {
  // One constructor per T, never deleted, so the returned reference stays valid until the process
  // ends.
  static const TyCon* const c = new TyCon(mkTyCon(kPackage, kModule, TypeName<T>::text, 0, kindRepType()));
  return *c;
}
// The kind of a promoted constructor: the wrapped type to the record.
template <class T>
TyCon promoted(const KindRep& wrapped) {
  // For `PosixChar` the kind reads Word8 -> PosixChar.
  return mkPromotedTyCon(kPackage, kModule, TypeName<T>::text, 0,
                         KindRepFun(wrapped, KindRepTyConApp(con<T>(), {})));
}
KindRep plainType(const char32_t* package, const char32_t* module, const char32_t* name) {
  return KindRepTyConApp(mkTyCon(package, module, name, 0, kindRepType()), {});
}
KindRep shortByteStringType() { return plainType(U"platform", U"Platform.Bytes", U"ShortByteString"); }
}  // namespace

namespace locator_types_detail {
namespace {
Name dataName(const char32_t* n) { return mkNameG_d(kPackage, kModule, n); }
Name typeName(const char32_t* n) { return mkNameG_tc(kPackage, kModule, n); }
Exp packOf(const Exp& bytes) { return AppE(VarE(mkNameG_v(U"platform", U"Platform.Bytes", U"pack")), bytes); }
}  // namespace
// The bytes 2F 61 give `PosixString (pack [47, 97]) :: PosixString`.
Exp liftedPosix(const Exp& bytes) {
  return SigE(AppE(ConE(dataName(U"PosixString")), packOf(bytes)), ConT(typeName(U"PosixString")));
}
Exp liftedWindows(const Exp& bytes) {
  return SigE(AppE(ConE(dataName(U"WindowsString")), packOf(bytes)), ConT(typeName(U"WindowsString")));
}
Exp liftedOs(const Exp& bytes) {
  // Two constructors are applied because the record nests: `OsString (PosixString (pack [47, 97]))
  // :: OsString`.
  return SigE(AppE(ConE(dataName(U"OsString")), AppE(ConE(dataName(U"PosixString")), packOf(bytes))),
              ConT(typeName(U"OsString")));
}
}  // namespace locator_types_detail

// Defines the two members that the header declares for each specialization. WRAPPED is the type of
// the record's field and becomes the argument side of the promoted constructor's kind.
#define LOCATOR_TYPEABLE_DEF(T, WRAPPED)                                                  \
  SomeTypeRep Typeable<system_osstring_internal_types_hidden::T>::typeRep() {            \
    return mkTrCon(con<system_osstring_internal_types_hidden::T>());                    \
  }                                                                                       \
  TyCon Typeable<system_osstring_internal_types_hidden::T>::dataCon() {                  \
    return promoted<system_osstring_internal_types_hidden::T>(WRAPPED);                 \
  }
// WRAPPED must follow the field's declared type: `OsString` names `PosixString`, its direct field,
// and not the byte string inside that.
LOCATOR_TYPEABLE_DEF(PosixString, shortByteStringType())
LOCATOR_TYPEABLE_DEF(WindowsString, shortByteStringType())
LOCATOR_TYPEABLE_DEF(OsString, KindRepTyConApp(con<t::PosixString>(), {}))
LOCATOR_TYPEABLE_DEF(PosixChar, plainType(U"platform", U"Platform.Base", U"Word8"))
LOCATOR_TYPEABLE_DEF(WindowsChar, plainType(U"platform", U"Platform.Base", U"Word16"))
LOCATOR_TYPEABLE_DEF(OsChar, KindRepTyConApp(con<t::PosixChar>(), {}))
#undef LOCATOR_TYPEABLE_DEF

}  // namespace platform
}  // namespace foundry
