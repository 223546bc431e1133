/*
 * Moves character strings through a descriptor, converting between them and locale bytes around
 * the buffer calls fdReadBuf and fdWriteBuf.
 */
#include "System/Posix/IO.hpp"

#include <memory>
#include <string>

#include <platform/system/environment.hpp>

namespace foundry::system_posix_io {

std::pair<platform::String, platform::ByteCount> fdRead(Fd fd, platform::ByteCount n) {
  if (n == 0) return {platform::String(), 0};
  std::unique_ptr<platform::Word8[]> buf(new platform::Word8[n]);
  platform::ByteCount got = fdReadBuf(fd, buf.get(), n);
  // n is not zero here, so a count of zero means the end of the input.
  if (got == 0) posixcall::detail::throwReadEOF();
  return {platform::localeDecode(std::string_view(reinterpret_cast<const char*>(buf.get()), got)),
          got};
}

platform::ByteCount fdWrite(Fd fd, const platform::String& s) {
  std::string bytes = platform::localeEncode(s);
  return fdWriteBuf(fd, reinterpret_cast<const platform::Word8*>(bytes.data()), bytes.size());
}

}  // namespace foundry::system_posix_io
