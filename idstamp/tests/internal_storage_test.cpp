// The memory layout, the hashes and the type representation of UUID.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <platform/bytes/storable.hpp>
#include <platform/numeric/hashable.hpp>

#include "Data/Idstamp/Internal/detail/core.hpp"

namespace foundry::internal_storage_test {

namespace u = data_idstamp_internal;
using platform::Int;
using platform::Ptr;
using platform::Word64;
using platform::Word8;
using u::UUID;

namespace {

// Byte n holds the value n, so a misplaced byte shows where it came from.
constexpr UUID kCounting(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
// The factor of one hashing step. The arithmetic stays in Word64, where overflow wraps modulo
// 2^64.
constexpr Word64 kP = 0x100000001b3ULL;

TEST(StorableUUID, SizeAndAlignment) {
  EXPECT_EQ(platform::sizeOf<UUID>(), 16);
  EXPECT_EQ(platform::alignment<UUID>(), 4);
}

TEST(StorableUUID, StoresTheFirstThreeFieldsInMachineOrder) {
  // Room for three 16-byte elements: element 2 fills bytes 32 to 47, the very end of the buffer.
  std::array<Word8, 48> mem{};
  platform::poke(Ptr<UUID>(reinterpret_cast<UUID*>(mem.data())), kCounting);
  // The 32-bit field 00010203 is stored as 3, 2, 1, 0 and the 16-bit fields 0405 and 0607 as 5, 4
  // and 7, 6; the last eight bytes keep their order. These numbers hold on a little-endian
  // machine.
  std::array<Word8, 16> want{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_TRUE(std::equal(want.begin(), want.end(), mem.begin()));
  EXPECT_EQ(platform::peek(Ptr<UUID>(reinterpret_cast<UUID*>(mem.data()))), kCounting);
  // Element 2 of an array of them is at byte 32.
  platform::pokeElemOff(Ptr<UUID>(reinterpret_cast<UUID*>(mem.data())), 2, UUID(~Word64{0}, 1));
  // Element 1 was not written, so the byte just before element 2 still has its initial zero.
  EXPECT_EQ(mem[31], 0);
  EXPECT_EQ(mem[32], 0xff);
  EXPECT_EQ(mem[47], 1);
  EXPECT_EQ(platform::peekElemOff(Ptr<UUID>(reinterpret_cast<UUID*>(mem.data())), 2),
            UUID(~Word64{0}, 1));
}

// Kept: no operation checks the address's alignment; the caller gives valid memory.
TEST(StorableUUID, WorksAtAnyAlignment) {
  // The largest offset, 7, ends at byte 23, well inside the buffer. Of the offsets tried, only 4
  // is a multiple of the reported alignment.
  std::array<Word8, 40> mem{};
  Ptr<void> base(mem.data());
  for (Int off = 1; off < 8; ++off) {
    platform::pokeByteOff(base, off, kCounting);
    EXPECT_EQ(platform::peekByteOff<UUID>(base, off), kCounting) << off;
  }
}

TEST(StorableUUID, APeekedValueIsACopy) {
  std::array<Word8, 16> mem{};
  Ptr<UUID> p(reinterpret_cast<UUID*>(mem.data()));
  platform::poke(p, kCounting);
  UUID read = platform::peek(p);
  mem.fill(0xee);
  EXPECT_EQ(read, kCounting);
}

TEST(HashableUUID, GivesTheDefinedValues) {
  // The hash is signed; the cast lets it be compared with constants above 2^63.
  auto hws = [](Int s, const UUID& x) {
    return static_cast<Word64>(platform::hashWithSalt(s, x));
  };
  EXPECT_EQ(platform::hash(u::nil), 0);
  // Mixing in zeros changes nothing, so a nil UUID leaves just the salt times sixteen factors of
  // kP.
  Word64 p16 = 1;
  for (int i = 0; i < 16; ++i) p16 *= kP;
  EXPECT_EQ(hws(1, u::nil), p16);
  EXPECT_EQ(hws(1, u::nil), 0x4EFE15C813151841ULL);
  EXPECT_EQ(hws(7, u::nil), 7 * p16);
  // A 1 in the lowest bit comes out unchanged, so no multiplication follows the last mixing step.
  // A bit 16 places higher passes through exactly one more, which gives kP.
  EXPECT_EQ(hws(0, UUID(0, 1)), 1u);
  EXPECT_EQ(hws(0, UUID(0, 1u << 16)), kP);
  EXPECT_EQ(static_cast<Word64>(platform::hash(kCounting)), 0x263FE8F62EDDFE63ULL);
  EXPECT_EQ(hws(0, kCounting), 0xA9E18E96E54EDB20ULL);
  EXPECT_LT(platform::hashWithSalt(0, kCounting), 0);
}

TEST(TypeableUUID, NamesTheTypeInItsModule) {
  EXPECT_EQ(platform::show(platform::typeRep<UUID>()), U"UUID");
}

}  // namespace

}  // namespace foundry::internal_storage_test
