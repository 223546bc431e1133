// Data.Idstamp.Internal
//
// 128-bit UUIDs: the value (`UUID`, two 64-bit words, high first), its field record
// (`UnpackedUUID`), its 16-byte, four-word and 36-character text forms, version and variant
// building, random version-4 generation, and its binary, memory, hashing and display forms. Bytes
// are numbered 0 to 15, most significant first, in every form but the memory layout of
// `Storable`, which stores the first three fields in the machine's byte order.
//
//   namespace u = foundry::data_idstamp_internal;
//   namespace platform = foundry::platform;
//   auto x = u::fromString(U"01234567-89ab-cdef-fedc-ba9876543210");   // Just the value
//   u::toWords64(*x);                    // {0x0123456789abcdef, 0xfedcba9876543210}
//   u::toASCIIBytes(u::nil);             // "00000000-0000-0000-0000-000000000000"
//   auto [r, g1] = platform::random<u::UUID>(platform::mkStdGen(1));  // a version-4 UUID
//   u::unpack(*x).clock_seq_hi_res;      // 0xfe
//
// Readers answer `std::nullopt` for malformed input and never throw; writers give lower-case
// hexadecimal. Every value is immutable; every operation is thread-safe.
#pragma once

#include <optional>

#include <platform/core/base.hpp>

#include "Data/Binary/Class.hpp"
#include "Data/Idstamp/Internal/detail/core.hpp"     // IWYU pragma: export
#include "Data/Idstamp/Internal/detail/reflect.hpp"  // IWYU pragma: export

namespace foundry::data_binary_class {
// The 16 bytes of the byte form: the high word, then the low word, each big-endian. Read as two
// 8-byte reads, each gathering only the chunks it needs; written in one step after one room
// check, never split between buffers.
template <>
struct Binary<data_idstamp_internal::UUID> {
  using UUID = data_idstamp_internal::UUID;
  static constexpr std::size_t maxBytes = 16;
  static constexpr Int minBytes = 16;
  static constexpr std::size_t fixedBytes = 16;
  static Word8* write(const UUID& u, Word8* p) noexcept {
    return detail::storeBE(u.low(), detail::storeBE(u.high(), p));
  }
  static UUID readFixed(const Word8* p) noexcept {
    return UUID(detail::loadBE<Word64>(p), detail::loadBE<Word64>(p + 8));
  }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<UUID>& out) noexcept {
    if (end - p < 16) return false;
    out.emplace(detail::loadBE<Word64>(p), detail::loadBE<Word64>(p + 8));
    p += 16;
    return true;
  }
  static Put put(const UUID& u);
  static Get<UUID> get();
};
}  // namespace foundry::data_binary_class
