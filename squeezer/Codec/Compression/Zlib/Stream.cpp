/*
 * Drives zlib's streaming compression and decompression through a z_stream record that stays at
 * one heap address and is shared by copies of a State. A caller gets a State from mkState, wraps
 * it in a Stream, initialises it for one direction, pushes input and output buffers, then
 * alternates steps with popping what was produced. zlib moves the pointers inside the record while
 * outputOffset and outputLength count the produced bytes beside it, so the two must be kept in
 * agreement. Steps and dictionary calls report a Status, whereas a failed initialisation or reset
 * runs the finalizers and throws. The remaining code checks parameters and converts them to and
 * from text.
 */
#include "Codec/Compression/Zlib/Stream.hpp"

#include <zlib.h>
// zlib's convenience macros would swallow the names of the Stream operations.
#undef inflateInit
#undef deflateInit
#undef inflateInit2
#undef deflateInit2

#include <cstring>
#include <new>

#include <platform/core/read.hpp>

#include "cbits/zlib_end.hpp"

namespace foundry {
namespace codec_compression_zlib_stream {

using platform::ByteString;
using platform::Int;
using platform::Int32;
using platform::String;
using platform::Word32;
using platform::Word64;

namespace {

z_stream* rec(const State& s) { return static_cast<z_stream*>(s.stream->record()); }

// A non-null address for an empty byte string, so that zlib sees bytes (none), not "no buffer".
const Bytef* bytesOf(const ByteString& b) {
  // Static, so the address stays valid after the return. With a null buffer adler32 ignores its
  // starting value and returns 1; with this address and length 0 it returns the starting value
  // unchanged.
  static const Bytef none = 0;
  return b.empty() ? &none : b.data();
}

void rangeError(const char32_t* what, Int lo, Int hi) {
  String msg = what;
  msg += U" must be in the range ";
  platform::showDecimal(lo, msg);
  msg += U"..";
  platform::showDecimal(hi, msg);
  platform::error(std::move(msg));
}

// A function-local static is built on first use, so a call made during another file's start-up
// still finds it initialised.
std::atomic<detail::VersionSource>& versionSource() {
  static std::atomic<detail::VersionSource> source{&::zlibVersion};
  return source;
}

int sameResult(int result) { return result; }

std::atomic<detail::DictionaryResultFilter>& dictionaryResultFilter() {
  static std::atomic<detail::DictionaryResultFilter> filter{&sameResult};
  return filter;
}

// At precedence 11 the value is itself an argument and gets parentheses: level 9 shows as
// "CompressionLevel 9" at 10 and "(CompressionLevel 9)" at 11.
void showWrapper(int d, const char32_t* name, Int n, String& out) {
  platform::showParen(d >= 11, out, [&] {
    out += name;
    out += U' ';
    platform::showsPrec(11, n, out);
  });
}

}  // namespace

// The code field still holds its default, Unexpected, so test the tag before reading the code.
const Status Ok{Status::Tag::Ok};
const Status StreamEnd{Status::Tag::StreamEnd};

// ---- Parameter types --------------------------------------------------------------------------

CompressionLevel compressionLevel(Int n) {
  if (n < 0 || n > 9) rangeError(U"CompressionLevel", 0, 9);
  return CompressionLevel(n);
}

WindowBits windowBits(Int n) {
  if (n < 9 || n > 15) rangeError(U"WindowBits", 9, 15);
  return WindowBits(n);
}

MemoryLevel memoryLevel(Int n) {
  if (n < 1 || n > 9) rangeError(U"MemoryLevel", 1, 9);
  return MemoryLevel(n);
}

namespace detail {

// `last` is the highest valid tag, not the count: toEnum passes 3 for the four formats.
void toEnumError(std::u32string_view type, Int tag, Int last) {
  String msg = U"toEnum{";
  msg += type;
  msg += U"}: tag (";
  platform::showDecimal(tag, msg);
  msg += U") is outside of enumeration's range (0,";
  platform::showDecimal(last, msg);
  msg += U")";
  platform::error(std::move(msg));
}

void succError(std::u32string_view type) {
  String msg = U"succ{";
  msg += type;
  msg += U"}: tried to take `succ' of last tag in enumeration";
  platform::error(std::move(msg));
}

void predError(std::u32string_view type) {
  String msg = U"pred{";
  msg += type;
  msg += U"}: tried to take `pred' of first tag in enumeration";
  platform::error(std::move(msg));
}

// A null source restores zlibVersion, so the stored pointer can be called without a check. The
// previous source is returned so that a caller can put it back.
VersionSource setVersionSource(VersionSource source) noexcept {
  return versionSource().exchange(source ? source : &::zlibVersion);
}

DictionaryResultFilter setDictionaryResultFilter(DictionaryResultFilter filter) noexcept {
  return dictionaryResultFilter().exchange(filter ? filter : &sameResult);
}

}  // namespace detail

// ---- Plain functions --------------------------------------------------------------------------

Int32 fromWindowBits(Format format, WindowBits bits) {
  // Checked again because the WindowBits constructor accepts any number. An unchecked 25 with Zlib
  // would reach zlib as 25, which it takes as gzip with 9 bits.
  if (bits.value < 9 || bits.value > 15) rangeError(U"WindowBits", 9, 15);
  auto b = static_cast<Int32>(bits.value);
  switch (format) {
    case Format::GZip:
      return b + 16;
    case Format::Zlib:
      return b;
    case Format::Raw:
      return -b;
    case Format::GZipOrZlib:
      return b + 32;
  }
  // Reached only if format holds a value outside the enumerators.
  return b;
}

Word32 int2cuint(Int n) {
  if (n < 0 || n > 4294967295LL) {
    String msg = U"int2cuint: cannot cast ";
    platform::showDecimal(n, msg);
    platform::error(std::move(msg));
  }
  return static_cast<Word32>(n);
}

DictionaryHash dictionaryHash(DictionaryHash h, const ByteString& dictionary) {
  // The length is checked before the call because adler32 takes a 32-bit count, and a longer
  // length would be cut silently.
  Word32 n = int2cuint(dictionary.length());
  // For "abc" from hash 0 the low sum runs 97, 195, 294 and the high sum 97, 292, 586, giving 586
  // * 65536 + 294 = 38404390.
  return DictHash(::adler32(static_cast<uLong>(h.value), bytesOf(dictionary), n));
}

// ---- The native stream record -----------------------------------------------------------------

StreamState::StreamState() : record_(::operator new(sizeof(z_stream))) {}

// The finalizers receive the record's address, so they must run before the block is freed.
StreamState::~StreamState() {
  runFinalizers();
  ::operator delete(record_);
}

void StreamState::addFinalizer(Finalizer f) {
  // The relaxed load is only a first guess at the head. When the exchange fails it writes the
  // current head into n->next, which is why the loop body is empty.
  Node* n = new Node{f, finalizers_.load(std::memory_order_relaxed)};
  while (!finalizers_.compare_exchange_weak(n->next, n, std::memory_order_acq_rel)) {
  }
}

void StreamState::runFinalizers() noexcept {
  // Detaching the whole list in one exchange means that two callers cannot both see a node, and a
  // later call finds null and does nothing.
  Node* n = finalizers_.exchange(nullptr, std::memory_order_acq_rel);
  while (n) {
    Node* next = n->next;
    n->f(record_);
    delete n;
    n = next;
  }
}

State mkState() {
  State s;
  s.stream = std::make_shared<StreamState>();
  // The record comes from operator new uninitialised, so these fields must be set before zlib sees
  // it. Null zalloc and zfree select zlib's own allocator. msg matters too: initialisation can
  // return Z_VERSION_ERROR without touching the record, and messageOf then reads msg.
  z_stream* z = rec(s);
  z->msg = nullptr;
  z->zalloc = nullptr;
  z->zfree = nullptr;
  z->opaque = nullptr;
  z->next_in = nullptr;
  z->next_out = nullptr;
  z->avail_in = 0;
  z->avail_out = 0;
  return s;
}

// ---- Buffers ----------------------------------------------------------------------------------

void Stream::pushInputBuffer(Buffer buffer, Int offset, Int length) {
  z_stream* z = rec(s_);
  z->avail_in = static_cast<uInt>(length);
  // zlib keeps only this raw address, so the handle stored below is what keeps the bytes alive.
  // The address is taken before the handle is moved from. The const_cast is there because next_in
  // may be declared non-const; zlib does not write through it.
  z->next_in = const_cast<Bytef*>(buffer.get() + offset);
  s_.inputBuffer = std::move(buffer);
}

bool Stream::inputBufferEmpty() const noexcept { return rec(s_)->avail_in == 0; }

std::tuple<Buffer, Int, Int> Stream::popRemainingInputBuffer() {
  z_stream* z = rec(s_);
  // The offset is recovered from how far zlib moved next_in. After pushing offset 10 and length
  // 100, with 30 bytes read, the result is offset 40 and length 70.
  Int offset = z->next_in - s_.inputBuffer.get();
  Int length = cuint2int(z->avail_in);
  z->avail_in = 0;
  return {s_.inputBuffer, offset, length};
}

// Sets up the rule that next_out equals the buffer's start plus outputOffset plus outputLength,
// which step and popOutputBuffer preserve.
void Stream::pushOutputBuffer(Buffer buffer, Int offset, Int length) {
  z_stream* z = rec(s_);
  z->avail_out = static_cast<uInt>(length);
  z->next_out = const_cast<Bytef*>(buffer.get() + offset);
  s_.outputBuffer = std::move(buffer);
  s_.outputOffset = offset;
  s_.outputLength = 0;
}

std::tuple<Buffer, Int, Int> Stream::popOutputBuffer() {
  // Copied before the fields change. With offset 0 and length 60 the caller gets (0, 60) and the
  // State moves to offset 60, length 0. next_out is untouched, so the next step continues in the
  // same buffer right after those bytes.
  std::tuple<Buffer, Int, Int> out{s_.outputBuffer, s_.outputOffset, s_.outputLength};
  s_.outputOffset += s_.outputLength;
  s_.outputLength = 0;
  return out;
}

Int Stream::outputBufferSpaceRemaining() const noexcept { return cuint2int(rec(s_)->avail_out); }

bool Stream::outputBufferFull() const noexcept { return rec(s_)->avail_out == 0; }

// ---- Ending and failing -----------------------------------------------------------------------

void Stream::finalise() noexcept { s_.stream->runFinalizers(); }

void Stream::fail(const String& message) {
  // Must come before the throw, so that the native stream is ended even if a handle to it outlives
  // the exception.
  finalise();
  throw platform::userError(U"Codec.Compression.Zlib: " + message);
}

// ---- Result codes -----------------------------------------------------------------------------

namespace {

// Null tells messageOf that the code has no entry; Z_OK and Z_STREAM_END have none either.
const char32_t* fixedText(int r) {
  switch (r) {
    case Z_NEED_DICT:
      return U"custom dictionary needed";
    case Z_ERRNO:
      return U"file error";
    case Z_STREAM_ERROR:
      return U"stream error";
    case Z_DATA_ERROR:
      return U"data error";
    case Z_MEM_ERROR:
      return U"insufficient memory";
    case Z_BUF_ERROR:
      return U"buffer error";
    case Z_VERSION_ERROR:
      return U"incompatible zlib version";
    default:
      return nullptr;
  }
}

// The message of a result: zlib's text (each byte one character) when `msg` is set, else the
// table's text; "unexpected zlib status: " and the value for codes outside the table.
String messageOf(const z_stream* z, int r) {
  const char32_t* fixed = fixedText(r);
  // Tested before msg, so an unknown code is reported by its number even if zlib left a text in
  // the record.
  if (!fixed) {
    String msg = U"unexpected zlib status: ";
    platform::showDecimal(r, msg);
    return msg;
  }
  if (z->msg) {
    String msg;
    for (const char* p = z->msg; *p; ++p)
      msg += static_cast<char32_t>(static_cast<unsigned char>(*p));
    return msg;
  }
  return fixed;
}

}  // namespace

Status Stream::statusFromResult(int r) const {
  const z_stream* z = rec(s_);
  switch (r) {
    case Z_OK:
      return Ok;
    case Z_STREAM_END:
      return StreamEnd;
    case Z_NEED_DICT: {
      // With Z_NEED_DICT zlib leaves the Adler-32 of the wanted dictionary in adler; a later call
      // on the record may overwrite it.
      auto h = DictHash(z->adler);
      return Error(NeedDict(h), messageOf(z, r));
    }
    case Z_ERRNO:
      return Error(FileError, messageOf(z, r));
    case Z_STREAM_ERROR:
      return Error(StreamError, messageOf(z, r));
    case Z_DATA_ERROR:
      return Error(DataError, messageOf(z, r));
    case Z_MEM_ERROR:
      return Error(MemoryError, messageOf(z, r));
    case Z_BUF_ERROR:
      return Error(BufferError, messageOf(z, r));
    case Z_VERSION_ERROR:
      return Error(VersionError, messageOf(z, r));
    default:
      return Error(Unexpected, messageOf(z, r));
  }
}

void Stream::failIfError(Int32 result) {
  // Z_NEED_DICT is positive but still counts as a failure here. The message is built as an owned
  // string before fail ends the stream that msg belongs to.
  if (result == Z_OK || result == Z_STREAM_END) return;
  fail(messageOf(rec(s_), result));
}

// ---- zlib steps -------------------------------------------------------------------------------

void Stream::checkFormatSupported(Format format) {
  const char* version = versionSource().load()();
  // Four characters are compared so that the second dot counts: "1.1.4" matches, while "1.10" and
  // "1.2.11" do not.
  if (std::strncmp(version, "1.1.", 4) == 0 &&
      (format == Format::GZip || format == Format::GZipOrZlib)) {
    fail(
        U"version 1.1.x of the zlib C library does not support the 'gzip' format via the "
        U"in-memory api, only the 'raw' and  'zlib' formats.");
  }
}

void Stream::inflateInit_(Format format, WindowBits bits) {
  checkFormatSupported(format);
  Int32 w = fromWindowBits(format, bits);
  // The version text and record size let zlib refuse a library that does not match the header this
  // was compiled with.
  int r = ::inflateInit2_(rec(s_), w, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
  failIfError(r);
  // Attached only after success, since a failed initialisation leaves no zlib state to end.
  s_.stream->addFinalizer(&foundry_squeezer_inflate_end);
}

void Stream::deflateInit_(Format format, CompressionLevel level, Method, WindowBits bits,
                         MemoryLevel memLevel, CompressionStrategy strategy) {
  checkFormatSupported(format);
  // The level and memory structs have unchecked constructors, so their ranges are tested again.
  // These aborts go through platform::error, not fail, and do not run the finalizers first.
  if (level.value < 0 || level.value > 9)
    platform::error(U"CompressLevel must be in the range 0..9");
  Int32 w = fromWindowBits(format, bits);
  if (memLevel.value < 1 || memLevel.value > 9) rangeError(U"MemoryLevel", 1, 9);
  // The strategy is passed by its position, so the order of CompressionStrategy must match zlib's
  // codes.
  int r = ::deflateInit2_(rec(s_), static_cast<int>(level.value), Z_DEFLATED, w,
                          static_cast<int>(memLevel.value), static_cast<int>(strategy),
                          ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
  failIfError(r);
  s_.stream->addFinalizer(&foundry_squeezer_deflate_end);
}

Status Stream::deflateSetDictionary(const ByteString& dictionary) {
  Word32 n = int2cuint(dictionary.length());
  // The leading :: selects zlib's function; the bare name would find this member. The filter sees
  // the raw result before it becomes a Status.
  int r = dictionaryResultFilter().load()(::deflateSetDictionary(rec(s_), bytesOf(dictionary), n));
  return statusFromResult(r);
}

Status Stream::inflateSetDictionary(const ByteString& dictionary) {
  Word32 n = int2cuint(dictionary.length());
  int r = dictionaryResultFilter().load()(::inflateSetDictionary(rec(s_), bytesOf(dictionary), n));
  return statusFromResult(r);
}

namespace {
// Mapped by name because positions differ from zlib's codes: SyncFlush is at position 1, but
// Z_SYNC_FLUSH is 2.
int flushCode(Flush f) {
  switch (f) {
    case Flush::NoFlush:
      return Z_NO_FLUSH;
    case Flush::SyncFlush:
      return Z_SYNC_FLUSH;
    case Flush::FullFlush:
      return Z_FULL_FLUSH;
    case Flush::Finish:
      return Z_FINISH;
    case Flush::Block:
      return Z_BLOCK;
  }
  return Z_NO_FLUSH;
}
}  // namespace

// One deflate or inflate call; the bytes it produced join the output length, whatever it answers.
Status Stream::step(int (*call)(z_streamp, int), Flush flush) {
  z_stream* z = rec(s_);
  Word32 before = z->avail_out;
  int r = call(z, flushCode(flush));
  Word32 after = z->avail_out;
  // The drop in avail_out is the number of bytes written: 100 before and 40 after adds 60.
  // Counting before the result is examined keeps output from a step that ends in an error
  // available to popOutputBuffer.
  s_.outputLength += static_cast<Int>(before) - static_cast<Int>(after);
  return statusFromResult(r);
}

Status Stream::deflate(Flush flush) { return step(&::deflate, flush); }

Status Stream::inflate(Flush flush) { return step(&::inflate, flush); }

// Keeps zlib's allocated state and the attached finalizer, so no new initialisation is needed; the
// buffers and output counters stay as they are.
void Stream::inflateReset() { failIfError(::inflateReset(rec(s_))); }

}  // namespace codec_compression_zlib_stream

// ---- Display and parse ------------------------------------------------------------------------

namespace czs = codec_compression_zlib_stream;

void platform::Show<czs::Format>::showsPrec(int, czs::Format x, String& out) {
  // Indexed by enumerator value, so the names must follow the declaration order of Format.
  static constexpr const char32_t* names[] = {U"GZip", U"Zlib", U"Raw", U"GZipOrZlib"};
  out += names[static_cast<int>(x)];
}

void platform::Show<czs::CompressionLevel>::showsPrec(int d, czs::CompressionLevel x, String& out) {
  czs::showWrapper(d, U"CompressionLevel", x.value, out);
}

void platform::Show<czs::WindowBits>::showsPrec(int d, czs::WindowBits x, String& out) {
  czs::showWrapper(d, U"WindowBits", x.value, out);
}

void platform::Show<czs::MemoryLevel>::showsPrec(int d, czs::MemoryLevel x, String& out) {
  czs::showWrapper(d, U"MemoryLevel", x.value, out);
}

void platform::Show<czs::CompressionStrategy>::showsPrec(int, czs::CompressionStrategy x,
                                                         String& out) {
  static constexpr const char32_t* names[] = {U"DefaultStrategy", U"Filtered", U"HuffmanOnly",
                                              U"RLE", U"Fixed"};
  out += names[static_cast<int>(x)];
}

void platform::Show<czs::DictionaryHash>::showsPrec(int d, czs::DictionaryHash x, String& out) {
  platform::showParen(d >= 11, out, [&] {
    out += U"DictHash ";
    platform::showDecimalUnsigned(x.value, out);
  });
}

platform::ReadPrec<czs::DictionaryHash> platform::Read<czs::DictionaryHash>::readPrec() {
  // The constructor word must stay equal to the one showsPrec writes, or a displayed hash could
  // not be parsed back.
  return platform::parens(platform::readConstructor<czs::DictionaryHash, Word64>(
      U"DictHash", [](Word64 w) { return czs::DictHash(w); }));
}
}  // namespace foundry
