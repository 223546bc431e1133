// Compression and decompression of 64 MiB of generated mixed text at levels 1, 6 and 9, fed in
// 1 MiB and in 1 KiB chunks, against a plain zlib deflate or inflate loop over the same chunks
// (ratio = ours / zlib's). Beside them libdeflate's whole-buffer API on the same data and levels,
// as what a user might pick instead (ratio = ours / libdeflate's; size_ratio = libdeflate's size
// / zlib's), left out with a message when libdeflate is not installed.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <zlib.h>
// zlib's convenience macros would swallow the stream layer's names.
#undef inflateInit
#undef deflateInit

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if __has_include(<libdeflate.h>)
#include <libdeflate.h>
#define SQUEEZER_HAVE_LIBDEFLATE_H 1
#endif

#include "Codec/Compression/Zlib.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using codec_compression_zlib_internal::CompressParams;
using codec_compression_zlib_internal::defaultCompressParams;
using codec_compression_zlib_internal::defaultDecompressParams;
using codec_compression_zlib_stream::CompressionLevel;
using platform::ByteString;
using platform::LazyByteString;

// Words, numbers and punctuation from a fixed seed: compresses about 3:1 at level 6.
const std::string& text() {
  // Built on the first call and kept until exit, so every row reads the same bytes and pointers
  // into the string stay valid.
  static const std::string s = [] {
    static const char* words[] = {"the ",    "stream ", "of ",     "buffer ", "deflate ",
                                  "window ", "member ", "chunk ",  "header ", "and ",
                                  "data ",   "a ",      "output ", ", ",      ".\n"};
    std::string t;
    const std::size_t n = std::size_t{64} << 20;
    // The last append starts below n and adds at most 8 characters, so 32 spare bytes keep the
    // loop from reallocating.
    t.reserve(n + 32);
    std::uint64_t x = 42;
    while (t.size() < n) {
      // Unsigned overflow wraps modulo 2^64, which this generator relies on; the sequence is the
      // same on each run.
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      // The low bits of a generator with a power-of-two modulus repeat after short periods, so
      // only the top 31 bits are used.
      unsigned r = static_cast<unsigned>(x >> 33);
      // For example r = 14 divides by 7 and appends "14 ", while r = 16 does not and picks
      // words[1], "stream ".
      if (r % 7 == 0) {
        t += std::to_string(r % 100000);
        t += ' ';
      } else {
        t += words[r % 15];
      }
    }
    // Drops the overshoot, possibly in the middle of a word, so that the size is exactly 64 MiB.
    t.resize(n);
    return t;
  }();
  return s;
}

// The last piece may be shorter: 10 bytes cut by 4 give 4, 4 and 2. An empty string gives no
// pieces, and size must not be 0 or the loop would not advance.
std::vector<ByteString> cut(const std::string& s, std::size_t size) {
  std::vector<ByteString> out;
  for (std::size_t i = 0; i < s.size(); i += size)
    out.push_back(ByteString::copy(s.data() + i, std::min(size, s.size() - i)));
  return out;
}

// Walks the chunks, letting go of each after use (the caller hands the only handle over).
std::size_t consume(LazyByteString l) {
  std::size_t n = 0;
  LazyByteString rest = std::move(l);
  // Whatever the move left in the parameter, it must not keep the head of the list during the
  // walk.
  l = LazyByteString();
  while (auto u = rest.uncons()) {
    n += u->first.size();
    rest = std::move(u->second);
  }
  return n;
}

CompressParams paramsAt(int level) {
  CompressParams p = defaultCompressParams;
  p.compressLevel = CompressionLevel(level);
  return p;
}

// The plain zlib loops: every chunk given to zlib as it comes, output into one reused buffer.
std::size_t zlibDeflate(const std::vector<ByteString>& chunks, int level) {
  // Zeroed allocator fields make zlib use its own default allocator.
  z_stream z{};
  deflateInit2_(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION, sizeof(z_stream));
  static unsigned char out[16368];
  std::size_t total = 0;
  // One pass more than there are chunks: the extra one brings no input and only finishes the
  // stream.
  for (std::size_t i = 0; i <= chunks.size(); ++i) {
    bool last = i == chunks.size();
    if (!last) {
      z.next_in = const_cast<Bytef*>(chunks[i].data());
      z.avail_in = static_cast<uInt>(chunks[i].size());
    }
    int r;
    // Leftover output space means zlib has taken all the input, so the next chunk may replace
    // next_in. With 40000 bytes pending, the calls yield 16368, 16368 and 7264, and the third ends
    // the loop. The finishing pass also repeats until the end of the stream is reported.
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      total += sizeof out - z.avail_out;
    } while (z.avail_out == 0 || (last && r != Z_STREAM_END));
  }
  deflateEnd(&z);
  return total;
}

