/*
 * Converts between code points and UTF-8 or UTF-16LE bytes, one buffer pair at a time. A converter
 * runs until the input ends, the output is full or an element is invalid, and reports which. It
 * leaves the offending element at the front of the input, where the matching recover function
 * throws, skips, substitutes or maps it according to the failure mode. An encoding object bundles
 * both directions with that mode and makes a new codec on request; no conversion state is carried
 * between calls.
 */
#include <platform/text/codec.hpp>

#include <cstring>
#include <string>

namespace foundry::platform {

namespace {

// Digits come out lowest first, so each is inserted at the front. The do loop gives zero one digit
// before padding: 0xE9 with minDigits 4 becomes "00e9".
String hexText(Word v, int minDigits) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  while (static_cast<int>(s.size()) < minDigits) s.insert(s.begin(), '0');
  return String(s.begin(), s.end());
}

bool isSurrogate(Char c) { return c >= 0xD800 && c <= 0xDFFF; }

// The question mark as already encoded bytes, one array for each target encoding, since
// recoverEncode copies a substitute verbatim.
const Word8 kQuestion8[] = {'?'};
const Word8 kQuestion16[] = {'?', 0};

// The suffix becomes part of the encoding's name, so it shows up in error messages, and isUtf8 in
// the file-system code relies on the "//" that begins it.
String modeSuffix(CodingFailureMode mode) {
  switch (mode) {
    case CodingFailureMode::ErrorOnCodingFailure:
      return U"";
    case CodingFailureMode::IgnoreCodingFailure:
      return U"//IGNORE";
    case CodingFailureMode::TransliterateCodingFailure:
      return U"//TRANSLIT";
    case CodingFailureMode::RoundtripFailure:
      return U"//ROUNDTRIP";
  }
  FOUNDRY_UNREACHABLE("a coding-failure mode");
}

}  // namespace

void decodingError(std::u32string_view codec, Word8 byte) {
  String d(codec);
  d += U": cannot decode byte 0x";
  d += hexText(byte, 2);
  throw IOException(std::nullopt, IOErrorType::InvalidArgument, U"recoverDecode", std::move(d),
                    std::nullopt, std::nullopt);
}

void encodingError(std::u32string_view codec, Char c) {
  String d(codec);
  d += U": cannot encode character U+";
  String h = hexText(c, 4);
  for (Char& x : h) {
    if (x >= U'a' && x <= U'f') x = x - U'a' + U'A';
  }
  d += h;
  throw IOException(std::nullopt, IOErrorType::InvalidArgument, U"recoverEncode", std::move(d),
                    std::nullopt, std::nullopt);
}

// Handles the one byte at bufL, so the input must not be empty. It either throws, consumes exactly
// that byte, or returns with both buffers untouched when the output is full, so that the call can
// be repeated once there is room.
void recoverDecode(CodingFailureMode mode, std::u32string_view codec, CodecBuffer<Word8>& in,
                   CodecBuffer<Char>& out) {
  Word8 b = in.raw[in.bufL];
  switch (mode) {
    case CodingFailureMode::ErrorOnCodingFailure:
      // This throws, so control does not run on into the next case.
      decodingError(codec, b);
    case CodingFailureMode::IgnoreCodingFailure:
      finishInput(in, in.bufL + 1);
      return;
    case CodingFailureMode::TransliterateCodingFailure:
      if (out.room() < 1) return;
      out.raw[out.bufR++] = 0xFFFD;
      finishInput(in, in.bufL + 1);
      return;
    case CodingFailureMode::RoundtripFailure:
      if (b < 0x80) decodingError(codec, b);
      if (out.room() < 1) return;
      // Bytes 0x80 to 0xFF map to the lone surrogates 0xDC80 to 0xDCFF, which valid UTF-8 cannot
      // decode to; recoverEncode turns them back. Byte 0xFF becomes 0xDCFF.
      out.raw[out.bufR++] = 0xDC00 + b;
      finishInput(in, in.bufL + 1);
      return;
  }
}

