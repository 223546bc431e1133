// A short tour: encode a small record, then decode it back incrementally from 3-byte chunks, as a
// reader of a socket or a pipe would, and print what happened at each step.
#include <cstdio>
#include <string>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"

namespace foundry {
namespace g = data_binary_get;
namespace p = data_binary_put;
using platform::ByteString;
using platform::String;
using platform::Word16;
using platform::Word32;

namespace {

struct Reading {
  Word32 sensor;
  double value;
  String unit;
};

// The wire form: sensor id (4 bytes big-endian), value (8 bytes IEEE big-endian), then the unit
// as a 2-byte length and its UTF-8 bytes.
p::Put putReading(const Reading& r) {
  std::string unit = platform::utf8(r.unit);
  return platform::mconcat(std::vector<p::Put>{p::putWord32be(r.sensor), p::putDoublebe(r.value),
                                               p::putWord16be(static_cast<Word16>(unit.size())),
                                               p::putByteString(ByteString::fromString(unit))});
}

g::Get<Reading> getReading() {
  return g::bindG(g::getWord32be(), [](Word32 sensor) {
    return g::bindG(g::getDoublebe(), [sensor](double value) {
      return g::bindG(g::getWord16be(), [sensor, value](Word16 n) {
        return g::fmapG(
            [sensor, value](ByteString unit) {
              return Reading{sensor, value, platform::fromUtf8(unit.view())};
            },
            g::getByteString(n));
      });
    });
  });
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::vector<Reading> readings{{7, 21.5, U"\u00b0C"}, {9, -3.25, U"kPa"}};
  std::vector<p::Put> puts;
  for (const auto& r : readings) puts.push_back(putReading(r));
  ByteString wire = p::runPut(platform::mconcat(puts)).toStrict();
  std::printf("encoded %zu readings into %zu bytes\n", readings.size(), wire.size());

  auto decoder = g::runGetIncremental(platform::many(getReading()));
  std::size_t fed = 0;
  for (std::size_t i = 0; i < wire.size() && decoder.isPartial(); i += 3, ++fed) {
    decoder = g::pushChunk(decoder, wire.drop(static_cast<platform::Int>(i)).take(3));
  }
  std::printf("fed %zu chunks of at most 3 bytes; the decoder still waits: %s\n", fed,
              decoder.isPartial() ? "yes" : "no");
  decoder = g::pushEndOfInput(decoder);
  if (!decoder.isDone()) {
    std::printf("decoding failed: %s\n", platform::utf8(decoder.fail().message).c_str());
    return 1;
  }
  std::printf("decoded %zu readings, %lld bytes consumed:\n", decoder.done().value.size(),
              static_cast<long long>(decoder.done().offset));
  for (const auto& r : decoder.done().value) {
    std::printf("  sensor %u: %s %s\n", r.sensor, platform::utf8(platform::show(r.value)).c_str(),
                platform::utf8(r.unit).c_str());
  }

  auto truncated =
      g::runGetOrFail(getReading(), platform::LazyByteString::fromStrict(wire.take(10)));
  const auto& [rest, offset, message] = truncated.fromLeft();
  std::printf("a truncated reading fails at offset %lld: %s\n", static_cast<long long>(offset),
              platform::utf8(message).c_str());
  return 0;
}
