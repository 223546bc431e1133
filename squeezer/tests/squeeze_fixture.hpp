// Shared helpers of the squeezer tests: sample data, chunkings and drivers that record what an
// incremental stream does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "Codec/Compression/Zlib/Internal.hpp"

namespace foundry::squeeze_test {

using namespace codec_compression_zlib_internal;
using platform::ByteString;
using platform::Int;
using platform::LazyByteString;

// n bytes of words and numbers from a fixed seed: compressible, not trivially.
inline std::string sampleText(std::size_t n, std::uint32_t seed = 1) {
  static const char* words[] = {"stream ", "buffer ", "deflate ", "window ", "member ",
                                "chunk ",  "header ", "zlib ",    "gzip ",   "\n"};
  std::string s;
  s.reserve(n + 16);
  std::uint32_t x = seed;
  while (s.size() < n) {
    x = x * 1664525u + 1013904223u;
    if ((x >> 28) < 3) {
      s += std::to_string(x % 100000);
      s += ' ';
    } else {
      s += words[(x >> 16) % 10];
    }
  }
  s.resize(n);
  return s;
}

// The bytes cut into chunks of the given size (the last may be shorter).
inline LazyByteString chunked(const std::string& s, std::size_t size) {
  std::vector<ByteString> cs;
  for (std::size_t i = 0; i < s.size(); i += size)
    cs.push_back(ByteString::fromString(std::string_view(s).substr(i, size)));
  return LazyByteString::fromChunks(cs);
}

inline std::string str(const LazyByteString& l) { return l.toStrict().toString(); }

inline std::vector<Int> chunkSizes(const LazyByteString& l) {
  std::vector<Int> out;
  for (const ByteString& c : l.chunks()) out.push_back(c.length());
  return out;
}

// What an incremental decompression did with the chunks it was given (then empty chunks).
struct Trace {
  std::vector<Int> outputs;  // the length of each chunk handed out
  std::string output;
  Int requests = 0;  // input requests answered
  std::optional<std::string> unconsumed;
  std::optional<DecompressError> error;
};

template <class K>
Trace runDecompress(DecompressStream<K> s, const std::vector<std::string>& chunks) {
  using S = DecompressStream<K>;
  Trace t;
  std::size_t next = 0;
  auto force = [](const typename S::Step& step) -> S {
    if constexpr (std::is_same_v<K, LazySTK>) {
      return step.force();
    } else {
      return step();
    }
  };
  for (;;) {
    switch (s.tag()) {
      case S::Tag::DecompressInputRequired: {
        ++t.requests;
        ByteString c = next < chunks.size() ? ByteString::fromString(chunks[next++]) : ByteString();
        if (t.requests > 100000) return t;
        s = force(s.decompressSupplyInput()(c));
        break;
      }
      case S::Tag::DecompressOutputAvailable:
        t.outputs.push_back(s.decompressOutput().length());
        t.output += s.decompressOutput().toString();
        s = force(s.decompressNext());
        break;
      case S::Tag::DecompressStreamEnd:
        t.unconsumed = s.decompressUnconsumedInput().toString();
        return t;
      case S::Tag::DecompressStreamError:
        t.error = s.decompressStreamError();
        return t;
    }
  }
}

inline std::string gz(const std::string& s) {
  return str(compress(Format::GZip, defaultCompressParams, LazyByteString::fromString(s)));
}

}  // namespace foundry::squeeze_test
