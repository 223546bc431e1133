// Arbitrary bytes through every decoder (strict UTF-8 and UTF-16LE, "UTF-16LE_b", "UCS-2LE", the
// file-system encoding) with output buffers of a fuzz-chosen room: the characters are those of
// the whole-buffer decoding, a failure is a failure there too, and a success encodes back to the
// same bytes.
//
// Input: one byte choosing the decoder, one choosing the room (1 to 64 characters), the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/text/codec.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/OsPath/Encoding/Internal.hpp"
#include "fuzz_check.hpp"

namespace foundry {
namespace e = system_ospath_encoding_internal;
using platform::Char;
using platform::CodecBuffer;
using platform::Int;
using platform::Word8;

namespace {
// Decodes through buffers of `room` characters by the filling routine; nothing on a coding error.
std::optional<platform::String> decodeChunked(const platform::TextEncoding& enc, std::vector<Word8> b,
                                              Int room) {
  platform::TextDecoder d = enc.mkTextDecoder();
  CodecBuffer<Word8> in{b.data(), static_cast<Int>(b.size()), 0, static_cast<Int>(b.size())};
  std::vector<Char> buf(static_cast<std::size_t>(room));
  platform::String out;
  try {
    while (true) {
      CodecBuffer<Char> ob{buf.data(), room, 0, 0};
      bool done = platform::fillBuffer(d, in, ob);
      FUZZ_CHECK(ob.bufR >= 0 && ob.bufR <= room);
      out.append(buf.data(), static_cast<std::size_t>(ob.bufR));
      if (done) break;
      FUZZ_CHECK(ob.bufR > 0);  // a full output made progress
    }
  } catch (const platform::IOException& x) {
    FUZZ_CHECK(x.ioe_type() == platform::IOErrorType::InvalidArgument);
    d.close();
    return std::nullopt;
  }
  d.close();
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const platform::TextEncoding fs = *platform::getFileSystemEncoding();
  const platform::TextEncoding* encodings[] = {&platform::utf8Encoding(), &platform::utf16leEncoding(),
                                               &e::utf16le_b(), &e::ucs2le(), &fs};
  const platform::TextEncoding& enc = *encodings[data[0] % 5];
  Int room = 1 + data[1] % 64;
  std::vector<Word8> bytes(data + 2, data + size);
  platform::ShortByteString s(bytes.data(), bytes.size());

  auto whole = e::decodeWithTE(enc, s);
  auto chunked = decodeChunked(enc, bytes, room);
  FUZZ_CHECK(whole.isRight() == chunked.has_value());
  if (!chunked) return 0;
  FUZZ_CHECK(whole.fromRight() == *chunked);
  auto back = e::encodeWithTE(enc, *chunked);
  FUZZ_CHECK(back.isRight());
  FUZZ_CHECK(back.fromRight() == s);
  return 0;
}
}  // namespace foundry
