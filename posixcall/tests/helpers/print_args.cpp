// A program for the tests of `getArgs`: prints the arguments it was started with, as
// System.Posix.Env.ByteString gives them, one a line in hexadecimal (so that spaces, newlines and
// any byte survive), and exits with 2 when System.Posix.Env.PosixString gives other bytes. It
// never looks at main's own arguments.
#include <cstdio>
#include <cstring>
#include <vector>

#include "System/Posix/Env/ByteString.hpp"
#include "System/Posix/Env/PosixString.hpp"

int main() {
  using namespace foundry;
  std::vector<platform::ByteString> args = system_posix_env_bytestring::getArgs();
  std::vector<system_osstring_internal_types::PosixString> same = system_posix_env_posixstring::getArgs();
  if (same.size() != args.size()) return 2;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const platform::ShortByteString& p = same[k].getPosixString;
    if (p.size() != args[k].size() || (p.size() != 0 && std::memcmp(p.data(), args[k].data(), p.size()) != 0)) {
      return 2;
    }
    for (platform::Word8 b : args[k]) std::printf("%02x", b);
    std::printf("\n");
  }
  return 0;
}
