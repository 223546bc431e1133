// Parses arbitrary text as a DictionaryHash (bare, in parentheses, at both precedences, in
// lists): never a crash, and every parse displays back to a text that parses to the same value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <platform/core/read.hpp>

#include "Codec/Compression/Zlib/Stream.hpp"

namespace foundry {
using codec_compression_zlib_stream::DictionaryHash;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::String text(data, data + size);
  for (int d : {0, 11}) {
    for (const auto& [value, rest] : platform::readsPrec<DictionaryHash>(d, text)) {
      (void)rest;
      if (platform::read<DictionaryHash>(platform::show(value)) != value) std::abort();
    }
  }
  if (auto xs = platform::readMaybe<std::vector<DictionaryHash>>(text)) {
    if (platform::read<std::vector<DictionaryHash>>(platform::show(*xs)) != *xs) std::abort();
  }
  return 0;
}
}  // namespace foundry
