// Decompresses arbitrary bytes in every format, with chosen chunking, buffer size, member flag
// and dictionary, through the lazy `decompress` (consumption capped) and through `decompressIO`.
// Only DecompressError or the stream layer's IOException may escape, and both drivers and every
// chunking must give the same bytes and the same outcome.
//
// One difference comes from zlib: with a window under 15 bits, a distance beyond the window is
// refused only once the bytes it reaches have left the output of the current inflate call, so a
// run fed in small chunks can stop at "invalid distance too far back" where the one-chunk run
// goes on. Then the two outputs must agree as far as the shorter one goes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Codec/Compression/Zlib/Internal.hpp"

namespace foundry {
namespace {

using namespace codec_compression_zlib_internal;

using platform::ByteString;

using platform::Int;

using platform::LazyByteString;

constexpr std::size_t kCap = 1 << 20;  // output bytes looked at
constexpr const char* kTooFar = "invalid distance too far back";

struct Outcome {
  std::string output;
  std::string end;  // "end", "capped", the error's text
  bool operator==(const Outcome&) const = default;
};

std::vector<ByteString> cut(const std::string& data, const std::vector<std::size_t>& sizes) {
  std::vector<ByteString> out;
  std::size_t at = 0, k = 0;
  while (at < data.size()) {
    std::size_t n =
        sizes.empty() ? data.size() : std::max<std::size_t>(1, sizes[k++ % sizes.size()]);
    n = std::min(n, data.size() - at);
    out.push_back(ByteString::copy(data.data() + at, n));
    at += n;
  }
  return out;
}

template <class F>
void guarded(Outcome& o, F body) {
  try {
    body();
  } catch (const DecompressError& e) {
    o.end = platform::utf8(platform::show(e));
  } catch (const platform::IOException& e) {
    o.end = platform::utf8(platform::show(e));
  }
}

Outcome lazy(Format f, const DecompressParams& p, const std::vector<ByteString>& chunks) {
  Outcome o;
  guarded(o, [&] {
    LazyByteString rest = decompress(f, p, LazyByteString::fromChunks(chunks));
    while (auto u = rest.uncons()) {
      o.output += u->first.toString();
      if (o.output.size() >= kCap) {
        o.output.resize(kCap);
        o.end = "capped";
        return;
      }
      rest = u->second;
    }
    o.end = "end";
  });
  return o;
}

Outcome eager(Format f, const DecompressParams& p, const std::vector<ByteString>& chunks) {
  using S = DecompressStream<platform::IOK>;
  Outcome o;
  guarded(o, [&] {
    S s = decompressIO(f, p);
    std::size_t next = 0;
    for (;;) {
      switch (s.tag()) {
        case S::Tag::DecompressInputRequired:
          s = s.decompressSupplyInput()(next < chunks.size() ? chunks[next++] : ByteString())();
          break;
        case S::Tag::DecompressOutputAvailable:
          o.output += s.decompressOutput().toString();
          if (o.output.size() >= kCap) {
            o.output.resize(kCap);
            o.end = "capped";
            return;
          }
          s = s.decompressNext()();
          break;
        case S::Tag::DecompressStreamEnd:
          o.end = "end";
          return;
        case S::Tag::DecompressStreamError:
          o.end = platform::utf8(platform::show(s.decompressStreamError()));
          return;
      }
    }
  });
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  auto format = static_cast<Format>(in.ConsumeIntegralInRange<int>(0, 3));
  DecompressParams p = defaultDecompressParams;
  p.decompressBufferSize = in.ConsumeIntegralInRange<int>(0, 7) == 0
                               ? in.ConsumeIntegralInRange<Int>(-2, 2)
                               : in.ConsumeIntegralInRange<Int>(1, 70000);
  p.decompressAllMembers = in.ConsumeBool();
  p.decompressWindowBits = WindowBits(in.ConsumeIntegralInRange<Int>(9, 15));
  if (in.ConsumeBool())
    p.decompressDictionary = ByteString::fromString(in.ConsumeRandomLengthString(64));
  std::vector<std::size_t> sizes;
  for (int i = in.ConsumeIntegralInRange<int>(0, 4); i > 0; --i)
    sizes.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 300));
  std::string bytes = in.ConsumeRemainingBytesAsString();

  auto pieces = cut(bytes, sizes);
  Outcome a = lazy(format, p, pieces);
  Outcome b = lazy(format, p, cut(bytes, {}));
  Outcome c = eager(format, p, pieces);
  if (!(a == c)) std::abort();
  bool tooFar = p.decompressWindowBits.value < 15 && (a.end.find(kTooFar) != std::string::npos ||
                                                      b.end.find(kTooFar) != std::string::npos);
  if (tooFar) {
    std::size_t n = std::min(a.output.size(), b.output.size());
    if (a.output.compare(0, n, b.output, 0, n) != 0) std::abort();
  } else if (!(a == b)) {
    std::abort();
  }
  return 0;
}
}  // namespace foundry
