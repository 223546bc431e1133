#include "Data/Idstamp/Internal.hpp"

#include <array>
#include <cstring>
#include <memory>

#include <emmintrin.h>

#include <platform/memory/pool.hpp>

#include <platform/core/chars.hpp>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"

namespace foundry {
namespace data_idstamp_internal {

using platform::ByteString;
using platform::LazyByteString;
using platform::String;
using platform::Word32;
using platform::Word64;
using platform::Word8;

namespace {

// The value of each accepted digit; 0xFF for any other byte.
struct DigitValues {
  std::array<Word8, 256> value{};
  constexpr DigitValues() {
    for (auto& v : value) v = 0xFF;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<Word8>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<Word8>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<Word8>(c - 'a' + 10);
  }
};
constexpr DigitValues kDigit;

constexpr std::array<int, 16> kPairOffsets{0,  2,  4,  6,  9,  11, 14, 16,
                                           19, 21, 24, 26, 28, 30, 32, 34};

// The eight lower-case hexadecimal digits of v, most significant first, as the bytes of a word
// in memory order: its nibbles spread one to a byte, then each made a digit without a branch.
Word64 hexDigits(Word32 v) noexcept {
  Word64 x = v;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFULL;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFULL;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0FULL;
  x = __builtin_bswap64(x);  // the most significant nibble first in memory
  Word64 letters = ((x + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
  return x + 0x3030303030303030ULL + letters * ('a' - '0' - 10);
}

// The digits of u as four words of eight, in the order of the text.
struct TextWords {
  Word64 d[4];
  explicit TextWords(const UUID& u) noexcept
      : d{hexDigits(static_cast<Word32>(u.high() >> 32)), hexDigits(static_cast<Word32>(u.high())),
          hexDigits(static_cast<Word32>(u.low() >> 32)), hexDigits(static_cast<Word32>(u.low()))} {}
};

// The 36 units of the form into p from the digit words, written straight from registers (the
// words are never stored and read again in pieces, which stalls on store forwarding): runs of 8,
// 4, 4, 4 and 12, hyphens between. Put<k>(q, x) stores the first k digits of word x at q.
template <class Unit, class Put>
[[gnu::always_inline]] inline void writeUnits(const TextWords& t, Unit* p, Put put) noexcept {
  put.template operator()<8>(p, t.d[0]);
  put.template operator()<4>(p + 9, t.d[1]);
  put.template operator()<4>(p + 14, t.d[1] >> 32);
  put.template operator()<4>(p + 19, t.d[2]);
  put.template operator()<4>(p + 24, t.d[2] >> 32);
  put.template operator()<8>(p + 28, t.d[3]);
  p[8] = p[13] = p[18] = p[23] = Unit('-');
}

// The 36 bytes of the form into p.
void writeText(const UUID& u, char* p) noexcept {
  writeUnits<char>(TextWords(u), p, []<int k>(char* q, Word64 x) { std::memcpy(q, &x, k); });
}

// The value of the 36 bytes at p, or nothing.
std::optional<UUID> parseText(const Word8* p) noexcept {
  if (p[8] != '-' || p[13] != '-' || p[18] != '-' || p[23] != '-') return std::nullopt;
  Word64 words[2] = {0, 0};
  for (int i = 0; i < 16; ++i) {
    Word8 hi = kDigit.value[p[kPairOffsets[i]]];
    Word8 lo = kDigit.value[p[kPairOffsets[i] + 1]];
    if ((hi | lo) == 0xFF || hi > 15 || lo > 15) return std::nullopt;
    words[i >> 3] = words[i >> 3] << 8 | static_cast<Word64>(hi << 4 | lo);
  }
  return UUID(words[0], words[1]);
}

// A 36-byte string of the form of u in one pooled block: the storage and its count together,
// from the thread's free lists (a text is made at a high rate and is small).
ByteString textBytes(const UUID& u) {
  struct Block {
    char bytes[36];
  };
  auto block = std::allocate_shared<Block>(platform::PoolAllocator<Block>());
  writeText(u, block->bytes);
  const auto* p = reinterpret_cast<const Word8*>(block->bytes);
  return ByteString(std::shared_ptr<const Word8>(std::move(block), p), p, 36);
}

std::optional<Word8> digitOf(char32_t c) noexcept {
  if (c >= 128) return std::nullopt;
  Word8 v = kDigit.value[c];
  if (v == 0xFF) return std::nullopt;
  return v;
}

}  // namespace

// ---- Conversions ----

std::vector<Word8> toList(const UUID& u) {
  std::vector<Word8> out(16);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<Word8>(u.high() >> (56 - 8 * i));
  for (int i = 0; i < 8; ++i) out[8 + i] = static_cast<Word8>(u.low() >> (56 - 8 * i));
  return out;
}

LazyByteString toByteString(const UUID& u) {
  return LazyByteString::fromStrict(
      ByteString::create(16, [&](Word8* p) { data_binary_class::Binary<UUID>::write(u, p); }));
}

std::optional<UUID> fromByteString(const LazyByteString& bs) {
  std::array<Word8, 16> bytes{};
  std::size_t have = 0;
  std::optional<std::pair<ByteString, LazyByteString>> cell = bs.uncons();
  while (cell) {
    const ByteString& c = cell->first;
    if (c.size() > 16 - have) return std::nullopt;  // a 17th byte exists
    std::memcpy(bytes.data() + have, c.data(), c.size());
    have += c.size();
    LazyByteString rest = std::move(cell->second);
    if (have == 16) {
      // Only whether a further byte exists is asked of the rest.
      if (!rest.null()) return std::nullopt;
      break;
    }
    cell = rest.uncons();
  }
  if (have != 16) return std::nullopt;
  Word64 h = 0, l = 0;
  for (int i = 0; i < 8; ++i) h = h << 8 | bytes[i];
  for (int i = 8; i < 16; ++i) l = l << 8 | bytes[i];
  return UUID(h, l);
}

// ---- Text forms ----

String toString(const UUID& u) {
  String out(36, U'-');  // one allocation of the exact size
  // Each digit byte widened to a character in vector registers: bytes to 16-bit units to 32-bit.
  writeUnits<char32_t>(TextWords(u), out.data(), []<int k>(char32_t* q, Word64 x) {
    __m128i zero = _mm_setzero_si128();
    __m128i units = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(x)), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi16(units, zero));
    if constexpr (k == 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 4), _mm_unpackhi_epi16(units, zero));
  });
  return out;
}

ByteString toASCIIBytes(const UUID& u) { return textBytes(u); }

LazyByteString toLazyASCIIBytes(const UUID& u) {
  return LazyByteString::fromStrict(toASCIIBytes(u));
}

platform::Text toText(const UUID& u) { return platform::Text::unsafeFromUtf8(toASCIIBytes(u)); }

std::optional<std::pair<Word32, std::u32string_view>> hexByte(Word32 acc, std::u32string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == U'-') ++i;
  if (s.size() - i < 2) return std::nullopt;
  auto d1 = digitOf(s[i]);
  auto d2 = digitOf(s[i + 1]);
  if (!d1 || !d2) return std::nullopt;
  return std::pair<Word32, std::u32string_view>(acc * 256 + 16u * *d1 + *d2, s.substr(i + 2));
}

