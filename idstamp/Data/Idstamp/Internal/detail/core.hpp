// Data.Idstamp.Internal without its binary form and its reflection: the value, its forms and
// every interface but `Binary`, `Lift` and `Data`. Data/Idstamp/Internal.hpp is this,
// detail/reflect.hpp and the binary form; a unit that needs neither includes this header alone
// and so parses neither wirecodec's Data/Binary/Class.hpp nor the reflection headers.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/bytes/storable.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/core/base.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/hashable.hpp>
#include <platform/numeric/random.hpp>
#include <platform/reflect/typeable.hpp>
#include <platform/text/text.hpp>

#include "Control/Fullforce.hpp"
#include "Control/Monad/State/Class.hpp"
#include "Data/Idstamp/Internal/Builder.hpp"

namespace foundry {
namespace data_idstamp_internal {

// ---- The value --------------------------------------------------------------------------------

// A UUID: the high word (bytes 0..7, byte 0 in bits 63..56) and the low word (bytes 8..15).
// Every 128-bit pattern is a valid value. Ordered as the 128-bit number: high word first, both
// unsigned, which is also the order of the 16-byte forms.
class UUID {
 public:
  constexpr UUID() noexcept = default;
  constexpr UUID(platform::Word64 high, platform::Word64 low) noexcept : high_(high), low_(low) {}

  [[nodiscard]] constexpr platform::Word64 high() const noexcept { return high_; }
  [[nodiscard]] constexpr platform::Word64 low() const noexcept { return low_; }

  friend constexpr bool operator==(const UUID&, const UUID&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const UUID&, const UUID&) noexcept = default;

 private:
  platform::Word64 high_ = 0;
  platform::Word64 low_ = 0;
};

// The value of the two words.
[[nodiscard]] constexpr UUID fromWords64(platform::Word64 high, platform::Word64 low) noexcept {
  return UUID(high, low);
}
// (high word, low word).
[[nodiscard]] constexpr std::pair<platform::Word64, platform::Word64> toWords64(
    const UUID& u) noexcept {
  return {u.high(), u.low()};
}
// LT, EQ or GT: the high words decide unless equal.
[[nodiscard]] constexpr platform::Ordering compare(const UUID& a, const UUID& b) noexcept {
  auto c = a <=> b;
  return c < 0 ? platform::Ordering::LT : c > 0 ? platform::Ordering::GT : platform::Ordering::EQ;
}

// The all-zero value, the least UUID.
inline constexpr UUID nil{};
// True exactly for `nil`.
[[nodiscard]] constexpr bool null(const UUID& u) noexcept { return u.high() == 0 && u.low() == 0; }

// ---- The field record -------------------------------------------------------------------------

// The classic fields: the 16 bytes in order, multi-byte fields most significant byte first.
// Ordered field by field in declaration order, which is the order of the UUIDs they pack to.
struct UnpackedUUID {
  platform::Word32 time_low = 0;
  platform::Word16 time_mid = 0;
  platform::Word16 time_hi_and_version = 0;
  platform::Word8 clock_seq_hi_res = 0;
  platform::Word8 clock_seq_low = 0;
  platform::Word8 node_0 = 0;
  platform::Word8 node_1 = 0;
  platform::Word8 node_2 = 0;
  platform::Word8 node_3 = 0;
  platform::Word8 node_4 = 0;
  platform::Word8 node_5 = 0;