// The mirror of recoverDecode for the character at bufL: it throws, consumes that one character,
// or changes nothing for lack of room.
void recoverEncode(CodingFailureMode mode, std::u32string_view codec, CodecBuffer<Char>& in,
                   CodecBuffer<Word8>& out, std::span<const Word8> substitute) {
  Char c = in.raw[in.bufL];
  switch (mode) {
    case CodingFailureMode::ErrorOnCodingFailure:
      encodingError(codec, c);
    case CodingFailureMode::IgnoreCodingFailure:
      finishInput(in, in.bufL + 1);
      return;
    case CodingFailureMode::TransliterateCodingFailure:
      // The substitute is written whole or not at all, so a two-byte UTF-16 unit is not split
      // between buffers.
      if (out.room() < static_cast<Int>(substitute.size())) return;
      std::memcpy(out.raw + out.bufR, substitute.data(), substitute.size());
      out.bufR += static_cast<Int>(substitute.size());
      finishInput(in, in.bufL + 1);
      return;
    case CodingFailureMode::RoundtripFailure:
      // Only the range that recoverDecode produces can be undone; other surrogates and values past
      // 0x10FFFF are errors even in this mode.
      if (c < 0xDC80 || c > 0xDCFF) encodingError(codec, c);
      if (out.room() < 1) return;
      out.raw[out.bufR++] = static_cast<Word8>(c - 0xDC00);
      finishInput(in, in.bufL + 1);
      return;
  }
}

// Works on local indices and publishes them after the loop. As l moves only past complete
// characters, a cut or invalid sequence stays in the input from its first byte.
CodingProgress utf8Decode(CodecBuffer<Word8>& in, CodecBuffer<Char>& out) {
  const Word8* p = in.raw;
  Int l = in.bufL;
  const Int r = in.bufR;
  Char* q = out.raw;
  Int o = out.bufR;
  const Int cap = out.size;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (l < r) {
    if (o == cap) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    Word8 b = p[l];
    if (b < 0x80) {
      // Runs of ASCII, eight bytes at a time while the room allows.
      while (r - l >= 8 && cap - o >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p + l, 8);
        // A set high bit marks a non-ASCII byte somewhere in the eight; the byte loop below then
        // takes the ASCII bytes before it.
        if ((v & 0x8080808080808080ULL) != 0) break;
        for (int k = 0; k < 8; ++k) q[o + k] = p[l + k];
        l += 8;
        o += 8;
      }
      while (l < r && o < cap && p[l] < 0x80) q[o++] = p[l++];
      continue;
    }
    int n;
    Word8 lo = 0x80;
    Word8 hi = 0xBF;
    Char c;
    // Leads 0xC0 and 0xC1 are excluded because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      c = b & 0x0F;
      // The second byte's range is narrowed to reject overlong forms (after E0 and F0), surrogates
      // (after ED) and values above 0x10FFFF (after F4).
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      progress = CodingProgress::InvalidSequence;
      break;
    }
    bool stop = false;
    for (int k = 1; k < n; ++k) {
      if (l + k >= r) {  // a valid start cut at the end of the input: left pending
        progress = CodingProgress::InputUnderflow;
        stop = true;
        break;
      }
      Word8 x = p[l + k];
      if (x < lo || x > hi) {
        progress = CodingProgress::InvalidSequence;
        stop = true;
        break;
      }
      // Only the second byte has a special range, so later ones use the full continuation range.
      lo = 0x80;
      hi = 0xBF;
      // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (x & 0x3F);
    }
    if (stop) break;
    q[o++] = c;
    l += n;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

