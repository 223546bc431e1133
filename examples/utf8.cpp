// UTF-8 in the small: decode malformed bytes, count characters, cut by characters, and split a
// lazy byte string's lines as its chunks arrive.
#include <cstdio>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/list.hpp>
#include <platform/core/show.hpp>

#include "Codec/Binary/Unibytes.hpp"
#include "Data/ByteString/Lazy/UTF8.hpp"
#include "Data/ByteString/UTF8.hpp"

namespace foundry {
namespace bsu = data_bytestring_utf8;
namespace lu = data_bytestring_lazy_utf8;
using platform::ByteString;
using platform::LazyByteString;
using platform::String;
}  // namespace foundry

int main() {
  using namespace foundry;
  // Bytes with a valid "é", an overlong form (C0 80), a surrogate (ED A0 80) and a cut-off euro
  // sign (E2 82): every malformed sequence reads as U+FFFD.
  ByteString bytes = ByteString::pack(
      {0x63, 0x61, 0x66, 0xC3, 0xA9, 0x20, 0xC0, 0x80, 0x20, 0xED, 0xA0, 0x80, 0x20, 0xE2, 0x82});
  String text = platform::collect<String>(bsu::toString(bytes));
  platform::putStrLn(U"decoded:     " + platform::show(text));
  platform::putStrLn(U"the list rules read C0 80 as one character: " +
                     platform::show(platform::collect<String>(
                         codec_binary_unibytes::decode(std::vector<platform::Word8>{0xC0, 0x80}))));

  std::printf("bytes: %zu, characters: %lld\n", bytes.size(),
              static_cast<long long>(bsu::length(bytes)));

  auto [front, back] = bsu::splitAt(4, bytes);
  platform::putStrLn(U"first 4:     " +
                     platform::show(platform::collect<String>(bsu::toString(front))) + U" (" +
                     platform::show(static_cast<platform::Int>(front.size())) +
                     U" bytes, a view: " + (front.sameStorage(bytes) ? U"yes" : U"no") + U")");
  platform::putStrLn(U"the rest:    " +
                     platform::show(platform::collect<String>(bsu::toString(back))));

  // A lazy byte string whose chunks break a line and a character ("€" is E2 82 AC) apart.
  LazyByteString lazy = LazyByteString::fromChunks({ByteString::fromString("one \xE2\x82"),
                                                    ByteString::fromString("\xAC\ntwo\nthr"),
                                                    ByteString::fromString("ee\n")});
  int n = 0;
  for (const LazyByteString& line : lu::lines(lazy)) {
    std::printf("line %d: ", ++n);
    platform::putStrLn(platform::show(platform::collect<String>(lu::toString(line))) + U", " +
                       platform::show(lu::length(line)) + U" characters in " +
                       platform::show(static_cast<platform::Int>(line.toChunks().size())) +
                       U" chunk(s)");
  }
}