std::optional<UUID> fromString(std::u32string_view s) {
  // The accepted strings are exactly the 36 characters of the form; a string of any other
  // length has its hyphens elsewhere or something left over.
  if (s.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < 36; ++i) {
    bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
    if ((s[i] == U'-') != hyphenPlace) return std::nullopt;
  }
  Word32 w[4];
  std::u32string_view rest = s;
  for (auto& word : w) {
    Word32 acc = 0;
    for (int k = 0; k < 4; ++k) {
      auto r = hexByte(acc, rest);
      if (!r) return std::nullopt;
      acc = r->first;
      rest = r->second;
    }
    word = acc;
  }
  if (!rest.empty()) return std::nullopt;
  return fromWords(w[0], w[1], w[2], w[3]);
}

std::optional<UUID> fromASCIIBytes(const ByteString& bs) {
  if (bs.size() != 36) return std::nullopt;
  return parseText(bs.data());
}

std::optional<UUID> fromLazyASCIIBytes(const LazyByteString& bs) {
  std::optional<std::pair<ByteString, LazyByteString>> cell = bs.uncons();
  if (!cell) return std::nullopt;
  if (cell->first.size() > 36) return std::nullopt;
  if (cell->first.size() == 36) {
    if (!cell->second.null()) return std::nullopt;
    return fromASCIIBytes(cell->first);
  }
  std::array<Word8, 36> buf{};
  std::size_t have = 0;
  while (cell) {
    const ByteString& c = cell->first;
    if (c.size() > 36 - have) return std::nullopt;
    std::memcpy(buf.data() + have, c.data(), c.size());
    have += c.size();
    LazyByteString rest = std::move(cell->second);
    if (have == 36) {
      if (!rest.null()) return std::nullopt;
      break;
    }
    cell = rest.uncons();
  }
  if (have != 36) return std::nullopt;
  return parseText(buf.data());
}

std::optional<UUID> fromText(const platform::Text& t) { return fromASCIIBytes(t.utf8()); }

// ---- Reflection ----

const platform::DataType& uuidType() {
  static const platform::DataType* t =
      new platform::DataType(platform::mkNoRepType(U"Data.Idstamp.UUID"));
  return *t;
}

const platform::Name& uuidConName() {
  static const platform::Name* n =
      new platform::Name(platform::mkNameG_d(U"idstamp", U"Data.Idstamp.Internal", U"UUID"));
  return *n;
}

namespace detail {
namespace {
constexpr platform::SrcLoc kGunfoldSite{
    "idstamp", "Data.Idstamp.Internal", "idstamp/Data/Idstamp/Internal.cpp", 236, 24, 236, 65};
constexpr platform::SrcLoc kFixitySite{
    "idstamp", "Data.Idstamp.Internal", "idstamp/Data/Idstamp/Internal.cpp", 246, 21, 246, 90};
}  // namespace

void gunfoldFailed() { platform::error(U"gunfold", kGunfoldSite); }
}  // namespace detail

}  // namespace data_idstamp_internal