std::size_t zlibInflate(const std::vector<ByteString>& chunks) {
  z_stream z{};
  inflateInit2_(&z, 15, ZLIB_VERSION, sizeof(z_stream));
  static unsigned char out[32752];
  std::size_t total = 0;
  int r = Z_OK;
  for (std::size_t i = 0; i < chunks.size() && r != Z_STREAM_END; ++i) {
    z.next_in = const_cast<Bytef*>(chunks[i].data());
    z.avail_in = static_cast<uInt>(chunks[i].size());
    // A full buffer may hide more output, so inflate is called again. If nothing was left, that
    // call makes no progress and returns Z_BUF_ERROR, which ends this loop but lets the outer one
    // go on to the next chunk.
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      r = inflate(&z, Z_NO_FLUSH);
      total += sizeof out - z.avail_out;
    } while (z.avail_out == 0 && r == Z_OK);
  }
  inflateEnd(&z);
  return total;
}

void compressRow(benchmark::State& state, int level, std::size_t chunk) {
  auto chunks = cut(text(), chunk);
  LazyByteString input = LazyByteString::fromChunks(chunks);
  std::size_t ours = 0, theirs = 0;
  // The result is a lazy list, so it is walked to its end to make the compression happen inside
  // the measured call.
  auto work = [&] { ours = consume(codec_compression_zlib::compressWith(paramsAt(level), input)); };
  work();  // the first run grows the heap; measure the ones after it
  bench::compare(state, work, [&] { theirs = zlibDeflate(chunks, level); });
  // Both sizes come from the last runs inside compare; a value above 1 means our output is larger
  // than zlib's.
  state.counters["size_ratio"] = static_cast<double>(ours) / static_cast<double>(theirs);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

// The text is packed once, outside the measurement, and the chunk size applies to the packed
// bytes. Both decoders read the same stream.
void decompressRow(benchmark::State& state, int level, std::size_t chunk) {
  std::string packed =
      codec_compression_zlib::compressWith(paramsAt(level), LazyByteString::fromString(text()))
          .toStrict()
          .toString();
  auto chunks = cut(packed, chunk);
  LazyByteString input = LazyByteString::fromChunks(chunks);
  std::size_t ours = 0, theirs = 0;
  auto work = [&] { ours = consume(codec_compression_zlib::decompress(input)); };
  work();  // the first run grows the heap; measure the ones after it
  bench::compare(state, work, [&] { theirs = zlibInflate(chunks); });
  // A decoder that stopped early would look fast, so both must have produced the full text.
  if (ours != theirs || ours != text().size()) state.SkipWithError("wrong output size");
  // Throughput counts the unpacked bytes, not the packed ones that are read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

#ifdef SQUEEZER_HAVE_LIBDEFLATE_H
// libdeflate through the dynamic loader, so that the benchmarks build without it.
struct Libdeflate {
  // decltype takes the signatures from the header without evaluating the names, so nothing here
  // has to be linked.
  decltype(&libdeflate_alloc_compressor) allocCompressor = nullptr;
  decltype(&libdeflate_zlib_compress) compress = nullptr;
  decltype(&libdeflate_zlib_compress_bound) bound = nullptr;
  decltype(&libdeflate_free_compressor) freeCompressor = nullptr;
  decltype(&libdeflate_alloc_decompressor) allocDecompressor = nullptr;
  decltype(&libdeflate_zlib_decompress) decompress = nullptr;
  decltype(&libdeflate_free_decompressor) freeDecompressor = nullptr;

  // The lookup runs once. A library that cannot be opened leaves the pointers null, and the caller
  // gets nullptr.
  static const Libdeflate* load() {
    static const Libdeflate lib = [] {
      Libdeflate l;
      // The handle stays open, since closing it could invalidate the pointers taken from it.
      void* h = ::dlopen("libdeflate.so.0", RTLD_NOW);
      if (!h) return l;
      auto sym = [h](auto& f, const char* name) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(::dlsym(h, name));
      };
      sym(l.allocCompressor, "libdeflate_alloc_compressor");
      sym(l.compress, "libdeflate_zlib_compress");
      sym(l.bound, "libdeflate_zlib_compress_bound");
      sym(l.freeCompressor, "libdeflate_free_compressor");
      sym(l.allocDecompressor, "libdeflate_alloc_decompressor");
      sym(l.decompress, "libdeflate_zlib_decompress");
      sym(l.freeDecompressor, "libdeflate_free_decompressor");
      return l;
    }();
    return lib.compress && lib.decompress ? &lib : nullptr;
  }
};

void libdeflateCompressRow(benchmark::State& state, const Libdeflate* ld, int level) {
  LazyByteString input = LazyByteString::fromChunks(cut(text(), std::size_t{1} << 20));
  auto* c = ld->allocCompressor(level);
  // The bound is the worst case for this input length, so the output always fits.
  std::vector<unsigned char> out(ld->bound(c, text().size()));
  std::size_t ours = 0, theirs = 0;
  bench::compare(
      state, [&] { ours = consume(codec_compression_zlib::compressWith(paramsAt(level), input)); },
      [&] { theirs = ld->compress(c, text().data(), text().size(), out.data(), out.size()); });
  ld->freeCompressor(c);
  // Inverted compared with compressRow: libdeflate's size is on top, so a value below 1 means it
  // packed smaller.
  state.counters["size_ratio"] = static_cast<double>(theirs) / static_cast<double>(ours);
}

void libdeflateDecompressRow(benchmark::State& state, const Libdeflate* ld, int level) {
  std::string packed =
      codec_compression_zlib::compressWith(paramsAt(level), LazyByteString::fromString(text()))
          .toStrict()
          .toString();
  LazyByteString input = LazyByteString::fromChunks(cut(packed, std::size_t{1} << 20));
  auto* d = ld->allocDecompressor();
  std::vector<char> out(text().size());
  // Neither result is read afterwards, so DoNotOptimize keeps the compiler from discarding them.
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(codec_compression_zlib::decompress(input))); },
      [&] {
        std::size_t n = 0;
        ld->decompress(d, packed.data(), packed.size(), out.data(), out.size(), &n);
        benchmark::DoNotOptimize(n);
      });
  ld->freeDecompressor(d);
}
#endif

}  // namespace
}  // namespace foundry

