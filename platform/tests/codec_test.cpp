/*
 * Runs the UTF-8 and UTF-16LE codecs over small buffers and checks where they stop, what each
 * failure mode does with bad input, and how the file system encoding is replaced. A single
 * decoding step reports why it stopped and leaves its position in the input buffer; fillBuffer
 * builds on such steps and applies the recovery of the chosen mode. The file system encoding is
 * shared state, so the test that changes it also puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/text/codec.hpp>
#include <platform/text/fsencoding.hpp>

#include "expect_throw.hpp"

namespace foundry::codec_test {

using platform::Char;
using platform::CodecBuffer;
using platform::CodingFailureMode;
using platform::CodingProgress;
using platform::Int;
using platform::Word8;

namespace {
// Decodes all of the bytes with e through output buffers of `room` characters, by the filling
// routine; the characters, or the exception's display.
std::u32string decodeAll(const platform::TextEncoding& e, std::vector<Word8> b, Int room) {
  // One decoder and one input buffer serve the whole loop, so each round goes on from where the
  // last one stopped reading.
  platform::TextDecoder d = e.mkTextDecoder();
  CodecBuffer<Word8> in{b.data(), static_cast<Int>(b.size()), 0, static_cast<Int>(b.size())};
  std::u32string out;
  std::vector<Char> buf(static_cast<std::size_t>(room));
  try {
    while (true) {
      // A fresh view of the same storage with both indexes at 0, so bufR afterwards counts the
      // characters of this round alone.
      CodecBuffer<Char> ob{buf.data(), room, 0, 0};
      bool done = platform::fillBuffer(d, in, ob);
      out.append(buf.data(), static_cast<std::size_t>(ob.bufR));
      // Tested after the append, because the last round may deliver characters too.
      if (done) return out;
    }
  } catch (const platform::IOException& x) {
    // Characters decoded before the failure are dropped; the result is just the error text.
    return U"error: " + x.show();
  }
}
}  // namespace

TEST(Utf8Codec, StepStopsAtTheFirstIllFormedSequence) {
  struct Row {
    std::vector<Word8> in;
    CodingProgress progress;
    Int stop;
  };
  // The first row stops at 0 although all three bytes were read, because an emptied buffer starts
  // again at index 0. A sequence cut short, such as C3 or F0 9F 98, asks for more input, while one
  // that can no longer become valid is rejected at its first byte: C0 AF and E0 80 80 are
  // overlong, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 lies above U+10FFFF.
  for (const Row& r : std::vector<Row>{{{0x61, 0xC3, 0xA9}, CodingProgress::InputUnderflow, 0},
                                       {{0x61, 0xC3}, CodingProgress::InputUnderflow, 1},
                                       {{0x61, 0xC3, 0x28}, CodingProgress::InvalidSequence, 1},
                                       {{0xC0, 0xAF}, CodingProgress::InvalidSequence, 0},
                                       {{0xE0, 0x80, 0x80}, CodingProgress::InvalidSequence, 0},
                                       {{0xED, 0xA0, 0x80}, CodingProgress::InvalidSequence, 0},
                                       {{0xF4, 0x90, 0x80, 0x80}, CodingProgress::InvalidSequence, 0},
                                       {{0xF0, 0x9F, 0x98}, CodingProgress::InputUnderflow, 0},
                                       {{0xFF}, CodingProgress::InvalidSequence, 0}}) {
    std::vector<Word8> b = r.in;
    std::vector<Char> out(8);
    CodecBuffer<Word8> in{b.data(), static_cast<Int>(b.size()), 0, static_cast<Int>(b.size())};
    CodecBuffer<Char> ob{out.data(), 8, 0, 0};
    EXPECT_EQ(platform::utf8Decode(in, ob), r.progress);
    EXPECT_EQ(in.bufL, r.stop);
  }
}

TEST(Utf8Codec, RecoveryModes) {
  // Holds a good byte, a byte that is invalid anywhere, and a lead byte cut off by the end of
  // input. The strict mode stops at FF, and the others treat both bytes as bad. Round trip maps a
  // bad byte to 0xDC00 plus its value, so FF becomes U+DCFF.
  std::vector<Word8> bad{0x61, 0xFF, 0xC3};
  EXPECT_EQ(decodeAll(platform::utf8Encoding(), bad, 1),
            U"error: recoverDecode: invalid argument (UTF-8: cannot decode byte 0xff)");
  EXPECT_EQ(decodeAll(platform::mkUTF8(CodingFailureMode::IgnoreCodingFailure), bad, 1), U"a");
  EXPECT_EQ(decodeAll(platform::mkUTF8(CodingFailureMode::TransliterateCodingFailure), bad, 1),
            U"a\uFFFD\uFFFD");
  EXPECT_EQ(decodeAll(platform::mkUTF8(CodingFailureMode::RoundtripFailure), bad, 1), U"a\xDCFF\xDCC3");
  // Output buffers of any size give the same characters.
  std::vector<Word8> text{0x61, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,
                          0x68, 0x69, 0x6A};
  // The sixteen bytes make twelve characters, so a room of 1 splits the output after every one of
  // them.
  for (Int room : {1, 2, 3, 7, 64}) {
    EXPECT_EQ(decodeAll(platform::utf8Encoding(), text, room), U"a\u00e9\U0001F600bcdefghij");
  }
}

TEST(Utf16leCodec, PairsAndLoneSurrogates) {
  // The little-endian pairs are D83D and DE00, which combine as 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600.
  EXPECT_EQ(decodeAll(platform::utf16leEncoding(), {0x3D, 0xD8, 0x00, 0xDE}, 4), U"\U0001F600");
  // These bytes form DC00, a low surrogate with no high one before it; the message names the first
  // byte of the unit.
  EXPECT_EQ(decodeAll(platform::utf16leEncoding(), {0x00, 0xDC}, 4),
            U"error: recoverDecode: invalid argument (UTF-16LE: cannot decode byte 0x00)");
  EXPECT_EQ(decodeAll(platform::utf16leEncoding(), {0x41}, 4),
            U"error: recoverDecode: invalid argument (UTF-16LE: cannot decode byte 0x41)");
  std::u32string s = U"\xD800";
  std::vector<Word8> out(4);
  CodecBuffer<Char> in{s.data(), 1, 0, 1};
  CodecBuffer<Word8> ob{out.data(), 4, 0, 0};
  platform::TextEncoder enc = platform::utf16leEncoding().mkTextEncoder();
  EXPECT_THROW_TEXT(platform::fillBuffer(enc, in, ob), platform::IOException,
                    U"recoverEncode: invalid argument (UTF-16LE: cannot encode character U+D800)");
}

TEST(FileSystemEncoding, DefaultsToUtf8WithRoundTripAndIsReplacedAtomically) {
  auto first = platform::getFileSystemEncoding();
  EXPECT_EQ(first->textEncodingName, U"UTF-8//ROUNDTRIP");
  platform::setFileSystemEncoding(platform::utf16leEncoding());
  EXPECT_EQ(platform::getFileSystemEncoding()->textEncodingName, U"UTF-16LE");
  EXPECT_EQ(first->textEncodingName, U"UTF-8//ROUNDTRIP");  // a snapshot stays as it was
  // EXPECT checks do not leave the test when they fail, so this restore is still reached and later
  // tests see the encoding they expect.
  platform::setFileSystemEncoding(*first);
}

}  // namespace foundry::codec_test