CodingProgress utf8Encode(CodecBuffer<Char>& in, CodecBuffer<Word8>& out) {
  const Char* p = in.raw;
  Int l = in.bufL;
  const Int r = in.bufR;
  Word8* q = out.raw;
  Int o = out.bufR;
  const Int cap = out.size;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (l < r) {
    Char c = p[l];
    if (c < 0x80) {
      if (o == cap) {
        progress = CodingProgress::OutputUnderflow;
        break;
      }
      q[o++] = static_cast<Word8>(c);
      ++l;
      continue;
    }
    if (isSurrogate(c) || c > 0x10FFFF) {
      progress = CodingProgress::InvalidSequence;
      break;
    }
    int n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // Checked before the first byte is written, so the output does not end in a partial character.
    if (cap - o < n) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    if (n == 2) {
      q[o] = static_cast<Word8>(0xC0 | (c >> 6));
      q[o + 1] = static_cast<Word8>(0x80 | (c & 0x3F));
    } else if (n == 3) {
      q[o] = static_cast<Word8>(0xE0 | (c >> 12));
      q[o + 1] = static_cast<Word8>(0x80 | ((c >> 6) & 0x3F));
      q[o + 2] = static_cast<Word8>(0x80 | (c & 0x3F));
    } else {
      q[o] = static_cast<Word8>(0xF0 | (c >> 18));
      q[o + 1] = static_cast<Word8>(0x80 | ((c >> 12) & 0x3F));
      q[o + 2] = static_cast<Word8>(0x80 | ((c >> 6) & 0x3F));
      q[o + 3] = static_cast<Word8>(0x80 | (c & 0x3F));
    }
    o += n;
    ++l;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

CodingProgress utf16leDecode(CodecBuffer<Word8>& in, CodecBuffer<Char>& out) {
  const Word8* p = in.raw;
  Int l = in.bufL;
  const Int r = in.bufR;
  Int o = out.bufR;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (l < r) {
    if (o == out.size) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    if (r - l < 2) break;  // half a unit: left pending
    Char u1 = p[l] | (p[l + 1] << 8);
    // A low surrogate cannot come first. It is rejected before the pair test, without waiting for
    // more input.
    if (u1 >= 0xDC00 && u1 <= 0xDFFF) {
      progress = CodingProgress::InvalidSequence;
      break;
    }
    if (u1 >= 0xD800 && u1 <= 0xDBFF) {
      if (r - l < 4) break;  // a pair cut at the end: left pending
      Char u2 = p[l + 2] | (p[l + 3] << 8);
      if (u2 < 0xDC00 || u2 > 0xDFFF) {
        progress = CodingProgress::InvalidSequence;
        break;
      }
      // Each half carries ten bits above the 0x10000 base: D83D DE00 gives 0xF400 + 0x200 +
      // 0x10000 = 0x1F600.
      out.raw[o++] = ((u1 - 0xD800) << 10) + (u2 - 0xDC00) + 0x10000;
      l += 4;
      continue;
    }
    out.raw[o++] = u1;
    l += 2;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

CodingProgress utf16leEncode(CodecBuffer<Char>& in, CodecBuffer<Word8>& out) {
  const Char* p = in.raw;
  Int l = in.bufL;
  const Int r = in.bufR;
  Int o = out.bufR;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (l < r) {
    Char c = p[l];
    if (isSurrogate(c) || c > 0x10FFFF) {
      progress = CodingProgress::InvalidSequence;
      break;
    }
    Int need = c >= 0x10000 ? 4 : 2;
    if (out.size - o < need) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    auto put = [&](Char u) {
      out.raw[o++] = static_cast<Word8>(u & 0xFF);
      out.raw[o++] = static_cast<Word8>(u >> 8);
    };
    if (c >= 0x10000) {
      // The inverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
      // lower ten bits 0x200 give DE00.
      put(((c - 0x10000) >> 10) + 0xD800);
      put(((c - 0x10000) & 0x3FF) + 0xDC00);
    } else {
      put(c);
    }
    ++l;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

// The factories copy the name, mode and functions, but substitute is a view, so its storage must
// outlive the encoding and every encoder made from it. The callers here pass static arrays.
TextEncoding mkStatelessEncoding(
    String name, CodingFailureMode mode,
    std::function<CodingProgress(CodecBuffer<Word8>&, CodecBuffer<Char>&)> decode,
    std::function<CodingProgress(CodecBuffer<Char>&, CodecBuffer<Word8>&)> encode,
    std::span<const Word8> substitute) {
  TextEncoding e;
  e.textEncodingName = name;
  e.mkTextDecoder = [name, mode, decode] {
    TextDecoder d;
    // The conversion member is called encode in both directions; in a decoder it holds the decode
    // function.
    d.encode = decode;
    d.recover = [name, mode](CodecBuffer<Word8>& in, CodecBuffer<Char>& out) {
      recoverDecode(mode, name, in, out);
    };
    d.close = [] {};
    // With nothing to remember between calls, the saved state is an empty value and restoring it
    // does nothing.
    d.getState = [] { return std::any(); };
    d.setState = [](const std::any&) {};
    return d;
  };
  e.mkTextEncoder = [name, mode, encode, substitute] {
    TextEncoder c;
    c.encode = encode;
    c.recover = [name, mode, substitute](CodecBuffer<Char>& in, CodecBuffer<Word8>& out) {
      recoverEncode(mode, name, in, out, substitute);
    };
    c.close = [] {};
    c.getState = [] { return std::any(); };
    c.setState = [](const std::any&) {};
    return c;
  };
  return e;
}

TextEncoding mkUTF8(CodingFailureMode mode) {
  return mkStatelessEncoding(U"UTF-8" + modeSuffix(mode), mode, utf8Decode, utf8Encode, kQuestion8);
}
const TextEncoding& utf8Encoding() {
  // Allocated once on first use and not deleted, so the reference stays valid during static
  // destruction.
  static const TextEncoding* const e = new TextEncoding(mkUTF8(CodingFailureMode::ErrorOnCodingFailure));
  return *e;
}
TextEncoding mkUTF16LE(CodingFailureMode mode) {
  return mkStatelessEncoding(U"UTF-16LE" + modeSuffix(mode), mode, utf16leDecode, utf16leEncode,
                             kQuestion16);
}
const TextEncoding& utf16leEncoding() {
  static const TextEncoding* const e =
      new TextEncoding(mkUTF16LE(CodingFailureMode::ErrorOnCodingFailure));
  return *e;
}

}  // namespace foundry::platform