int main(int argc, char** argv) {
  using namespace foundry;
  benchmark::Initialize(&argc, argv);
  for (int level : {1, 6, 9}) {
    for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{1} << 10}) {
      // Gives names such as "compress_vs_zlib/level:6/chunk:1KiB"; 1024 is not above 1024, so it
      // takes the second label.
      std::string tag =
          "/level:" + std::to_string(level) + "/chunk:" + (chunk > 1024 ? "1MiB" : "1KiB");
      // Registration only stores the function and its arguments. The fixed iteration count
      // replaces the library's own time-based choice.
      benchmark::RegisterBenchmark(("compress_vs_zlib" + tag).c_str(), compressRow, level, chunk)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
      benchmark::RegisterBenchmark(("decompress_vs_zlib" + tag).c_str(), decompressRow, level,
                                   chunk)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(8);
    }
  }
#ifdef SQUEEZER_HAVE_LIBDEFLATE_H
  // The pointer refers to a static object, so it is still valid when the registered rows run
  // later.
  if (const Libdeflate* ld = Libdeflate::load()) {
    for (int level : {1, 6, 9}) {
      std::string tag = "/level:" + std::to_string(level);
      benchmark::RegisterBenchmark(("compress_vs_libdeflate" + tag).c_str(), libdeflateCompressRow,
                                   ld, level)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
      benchmark::RegisterBenchmark(("decompress_vs_libdeflate" + tag).c_str(),
                                   libdeflateDecompressRow, ld, level)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(8);
    }
  } else {
    std::fprintf(stderr, "libdeflate rows left out: libdeflate.so.0 could not be loaded\n");
  }
#else
  std::fprintf(stderr,
               "libdeflate rows left out: libdeflate.h not found (Debian libdeflate-dev)\n");
#endif
  // Rows must be registered before this call, which also applies the command-line filter taken in
  // by Initialize.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