  friend constexpr bool operator==(const UnpackedUUID&, const UnpackedUUID&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const UnpackedUUID&,
                                                    const UnpackedUUID&) noexcept = default;
};

[[nodiscard]] constexpr platform::Ordering compare(const UnpackedUUID& a,
                                                   const UnpackedUUID& b) noexcept {
  auto c = a <=> b;
  return c < 0 ? platform::Ordering::LT : c > 0 ? platform::Ordering::GT : platform::Ordering::EQ;
}

// ---- Conversions ------------------------------------------------------------------------------

// The 16 bytes, byte 0 first.
[[nodiscard]] std::vector<platform::Word8> toList(const UUID& u);
// The 16 bytes as one chunk.
[[nodiscard]] platform::LazyByteString toByteString(const UUID& u);
// The value of exactly 16 bytes, taken as they come (no bit is changed); any other length gives
// nothing. Reads the chunks of bs only up to the 17th byte.
[[nodiscard]] std::optional<UUID> fromByteString(const platform::LazyByteString& bs);

// (w0, w1, w2, w3): the high word's upper and lower halves, then the low word's.
[[nodiscard]] constexpr std::tuple<platform::Word32, platform::Word32, platform::Word32,
                                   platform::Word32>
toWords(const UUID& u) noexcept {
  return {static_cast<platform::Word32>(u.high() >> 32), static_cast<platform::Word32>(u.high()),
          static_cast<platform::Word32>(u.low() >> 32), static_cast<platform::Word32>(u.low())};
}
[[nodiscard]] constexpr UUID fromWords(platform::Word32 w0, platform::Word32 w1,
                                       platform::Word32 w2, platform::Word32 w3) noexcept {
  return UUID(platform::Word64{w0} << 32 | w1, platform::Word64{w2} << 32 | w3);
}

[[nodiscard]] constexpr UnpackedUUID unpack(const UUID& u) noexcept {
  platform::Word64 h = u.high();
  platform::Word64 l = u.low();
  auto b = [l](int shift) { return static_cast<platform::Word8>(l >> shift); };
  return {static_cast<platform::Word32>(h >> 32), static_cast<platform::Word16>(h >> 16),
          static_cast<platform::Word16>(h), b(56), b(48), b(40), b(32), b(24), b(16), b(8), b(0)};
}
[[nodiscard]] constexpr UUID pack(const UnpackedUUID& r) noexcept {
  using platform::Word64;
  Word64 h = Word64{r.time_low} << 32 | Word64{r.time_mid} << 16 | r.time_hi_and_version;
  Word64 l = Word64{r.clock_seq_hi_res} << 56 | Word64{r.clock_seq_low} << 48 |
             Word64{r.node_0} << 40 | Word64{r.node_1} << 32 | Word64{r.node_2} << 24 |
             Word64{r.node_3} << 16 | Word64{r.node_4} << 8 | r.node_5;
  return UUID(h, l);
}

// A 24-bit group held in an Int; feeding it hands over bits 23..0 as three bytes.
struct ThreeByte {
  platform::Int value;
};

// ---- Text forms -------------------------------------------------------------------------------

// The 36 characters "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hexadecimal.
[[nodiscard]] platform::String toString(const UUID& u);
[[nodiscard]] platform::ByteString toASCIIBytes(const UUID& u);
// One chunk: the bytes of `toASCIIBytes`.
[[nodiscard]] platform::LazyByteString toLazyASCIIBytes(const UUID& u);
[[nodiscard]] platform::Text toText(const UUID& u);

// The readers accept exactly the 36-character forms with hyphens at 8, 13, 18 and 23 and
// hexadecimal digits of either case elsewhere; anything else (of any length) gives nothing.
[[nodiscard]] std::optional<UUID> fromString(std::u32string_view s);
[[nodiscard]] std::optional<UUID> fromASCIIBytes(const platform::ByteString& bs);
// Decides the length reading no more chunks than it needs; copies only a form spread over
// several chunks.
[[nodiscard]] std::optional<UUID> fromLazyASCIIBytes(const platform::LazyByteString& bs);
[[nodiscard]] std::optional<UUID> fromText(const platform::Text& t);

// One byte value of two hexadecimal digits after any hyphens: (acc * 256 + byte, the rest), the
// accumulator's upper bits shifted out; nothing when two digits do not follow.
[[nodiscard]] std::optional<std::pair<platform::Word32, std::u32string_view>> hexByte(
    platform::Word32 acc, std::u32string_view s);

// xs without its first n elements (n >= 1); fewer elements give the empty sequence.
template <class C>
[[nodiscard]] C unsafeDrop(platform::Int n, const C& xs) {
  auto size = static_cast<platform::Int>(std::size(xs));
  auto k = n < size ? n : size;
  return C(std::begin(xs) + k, std::end(xs));
}

// ---- Versions, variants -----------------------------------------------------------------------

// The value of the 16 bytes with the version's low four bits in bits 15..12 of the high word and
// the variant 10 in bits 63..62 of the low word; every other bit as given.
[[nodiscard]] constexpr UUID buildFromBytes(platform::Word8 v, const std::array<platform::Word8, 16>& b) noexcept {
  auto bytes = b;
  bytes[6] = static_cast<platform::Word8>((bytes[6] & 0x0F) | ((v * 16) & 0xFF));
  bytes[8] = static_cast<platform::Word8>((bytes[8] & 0x3F) | 0x80);
  platform::Word64 h = 0, l = 0;
  for (int i = 0; i < 8; ++i) h = h << 8 | bytes[i];
  for (int i = 8; i < 16; ++i) l = l << 8 | bytes[i];
  return UUID(h, l);
}
// The same with the bytes as 16 arguments.
template <class... B>
  requires(sizeof...(B) == 16 && (std::is_convertible_v<B, platform::Word8> && ...))
[[nodiscard]] constexpr UUID buildFromBytes(platform::Word8 v, B... b) noexcept {
  return buildFromBytes(v, std::array<platform::Word8, 16>{static_cast<platform::Word8>(b)...});
}
// The same from four words, most significant first.
[[nodiscard]] constexpr UUID buildFromWords(platform::Word8 v, platform::Word32 w0,
                                            platform::Word32 w1, platform::Word32 w2,
                                            platform::Word32 w3) noexcept {
  platform::Word64 h = platform::Word64{w0} << 32 |
                       ((w1 & 0xFFFF0FFFu) | (static_cast<platform::Word32>(v & 0x0F) << 12));
  platform::Word64 l = platform::Word64{(w2 & 0x3FFFFFFFu) | 0x80000000u} << 32 | w3;
  return UUID(h, l);
}

// The consumer of 16 bytes that builds the version-4 UUID of them (random generation feeds it).
[[nodiscard]] inline auto version4Consumer() {
  return data_idstamp_internal_builder::consumer<16>(
      [](const std::array<platform::Word8, 16>& b) { return buildFromBytes(4, b); });
}

}  // namespace data_idstamp_internal

namespace data_idstamp_internal_builder {
template <>
struct ByteSource<data_idstamp_internal::ThreeByte> {
  static constexpr std::size_t width = 3;
  static constexpr platform::Word8 byte(const data_idstamp_internal::ThreeByte& x,
                                        std::size_t i) noexcept {
    return static_cast<platform::Word8>(static_cast<platform::Word64>(x.value) >> (8 * (2 - i)));
  }
};
}  // namespace data_idstamp_internal_builder

// ---- Interfaces ---------------------------------------------------------------------------------

namespace platform {

// The 36-character form at every precedence, never parenthesised; lists in the standard form.
template <>
struct Show<data_idstamp_internal::UUID> {
  static void showsPrec(int d, const data_idstamp_internal::UUID& u, String& out);
  static String show(const data_idstamp_internal::UUID& u) { return data_idstamp_internal::toString(u); }
};

// After leading white space, exactly the 36 characters of the form (no parentheses, at any
// precedence); whatever follows is the rest.
template <>
struct Read<data_idstamp_internal::UUID> {
  static std::vector<std::pair<data_idstamp_internal::UUID, String>> readsPrec(
      int d, std::u32string_view s);
  static ReadPrec<data_idstamp_internal::UUID> readPrec();
};

// "UnpackedUUID {time_low = 1, ...}" with unsigned decimal fields, in parentheses from
// precedence 11.
template <>
struct Show<data_idstamp_internal::UnpackedUUID> {
  static void showsPrec(int d, const data_idstamp_internal::UnpackedUUID& r, String& out);
};

// The record form inside any number of parentheses; each field through the `Int` reader,
// reduced modulo 2^w for a field of w bits.
template <>
struct Read<data_idstamp_internal::UnpackedUUID> {
  static ReadPrec<data_idstamp_internal::UnpackedUUID> readPrec();
};

// 16 bytes at alignment 4: `time_low`, `time_mid` and `time_hi_and_version` in the machine's
// byte order, then bytes 8..15 in order. No alignment is required of the address.
template <>
struct Storable<data_idstamp_internal::UUID> {
  static_assert(std::endian::native == std::endian::little,
                "the memory layout is given for a little-endian machine");
  static constexpr Int sizeOf() noexcept { return 16; }
  static constexpr Int alignment() noexcept { return 4; }
  static data_idstamp_internal::UUID peekByteOff(Ptr<void> p, Int off) noexcept {
    const auto* b = static_cast<const Word8*>(p.get()) + off;
    Word32 tl;
    Word16 tm, th;
    std::memcpy(&tl, b, 4);
    std::memcpy(&tm, b + 4, 2);
    std::memcpy(&th, b + 6, 2);
    Word64 low;
    std::memcpy(&low, b + 8, 8);
    low = __builtin_bswap64(low);
    return data_idstamp_internal::UUID(Word64{tl} << 32 | Word64{tm} << 16 | th, low);
  }
  static void pokeByteOff(Ptr<void> p, Int off, const data_idstamp_internal::UUID& u) noexcept {
    auto* b = static_cast<Word8*>(p.get()) + off;
    auto tl = static_cast<Word32>(u.high() >> 32);
    auto tm = static_cast<Word16>(u.high() >> 16);
    auto th = static_cast<Word16>(u.high());
    Word64 low = __builtin_bswap64(u.low());
    std::memcpy(b, &tl, 4);
    std::memcpy(b + 4, &tm, 2);
    std::memcpy(b + 6, &th, 2);
    std::memcpy(b + 8, &low, 8);
  }
};

// The four 32-bit words mixed into the salt, w0 first, each as an `Int` (so its four 16-bit
// pieces, the upper two zero); `hash` starts from w0 and mixes w1, w2, w3.
template <>
struct Hashable<data_idstamp_internal::UUID> {
  static constexpr Int hashWithSalt(Int salt, const data_idstamp_internal::UUID& u) noexcept {
    auto [w0, w1, w2, w3] = data_idstamp_internal::toWords(u);
    Int h = salt;
    h = Hashable<Int>::hashWithSalt(h, Int{w0});
    h = Hashable<Int>::hashWithSalt(h, Int{w1});
    h = Hashable<Int>::hashWithSalt(h, Int{w2});
    return Hashable<Int>::hashWithSalt(h, Int{w3});
  }
  static constexpr Int hash(const data_idstamp_internal::UUID& u) noexcept {
    auto [w0, w1, w2, w3] = data_idstamp_internal::toWords(u);
    Int h = Int{w0};
    h = Hashable<Int>::hashWithSalt(h, Int{w1});
    h = Hashable<Int>::hashWithSalt(h, Int{w2});
    return Hashable<Int>::hashWithSalt(h, Int{w3});
  }
};

// "UUID" of module Data.Idstamp.Internal in package idstamp.
template <>
struct Typeable<data_idstamp_internal::UUID> {
  static SomeTypeRep typeRep();
};

// Two draws from the handle, high word first, then version 4 and the variant stamped on them
// through the 16-byte consumer.
template <>
struct Uniform<data_idstamp_internal::UUID> {
  template <class H>
  static auto uniformM(const H& h) {
    return platform::bind(platform::uniformWord64(h), [h](Word64 x1) {
      return platform::fmap(
          [x1](Word64 x2) {
            namespace b = data_idstamp_internal_builder;
            return b::feed(b::feed(data_idstamp_internal::version4Consumer(), x1), x2);
          },
          platform::uniformWord64(h));
    });
  }
};

// `uniformM` run with the generator as the state of the strict state transformer over the
// identity computation: the generator advances by exactly two draws. The ranges of `randomR`
// and `randomRs` are ignored.
template <>
struct Random<data_idstamp_internal::UUID> {
  using UUID = data_idstamp_internal::UUID;
  template <IsRandomGen G>
  static std::pair<UUID, G> random(const G& g) {
    using K = StrictStateTK<G, IdentityK>;
    using MS = control_monad_state_class::MonadState<K>;
    auto m = Uniform<UUID>::uniformM(StateGenM<G, MS>{});
    auto r = runIdentity(runStateT(m, g));
    return {r.first, r.second};
  }
  template <IsRandomGen G>
  static std::pair<UUID, G> randomR(const std::pair<UUID, UUID>&, const G& g) {
    return random(g);
  }
  template <IsRandomGen G>
  static auto randoms(const G& g) {
    auto step = [](const G& s) { return Random::random(s); };
    return DrawsView<UUID, G, decltype(step)>(g, step);
  }
  template <IsRandomGen G>
  static auto randomRs(const std::pair<UUID, UUID>&, const G& g) {
    return randoms(g);
  }
};

}  // namespace platform

namespace control_fullforce {
// A value exists only fully evaluated: both words are plain fields.
template <>
struct NFData<data_idstamp_internal::UUID> {
  static void rnf(const data_idstamp_internal::UUID&) {}
};
}  // namespace control_fullforce
}  // namespace foundry
