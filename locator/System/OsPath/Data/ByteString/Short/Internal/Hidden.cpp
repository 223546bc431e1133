/*
 * Converts between byte strings of little-endian 16-bit units and units in raw memory or vectors,
 * and raises the errors shared by the operations on them. Byte strings are checked for an even
 * length, then decoded pair by pair; units coming in are written low byte first, so neither
 * direction depends on the host's byte order. Most failures build a message and push fixed
 * call-site entries before raising. The closing part describes the two array types for run-time
 * reflection.
 */
#include "System/OsPath/Data/ByteString/Short/Internal/Hidden.hpp"

#include <cstdlib>
#include <cstring>

#include <platform/bytes/bytearray.hpp>
#include <platform/core/chars.hpp>
#include <platform/core/show.hpp>

namespace foundry {
namespace system_ospath_data_bytestring_short_internal_hidden {

namespace {
constexpr std::string_view kModule = "System.OsPath.Data.ByteString.Short.Internal.Hidden";
constexpr std::string_view kFile = "System/OsPath/Data/ByteString/Short/Internal/Hidden";
// The line and column numbers are part of what an error reports, so they stay as they are when
// code here moves.
constexpr platform::CallSite kAssertEven{U"error", {"locator", kModule, kFile, 444, 17, 444, 22}};
constexpr platform::CallSite kErrorEmptySBS{U"moduleError",
                                            {"locator", kModule, kFile, 450, 21, 450, 32}};
constexpr platform::CallSite kModuleError{U"error", {"locator", kModule, kFile, 454, 23, 454, 28}};

platform::String decimal(std::size_t n) {
  // Decimal digits are ASCII, so widening each char gives the right character.
  std::string d = std::to_string(n);
  return platform::String(d.begin(), d.end());
}
}  // namespace

namespace detail {
void negativeSize(std::u32string_view caller) { platform::negativeSizeError(caller); }

void unevenBytes(std::size_t count) {
  platform::String msg = U"Uneven number of bytes: ";
  msg += decimal(count);
  msg += U". This is not a Word16 bytestream.";
  platform::error(std::move(msg), platform::CallSiteStack().push(kAssertEven).entries());
}

void packCountMismatch(std::u32string_view f) {
  // Starts from an empty stack, so the entry that moduleError pushes is the only one.
  moduleError(platform::CallSiteStack(), f, U"list length does not match the count");
}

WideCopy::WideCopy(const platform::ShortByteString& s, bool terminated) {
  // Checked before the allocation: a constructor that throws gets no destructor call, so a block
  // taken earlier would leak.
  assertEven(s);
  n_ = s.length() / 2;
  // Four bytes need 6 when terminated. An empty unterminated copy needs 0, and malloc is then
  // asked for 1, because malloc(0) may return null and look like a failure.
  std::size_t bytes = s.size() + (terminated ? 2 : 0);
  // malloc's blocks are aligned for every fundamental type, 2 bytes included.
  p_ = static_cast<platform::Word16*>(std::malloc(bytes == 0 ? 1 : bytes));
  if (p_ == nullptr) throw std::bad_alloc();
  const platform::Word8* b = s.data();
  // Bytes 41 00 D0 03 become the units 0x0041 and 0x03D0.
  for (platform::Int k = 0; k < n_; ++k) p_[k] = decodeWord16LE(b[2 * k], b[2 * k + 1]);
  if (terminated) p_[n_] = 0;
}
// Copying is deleted, so the block has one owner and is freed once, also when the action run on it
// throws.
WideCopy::~WideCopy() { std::free(p_); }
}  // namespace detail

bool isSpace(platform::Word16 w) noexcept { return platform::isSpace(word16ToChar(w)); }

std::vector<platform::Word16> unpackWord16(const platform::ShortByteString& s) {
  // Without this check the halving below would silently drop the last byte of an odd string.
  assertEven(s);
  std::vector<platform::Word16> out(s.size() / 2);
  const platform::Word8* p = s.data();
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = decodeWord16LE(p[2 * k], p[2 * k + 1]);
  return out;
}

// For f "tail" and m "empty ShortByteString" the text is
// "System.OsPath.Data.ByteString.Short.tail: empty ShortByteString".
platform::String moduleErrorMsg(std::u32string_view f, std::u32string_view m) {
  platform::String s = U"System.OsPath.Data.ByteString.Short.";
  s += f;
  s += U": ";
  s += m;
  return s;
}

void moduleError(const platform::CallSiteStack& cs, std::u32string_view f, std::u32string_view m) {
  platform::error(moduleErrorMsg(f, m), cs.push(kModuleError).entries());
}

void errorEmptySBS(const platform::CallSiteStack& cs, std::u32string_view f) {
  // Pushed here before moduleError adds its own entry, so "error" comes in front of "moduleError",
  // and both in front of the caller's entries.
  moduleError(cs.push(kErrorEmptySBS), f, U"empty ShortByteString");
}

void moduleErrorIO(std::u32string_view f, std::u32string_view m) {
  throw platform::IOException(std::nullopt, platform::IOErrorType::UserError, U"",
                              moduleErrorMsg(f, m), std::nullopt, std::nullopt);
}

platform::Word16* newCWString(const platform::ShortByteString& s) {
  assertEven(s);
  std::size_t n = s.size() / 2;
  // The 2 extra bytes hold the final 0 unit and also keep the request above zero, so null can only
  // mean that memory ran out.
  auto* p = static_cast<platform::Word16*>(std::malloc(s.size() + 2));
  if (p == nullptr) {
    throw platform::IOException(std::nullopt, platform::IOErrorType::ResourceExhausted,
                                U"newCWString", U"out of memory", std::nullopt, std::nullopt);
  }
  const platform::Word8* b = s.data();
  for (std::size_t k = 0; k < n; ++k) p[k] = decodeWord16LE(b[2 * k], b[2 * k + 1]);
  p[n] = 0;
  return p;
}

platform::ShortByteString packCWStringLen(std::pair<const platform::Word16*, platform::Int> pn) {
  auto [p, n] = pn;
  // Catches negative counts too, so unitBytes below can only fail on overflow.
  if (n <= 0) return platform::ShortByteString();
  std::size_t bytes = detail::unitBytes(n);
  return platform::ShortByteString::create(bytes, [&](platform::Word8* out) {
    for (platform::Int k = 0; k < n; ++k) {
      // Low byte first, the inverse of decodeWord16LE: 0x03D0 is stored as D0 03.
      out[2 * k] = static_cast<platform::Word8>(p[k] & 0xFF);
      out[2 * k + 1] = static_cast<platform::Word8>(p[k] >> 8);
    }
  });
}

platform::ShortByteString packCWString(const platform::Word16* p) {
  // The units must end in a 0 unit, as nothing else stops the scan. For 0x41, 0x42, 0 it stops at
  // n = 2 and 4 bytes are packed.
  platform::Int n = 0;
  while (p[n] != 0) ++n;
  return packCWStringLen({p, n});
}

}  // namespace system_ospath_data_bytestring_short_internal_hidden

namespace platform {
namespace {
const char32_t* const kReflectedModule = U"System.OsPath.Data.ByteString.Short.Internal.Hidden";
// The platform's unlifted byte arrays, as the constructors' fields.
KindRep byteArrayType() {
  return KindRepTyConApp(mkTyCon(U"platform", U"Platform.Bytes", U"ByteArray#", 0, kindRepType()), {});
}
}  // namespace
SomeTypeRep Typeable<system_ospath_data_bytestring_short_internal_hidden::BA>::typeRep() {
  return mkTrCon(mkTyCon(U"locator", kReflectedModule, U"BA", 0, kindRepType()));
}
TyCon Typeable<system_ospath_data_bytestring_short_internal_hidden::BA>::dataCon() {
  // The constructor's kind is a function from the byte array to BA, with no kind variables.
  return mkPromotedTyCon(U"locator", kReflectedModule, U"BA#", 0,
                         KindRepFun(byteArrayType(),
                                    KindRepTyConApp(mkTyCon(U"locator", kReflectedModule, U"BA", 0, kindRepType()), {})));
}
TyCon TypeableCon<system_ospath_data_bytestring_short_internal_hidden::MBA>::tyCon() {
  return mkTyCon(U"locator", kReflectedModule, U"MBA", 0, kindRepArrows({kindRepType()}, kindRepType()));
}
TyCon TypeableCon<system_ospath_data_bytestring_short_internal_hidden::MBA>::dataCon() {
  // Variable 0 is the state thread's tag. It appears in both the argument and the result, which
  // ties the array to the thread of its MBA, and it is the 1 variable counted below.
  KindRep s = KindRepVar(0);
  KindRep mutableArray = KindRepTyConApp(
      mkTyCon(U"platform", U"Platform.Bytes", U"MutableByteArray#", 0, kindRepArrows({kindRepType()}, kindRepType())), {s});
  return mkPromotedTyCon(U"locator", kReflectedModule, U"MBA#", 1,
                         KindRepFun(mutableArray, KindRepTyConApp(tyCon(), {s})));
}
}  // namespace platform
}  // namespace foundry
