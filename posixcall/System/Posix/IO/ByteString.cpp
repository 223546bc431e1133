/*
 * Moves byte strings through a descriptor without an intermediate copy, reading straight into the
 * storage the result will own.
 */
#include "System/Posix/IO/ByteString.hpp"

#include <limits>
#include <memory>

#include <platform/bytes/bytearray.hpp>

namespace foundry::system_posix_io_bytestring {

platform::ByteString fdRead(Fd fd, platform::ByteCount n) {
  if (n == 0) return {};
  // Checked before allocating, so an oversized count never reaches allocate.
  if (n > static_cast<platform::ByteCount>(std::numeric_limits<platform::Int64>::max())) {
    platform::negativeSizeError(U"fdRead");
  }
  std::shared_ptr<platform::Word8> storage = platform::ByteString::allocate(n);
  platform::ByteCount got = fdReadBuf(fd, storage.get(), n);
  if (got == 0) posixcall::detail::throwReadEOF();
  // Taken before storage is moved from, which leaves it null.
  const platform::Word8* p = storage.get();
  return platform::ByteString(std::shared_ptr<const platform::Word8>(std::move(storage)), p, got);
}

platform::ByteCount fdWrite(Fd fd, const platform::ByteString& s) {
  return fdWriteBuf(fd, s.data(), s.size());
}

}  // namespace foundry::system_posix_io_bytestring
