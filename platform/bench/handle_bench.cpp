// Handle transfer speed: hPutBuf and hGetBuf in small and large requests against C stdio and
// plain read(2) over the same file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <platform/system/handle.hpp>

#include "bench_compare.hpp"

namespace foundry {
using platform::Handle;
using platform::Int;
using platform::IOMode;

namespace {

constexpr std::size_t kBytes = 16 << 20;

const std::string& path() {
  static const std::string p = [] {
    // mkstemp writes the chosen name over the X's, so this must be a writable array, and the
    // returned string is taken from it afterwards.
    char tmpl[] = "/tmp/handle_bench.XXXXXX";
    int fd = ::mkstemp(tmpl);
    std::vector<char> data(kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) data[i] = static_cast<char>(i * 131);
    if (fd < 0 || ::write(fd, data.data(), kBytes) != static_cast<ssize_t>(kBytes)) std::abort();
    ::close(fd);
    return std::string(tmpl);
  }();
  // Registered after p is built, so it runs before p is destroyed.
  static const bool cleanup = std::atexit([] { ::unlink(path().c_str()); }) == 0;
  (void)cleanup;
  return p;
}

void BM_hPutBuf(benchmark::State& state) {
  const auto piece = static_cast<std::size_t>(state.range(0));
  std::vector<char> data(piece, 'x');
  const platform::String out = platform::fromUtf8(path() + ".out");
  bench::compare(
      state,
      [&] {
        Handle h = platform::openBinaryFile(out, IOMode::WriteMode);
        // Rounds up to whole pieces. Both registered sizes divide kBytes, giving 262144 requests
        // of 64 bytes or 16 of 1 MiB; another size could write past 16 MiB.
        for (std::size_t n = 0; n < kBytes; n += piece)
          platform::hPutBuf(h, data.data(), static_cast<Int>(piece));
        platform::hClose(h);
      },
      [&] {
        // Mode wb truncates the same .out file that the handle has just written, and fclose is
        // timed because it flushes what stdio still buffers.
        std::FILE* f = std::fopen((path() + ".out").c_str(), "wb");
        for (std::size_t n = 0; n < kBytes; n += piece) std::fwrite(data.data(), 1, piece, f);
        std::fclose(f);
      });
  ::unlink((path() + ".out").c_str());
}

void BM_hGetBuf(benchmark::State& state) {
  const auto piece = static_cast<std::size_t>(state.range(0));
  std::vector<char> buf(piece);
  // This use of `path()` may be the one that creates the file, so it comes before the timed loop.
  const platform::String in = platform::fromUtf8(path());
  bench::compare(
      state,
      [&] {
        // Reopening in each round starts reading at offset 0 again; a handle left at end of file
        // would have nothing more to read.
        Handle h = platform::openBinaryFile(in, IOMode::ReadMode);
        while (platform::hGetBuf(h, buf.data(), static_cast<Int>(piece)) > 0)
          benchmark::DoNotOptimize(buf.data());
        platform::hClose(h);
      },
      [&] {
        if (piece >= 8192) {  // large requests: plain read(2), as a handle passes them on
          int fd = ::open(path().c_str(), O_RDONLY);
          while (::read(fd, buf.data(), piece) > 0) benchmark::DoNotOptimize(buf.data());
          ::close(fd);
        } else {
          std::FILE* f = std::fopen(path().c_str(), "rb");
          while (std::fread(buf.data(), 1, piece, f) > 0) benchmark::DoNotOptimize(buf.data());
          std::fclose(f);
        }
      });
}

}  // namespace

BENCHMARK(BM_hPutBuf)->Arg(64)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
// With these sizes the baseline is fread for 64 and read(2) for 1 MiB, on either side of the 8192
// test; the put benchmark uses fwrite for both.
BENCHMARK(BM_hGetBuf)->Arg(64)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
}  // namespace foundry

BENCHMARK_MAIN();
