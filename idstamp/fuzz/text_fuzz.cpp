// Fuzz bytes read as a UUID text by every reader. The first byte chooses the chunking of the lazy
// reader's input (chunk lengths from a small cycle); the rest is the text. Checks: the strict,
// lazy, text (when the bytes are UTF-8) and character-string readers agree; an accepted text is
// written back as itself in lower case; `Read` of UUID agrees with the readers after white space;
// a field record read from the text shows and reads back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <platform/core/chars.hpp>
#include <platform/text/text.hpp>

#include "Data/Idstamp/Internal/detail/core.hpp"
#include "round_trip.hpp"

#define FUZZ_CHECK(cond, text) ::foundry::fuzz::check((cond), #cond, (text))

namespace foundry {
namespace u = data_idstamp_internal;
using platform::ByteString;
using platform::LazyByteString;
using platform::String;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  uint8_t chunking = data[0];
  ByteString bytes = ByteString::copy(data + 1, size - 1);
  String chars;
  for (std::size_t i = 0; i < bytes.size(); ++i) chars += static_cast<char32_t>(bytes[i]);

  auto strict = u::fromASCIIBytes(bytes);
  auto viaString = u::fromString(chars);
  FUZZ_CHECK(viaString == strict, chars);

  // Chunks of the lengths 1 + (chunking >> k) % 8, k cycling, with empty chunks between.
  std::vector<ByteString> chunks;
  std::size_t at = 0;
  for (int k = 0; at < bytes.size(); k = (k + 1) % 8) {
    std::size_t len = chunking == 0 ? bytes.size() : 1 + ((chunking >> k) & 7);
    len = std::min(len, bytes.size() - at);
    chunks.push_back(bytes.take(static_cast<platform::Int>(at + len)).drop(static_cast<platform::Int>(at)));
    chunks.emplace_back();
    at += len;
  }
  FUZZ_CHECK(u::fromLazyASCIIBytes(LazyByteString::fromChunks(chunks)) == strict, chars);

  if (platform::validUtf8Prefix(bytes.data(), bytes.size()) == bytes.size()) {
    FUZZ_CHECK(u::fromText(platform::decodeUtf8(bytes)) == strict, chars);
  }

  if (strict) {
    std::string lower = bytes.toString();
    for (char& c : lower)
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    FUZZ_CHECK(u::toASCIIBytes(*strict).toString() == lower, chars);
    FUZZ_CHECK(u::toString(*strict) == String(lower.begin(), lower.end()), chars);
  }

  // Read skips white space in front, then takes the next 36 characters.
  auto parses = platform::readsPrec<u::UUID>(0, chars);
  std::size_t lead = 0;
  while (lead < chars.size() && platform::isSpace(chars[lead])) ++lead;
  auto direct = u::fromString(std::u32string_view(chars).substr(lead, 36));
  FUZZ_CHECK(parses.size() == (direct ? 1u : 0u), chars);
  if (direct) FUZZ_CHECK(parses[0].first == *direct, chars);

  for (const auto& [r, rest] : platform::readsPrec<u::UnpackedUUID>(0, chars)) {
    String shown = platform::show(r);
    auto again = platform::readMaybe<u::UnpackedUUID>(shown);
    FUZZ_CHECK(again && *again == r, shown);
    FUZZ_CHECK(u::unpack(u::pack(r)) == r, shown);
  }
  return 0;
}
}  // namespace foundry
