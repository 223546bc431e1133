// Fuzz target of the type representations' wire form (getSomeTypeRep).
//
// The input: byte 0 the chunk size (1 to 16; 0: one chunk), the rest the data. The data decodes
// alike in one chunk and in the chosen chunks (value, offset, or message), and a decoded
// representation re-encodes to bytes that decode to an equal representation and re-encode
// unchanged. No input raises (an exception is a finding): an out-of-range vector enumeration
// byte is a failure too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Data/Binary.hpp"

namespace foundry {
namespace {

using platform::ByteString;
using platform::Int64;
using platform::SomeTypeRep;

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

struct Outcome {
  int kind = 0;  // 0 failed, 1 done
  Int64 offset = 0;
  platform::String message;
  ByteString reencoded;
  std::optional<SomeTypeRep> value;
};

ByteString bytesOf(const SomeTypeRep& r) {
  return data_binary_put::runPut(data_binary_class::putTypeRep(r)).toStrict();
}

Outcome run(const ByteString& input, std::size_t chunk) {
  Outcome o;
  auto d = data_binary_get::runGetIncremental(data_binary_class::getSomeTypeRep());
  for (std::size_t i = 0; d.isPartial() && i < input.size(); i += chunk) {
    auto next = d.partial().k(input.drop(i).take(chunk));
    d = std::move(next);
  }
  if (d.isPartial()) {
    auto next = d.partial().k(std::nullopt);
    d = std::move(next);
  }
  if (d.isDone()) {
    o.kind = 1;
    o.offset = d.done().offset;
    o.value = d.done().value;
    o.reencoded = bytesOf(d.done().value);
  } else {
    o.offset = d.fail().offset;
    o.message = d.fail().message;
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ByteString input = ByteString::copy(data + 1, size - 1);
  std::size_t chunk = data[0] % 17;
  Outcome whole = run(input, input.length() + 1);
  Outcome cut = run(input, chunk == 0 ? input.length() + 1 : chunk);
  check(whole.kind == cut.kind, "one chunk and the chunks end differently");
  check(whole.message == cut.message, "one chunk and the chunks fail differently");
  check(whole.offset == cut.offset, "one chunk and the chunks end at different offsets");
  if (whole.kind != 1) return 0;
  check(whole.reencoded == cut.reencoded, "one chunk and the chunks decode different values");
  auto again = data_binary::decodeOrFail<SomeTypeRep>(platform::LazyByteString::fromStrict(whole.reencoded));
  check(again.isRight(), "a re-encoded representation does not decode");
  check(platform::sameTypeRep(std::get<2>(again.fromRight()), *whole.value),
        "a re-encoded representation decodes to another");
  check(bytesOf(std::get<2>(again.fromRight())) == whole.reencoded,
        "a re-encoded representation encodes differently");
  return 0;
}
}  // namespace foundry
