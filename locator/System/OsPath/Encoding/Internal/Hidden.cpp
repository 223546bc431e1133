/*
 * Turns path strings into bytes or 16-bit units and back, by two routes. In the codec route,
 * encodeAll and decodeAll drive an encoder or decoder over a whole string; encodeWithTE and
 * decodeWithTE wrap them in pureConversion, while the POSIX functions call them with the
 * file-system encoding and let errors out. The Windows route needs no codec: charsToCWchars and
 * cWcharsToChars work on the units directly, with the same surrogate rules as the utf16le_b steps.
 * The four codec steps share one contract: copy the cursors, advance them by whole characters,
 * then store them back with the reason for stopping.
 */
#include "System/OsPath/Encoding/Internal/Hidden.hpp"

#include <cxxabi.h>

#include <limits>
#include <new>
#include <string>

#include <platform/system/thread.hpp>

namespace foundry {
namespace system_ospath_encoding_internal_hidden {

namespace {
namespace si = system_ospath_data_bytestring_short_internal_hidden;
using platform::Char;
using platform::CodecBuffer;
using platform::CodingProgress;
using platform::finishInput;
using platform::Int;
using platform::String;
using platform::Word16;
using platform::Word8;

const Word8 kQuestion16[] = {'?', 0};

// Writes the low 16 bits of u, low byte first: 0xD83D becomes 3D D8. The caller must have checked
// that two bytes are free at p.
void putUnit(Word8* p, Char u) {
  p[0] = static_cast<Word8>(u & 0xFF);
  p[1] = static_cast<Word8>((u >> 8) & 0xFF);
}

// Runs a pure conversion: its value, or every exception it raises as a failure value, but for
// the ones that must reach the thread (asynchronous exceptions, cancellation).
template <class A, class F>
platform::Either<EncodingException, A> pureConversion(F&& f) {
  // The order of the handlers matters: the last one would also catch a forced unwind, and glibc
  // aborts the process when a thread's cancellation is caught and not rethrown.
  try {
    return platform::Right(f());
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (const platform::SomeAsyncException&) {
    throw;
  } catch (...) {
    // A std::bad_alloc from encodeAll ends here too, as a failure value like a coding error.
    return platform::Left(EncodingError(platform::SomeException::current().displayException(),
                                        std::nullopt));
  }
}

// Closes a codec on every exit.
template <class C>
struct Closing {
  // Held by reference, so the guard has to be declared after the codec it closes; it is then
  // destroyed first.
  C& codec;
  ~Closing() { codec.close(); }
};
}  // namespace

// ---- EncodingException ----------------------------------------------------------------------

void EncodingException::showsPrec(int, String& out) const { out += showEncodingException(*this); }
String EncodingException::displayException() const { return showEncodingException(*this); }

String showEncodingException(const EncodingException& e) {
  if (!e.byte()) return U"Cannot decode input: " + e.description();
  static const char* digits = "0123456789abcdef";
  String s = U"Cannot decode byte '\\x";
  Word8 b = *e.byte();
  // The high digit is left out when it is zero: 0x1F gives "1f", 0x0A gives just "a".
  if (b >= 16) s += static_cast<Char>(digits[b >> 4]);
  s += static_cast<Char>(digits[b & 15]);
  s += U"': ";
  s += e.description();
  return s;
}

platform::SomeException toException(const EncodingException& e) { return platform::SomeException::of(e); }

std::optional<EncodingException> fromException(const platform::SomeException& e) {
  if (const EncodingException* p = e.fromException<EncodingException>()) {
    // An object of a derived class yields nothing, since the copy returned would keep only its
    // EncodingException part.
    if (typeid(*p) == typeid(EncodingException)) return *p;
  }
  return std::nullopt;
}

// ---- UTF-16 units ---------------------------------------------------------------------------

std::vector<Word16> charsToCWchars(std::u32string_view s) {
  std::vector<Word16> out;
  out.reserve(s.size());
  for (Char c : s) {
    if (c < 0x10000) {
      out.push_back(static_cast<Word16>(c));
    } else {
      // The offset above 0x10000 has 20 bits for code points up to 0x10FFFF, ten for each unit.
      // For U+1F600 it is 0xF600, giving 0x3D + 0xD800 = 0xD83D and 0x200 + 0xDC00 = 0xDE00.
      Char d = c - 0x10000;
      out.push_back(static_cast<Word16>((d >> 10) + 0xD800));
      out.push_back(static_cast<Word16>((d & 0x3FF) + 0xDC00));
    }
  }
  return out;
}

String cWcharsToChars(std::span<const Word16> us) {
  String out;
  out.reserve(us.size());
  for (std::size_t k = 0; k < us.size(); ++k) {
    Char u1 = us[k];
    // The bound on k + 1 is tested before the next unit is read, so a high surrogate at the very
    // end falls to the other branch and stands for itself.
    if (u1 >= 0xD800 && u1 <= 0xDBFF && k + 1 < us.size() && us[k + 1] >= 0xDC00 &&
        us[k + 1] <= 0xDFFF) {
      // The constant is 0xD800 * 1024 + 0xDC00 - 0x10000, which removes both surrogate bases and
      // adds the offset back in one step: 0xD83D and 0xDE00 give 0x1F600.
      out.push_back(u1 * 1024 + us[k + 1] - 0x35FDC00);
      ++k;
    } else {
      out.push_back(u1);
    }
  }
  return out;
}

String cWcharsToChars_UCS2(std::span<const Word16> us) { return String(us.begin(), us.end()); }

// ---- The 16-bit codecs ----------------------------------------------------------------------

CodingProgress utf16le_b_encode(CodecBuffer<Char>& in, CodecBuffer<Word8>& out) {
  Int l = in.bufL;
  Int o = out.bufR;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (true) {
    // Tested before the output room, so input that is used up just as the output fills still
    // reports InputUnderflow, not a full buffer.
    if (l == in.bufR) break;
    if (out.size - o < 2) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    Char c = in.raw[l];
    if (c >= 0x10000) {
      // A pair is written whole or not at all. With two or three bytes free, c stays unread and is
      // the first character of the next call.
      if (out.size - o < 4) {
        progress = CodingProgress::OutputUnderflow;
        break;
      }
      putUnit(out.raw + o, ((c - 0x10000) >> 10) + 0xD800);
      putUnit(out.raw + o + 2, ((c - 0x10000) & 0x3FF) + 0xDC00);
      o += 4;
    } else {
      putUnit(out.raw + o, c);
      o += 2;
    }
    ++l;
  }
  // The cursors are stored on every way out of the loop, so what was converted before a stop is
  // kept and the caller can go on from there.
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

CodingProgress utf16le_b_decode(CodecBuffer<Word8>& in, CodecBuffer<Char>& out) {
  Int l = in.bufL;
  Int o = out.bufR;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (true) {
    // Here the output is tested first, so a full buffer reports OutputUnderflow even when no input
    // is left.
    if (o == out.size) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    Int pending = in.bufR - l;
    if (pending < 2) break;  // nothing, or one byte left pending
    const Word8* p = in.raw + l;
    Char u1 = p[0] | (p[1] << 8);
    // With two or three bytes pending no second unit can be seen, and a high surrogate is then
    // written alone.
    if (pending >= 4) {
      Char u2 = p[2] | (p[3] << 8);
      if (u1 >= 0xD800 && u1 <= 0xDBFF && u2 >= 0xDC00 && u2 <= 0xDFFF) {
        out.raw[o++] = u1 * 1024 + u2 - 0x35FDC00;
        l += 4;
        continue;
      }
    }
    out.raw[o++] = u1;
    l += 2;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

CodingProgress ucs2le_encode(CodecBuffer<Char>& in, CodecBuffer<Word8>& out) {
  Int l = in.bufL;
  Int o = out.bufR;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (l != in.bufR) {
    if (out.size - o < 2) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    Char c = in.raw[l];
    // The character is left unread at the front of the input, where the recovery step finds it.
    // Surrogate code points are below the limit and pass as plain units.
    if (c > 0xFFFF) {
      progress = CodingProgress::InvalidSequence;
      break;
    }
    putUnit(out.raw + o, c);
    o += 2;
    ++l;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

CodingProgress ucs2le_decode(CodecBuffer<Word8>& in, CodecBuffer<Char>& out) {
  Int l = in.bufL;
  Int o = out.bufR;
  CodingProgress progress = CodingProgress::InputUnderflow;
  while (true) {
    if (o == out.size) {
      progress = CodingProgress::OutputUnderflow;
      break;
    }
    if (in.bufR - l < 2) break;
    // Surrogates get no special treatment: 3D D8 00 DE gives the two characters 0xD83D and 0xDE00.
    out.raw[o++] = in.raw[l] | (in.raw[l + 1] << 8);
    l += 2;
  }
  out.bufR = o;
  finishInput(in, l);
  return progress;
}

platform::TextEncoding mkUTF16le_b(platform::CodingFailureMode mode) {
  return platform::mkStatelessEncoding(U"UTF-16LE_b", mode, utf16le_b_decode, utf16le_b_encode,
                                       kQuestion16);
}
const platform::TextEncoding& utf16le_b() {
  // Built once, on first use, and never deleted, so the reference stays valid even in destructors
  // that run at program exit.
  static const auto* const e =
      new platform::TextEncoding(mkUTF16le_b(platform::CodingFailureMode::ErrorOnCodingFailure));
  return *e;
}
platform::TextEncoder utf16le_b_EF(platform::CodingFailureMode mode) {
  return mkUTF16le_b(mode).mkTextEncoder();
}
platform::TextDecoder utf16le_b_DF(platform::CodingFailureMode mode) {
  return mkUTF16le_b(mode).mkTextDecoder();
}

platform::TextEncoding mkUcs2le(platform::CodingFailureMode mode) {
  return platform::mkStatelessEncoding(U"UCS-2LE", mode, ucs2le_decode, ucs2le_encode, kQuestion16);
}
const platform::TextEncoding& ucs2le() {
  static const auto* const e =
      new platform::TextEncoding(mkUcs2le(platform::CodingFailureMode::ErrorOnCodingFailure));
  return *e;
}
platform::TextEncoder ucs2le_EF(platform::CodingFailureMode mode) { return mkUcs2le(mode).mkTextEncoder(); }
platform::TextDecoder ucs2le_DF(platform::CodingFailureMode mode) { return mkUcs2le(mode).mkTextDecoder(); }

// ---- Marshalling ----------------------------------------------------------------------------

namespace detail {

Encoded encodeAll(const platform::TextEncoding& e, std::u32string_view s) {
  platform::TextEncoder enc = e.mkTextEncoder();
  Closing<platform::TextEncoder> closing{enc};
  std::any saved = enc.getState();
  // The codec buffer takes a pointer to mutable characters, so the view is copied; each attempt
  // reads this one copy from its start.
  std::vector<Char> input(s.begin(), s.end());
  if (s.size() >= std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
  // The extra byte keeps the buffer from being empty for an empty string. Two plain characters in
  // UTF-16LE_b start with 3 bytes, which hold one unit; the retry with 6 holds both and the length
  // is 4.
  std::size_t size = s.size() + 1;
  bool first = true;
  while (true) {
    // A retry starts from the encoder's state before the first attempt.
    if (!first) enc.setState(saved);
    first = false;
    // Each attempt has a fresh buffer, so the partial output of a failed one is dropped.
    Encoded out{std::vector<Word8>(size), 0};
    CodecBuffer<Char> in{input.data(), static_cast<Int>(input.size()), 0,
                         static_cast<Int>(input.size())};
    CodecBuffer<Word8> ob{out.buffer.data(), static_cast<Int>(size), 0, 0};
    if (platform::fillBuffer(enc, in, ob)) {
      out.length = static_cast<std::size_t>(ob.bufR);
      return out;
    }
    // Doubling a larger size would wrap around to a small buffer.
    if (size > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    size *= 2;
  }
}

String decodeAll(const platform::TextEncoding& e, const Word8* p, std::size_t k) {
  platform::TextDecoder dec = e.mkTextDecoder();
  Closing<platform::TextDecoder> closing{dec};
  // At least one slot, as a buffer of size 0 would count as full from the start.
  std::vector<Char> buf(k == 0 ? 1 : k);
  // The cast only satisfies the buffer type; the decoder steps above read the bytes and do not
  // write them.
  CodecBuffer<Word8> in{const_cast<Word8*>(p), static_cast<Int>(k), 0, static_cast<Int>(k)};
  String result;
  result.reserve(k);
  int idle = 0;
  while (!in.isEmpty()) {
    CodecBuffer<Char> out{buf.data(), static_cast<Int>(buf.size()), 0, 0};
    Int before = in.bufL;
    CodingProgress progress = dec.encode(in, out);
    // Input left over without a full output means an invalid sequence or a cut-off tail, such as
    // the single last byte of an odd count in UTF-16LE_b.
    if (!in.isEmpty() && progress != CodingProgress::OutputUnderflow) dec.recover(in, out);
    // Appended after the recovery, so that characters it adds to the buffer are kept, in order.
    result.append(out.raw, static_cast<std::size_t>(out.bufR));
    // A codec that neither reads nor writes in two passes in a row would never end.
    idle = (out.bufR == 0 && !in.isEmpty() && in.bufL == before) ? idle + 1 : 0;
    // One idle pass is tolerated, the second raises the error. The count is above zero only while
    // input remains, so the byte read here exists.
    if (idle == 2) platform::decodingError(e.textEncodingName, in.raw[in.bufL]);
  }
  return result;
}

}  // namespace detail

platform::Either<EncodingException, platform::ShortByteString> encodeWithTE(
    const platform::TextEncoding& e, std::u32string_view s) {
  return pureConversion<platform::ShortByteString>([&] {
    detail::Encoded enc = detail::encodeAll(e, s);
    // Only the first enc.length bytes are output; the rest of the buffer is spare room.
    return platform::ShortByteString(enc.buffer.data(), enc.length);
  });
}

platform::Either<EncodingException, String> decodeWithTE(const platform::TextEncoding& e,
                                                         const platform::ShortByteString& b) {
  return pureConversion<String>([&] { return detail::decodeAll(e, b.data(), b.size()); });
}

platform::ShortByteString encodeWithBasePosix(std::u32string_view s) {
  // The byte string is built inside the callback because the encoded buffer is gone once
  // withLocatorPosix returns.
  return withLocatorPosix(s, [](CStringLen p) {
    return platform::ShortByteString(p.first, static_cast<std::size_t>(p.second));
  });
}

String peekLocatorPosix(CStringLen p) {
  return detail::decodeAll(*platform::getFileSystemEncoding(),
                           reinterpret_cast<const Word8*>(p.first),
                           static_cast<std::size_t>(p.second < 0 ? 0 : p.second));
}

String decodeWithBasePosix(const platform::ShortByteString& b) {
  // The bytes of a short byte string never move: they are decoded where they are.
  return peekLocatorPosix(CStringLen(reinterpret_cast<const char*>(b.data()), b.length()));
}

platform::ShortByteString encodeWithBaseWindows(std::u32string_view s) {
  // The callback gets the count first, while the pair handed to packCWStringLen has the pointer
  // first.
  return withLocatorWin(s, [](Int n, const Word16* p) {
    return si::packCWStringLen({p, n});
  });
}

String peekLocatorWin(const Word16* p, Int n) {
  // Has to come before the cast below, which would turn a negative count into a huge span.
  if (n <= 0) return String();
  return cWcharsToChars(std::span<const Word16>(p, static_cast<std::size_t>(n)));
}

String decodeWithBaseWindows(const platform::ShortByteString& b) {
  return si::useAsCWStringLen(b, [](si::CWStringLen w) { return peekLocatorWin(w.first, w.second); });
}

}  // namespace system_ospath_encoding_internal_hidden

namespace platform {
namespace {
const TyCon& encodingExceptionCon() {
  static const TyCon* const c = new TyCon(mkTyCon(U"locator", U"System.OsPath.Encoding.Internal.Hidden",
                                                  U"EncodingException", 0, kindRepType()));
  return *c;
}
}  // namespace
SomeTypeRep Typeable<system_ospath_encoding_internal_hidden::EncodingException>::typeRep() {
  return mkTrCon(encodingExceptionCon());
}
TyCon Typeable<system_ospath_encoding_internal_hidden::EncodingException>::dataCon() {
  // The two argument types follow the parameters of EncodingError in order, a list of Char and
  // then a Maybe of Word8; a change to that constructor has to be repeated here.
  KindRep string = KindRepTyConApp(listTyCon(), {KindRepTyConApp(mkTyCon(U"platform", U"Platform.Base",
                                                                         U"Char", 0, kindRepType()),
                                                                 {})});
  KindRep maybeWord8 = KindRepTyConApp(
      mkTyCon(U"platform", U"Platform.Base", U"Maybe", 1, kindRepArrows({kindRepType()}, kindRepType())),
      {KindRepTyConApp(mkTyCon(U"platform", U"Platform.Base", U"Word8", 0, kindRepType()), {})});
  return mkPromotedTyCon(U"locator", U"System.OsPath.Encoding.Internal.Hidden", U"EncodingError", 0,
                         kindRepArrows({string, maybeWord8}, KindRepTyConApp(encodingExceptionCon(), {})));
}
}  // namespace platform
}  // namespace foundry
