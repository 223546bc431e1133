// platform/text/codec.hpp
//
// The buffer-based text codecs: a `TextEncoding` is a name with the actions that make its
// decoder (bytes to characters) and its encoder (characters to bytes). A codec works on
// `CodecBuffer`s, regions of raw arrays with a capacity and two positions: L, the first pending
// element, and R, the end of what was written. Its step converts what it can and says why it
// stopped (`CodingProgress`): the input is used up (an input left at L == R is reset to 0, 0), the
// output is full, or the input at L is invalid. Its recovery handles the element at L by the
// codec's `CodingFailureMode`: raise, skip, substitute, or escape for round trip (a byte b of
// 0x80 and above decodes to the character U+DC00 + b, which encodes back to b).
//
//   namespace platform = foundry::platform;
//   platform::TextEncoding e = platform::utf8Encoding();   // strict: raise on a coding failure
//   platform::TextDecoder d = e.mkTextDecoder();
//   platform::Word8 in[] = {0xC3, 0xA9};
//   platform::Char out[4];
//   platform::CodecBuffer<platform::Word8> ib{in, 2, 0, 2};
//   platform::CodecBuffer<platform::Char> ob{out, 4, 0, 0};
//   d.encode(ib, ob);                // InputUnderflow; out[0] == U'\u00e9', ob.bufR == 1
//   d.close();
//
// Coding errors are `IOException`s of kind invalid argument, location "recoverDecode" or
// "recoverEncode", naming the codec and the unit ("UTF-8: cannot decode byte 0xc3", "UTF-16LE:
// cannot encode character U+D800"). The strict UTF-8 and UTF-16LE codecs follow the Unicode
// standard's well-formedness rules: no surrogate code points, nothing above U+10FFFF, no overlong
// UTF-8. The codecs here keep no state; a codec is used by one thread at a time, and a
// `TextEncoding` may be shared and used from any thread.
#pragma once

#include <any>
#include <functional>
#include <span>
#include <string_view>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>

namespace foundry::platform {

// Why a step stopped.
enum class CodingProgress {
  InputUnderflow,   // the input is used up, or ends in an incomplete sequence left pending
  OutputUnderflow,  // the output has no room for the next element
  InvalidSequence,  // the input at L cannot be converted
};

// What a codec's recovery does with an element it cannot convert.
enum class CodingFailureMode {
  ErrorOnCodingFailure,        // raise the coding error
  IgnoreCodingFailure,         // skip it
  TransliterateCodingFailure,  // write a substitute (U+FFFD when decoding, "?" when encoding)
  RoundtripFailure,            // escape a byte as U+DC80 to U+DCFF, and encode those back
};

// A region of a raw array of `size` elements; elements [bufL, bufR) are pending (input) or
// written (output), [bufR, size) is free room.
template <class E>
struct CodecBuffer {
  E* raw;
  Int size;
  Int bufL;
  Int bufR;
  [[nodiscard]] bool isEmpty() const noexcept { return bufL == bufR; }
  [[nodiscard]] Int pending() const noexcept { return bufR - bufL; }
  [[nodiscard]] Int room() const noexcept { return size - bufR; }
};

// Marks the input consumed up to l: a buffer read to its end is emptied back to 0 (all its room
// free again), any other moves its L to l.
template <class E>
void finishInput(CodecBuffer<E>& in, Int l) noexcept {
  if (l == in.bufR) {
    in.bufL = 0;
    in.bufR = 0;
  } else {
    in.bufL = l;
  }
}

// A decoder (From bytes, To characters) or an encoder (the reverse): the step, the recovery of
// the element at the input's L, the close action, and the saved state.
template <class From, class To>
struct BufferCodec {
  std::function<CodingProgress(CodecBuffer<From>&, CodecBuffer<To>&)> encode;
  std::function<void(CodecBuffer<From>&, CodecBuffer<To>&)> recover;
  std::function<void()> close;
  std::function<std::any()> getState;
  std::function<void(const std::any&)> setState;
};
using TextDecoder = BufferCodec<Word8, Char>;
using TextEncoder = BufferCodec<Char, Word8>;

// A named text encoding with the makers of its decoder and encoder.
struct TextEncoding {
  String textEncodingName;
  std::function<TextDecoder()> mkTextDecoder;
  std::function<TextEncoder()> mkTextEncoder;
};

// The platform's recoveries. Decoding: raise (the error names the codec and the byte at L),
// skip the byte, write U+FFFD and skip it, or write U+DC00 + b for a byte b of 0x80 and above
// (a lower byte raises). Encoding: raise (naming the character at L), skip it, write
// `substitute` (the codec's own "?") and skip it, or write the byte c - 0xDC00 for c in U+DC80 to
// U+DCFF (any other character raises). A recovery that needs room and finds none changes nothing.
void recoverDecode(CodingFailureMode mode, std::u32string_view codec, CodecBuffer<Word8>& in,
                   CodecBuffer<Char>& out);
void recoverEncode(CodingFailureMode mode, std::u32string_view codec, CodecBuffer<Char>& in,
                   CodecBuffer<Word8>& out, std::span<const Word8> substitute);
// The coding errors.
[[noreturn]] void decodingError(std::u32string_view codec, Word8 byte);
[[noreturn]] void encodingError(std::u32string_view codec, Char c);

// The filling routine: runs the codec's step over the input into the output, calling its
// recovery (which may raise) whenever the step stops with input still pending for a reason other
// than a full output. True once the whole input is used, false when the output is full.
template <class From, class To>
bool fillBuffer(BufferCodec<From, To>& codec, CodecBuffer<From>& in, CodecBuffer<To>& out) {
  while (!in.isEmpty()) {
    CodingProgress p = codec.encode(in, out);
    if (in.isEmpty()) return true;
    if (p == CodingProgress::OutputUnderflow) return false;
    Int l = in.bufL;
    Int r = out.bufR;
    codec.recover(in, out);
    if (in.bufL == l && out.bufR == r) return false;  // no room to recover in
  }
  return true;
}

// The strict UTF-8 codec, and the one recovering in the given mode (named "UTF-8", with
// "//IGNORE", "//TRANSLIT" or "//ROUNDTRIP" for the other modes).
[[nodiscard]] TextEncoding mkUTF8(CodingFailureMode mode);
[[nodiscard]] const TextEncoding& utf8Encoding();
// The strict UTF-16 little-endian codec ("UTF-16LE"), and the one recovering in the given mode.
[[nodiscard]] TextEncoding mkUTF16LE(CodingFailureMode mode);
[[nodiscard]] const TextEncoding& utf16leEncoding();

// The steps of the two codecs, for codecs built from them.
CodingProgress utf8Decode(CodecBuffer<Word8>& in, CodecBuffer<Char>& out);
CodingProgress utf8Encode(CodecBuffer<Char>& in, CodecBuffer<Word8>& out);
CodingProgress utf16leDecode(CodecBuffer<Word8>& in, CodecBuffer<Char>& out);
CodingProgress utf16leEncode(CodecBuffer<Char>& in, CodecBuffer<Word8>& out);

// A codec of no state from its two steps and its recovery mode.
[[nodiscard]] TextEncoding mkStatelessEncoding(
    String name, CodingFailureMode mode,
    std::function<CodingProgress(CodecBuffer<Word8>&, CodecBuffer<Char>&)> decode,
    std::function<CodingProgress(CodecBuffer<Char>&, CodecBuffer<Word8>&)> encode,
    std::span<const Word8> substitute);

}  // namespace foundry::platform