namespace platform {

Constr Data<data_idstamp_internal::UUID>::toConstr(const data_idstamp_internal::UUID& u) {
  return mkConstr(data_idstamp_internal::uuidType(), data_idstamp_internal::toString(u), {},
                  Lazy<Fixity>([]() -> Fixity {
                    platform::error(U"fixity", data_idstamp_internal::detail::kFixitySite);
                  }));
}

using data_idstamp_internal::UnpackedUUID;
using data_idstamp_internal::UUID;

void Show<UUID>::showsPrec(int, const UUID& u, String& out) {
  char buf[36];
  data_idstamp_internal::writeText(u, buf);
  out.append(buf, buf + 36);
}

std::vector<std::pair<UUID, String>> Read<UUID>::readsPrec(int, std::u32string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  std::u32string_view rest = s.substr(i);
  auto u = data_idstamp_internal::fromString(rest.substr(0, 36));
  if (!u) return {};
  return {{*u, String(data_idstamp_internal::unsafeDrop(36, rest))}};
}

ReadPrec<UUID> Read<UUID>::readPrec() {
  static const ReadPrec<UUID> p([](int, std::u32string_view s, ReadResults<UUID>& out) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    std::u32string_view rest = s.substr(i);
    if (auto u = data_idstamp_internal::fromString(rest.substr(0, 36)))
      out.emplace_back(*u, data_idstamp_internal::unsafeDrop(36, rest));
  });
  return p;
}

void Show<UnpackedUUID>::showsPrec(int d, const UnpackedUUID& r, String& out) {
  showParen(d >= 11, out, [&] {
    out += U"UnpackedUUID {time_low = ";
    platform::showDecimalUnsigned(r.time_low, out);
    out += U", time_mid = ";
    platform::showDecimalUnsigned(r.time_mid, out);
    out += U", time_hi_and_version = ";
    platform::showDecimalUnsigned(r.time_hi_and_version, out);
    out += U", clock_seq_hi_res = ";
    platform::showDecimalUnsigned(r.clock_seq_hi_res, out);
    out += U", clock_seq_low = ";
    platform::showDecimalUnsigned(r.clock_seq_low, out);
    const Word8 nodes[6] = {r.node_0, r.node_1, r.node_2, r.node_3, r.node_4, r.node_5};
    for (int i = 0; i < 6; ++i) {
      out += U", node_";
      out += static_cast<Char>(U'0' + i);
      out += U" = ";
      platform::showDecimalUnsigned(nodes[i], out);
    }
    out += U'}';
  });
}

ReadPrec<UnpackedUUID> Read<UnpackedUUID>::readPrec() {
  static const ReadPrec<UnpackedUUID> p =
      parens(readRecord<UnpackedUUID, Int, Int, Int, Int, Int, Int, Int, Int, Int, Int, Int>(
          U"UnpackedUUID",
          {U"time_low", U"time_mid", U"time_hi_and_version", U"clock_seq_hi_res", U"clock_seq_low",
           U"node_0", U"node_1", U"node_2", U"node_3", U"node_4", U"node_5"},
          // Each field keeps the low bits of its width: 256 is 0 in a byte field, -1 is 255.
          [](Int tl, Int tm, Int th, Int ch, Int cl, Int n0, Int n1, Int n2, Int n3, Int n4,
             Int n5) {
            auto b = [](Int x) { return static_cast<Word8>(x); };
            return UnpackedUUID{static_cast<Word32>(tl),
                                static_cast<Word16>(tm),
                                static_cast<Word16>(th),
                                b(ch),
                                b(cl),
                                b(n0),
                                b(n1),
                                b(n2),
                                b(n3),
                                b(n4),
                                b(n5)};
          }));
  return p;
}

SomeTypeRep Typeable<UUID>::typeRep() {
  return mkTrCon(mkTyCon(U"idstamp", U"Data.Idstamp.Internal", U"UUID", 0, kindRepType()));
}

}  // namespace platform

namespace data_binary_class {

Put Binary<data_idstamp_internal::UUID>::put(const UUID& u) {
  return detail::fromBuilder(detail::boundedBuilder(u));
}

Get<data_idstamp_internal::UUID> Binary<data_idstamp_internal::UUID>::get() {
  return detail::cached<UUID>([] {
    using data_binary_get::bindG;
    using data_binary_get::fmapG;
    // Two 8-byte reads: a chunk boundary inside the low word gathers only the low word's
    // chunks, and a short input leaves that word's bytes unconsumed.
    Get<UUID> twoWords = bindG(data_binary_get::getWord64be(), [](Word64 high) {
      return fmapG([high](Word64 low) { return UUID(high, low); }, data_binary_get::getWord64be());
    });
    return detail::withInPlace(std::move(twoWords));
  });
}

}  // namespace data_binary_class
}  // namespace foundry
