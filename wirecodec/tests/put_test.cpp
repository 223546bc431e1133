/*
 * Checks the encoder on two levels: the bytes it writes and the way those bytes are cut into
 * chunks. A computation pairs a deferred result with a builder, and running it turns the builder
 * into a lazy string, so many tests count evaluations to show what is delayed and what is shared.
 * Tests of buffering choose small buffer sizes, fill a known number of bytes, then see whether the
 * next write stays in the buffer or opens a new one. The last test runs very long chains on a
 * small stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Data/Binary/Put.hpp"
#include "decoder_fixture.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::put_test {

namespace dbp = data_binary_put;
using dbp::Put;
using dbp::PutM;
using dbp::PutMK;
using fixture::hex;
using platform::AllocationStrategy;
using platform::ByteString;
using platform::LazyByteString;
using platform::Unit;

namespace {

// Joins the chunks before comparing, so tests that use it do not depend on buffer sizes. Those
// that do depend on them use chunksOf.
std::string bytesOf(const Put& p) { return hex(dbp::runPut(p).toStrict()); }

// The chunks of p's output, run with the given buffer sizes, in hexadecimal.
std::vector<std::string> chunksOf(const Put& p, AllocationStrategy s) {
  // Each chunk stays a separate string, so a failed comparison shows where the output was cut.
  std::vector<std::string> out;
  for (const ByteString& c : platform::toLazyByteString(dbp::execPut(p), s).toChunks())
    out.push_back(hex(c));
  return out;
}

// Writes one byte per element, which lets a test leave an exact amount of free room in a buffer
// before the write it is about.
Put bytesPut(std::initializer_list<int> xs) {
  Put p = platform::mempty<Put>();
  for (int x : xs) p = platform::append(p, dbp::putWord8(static_cast<platform::Word8>(x)));
  return p;
}

// A deferred value that counts its evaluations and fails.
platform::Lazy<Unit> failing(int& evaluated) {
  // The counter is captured by reference and must outlive the deferred value. Throwing as well as
  // counting means that a forced result cannot pass unnoticed.
  return platform::Lazy<Unit>([&evaluated]() -> Unit {
    ++evaluated;
    throw std::runtime_error("result evaluated");
  });
}

// The first number sizes the first buffer and the second the later ones, so with this strategy a
// buffer is full after 10 bytes.
const AllocationStrategy tenBytes{10, 10};

}  // namespace

TEST(FixedWidthWriters, WriteTheirByteForms) {
  struct Case {
    const char* name;
    Put put;
    const char* bytes;
  };
  // The values make byte order and sign visible: 258 is 0x0102, and -2 in 16 bits is FF FE.
  // Negative zero differs from zero only in its top bit, so its 80 must appear in the most
  // significant byte. The host forms are expected in little-endian order, so these rows hold only
  // on such a machine.
  const Case cases[] = {
      {"putWord8", dbp::putWord8(0xAB), "AB"},
      {"putInt8 -1", dbp::putInt8(-1), "FF"},
      {"putInt8 -128", dbp::putInt8(-128), "80"},
      {"putWord16be", dbp::putWord16be(258), "01 02"},
      {"putWord16le", dbp::putWord16le(258), "02 01"},
      {"putWord16host", dbp::putWord16host(258), "02 01"},
      {"putWord32be", dbp::putWord32be(1), "00 00 00 01"},
      {"putWord32le", dbp::putWord32le(1), "01 00 00 00"},
      {"putWord32host", dbp::putWord32host(1), "01 00 00 00"},
      {"putWord64be", dbp::putWord64be(0x0102030405060708), "01 02 03 04 05 06 07 08"},
      {"putWord64le", dbp::putWord64le(0x0102030405060708), "08 07 06 05 04 03 02 01"},
      {"putWord64host", dbp::putWord64host(0x0102030405060708), "08 07 06 05 04 03 02 01"},
      {"putInt16be", dbp::putInt16be(-2), "FF FE"},
      {"putInt16le", dbp::putInt16le(-2), "FE FF"},
      {"putInt16host", dbp::putInt16host(-2), "FE FF"},
      {"putInt32be", dbp::putInt32be(-2), "FF FF FF FE"},
      {"putInt32le", dbp::putInt32le(-2), "FE FF FF FF"},
      {"putInt32host", dbp::putInt32host(0x01020304), "04 03 02 01"},
      {"putInt64be", dbp::putInt64be(std::numeric_limits<platform::Int64>::min()),
       "80 00 00 00 00 00 00 00"},
      {"putInt64le", dbp::putInt64le(-2), "FE FF FF FF FF FF FF FF"},
      {"putInt64host", dbp::putInt64host(1), "01 00 00 00 00 00 00 00"},
      {"putWordhost", dbp::putWordhost(0x0102030405060708), "08 07 06 05 04 03 02 01"},
      {"putInthost", dbp::putInthost(-1), "FF FF FF FF FF FF FF FF"},
      {"putFloatbe", dbp::putFloatbe(1.0f), "3F 80 00 00"},
      {"putFloatle", dbp::putFloatle(1.0f), "00 00 80 3F"},
      {"putFloathost", dbp::putFloathost(-0.0f), "00 00 00 80"},
      {"putDoublebe", dbp::putDoublebe(1.0), "3F F0 00 00 00 00 00 00"},
      {"putDoublele", dbp::putDoublele(1.0), "00 00 00 00 00 00 F0 3F"},
      {"putDoublehost", dbp::putDoublehost(-0.0), "00 00 00 00 00 00 00 80"},
  };
  for (const Case& c : cases) {
    // Names the writer in a failure, as the loop reports the same source line for each case.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytesOf(c.put), c.bytes);
  }
}

TEST(FixedWidthWriters, WriteNaNWithItsOwnPayload) {
  // This pattern is a signalling NaN: its exponent bits are all set and its quiet bit is clear. A
  // conversion that quietens it on the way would write 7F E0 00 01 instead. The double is a quiet
  // NaN with its sign set and a payload of 0x123.
  float f = data_binary_floatcast::wordToFloat(0x7FA00001);
  double d = data_binary_floatcast::wordToDouble(0xFFF8000000000123);
  ASSERT_TRUE(std::isnan(f) && std::isnan(d));
  EXPECT_EQ(bytesOf(dbp::putFloatbe(f)), "7F A0 00 01");
  EXPECT_EQ(bytesOf(dbp::putDoublebe(d)), "FF F8 00 00 00 00 01 23");
}

TEST(FixedWidthWriters, ExactRoomWritesInTheCurrentBuffer) {
  // Six bytes leave four free, exactly the width of the next write, so a test for room that was
  // strict by one byte would split this output in two.
  Put six = bytesPut({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(chunksOf(platform::then(six, dbp::putWord32be(0x0A0B0C0D)), tenBytes),
            (std::vector<std::string>{"01 02 03 04 05 06 0A 0B 0C 0D"}));
}

TEST(FixedWidthWriters, OneByteShortWritesAtTheStartOfTheNextBuffer) {
  // Seven bytes leave three free. The word is not divided between buffers: the first chunk ends
  // short at 7 bytes and all four bytes open the next.
  Put seven = bytesPut({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(chunksOf(platform::then(seven, dbp::putWord32be(0x0A0B0C0D)), tenBytes),
            (std::vector<std::string>{"01 02 03 04 05 06 07", "0A 0B 0C 0D"}));
  // A write wider than the buffers of the strategy gets a buffer of its own width.
  EXPECT_EQ(chunksOf(platform::then(dbp::putWord8(1), dbp::putWord64be(2)), {4, 4}),
            (std::vector<std::string>{"01", "00 00 00 00 00 00 00 02"}));
}

TEST(RunPut, EmptyComputationsGiveTheEmptyString) {
  // A null result means that there is no chunk at all, not a single chunk of length zero.
  EXPECT_TRUE(dbp::runPut(platform::pure<PutMK>(Unit{})).null());
  EXPECT_TRUE(dbp::runPut(platform::mempty<Put>()).null());
  EXPECT_TRUE(dbp::runPut(platform::mconcat(std::vector<Put>{})).null());
}

TEST(RunPut, NeverEvaluatesResults) {
  int evaluated = 0;
  // Built by hand to pair a result that throws when evaluated with an output of one byte, 01.
  PutM<Unit> bad{dbp::PairS<Unit>(failing(evaluated), dbp::execPut(dbp::putWord8(1)))};
  // Mapping over the failing result must wrap it and not evaluate it.
  auto mapped = platform::fmap([](Unit) { return 5; }, bad);
  auto both = platform::thenLeft(mapped, dbp::putWord8(2));
  // The function takes the result in its deferred form, so calling it does not force the value.
  // The output depends on this call, as it supplies the byte 03.
  auto bound = platform::bind(bad, [](const dbp::PutResult<Unit>&) { return dbp::putWord8(3); });
  // The output of bad appears twice because both operands contain it: 01 02 comes from the first
  // and 01 03 from the second.
  EXPECT_EQ(hex(dbp::runPut(platform::then(both, bound)).toStrict()), "01 02 01 03");
  EXPECT_EQ(evaluated, 0);
  // Forcing the result does reach the failure through the mapped function, which shows that the
  // zero count above came from laziness and not from a lost value.
  EXPECT_THROW((void)both.unPut.result.force(), std::runtime_error);
}

TEST(RunPutM, GivesTheResultUnevaluatedAndTheOutput) {
  int forced = 0;
  // The comma expression counts the evaluation and then yields 42.
  platform::Lazy<int> x([&forced] { return ++forced, 42; });
  // A deferred value given to pure stays deferred through the run, so the count is still 0 until
  // the result is forced below.
  auto [r, out] = dbp::runPutM(platform::pure<PutMK>(x));
  EXPECT_TRUE(out.null());
  EXPECT_EQ(forced, 0);
  EXPECT_EQ(r.force(), 42);
  // Replacing the result leaves the output alone: 7 is still written as 07 00.
  auto [r2, out2] = dbp::runPutM(platform::replace(std::string("s"), dbp::putWord16le(7)));
  EXPECT_EQ(r2.force(), "s");
  EXPECT_EQ(hex(out2.toStrict()), "07 00");
}

TEST(Sequencing, GroupingsGiveTheSameBytes) {
  // The three parts have different widths, so a grouping that lost or reordered one would change
  // the expected string.
  Put a = dbp::putWord8(0xA), b = dbp::putWord16be(0xB0B), c = dbp::putCharUtf8(U'c');
  std::string expected = "0A 0B 0B 63";
  EXPECT_EQ(bytesOf(platform::mconcat(std::vector<Put>{a, b, c})), expected);
  EXPECT_EQ(bytesOf(platform::append(a, platform::append(b, c))), expected);
  EXPECT_EQ(bytesOf(platform::then(platform::then(a, b), c)), expected);
  EXPECT_EQ(bytesOf(platform::sconcat(std::vector<Put>{a, b, c})), expected);
  // Repeating the two-byte write three times gives six bytes.
  EXPECT_EQ(bytesOf(platform::stimes(3, b)), "0B 0B 0B 0B 0B 0B");
  // A multiplier of zero is an error and does not stand for the empty output.
  EXPECT_THROW_TEXT(platform::stimes(0, b), platform::ErrorCall,
                    U"stimes: positive multiplier expected");
}

TEST(Sequencing, ResultsComeFromTheRightOperand) {
  // This operand writes nothing, so the byte 09 in the combined output must come from the other
  // one.
  auto one = platform::pure<PutMK>(1);
  auto two = platform::replace(2, dbp::putWord8(9));
  EXPECT_EQ(platform::then(one, two).unPut.result.force(), 2);
  EXPECT_EQ(platform::thenLeft(one, two).unPut.result.force(), 1);
  // The function is not symmetric: 1 and 2 give 12 in the right order and 21 if the operands are
  // swapped.
  auto sum = platform::liftA2([](int x, int y) { return x * 10 + y; }, one, two);
  EXPECT_EQ(sum.unPut.result.force(), 12);
  EXPECT_EQ(bytesOf(platform::then(sum, platform::mempty<Put>())), "09");
  auto applied = platform::ap(
      platform::pure<PutMK>(std::function<int(int)>([](int x) { return x + 1; })), two);
  EXPECT_EQ(applied.unPut.result.force(), 3);
}

TEST(Fmap, AppliesTheFunctionOnceWhenTheResultIsDemanded) {
  int calls = 0;
  // The call counter separates running the output from demanding the result.
  auto m = platform::fmap(
      [&calls](int x) {
        ++calls;
        return x + 1;
      },
      platform::replace(1, dbp::putWord8(5)));
  // Sequencing with an empty Put discards the integer result, leaving a computation that runPut
  // accepts. Producing 05 does not call the function.
  EXPECT_EQ(bytesOf(platform::then(m, platform::mempty<Put>())), "05");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m.unPut.result.force(), 2);
  // The second demand returns the stored value, so the count below is 1 and not 2.
  EXPECT_EQ(m.unPut.result.force(), 2);
  EXPECT_EQ(calls, 1);
}

TEST(Bind, AppliesTheFunctionOnceSharedByResultAndOutput) {
  int calls = 0;
  // The function yields both a result and an output, so either one can be what triggers the call.
  auto m = platform::bind(platform::replace(7, dbp::putWord8(1)), [&calls](int x) {
    ++calls;
    return platform::replace(x * 2, dbp::putWord8(static_cast<platform::Word8>(x)));
  });
  EXPECT_EQ(calls, 0);
  // Demanding the result makes the call: x is 7, so the result is 14. The two output runs that
  // follow use what that call returned and write 07 without calling again.
  EXPECT_EQ(m.unPut.result.force(), 14);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(bytesOf(platform::then(m, platform::mempty<Put>())), "01 07");
  EXPECT_EQ(bytesOf(platform::then(m, platform::mempty<Put>())), "01 07");
  EXPECT_EQ(calls, 1);
}

TEST(Bind, AppliesTheFunctionWhenTheOutputReachesIt) {
  int calls = 0;
  auto m = platform::bind(bytesPut({1, 2, 3}), [&calls](const auto&) {
    ++calls;
    return dbp::putWord8(4);
  });
  // The first buffer holds two bytes, so the third byte and the bound function both lie beyond the
  // first chunk. Creating the lazy string runs neither.
  LazyByteString out = platform::toLazyByteString(dbp::execPut(m), {2, 10});
  EXPECT_EQ(calls, 0);
  // Taking the head runs the builder just until the two-byte buffer is full.
  auto first = out.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(hex(first->first), "01 02");
  EXPECT_EQ(calls, 0);
  // Reading the rest resumes after 02, writes 03, and only then reaches the function that supplies
  // 04.
  EXPECT_EQ(hex(first->second.toStrict()), "03 04");
  EXPECT_EQ(calls, 1);
}

TEST(Bind, FunctionIgnoringItsArgumentStillGivesBothOutputs) {
  auto m = platform::bind(dbp::putWord16be(0x0102), [](Unit) { return dbp::putWord8(3); });
  EXPECT_EQ(bytesOf(m), "01 02 03");
}

TEST(Flush, EndsTheChunkWithoutChangingTheBytes) {
  Put w1 = bytesPut({1, 2}), w2 = bytesPut({3, 4});
  // The flush sits between two writes that would otherwise share one ten-byte buffer, as the four
  // bytes fit easily.
  Put flushed = platform::then(platform::then(w1, dbp::flush()), w2);
  EXPECT_EQ(bytesOf(flushed), bytesOf(platform::then(w1, w2)));
  EXPECT_EQ(chunksOf(flushed, tenBytes), (std::vector<std::string>{"01 02", "03 04"}));
  // Flushing a buffer that holds nothing must not emit an empty chunk, so only the chunk with the
  // two bytes appears.
  EXPECT_EQ(chunksOf(platform::then(dbp::flush(), w1), tenBytes),
            (std::vector<std::string>{"01 02"}));
}

TEST(PutByteString, CopiesUpToTheThresholdAndInsertsBeyond) {
  // The lengths sit on either side of the threshold: 8160 bytes are still copied, while 8161 are
  // inserted as a chunk of their own.
  ByteString copied = fixture::zeros(8160, 1), inserted = fixture::zeros(8161, 2);
  // Both strings fit in this buffer with room to spare, so a split in the output can only come
  // from insertion and not from a full buffer.
  const AllocationStrategy roomy{16384, 16384};
  auto small =
      platform::toLazyByteString(
          dbp::execPut(platform::then(dbp::putWord8(0), dbp::putByteString(copied))), roomy)
          .toChunks();
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].size(), 8161u);
  // Different storage proves the copy. The single chunk of 8161 bytes is the leading byte plus the
  // 8160 copied ones.
  EXPECT_FALSE(small[0].sameStorage(copied));
  auto big =
      platform::toLazyByteString(
          dbp::execPut(platform::then(dbp::putWord8(0), dbp::putByteString(inserted))), roomy)
          .toChunks();
  // Inserting first closes the current buffer, so the leading 00 becomes a chunk by itself. The
  // second chunk shares the caller's storage instead of duplicating it.
  ASSERT_EQ(big.size(), 2u);
  EXPECT_EQ(hex(big[0]), "00");
  EXPECT_TRUE(big[1].sameStorage(inserted));
  EXPECT_EQ(big[1].size(), 8161u);
}

TEST(PutByteString, EmptyStringWritesNothing) {
  // The empty string must not end the current buffer either, so the bytes on both sides of it stay
  // in one chunk.
  EXPECT_EQ(
      chunksOf(platform::then(platform::then(dbp::putWord8(1), dbp::putByteString(ByteString())),
                              dbp::putWord8(2)),
               tenBytes),
      (std::vector<std::string>{"01 02"}));
}

TEST(PutByteString, StringLongerThanTheFreeRoomIsCopiedAcrossBuffers) {
  ByteString hundred = fixture::zeros(100);
  Put p = platform::then(dbp::putByteString(hundred), dbp::putWord8(0xEE));
  // A string of 100 bytes is below the insertion threshold, so it is copied piece by piece into
  // ten full buffers. The single byte after it needs an eleventh.
  auto cs = platform::toLazyByteString(dbp::execPut(p), tenBytes).toChunks();
  ASSERT_EQ(cs.size(), 11u);
  EXPECT_EQ(cs[0], hundred.take(10));
  for (const ByteString& c : cs) EXPECT_FALSE(c.sameStorage(hundred));
  EXPECT_EQ(hex(cs[10]), "EE");
  EXPECT_EQ(dbp::runPut(p).toStrict(), hundred + fixture::bytes({0xEE}));
}

TEST(PutLazyByteString, CopiesSmallChunksAndInsertsLargeOnes) {
  EXPECT_TRUE(dbp::runPut(dbp::putLazyByteString(LazyByteString())).null());
  // Large, small and large chunks in a row make the writer switch between inserting and copying in
  // both directions.
  ByteString a = fixture::zeros(8161, 1), b = fixture::zeros(5, 2), c = fixture::zeros(9000, 3);
  auto cs =
      dbp::runPut(platform::then(dbp::putWord8(0),
                                 dbp::putLazyByteString(LazyByteString::fromChunks({a, b, c}))))
          .toChunks();
  // The chunks are the leading 00, then a with shared storage, then b copied into a fresh buffer,
  // then c with shared storage. The copied b has to be closed off before c, or the order would be
  // lost.
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_EQ(hex(cs[0]), "00");
  EXPECT_TRUE(cs[1].sameStorage(a));
  EXPECT_EQ(cs[2], b);
  EXPECT_FALSE(cs[2].sameStorage(b));
  EXPECT_TRUE(cs[3].sameStorage(c));
}

TEST(PutLazyByteString, ProducesChunksOnlyWhenTheOutputReachesThem) {
  int produced = 0;
  // The counter records when the tail of the lazy string is produced.
  LazyByteString later = LazyByteString::deferred([&produced] {
    ++produced;
    return LazyByteString::fromStrict(fixture::bytes({9}));
  });
  // The head is one byte over the copy threshold, so it goes out as its own chunk and can be
  // delivered before the tail is looked at.
  LazyByteString lbs = LazyByteString::chunk(fixture::zeros(8161), later);
  LazyByteString out = dbp::runPut(platform::then(dbp::putLazyByteString(lbs), dbp::putWord8(1)));
  auto first = out.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.size(), 8161u);
  EXPECT_EQ(produced, 0);
  // Once produced, the tail's byte 09 is small enough to be copied, and the byte written
  // afterwards follows it.
  EXPECT_EQ(hex(first->second.toStrict()), "09 01");
  EXPECT_EQ(produced, 1);
}

TEST(PutShortByteString, IsCopiedWhateverItsLength) {
  // Far above the copy threshold, yet it fills the 10-byte buffers rather than making a chunk.
  ByteString bytes = fixture::zeros(9000, 4);
  auto cs = platform::toLazyByteString(
                dbp::execPut(dbp::putShortByteString(platform::toShort(bytes))), tenBytes)
                .toChunks();
  // Filling the 10-byte buffers with 9000 bytes takes 900 of them.
  EXPECT_EQ(cs.size(), 900u);
  EXPECT_EQ(ByteString::concat(cs), bytes);
}

TEST(PutCharUtf8, WritesTheEncoding) {
  struct Case {
    char32_t c;
    const char* bytes;
  };
  // The cases cover encodings of one to four bytes. The surrogate 0xD800 is written in three bytes
  // like its neighbours and is not replaced, and 0x10FFFF is the highest code point.
  const Case cases[] = {{0x41, "41"},         {0xE9, "C3 A9"},
                        {0x20AC, "E2 82 AC"}, {0x1F600, "F0 9F 98 80"},
                        {0xD800, "ED A0 80"}, {0x10FFFF, "F4 8F BF BF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(bytesOf(dbp::putCharUtf8(c.c)), c.bytes);
  }
}

TEST(PutCharUtf8, AsksForFourBytesWhateverTheLength) {
  // Three bytes are free, and although U'A' needs just one, the test for room asks for four. The
  // character therefore starts the next buffer.
  Put seven = bytesPut({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(chunksOf(platform::then(seven, dbp::putCharUtf8(U'A')), tenBytes),
            (std::vector<std::string>{"01 02 03 04 05 06 07", "41"}));
  // With four bytes free the same character stays in the current buffer, which fixes the limit
  // from the other side.
  Put six = bytesPut({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(chunksOf(platform::then(six, dbp::putCharUtf8(U'A')), tenBytes),
            (std::vector<std::string>{"01 02 03 04 05 06 41"}));
}

TEST(PutStringUtf8, TestsFourBytesOfRoomBeforeEachCharacter) {
  EXPECT_TRUE(dbp::runPut(dbp::putStringUtf8(U"")).null());
  Put four = bytesPut({1, 2, 3, 4}), five = bytesPut({1, 2, 3, 4, 5});
  // With 6 free bytes all three fit; with 5, the test before the third finds only 3.
  EXPECT_EQ(chunksOf(platform::then(four, dbp::putStringUtf8(U"abc")), tenBytes),
            (std::vector<std::string>{"01 02 03 04 61 62 63"}));
  EXPECT_EQ(chunksOf(platform::then(five, dbp::putStringUtf8(U"abc")), tenBytes),
            (std::vector<std::string>{"01 02 03 04 05 61 62", "63"}));
  // Characters of one, two and four bytes give seven bytes in total.
  EXPECT_EQ(bytesOf(dbp::putStringUtf8(U"h\u00E9\U0001F600")), "68 C3 A9 F0 9F 98 80");
}

TEST(PutStringUtf8, AFailingStringKeepsTheCharactersBeforeIt) {
  // The view computes a character only when it is read, so the exception is thrown in the middle
  // of writing and not when the computation is built.
  auto chars = std::views::iota(0, 5) | std::views::transform([](int i) -> char32_t {
                 if (i == 2) throw std::runtime_error("character 2");
                 return U'a' + i;
               });
  // With four-byte buffers, one written character leaves three bytes free, too few for the next
  // test for room. Each character thus ends up in its own chunk, and those before the failure can
  // be observed one by one.
  LazyByteString out = platform::toLazyByteString(dbp::execPut(dbp::putStringUtf8(chars)), {4, 4});
  auto first = out.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.toString(), "a");
  auto second = first->second.uncons();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->first.toString(), "b");
  // The exception surfaces when the third chunk is asked for, after "a" and "b" have already been
  // delivered.
  EXPECT_THROW((void)second->second.uncons(), std::runtime_error);
}

TEST(Mconcat, WalksTheListWhenTheOutputRuns) {
  int made = 0;
  // Each element counts itself when the view makes it, so the counter shows how far the list has
  // been walked.
  auto puts = std::views::iota(0, 1000) | std::views::transform([&made](int i) {
                ++made;
                return dbp::putWord16be(static_cast<platform::Word16>(i));
              });
  // Building the concatenation must not read the view, hence the count of 0 before the output
  // runs.
  Put all = platform::mconcat(puts);
  EXPECT_EQ(made, 0);
  LazyByteString out = platform::toLazyByteString(dbp::execPut(all), tenBytes);
  ASSERT_TRUE(out.uncons());
  EXPECT_LE(made, 6);  // the five that fill the first buffer, and the one that did not fit
  // Measuring the length runs the remaining writes: 1000 of two bytes each. The count of exactly
  // 1000 below shows that no element is made twice, not even one that had to wait for a new
  // buffer.
  EXPECT_EQ(out.length(), 2000);
  EXPECT_EQ(made, 1000);
}

TEST(TellAndExecPut, CarryTheBuilder) {
  // The same builder is wrapped in two ways, and taken out again with execPut below, and the bytes
  // must be equal throughout.
  auto b = data_binary_builder::putWord16be(0x0102);
  EXPECT_EQ(bytesOf(dbp::tell(b)), "01 02");
  EXPECT_EQ(bytesOf(dbp::putBuilder(b)), "01 02");
  EXPECT_EQ(
      hex(platform::toLazyByteString(dbp::execPut(platform::replace(1, dbp::tell(b)))).toStrict()),
      "01 02");
}

TEST(Put, LongChainsKeepTheStackFlat) {
  // Each chain is encoded and dropped on a thread with a 256 KiB stack: a step or a destructor
  // that nests per link would overflow it.
  static constexpr int n = 1000000;
  // The chains are created, run and destroyed inside this function, so their destructors face the
  // small stack too.
  platform::testing::onSmallStack([] {
    Put left = platform::mempty<Put>();
    // Here the first write is the most deeply nested, so the run has to get down through a million
    // links before it can write a byte.
    for (int i = 0; i < n; ++i) left = platform::then(left, dbp::putWord8(1));
    EXPECT_EQ(dbp::runPut(left).length(), n);

    Put right = platform::mempty<Put>();
    // Here the nesting is on the other side: the first write is at the top and each step leaves
    // the remaining chain to be run.
    for (int i = 0; i < n; ++i) right = platform::then(dbp::putWord8(2), right);
    EXPECT_EQ(dbp::runPut(right).length(), n);

    // Left-nested binds combine the deep descent with a function call per link, as each function
    // waits for the computation before it.
    Put bound = platform::mempty<Put>();
    for (int i = 0; i < n; ++i)
      bound = platform::bind(bound, [](Unit) { return dbp::putWord8(3); });
    EXPECT_EQ(dbp::runPut(bound).length(), n);

    // Right-nested binds, each link made only when the output reaches it.
    std::function<Put(int)> from = [&from](int i) {
      // Ends the chain. Each call makes one write and a function that will make the next link, so
      // the recursion happens while the output runs and not here.
      if (i == n) return platform::mempty<Put>();
      return platform::bind(dbp::putWord8(4), [&from, i](Unit) { return from(i + 1); });
    };
    // The links hold a reference to from, which must therefore stay alive until the run below has
    // made the last of them.
    Put lazyChain = from(0);
    EXPECT_EQ(dbp::runPut(lazyChain).length(), n);

    // The same Put is used a million times, which is sound because running it does not change it.
    std::vector<Put> many(n, dbp::putWord8(5));
    EXPECT_EQ(dbp::runPut(platform::mconcat(many)).length(), n);

    // The million functions are stacked on the result and not on the output, so just one byte is
    // written. The result is discarded without being evaluated, and what is tested is carrying and
    // dropping the nested deferred values.
    auto mapped = platform::replace(0, dbp::putWord8(6));
    for (int i = 0; i < n; ++i) mapped = platform::fmap([](int x) { return x + 1; }, mapped);
    EXPECT_EQ(dbp::runPut(platform::then(mapped, platform::mempty<Put>())).length(), 1);
  });
}

}  // namespace foundry::put_test
