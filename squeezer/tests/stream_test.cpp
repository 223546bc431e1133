// Codec.Compression.Zlib.Stream: parameter types, the native record, buffers and zlib steps.
#include "Codec/Compression/Zlib/Stream.hpp"

#include <gtest/gtest.h>
#include <zlib.h>
#undef inflateInit
#undef deflateInit

#include <atomic>
#include <vector>

#include <platform/core/read.hpp>

#include "Codec/Compression/Zlib/ByteStringCompat.hpp"
#include "expect_throw.hpp"

namespace foundry::stream_test {

namespace {

using namespace codec_compression_zlib_stream;

using platform::ByteString;

using platform::Int;

using platform::Int32;

using platform::String;

using codec_compression_zlib_bytestringcompat::mkBS;
using codec_compression_zlib_bytestringcompat::withBS;
using platform::ErrorCall;
using platform::IOException;
using platform::Unit;
using platform::Word64;

// ---- Parameter types --------------------------------------------------------------------------

TEST(Makers, AcceptTheirRangeAndAbortOutsideIt) {
  EXPECT_EQ(compressionLevel(0).value, 0);
  EXPECT_EQ(compressionLevel(9).value, 9);
  EXPECT_EQ(windowBits(9).value, 9);
  EXPECT_EQ(windowBits(15).value, 15);
  EXPECT_EQ(memoryLevel(1).value, 1);
  EXPECT_EQ(memoryLevel(9).value, 9);
  // The nearest values outside each range are tried, to pin both limits. The function makers check
  // their argument; the constructors of the same types do not, and other tests use that to build
  // values out of range.
  for (Int n : {-1, 10}) {
    EXPECT_THROW_TEXT(compressionLevel(n), ErrorCall,
                      U"CompressionLevel must be in the range 0..9");
  }
  for (Int n : {8, 16}) {
    EXPECT_THROW_TEXT(windowBits(n), ErrorCall, U"WindowBits must be in the range 9..15");
  }
  for (Int n : {0, 10}) {
    EXPECT_THROW_TEXT(memoryLevel(n), ErrorCall, U"MemoryLevel must be in the range 1..9");
  }
}

TEST(Display, WrappersAndEnumerations) {
  using platform::show;
  EXPECT_EQ(show(defaultCompression), U"CompressionLevel 6");
  String arg;
  // Precedence 11 is that of a constructor's argument, so a wrapper showing a name and a value
  // must put itself in parentheses.
  platform::showsPrec(11, defaultCompression, arg);
  EXPECT_EQ(arg, U"(CompressionLevel 6)");
  EXPECT_EQ(show(defaultWindowBits), U"WindowBits 15");
  EXPECT_EQ(show(defaultMemoryLevel), U"MemoryLevel 8");
  // The constructor takes -1 unchecked, and the negative number gets its own parentheses even at
  // the outermost level.
  EXPECT_EQ(show(CompressionLevel(-1)), U"CompressionLevel (-1)");
  EXPECT_EQ(show(zeroDictionaryHash), U"DictHash 0");
  // All 64 bits set must print as the largest unsigned value; a signed reading would show -1.
  EXPECT_EQ(show(DictHash(~Word64{0})), U"DictHash 18446744073709551615");
  String f;
  // A constructor without fields stays bare even at precedence 11.
  platform::showsPrec(11, Format::GZipOrZlib, f);
  EXPECT_EQ(f, U"GZipOrZlib");
  EXPECT_EQ(show(std::vector<Format>{Format::GZip, Format::Raw}), U"[GZip,Raw]");
  EXPECT_EQ(show(Method::Deflated), U"Deflated");
  // The constant rleStrategy displays by the enumerator's name, RLE, and not by its own.
  EXPECT_EQ(show(std::vector<CompressionStrategy>{CompressionStrategy::HuffmanOnly, rleStrategy}),
            U"[HuffmanOnly,RLE]");
}

TEST(Generic, EnumerationsAndWrappers) {
  using GF = platform::Generic<Format>;
  EXPECT_EQ(GF::constructorCount(), 4u);
  // Constructor indexes count from 0 in declaration order, so the last of four is 3; inject<2>
  // goes the other way, from index to value.
  EXPECT_EQ(GF::constructorIndex(Format::GZipOrZlib), 3u);
  EXPECT_EQ(GF::inject<2>(std::tuple<>{}), Format::Raw);
  EXPECT_EQ(platform::Generic<Method>::constructorCount(), 1u);
  EXPECT_EQ(platform::Generic<CompressionStrategy>::constructorIndex(CompressionStrategy::Fixed),
            4u);
  using GL = platform::Generic<CompressionLevel>;
  EXPECT_EQ(std::get<0>(GL::fields(CompressionLevel(7))), 7);
  EXPECT_EQ(GL::make(3), CompressionLevel(3));
  EXPECT_EQ(std::get<0>(platform::Generic<WindowBits>::fields(WindowBits(12))), 12);
  EXPECT_EQ(std::get<0>(platform::Generic<MemoryLevel>::fields(MemoryLevel(2))), 2);
  // Checked at compile time: giving DictionaryHash a Generic instance stops this file from
  // building.
  static_assert(!platform::HasGeneric<DictionaryHash>);
}

TEST(DictionaryHashParse, BareFormParenthesesAndPrecedence) {
  EXPECT_EQ(platform::read<DictionaryHash>(U"DictHash 7"), DictHash(7));
  // Blanks around the text and nested parentheses are accepted, the latter to more than one level.
  EXPECT_EQ(platform::read<DictionaryHash>(U" (( DictHash 7 )) "), DictHash(7));
  EXPECT_EQ(platform::read<std::vector<DictionaryHash>>(U"[DictHash 1, (DictHash 2)]"),
            (std::vector<DictionaryHash>{DictHash(1), DictHash(2)}));
  // A missing number and one that is not a number both give no result from readMaybe instead of an
  // exception.
  EXPECT_FALSE(platform::readMaybe<DictionaryHash>(U"DictHash"));
  EXPECT_FALSE(platform::readMaybe<DictionaryHash>(U"DictHash x"));
  // readsPrec returns the list of possible parses, so empty means failure. In argument position
  // the bare form is refused and the parenthesised one accepted, which mirrors what showsPrec
  // writes at 11.
  EXPECT_TRUE(platform::readsPrec<DictionaryHash>(11, U"DictHash 7").empty());
  EXPECT_FALSE(platform::readsPrec<DictionaryHash>(11, U"(DictHash 7)").empty());
  // A round trip through the display form.
  EXPECT_EQ(platform::read<DictionaryHash>(platform::show(DictHash(~Word64{0}))),
            DictHash(~Word64{0}));
}

TEST(DictionaryHashOrder, IsUnsigned) {
  // Read as signed, the second value would be the most negative number and sort first.
  EXPECT_LT(DictHash(0x7fffffffffffffffULL), DictHash(0x8000000000000000ULL));
}

TEST(Enumerations, PositionsAndAborts) {
  EXPECT_EQ(fromEnum(CompressionStrategy::RLE), 3);
  EXPECT_EQ(toEnum<Method>(0), Method::Deflated);
  // The message gives the rejected tag and the valid range, here 0 to 3 for four formats; the
  // one-valued Method gives (0,0).
  EXPECT_THROW_TEXT(toEnum<Format>(4), ErrorCall,
                    U"toEnum{Format}: tag (4) is outside of enumeration's range (0,3)");
  EXPECT_THROW_TEXT(toEnum<Method>(1), ErrorCall,
                    U"toEnum{Method}: tag (1) is outside of enumeration's range (0,0)");
  EXPECT_THROW_TEXT(
      toEnum<CompressionStrategy>(-1), ErrorCall,
      U"toEnum{CompressionStrategy}: tag (-1) is outside of enumeration's range (0,4)");
  EXPECT_THROW_TEXT(succ(Format::GZipOrZlib), ErrorCall,
                    U"succ{Format}: tried to take `succ' of last tag in enumeration");
  EXPECT_THROW_TEXT(pred(Format::GZip), ErrorCall,
                    U"pred{Format}: tried to take `pred' of first tag in enumeration");
  // Method has a single value, which is first and last at once, so both succ and pred must fail on
  // it.
  EXPECT_THROW_TEXT(succ(Method::Deflated), ErrorCall,
                    U"succ{Method}: tried to take `succ' of last tag in enumeration");
  EXPECT_THROW_TEXT(pred(Method::Deflated), ErrorCall,
                    U"pred{Method}: tried to take `pred' of first tag in enumeration");
  EXPECT_EQ(succ(Format::GZip), Format::Zlib);
  EXPECT_EQ(pred(CompressionStrategy::Fixed), CompressionStrategy::RLE);
}

TEST(Enumerations, Ranges) {
  using CS = CompressionStrategy;
  EXPECT_EQ(enumFromTo(minBound<Format>(), maxBound<Format>()).toVector(),
            (std::vector<Format>{Format::GZip, Format::Zlib, Format::Raw, Format::GZipOrZlib}));
  EXPECT_EQ(
      enumFrom(CS::DefaultStrategy).toVector(),
      (std::vector<CS>{CS::DefaultStrategy, CS::Filtered, CS::HuffmanOnly, CS::RLE, CS::Fixed}));
  // A start beyond the end, position 3 against 1, gives an empty range and no error.
  EXPECT_TRUE(enumFromTo(CS::RLE, CS::Filtered).toVector().empty());
  // The first two values set the step: positions 0 and 2 go on to 4 and stop at the last value.
  // Below, 4 then 3 counts down to 0 in the same way.
  EXPECT_EQ(enumFromThen(CS::DefaultStrategy, CS::HuffmanOnly).toVector(),
            (std::vector<CS>{CS::DefaultStrategy, CS::HuffmanOnly, CS::Fixed}));
  EXPECT_EQ(
      enumFromThen(CS::Fixed, CS::RLE).toVector(),
      (std::vector<CS>{CS::Fixed, CS::RLE, CS::HuffmanOnly, CS::Filtered, CS::DefaultStrategy}));
  // Positions 4 and 2 are kept; the next would be 0, past the limit of 1, so the limit itself
  // never appears.
  EXPECT_EQ(enumFromThenTo(CS::Fixed, CS::HuffmanOnly, CS::Filtered).toVector(),
            (std::vector<CS>{CS::Fixed, CS::HuffmanOnly}));
  // A step of 0 repeats without end.
  auto same = enumFromThen(Format::Raw, Format::Raw);
  // The range has no end, so the test takes 100 elements through the iterator; toVector would not
  // return.
  auto it = same.begin();
  for (int i = 0; i < 100; ++i, ++it) ASSERT_EQ(*it, Format::Raw);
  EXPECT_EQ(minBound<Method>(), maxBound<Method>());
}

// ---- Plain functions --------------------------------------------------------------------------

TEST(FromWindowBits, ByFormatAndRange) {
  // zlib encodes the format in the window bits: gzip adds 16, so 15 becomes 31; raw negates, so 9
  // becomes -9; automatic detection of gzip or zlib adds 32, so 15 becomes 47.
  EXPECT_EQ(fromWindowBits(Format::GZip, WindowBits(15)), 31);
  EXPECT_EQ(fromWindowBits(Format::Zlib, WindowBits(15)), 15);
  EXPECT_EQ(fromWindowBits(Format::Raw, WindowBits(9)), -9);
  EXPECT_EQ(fromWindowBits(Format::GZipOrZlib, WindowBits(15)), 47);
  // The WindowBits constructor lets 8 and 16 through, so the range has to be checked again at
  // conversion.
  for (Int b : {8, 16}) {
    EXPECT_THROW_TEXT(fromWindowBits(Format::Zlib, WindowBits(b)), ErrorCall,
                      U"WindowBits must be in the range 9..15");
  }
}

TEST(Conversions, Int2cuintAndBack) {
  EXPECT_EQ(cuint2int(4294967295U), 4294967295LL);
  // 4294967295 is the largest 32-bit unsigned value. One more, or -1, would wrap if simply cast,
  // so both must abort.
  EXPECT_EQ(int2cuint(4294967295LL), 4294967295U);
  EXPECT_THROW_TEXT(int2cuint(4294967296LL), ErrorCall, U"int2cuint: cannot cast 4294967296");
  EXPECT_THROW_TEXT(int2cuint(-1), ErrorCall, U"int2cuint: cannot cast -1");
}

// Kept: the running value starts from 0, not from a fresh Adler-32's 1, as callers that chain
// hashes over a dictionary's pieces rely on.
TEST(DictionaryHashOf, StartsFromTheGivenValue) {
  auto abc = ByteString::fromString("abc");
  // Worked by hand from 0: the low sum runs 97, 195, 294 and the high sum 97, 292, 586, giving 586
  // * 65536 + 294 = 38404390. Starting from 1 the sums end at 295 and 589, which gives 38600999,
  // the value zlib's adler32 returns for a start of 1.
  EXPECT_EQ(dictionaryHash(zeroDictionaryHash, abc), DictHash(38404390));
  EXPECT_EQ(dictionaryHash(DictHash(1), abc), DictHash(38600999));
  EXPECT_EQ(dictionaryHash(DictHash(1), abc).value, ::adler32(1, abc.data(), 3));
  // No bytes leave the running value as it was, so an empty piece in a chain does no harm.
  EXPECT_EQ(dictionaryHash(DictHash(5), ByteString()), DictHash(5));
}

TEST(FormatSupportsDictionary, ZlibAndRawOnly) {
  EXPECT_FALSE(formatSupportsDictionary(Format::GZip));
  EXPECT_TRUE(formatSupportsDictionary(Format::Zlib));
  EXPECT_TRUE(formatSupportsDictionary(Format::Raw));
  EXPECT_FALSE(formatSupportsDictionary(Format::GZipOrZlib));
}

// ---- The native record and the buffers --------------------------------------------------------

std::atomic<int> ends{0};
// Attached as an extra finalizer to count how often a stream's finalizers run. The counter is
// shared by the tests, so each one that reads it sets it to 0 first.
void countEnd(void*) { ++ends; }

Buffer bufferOf(Int n) { return Buffer(ByteString::allocate(static_cast<std::size_t>(n))); }

TEST(StreamState, FreshStreamQueries) {
  Stream z(mkState());
  // Without buffers a stream reports its input as empty and its output as full, so a driver asks
  // for both before its first step. Popping gives a null buffer of length 0 and is not an error.
  EXPECT_TRUE(z.inputBufferEmpty());
  EXPECT_TRUE(z.outputBufferFull());
  EXPECT_EQ(z.outputBufferSpaceRemaining(), 0);
  EXPECT_EQ(z.outputBufferBytesAvailable(), 0);
  auto [b, o, l] = z.popOutputBuffer();
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(o, 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(z.state().outputOffset, 0);
}

TEST(StreamState, OutputAccountingAcrossAStep) {
  Stream z(mkState());
  z.deflateInit_(Format::Raw, CompressionLevel(0), Method::Deflated, WindowBits(15), MemoryLevel(8),
                CompressionStrategy::DefaultStrategy);
  Buffer out = bufferOf(110);
  // The region starts at 10 and not 0, so that an offset mistaken for a length, or dropped, shows
  // in the numbers below.
  z.pushOutputBuffer(out, 10, 100);
  auto in = ByteString::fromString("0123456789abcdefghij");  // stored: 5 header bytes + 20
  // Pushing from offset 5 hands over 15 of the 20 input bytes. At level 0 they are stored behind a
  // 5-byte header, so the step writes 5 + 15 = 20 bytes and 80 of the 100 stay free.
  withBS(in, [&](Buffer b, Int n) { z.pushInputBuffer(b, 5, n - 5); });
  Status st = z.deflate(Flush::Finish);
  EXPECT_EQ(st.tag, Status::Tag::StreamEnd);
  EXPECT_TRUE(z.inputBufferEmpty());
  EXPECT_EQ(z.outputBufferBytesAvailable(), 20);
  EXPECT_EQ(z.outputBufferSpaceRemaining(), 80);
  EXPECT_FALSE(z.outputBufferFull());
  auto [b, o, l] = z.popOutputBuffer();
  EXPECT_EQ(b, out);
  EXPECT_EQ(o, 10);
  EXPECT_EQ(l, 20);
  EXPECT_EQ(z.outputBufferBytesAvailable(), 0);
  // Popping moves the start past the bytes handed out, 10 + 20 = 30, so a second pop begins there
  // with length 0 and does not deliver the same bytes twice.
  EXPECT_EQ(z.state().outputOffset, 30);
  auto again = z.popOutputBuffer();
  EXPECT_EQ(std::get<1>(again), 30);
  EXPECT_EQ(std::get<2>(again), 0);
  // The stored block carries the input bytes after its 5-byte header.
  EXPECT_EQ(mkBS(b, o + 5, 15).toString(), "56789abcdefghij");
}

TEST(StreamState, RemainingInputIsAViewOfTheChunk) {
  // A zlib stream followed by extra bytes: inflate stops at the end of the stream.
  auto data = ByteString::fromString(std::string("\x78\x01\x03\x00\x00\x00\x00\x01", 8) + "XYZ");
  Stream z(mkState());
  z.inflateInit_(Format::Zlib, WindowBits(15));
  z.pushOutputBuffer(bufferOf(16), 0, 16);
  withBS(data, [&](Buffer b, Int n) { z.pushInputBuffer(b, 0, n); });
  EXPECT_EQ(z.inflate(Flush::NoFlush).tag, Status::Tag::StreamEnd);
  // inflate used the first 8 of 11 bytes, so the rest starts at offset 8 with length 3. The length
  // given when the data was built is needed because a plain literal would end at its first zero
  // byte.
  auto [b, o, l] = z.popRemainingInputBuffer();
  EXPECT_EQ(o, 8);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(mkBS(b, o, l).toString(), "XYZ");
  // The buffer still points at the chunk's own first byte: the leftover is described by an offset,
  // with no copying. Popping also clears the input, as the next check shows.
  EXPECT_EQ(b.get(), data.data());
  EXPECT_TRUE(z.inputBufferEmpty());
}

TEST(StreamState, FinaliseRunsTheEndRoutineOnce) {
  ends = 0;
  {
    Stream z(mkState());
    // Calling finalise before initialisation must do nothing, so cleanup code need not know how
    // far the setup got.
    z.finalise();  // never initialised: nothing attached
    z.inflateInit_(Format::Zlib, WindowBits(15));
    z.state().stream->addFinalizer(&countEnd);
    z.finalise();
    z.finalise();
    // The second explicit call finds nothing left to run, and neither does the destruction of the
    // stream at the end of the block.
    EXPECT_EQ(ends.load(), 1);
  }
  EXPECT_EQ(ends.load(), 1);  // nor again when the record goes
  {
    Stream z(mkState());
    z.deflateInit_(Format::GZip, CompressionLevel(6), Method::Deflated, WindowBits(15),
                  MemoryLevel(8), CompressionStrategy::DefaultStrategy);
    z.state().stream->addFinalizer(&countEnd);
  }
  // The counter was not reset, so 2 is the one run from the first block plus one from this stream,
  // which was never finalised explicitly: letting go of the last handle is enough.
  EXPECT_EQ(ends.load(), 2);  // the last handle ran it
}

TEST(StreamState, FailEndsTheStreamBeforeRaising) {
  ends = 0;
  Stream z(mkState());
  z.inflateInit_(Format::Zlib, WindowBits(15));
  z.state().stream->addFinalizer(&countEnd);
  try {
    z.fail(U"data error");
    ADD_FAILURE();
  } catch (const IOException& e) {
    // The stream is still in scope inside the handler, so the count of 1 comes from fail itself
    // and not from the stream's destruction.
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::UserError);
    EXPECT_EQ(e.ioe_description(), U"Codec.Compression.Zlib: data error");
  }
}

TEST(ByteStringCompat, EmptyAndSharing) {
  EXPECT_TRUE(mkBS(bufferOf(4), 2, 0).empty());
  EXPECT_EQ(withBS(ByteString(), [](Buffer, Int n) { return n; }), 0);
  // Dropping a byte makes the string start inside its storage, which shows that withBS passes the
  // address of the first visible byte. Wrapping that buffer again with mkBS gives the same
  // address, so neither direction copies.
  auto s = ByteString::fromString("hello").drop(1);
  withBS(s, [&](Buffer b, Int n) {
    EXPECT_EQ(b.get(), s.data());
    EXPECT_EQ(n, 4);
    EXPECT_EQ(mkBS(b, 0, n).data(), s.data());
  });
}

// ---- zlib steps -------------------------------------------------------------------------------

TEST(DeflateInit, ChecksInOrderBeforeCallingZlib) {
  struct Case {
    Int level, bits, mem;
    const char32_t* text;
  };
  // The rows with several bad values fix the order of the checks: a bad level is reported ahead of
  // a bad memory level, and bad window bits ahead of it too. The text says CompressLevel here,
  // while the maker's message says CompressionLevel.
  for (const Case& c : std::vector<Case>{
           {10, 15, 8, U"CompressLevel must be in the range 0..9"},
           {10, 15, 0, U"CompressLevel must be in the range 0..9"},
           {6, 16, 0, U"WindowBits must be in the range 9..15"},
           {6, 15, 0, U"MemoryLevel must be in the range 1..9"},
       }) {
    SCOPED_TRACE(platform::utf8(c.text));
    Stream z(mkState());
    EXPECT_THROW_TEXT(
        z.deflateInit_(Format::Zlib, CompressionLevel(c.level), Method::Deflated, WindowBits(c.bits),
                      MemoryLevel(c.mem), CompressionStrategy::DefaultStrategy),
        ErrorCall, c.text);
    ends = 0;
    z.state().stream->runFinalizers();
    EXPECT_EQ(ends.load(), 0);
  }
}

const char* oldVersion() { return "1.1.4"; }
// This version also begins with the characters 1.1, so a check by bare prefix would take it for
// the old 1.1 series and refuse gzip.
const char* newerVersion() { return "1.10.0"; }

TEST(CheckFormatSupported, OldZlibRefusesGzipOnly) {
  // The version source is a global setting that outlives the test, so the previous one is kept and
  // put back at the end.
  auto previous = detail::setVersionSource(&oldVersion);
  for (Format f : {Format::GZip, Format::GZipOrZlib}) {
    Stream z(mkState());
    EXPECT_THROW_TEXT(z.inflateInit_(f, WindowBits(15)), IOException,
                      U"user error (Codec.Compression.Zlib: version 1.1.x of the zlib C library "
                      U"does not support the 'gzip' format via the in-memory api, only the 'raw' "
                      U"and  'zlib' formats.)");
    Stream d(mkState());
    // Compression makes the same check as decompression, including for the format that detects
    // gzip or zlib.
    EXPECT_THROW(d.deflateInit_(f, CompressionLevel(6), Method::Deflated, WindowBits(15),
                               MemoryLevel(8), CompressionStrategy::DefaultStrategy),
                 IOException);
  }
  for (Format f : {Format::Zlib, Format::Raw}) {
    Stream z(mkState());
    EXPECT_NO_THROW(z.inflateInit_(f, WindowBits(15)));
  }
  detail::setVersionSource(&newerVersion);
  for (Format f : enumFrom(Format::GZip)) {
    Stream z(mkState());
    EXPECT_NO_THROW(z.inflateInit_(f, WindowBits(15)));
  }
  detail::setVersionSource(previous);
}

TEST(FailIfError, TheResultCodeTable) {
  // The stream was never initialised and so carries no message from zlib; the fixed text for each
  // code is what shows up.
  Stream z(mkState());
  EXPECT_NO_THROW(z.failIfError(0));
  EXPECT_NO_THROW(z.failIfError(1));
  struct Case {
    Int32 code;
    const char32_t* text;
  };
  // Codes 0 and 1, success and end of stream, pass, yet the positive 2 is a failure. Codes outside
  // the table, 3 and -7 here, fall back to a text that includes the number.
  for (const Case& c : std::vector<Case>{{-3, U"data error"},
                                         {-2, U"stream error"},
                                         {-4, U"insufficient memory"},
                                         {-5, U"buffer error"},
                                         {-6, U"incompatible zlib version"},
                                         {-1, U"file error"},
                                         {2, U"custom dictionary needed"},
                                         {3, U"unexpected zlib status: 3"},
                                         {-7, U"unexpected zlib status: -7"}}) {
    try {
      z.failIfError(c.code);
      ADD_FAILURE();
    } catch (const IOException& e) {
      EXPECT_EQ(e.ioe_description(), String(U"Codec.Compression.Zlib: ") + c.text);
    }
  }
}

TEST(Inflate, ZlibsMessageReplacesTheFixedText) {
  Stream z(mkState());
  z.inflateInit_(Format::Zlib, WindowBits(15));
  z.pushOutputBuffer(bufferOf(8), 0, 8);
  // A zlib header read as a 16-bit number must be a multiple of 31. Here 0x0102 is 258, which
  // leaves 10, so inflate rejects the stream after two bytes.
  auto junk = ByteString::fromString("\x01\x02\x03");
  withBS(junk, [&](Buffer b, Int n) { z.pushInputBuffer(b, 0, n); });
  Status st = z.inflate(Flush::NoFlush);
  EXPECT_EQ(st.tag, Status::Tag::Error);
  EXPECT_EQ(st.code.tag, ErrorCode::Tag::DataError);
  EXPECT_EQ(st.message, U"incorrect header check");
  // zlib's own message stays with the stream after the failed step, so a later failIfError reports
  // it in place of the general data error.
  EXPECT_THROW_TEXT(z.failIfError(Z_DATA_ERROR), IOException,
                    U"user error (Codec.Compression.Zlib: incorrect header check)");
}

TEST(Inflate, NeedDictCarriesTheExpectedHash) {
  auto dict = ByteString::fromString("a preset dictionary");
  // Compress with the dictionary through zlib itself.
  z_stream c{};
  // The convenience macros are undefined at the top of the file so that the Stream methods can use
  // their names; the underlying function is called directly with the version and structure size
  // the macro would pass.
  ASSERT_EQ(deflateInit_(&c, 6, ZLIB_VERSION, sizeof(z_stream)), Z_OK);
  deflateSetDictionary(&c, dict.data(), static_cast<uInt>(dict.size()));
  unsigned char in[] = "dictionary", out[64];
  c.next_in = in;
  // The array also holds the terminating zero, so the length is given as 10 to leave it out.
  c.avail_in = 10;
  c.next_out = out;
  c.avail_out = sizeof out;
  ASSERT_EQ(::deflate(&c, Z_FINISH), Z_STREAM_END);
  Int n = static_cast<Int>(sizeof out - c.avail_out);
  deflateEnd(&c);

  Stream z(mkState());
  z.inflateInit_(Format::Zlib, WindowBits(15));
  z.pushOutputBuffer(bufferOf(64), 0, 64);
  auto data = ByteString::copy(out, static_cast<std::size_t>(n));
  withBS(data, [&](Buffer b, Int len) { z.pushInputBuffer(b, 0, len); });
  Status st = z.inflate(Flush::NoFlush);
  ASSERT_EQ(st.tag, Status::Tag::Error);
  EXPECT_EQ(st.code.tag, ErrorCode::Tag::NeedDict);
  // The stream header records the dictionary's Adler-32 started from 1, so the hash has to be
  // computed from DictHash(1) and not from zeroDictionaryHash to match.
  EXPECT_EQ(st.code.hash, dictionaryHash(DictHash(1), dict));
  EXPECT_EQ(st.message, U"custom dictionary needed");
  // A wrong dictionary is rejected with a status; the stream stays usable.
  Status wrong = z.inflateSetDictionary(ByteString::fromString("another"));
  EXPECT_EQ(wrong.tag, Status::Tag::Error);
  EXPECT_EQ(wrong.code.tag, ErrorCode::Tag::DataError);
  // After the refusal the right dictionary is still accepted, and the next inflate continues with
  // the input already pushed; nothing is supplied again.
  EXPECT_EQ(z.inflateSetDictionary(dict).tag, Status::Tag::Ok);
  EXPECT_EQ(z.inflate(Flush::NoFlush).tag, Status::Tag::StreamEnd);
  auto [b, o, l] = z.popOutputBuffer();
  EXPECT_EQ(mkBS(b, o, l).toString(), "dictionary");
}

TEST(DeflateSetDictionary, RejectedDictionaryIsAStatus) {
  Stream z(mkState());
  z.deflateInit_(Format::GZip, CompressionLevel(6), Method::Deflated, WindowBits(15), MemoryLevel(8),
                CompressionStrategy::DefaultStrategy);
  // The refusal arrives as a status to inspect, not as an exception, so the caller decides whether
  // to raise it.
  Status st = z.deflateSetDictionary(ByteString::fromString("dict"));
  EXPECT_EQ(st.tag, Status::Tag::Error);  // zlib refuses a dictionary for gzip
  EXPECT_EQ(st.code.tag, ErrorCode::Tag::StreamError);
  EXPECT_NO_THROW(z.failIfError(0));
}

TEST(Deflate, StepsOnAFullBufferAndErrorsKeepTheAccounting) {
  Stream z(mkState());
  z.deflateInit_(Format::Zlib, CompressionLevel(0), Method::Deflated, WindowBits(15), MemoryLevel(8),
                CompressionStrategy::DefaultStrategy);
  // Stored output for the 28 input bytes needs at least 2 + 5 + 28 + 4 = 39 bytes with header,
  // block header and checksum, so 4 bytes fill up at once and the step returns Ok, not StreamEnd.
  Buffer out = bufferOf(4);
  z.pushOutputBuffer(out, 0, 4);
  auto in = ByteString::fromString("some input that does not fit");
  withBS(in, [&](Buffer b, Int n) { z.pushInputBuffer(b, 0, n); });
  EXPECT_EQ(z.deflate(Flush::Finish).tag, Status::Tag::Ok);
  EXPECT_TRUE(z.outputBufferFull());
  EXPECT_EQ(z.outputBufferBytesAvailable(), 4);
  (void)z.popOutputBuffer();
  // Popping took the 4 bytes away but gave no new space, so this step cannot progress. The failed
  // step must leave the count at 0, or a later pop would hand out bytes that were never written.
  Status again = z.deflate(Flush::Finish);  // no room: zlib's buffer error
  EXPECT_EQ(again.code.tag, ErrorCode::Tag::BufferError);
  EXPECT_EQ(z.outputBufferBytesAvailable(), 0);
}

TEST(StreamComputations, SequencingAndRunStream) {
  // A Z value holds a function over the stream, and nothing happens until runStream is called. The
  // same space computation can therefore be run again later and see the stream as it is then.
  Z<Int> space([](Stream& z) { return z.outputBufferSpaceRemaining(); });
  Z<Unit> push([](Stream& z) {
    z.pushOutputBuffer(Buffer(ByteString::allocate(32)), 0, 32);
    return platform::unit;
  });
  // push runs first and its unit result is dropped; the result of space is kept, which is why 32
  // comes out and not the 0 of a fresh stream.
  auto both = thenZ_(push, space);
  auto [n, s] = runStream(both, mkState());
  EXPECT_EQ(n, 32);
  auto [m, s2] =
      runStream(platform::bind(returnZ(Int{2}), [](Int k) { return returnZ(k * 3); }), s);
  EXPECT_EQ(m, 6);
  // Each runStream returns the state to pass to the next one. The state changes hands, but the
  // stream handle inside it stays the same.
  EXPECT_EQ(s2.stream, s.stream);  // the same live stream
  auto [k, s3] = runStream(platform::fmap([](Int x) { return x + 1; }, space), s2);
  // Nothing has been written since the push, so space still gives 32 and the mapped function makes
  // it 33.
  EXPECT_EQ(k, 33);
  auto [v, s4] = runStream(unsafeLiftIO([] { return Int{9}; }), s3);
  EXPECT_EQ(v, 9);
}

}  // namespace

}  // namespace foundry::stream_test
