// The lazy byte strings of the wirecodec benchmarks: walking an encoder's chunks as a writer to a
// file would, and cutting bytes into the 32 KiB chunks a reader would get.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

namespace foundry::bench_chunks {

// Walks the chunks, letting each go once counted; the total length.
inline std::size_t consume(platform::LazyByteString s) {
  std::size_t total = 0;
  while (auto step = s.uncons()) {
    total += step->first.size();
    benchmark::DoNotOptimize(step->first.data());
    s = std::move(step->second);
  }
  return total;
}

// b in chunks of 32 KiB.
inline platform::LazyByteString chunked(const platform::ByteString& b) {
  std::vector<platform::ByteString> cs;
  for (std::size_t i = 0; i < b.size(); i += 32768) cs.push_back(b.drop(i).take(32768));
  return platform::LazyByteString::fromChunks(cs);
}

}  // namespace foundry::bench_chunks
