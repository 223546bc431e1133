// UUIDs: an OS-seeded generator makes three random version-4 UUIDs; the last one is parsed back
// from its text, and its bytes, fields, version nibble and hash are printed.
#include <cstdio>
#include <ranges>

#include <platform/control/random_io.hpp>
#include <platform/numeric/hashable.hpp>
#include <platform/numeric/random.hpp>

#include "Data/Idstamp.hpp"

namespace foundry {
namespace id = data_idstamp;
}  // namespace foundry

int main() {
  using namespace foundry;
  // Pure generation: each draw hands back the generator to continue from.
  platform::StdGen g = platform::initStdGen();
  id::UUID last;
  for (const id::UUID& x : platform::randoms<id::UUID>(g) | std::views::take(3)) {
    std::printf("random: %s\n", id::toASCIIBytes(x).toString().c_str());
    last = x;
  }

  // Its text read back gives the same value.
  std::optional<id::UUID> back = id::fromASCIIBytes(id::toASCIIBytes(last));
  std::printf("parsed back equal: %s\n", back == last ? "yes" : "no");

  std::printf("bytes:");
  for (platform::Word8 b : id::toList(*back)) std::printf(" %02x", b);
  std::printf("\nfields: %s\n", platform::utf8(platform::show(id::unpack(*back))).c_str());
  std::printf("version nibble: %d\n", static_cast<int>((back->high() >> 12) & 0xF));
  std::printf("hash: %016llx\n", static_cast<unsigned long long>(platform::hash(*back)));

  // The same in I/O, through a mutable generator handle.
  auto handle = platform::newIOGenM(platform::initStdGen());
  id::UUID fromIO = platform::uniformM<id::UUID>(handle)();
  std::printf("from the I/O handle: %s\n", platform::utf8(id::toString(fromIO)).c_str());
  return 0;
}
