// Fuzz bytes decoded as a Scientific in the binary form. The first byte seeds the chunk sizes
// (1 to 16 bytes); the rest is the input. Checks: the chunked decoding has the outcome of the
// decoding at once (the value and what is left, or the message and the unconsumed input); the
// only failure is "not enough bytes"; a decoded value encodes and decodes to the same
// coefficient and exponent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "Data/Binary.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Scientific/Binary.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace ds = data_scientific;
namespace g = data_binary_get;
using platform::ByteString;

namespace {

struct Outcome {
  bool done = false;
  ds::Scientific value;
  std::string message;
  std::string left;  // the failure's unconsumed input, or what follows the value
};

Outcome run(const uint8_t* p, std::size_t n, unsigned seed) {
  auto d = g::runGetIncremental(data_binary_class::get<ds::Scientific>());
  std::size_t i = 0;
  unsigned state = seed;
  while (d.isPartial()) {
    if (i == n) {
      d = g::pushEndOfInput(d);
      break;
    }
    std::size_t k = n - i;
    if (seed != 0) {
      state = state * 1103515245u + 12345u;
      k = std::min<std::size_t>(k, 1 + (state >> 16) % 16);
    }
    d = g::pushChunk(d, ByteString::fromString(std::string(reinterpret_cast<const char*>(p + i), k)));
    i += k;
  }
  Outcome o;
  if (d.isDone()) {
    o.done = true;
    o.value = d.done().value;
    o.left = d.done().input.toString() + std::string(reinterpret_cast<const char*>(p + i), n - i);
  } else {
    o.message = platform::utf8(d.fail().message);
    o.left = d.fail().input.toString();
  }
  return o;
}

bool same(const ds::Scientific& a, const ds::Scientific& b) {
  return a.coefficient() == b.coefficient() && a.base10Exponent() == b.base10Exponent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned seed = data[0] | 1u;
  const uint8_t* p = data + 1;
  std::size_t n = size - 1;
  Outcome once = run(p, n, 0);
  Outcome chunked = run(p, n, seed);
  fuzz::check(once.done == chunked.done, "chunking changes the outcome", platform::String());
  if (!once.done) {
    fuzz::check(once.message == "not enough bytes", "an unexpected failure", platform::String());
    fuzz::check(chunked.message == once.message, "chunking changes the message", platform::String());
    return 0;
  }
  fuzz::check(same(once.value, chunked.value), "chunking changes the value", platform::String());
  fuzz::check(once.left == chunked.left, "chunking changes what is left", platform::String());
  ds::Scientific back = data_binary::decode<ds::Scientific>(data_binary::encode(once.value));
  fuzz::check(same(back, once.value), "the value does not read back", platform::String());
  return 0;
}
}  // namespace foundry
