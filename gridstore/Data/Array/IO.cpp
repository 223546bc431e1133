/*
 * Moves raw bytes between a handle and the front of a byte array. Both directions validate a
 * nonzero count, then pass the data through a pinned buffer of c bytes, so the handle call never
 * works on the array's own storage. A rejected count throws before any allocation or I/O.
 */
#include "Data/Array/IO.hpp"

#include <cstring>

#include <platform/bytes/bytearray.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::data_array_io {
inline namespace safe {

namespace {

[[noreturn]] void bufferSizeError(const platform::Handle& h, const char32_t* location,
                                  platform::Int c) {
  platform::String description = U"illegal buffer size ";
  // Precedence 11 puts parentheses around a negative count but leaves 12 as "12".
  platform::showsPrec(11, c, description);
  throw platform::IOException(h.name(), platform::IOErrorType::InvalidArgument, location,
                              std::move(description), std::nullopt, std::nullopt);
}

// Checks c against the array's element count and its buffer's real byte length.
void checkCount(const platform::Handle& h, const char32_t* location,
                const IOUArray<platform::Int, platform::Word8>& a, platform::Int c) {
  // Rejecting negatives here also protects the later size_t casts, where -1 would become a huge
  // length.
  if (c < 0 || c > a.stArray.count || c > a.stArray.contents.size()) {
    bufferSizeError(h, location, c);
  }
}

}  // namespace

platform::Int hGetArray(const platform::Handle& h,
                        const IOUArray<platform::Int, platform::Word8>& a, platform::Int c) {
  if (c == 0) return 0;
  checkCount(h, U"hGetArray", a, c);
  platform::MutableByteArray staging = platform::newPinnedByteArray(c);
  platform::Int r = platform::hGetBuf(h, staging.data(), c);
  // Copies r bytes, not c: if c is 4096 and r is 10, only elements 0 to 9 change.
  std::memcpy(a.stArray.contents.data(), staging.data(), static_cast<std::size_t>(r));
  return r;
}

void hPutArray(const platform::Handle& h, const IOUArray<platform::Int, platform::Word8>& a,
               platform::Int c) {
  if (c == 0) return;
  checkCount(h, U"hPutArray", a, c);
  platform::MutableByteArray staging = platform::newPinnedByteArray(c);
  std::memcpy(staging.data(), a.stArray.contents.data(), static_cast<std::size_t>(c));
  platform::hPutBuf(h, staging.data(), c);
}

}  // namespace safe
}  // namespace foundry::data_array_io
