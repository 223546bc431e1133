// The wrappers' cost over the raw C call, in the same run: `getFileStatus` against stat(2) (in
// each path flavour), `openFd` and a close against open(2) and close(2), a failing status call
// (the error record built, raised and caught) against a failing stat(2), and `fileExist`
// against access(2); beside them std::filesystem::status and std::filesystem::exists against the
// same raw calls. ratio = the row's time / the raw call's.
//
// Each iteration runs a batch of 16 of the row's calls, then 16 of the raw calls, timing each
// batch alone, so that both meet the same caches and the clock's reading is a small part of
// either.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "System/Posix/Files.hpp"
#include "System/Posix/Files/ByteString.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"

namespace foundry {
namespace {

namespace fp = system_posix_files_posixstring;
namespace fb = system_posix_files_bytestring;
namespace fc = system_posix_files;
namespace io = system_posix_io_posixstring;

// A file in a directory of the benchmark's own, removed at exit.
struct Fixture {
  std::string dir;
  std::string file;
  std::string missing;
  Fixture() {
    std::string tmpl = "/tmp/posixcall-bench-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    file = dir + "/some-file.txt";
    missing = dir + "/no-such-file.txt";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ::write(fd, "contents", 8) != 8) std::abort();
    ::close(fd);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
const Fixture& fixture() {
  static const Fixture f;
  return f;
}

system_osstring_internal_types::PosixString posix(const std::string& s) {
  return system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), s.size())};
}

template <class Work, class Raw>
void compare(benchmark::State& state, Work&& work, Raw&& raw) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 16;
  double workTime = 0, rawTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int k = 0; k < kBatch; ++k) work();
    auto t1 = Clock::now();
    for (int k = 0; k < kBatch; ++k) raw();
    auto t2 = Clock::now();
    workTime += std::chrono::duration<double>(t1 - t0).count();
    rawTime += std::chrono::duration<double>(t2 - t1).count();
  }
  double calls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ns"] = workTime / calls * 1e9;
  state.counters["raw_ns"] = rawTime / calls * 1e9;
  state.counters["ratio"] = workTime / rawTime;
}

void rawStat(const std::string& path) {
  struct stat st;
  benchmark::DoNotOptimize(::stat(path.c_str(), &st));
  benchmark::DoNotOptimize(st.st_mode);
}

// The method's own bias: the raw call on both sides (the first batch of an iteration runs a
// little slower).
void RawVsRaw(benchmark::State& state) {
  compare(state, [&] { rawStat(fixture().file); }, [&] { rawStat(fixture().file); });
}
BENCHMARK(RawVsRaw);

void GetFileStatus_PosixString(benchmark::State& state) {
  auto path = posix(fixture().file);
  compare(state, [&] { benchmark::DoNotOptimize(fp::fileMode(fp::getFileStatus(path))); },
          [&] { rawStat(fixture().file); });
}
BENCHMARK(GetFileStatus_PosixString);

void GetFileStatus_ByteString(benchmark::State& state) {
  auto path = platform::ByteString::fromString(fixture().file);
  compare(state, [&] { benchmark::DoNotOptimize(fb::fileMode(fb::getFileStatus(path))); },
          [&] { rawStat(fixture().file); });
}
BENCHMARK(GetFileStatus_ByteString);

void GetFileStatus_Character(benchmark::State& state) {
  platform::String path = platform::fromUtf8(fixture().file);
  compare(state, [&] { benchmark::DoNotOptimize(fc::fileMode(fc::getFileStatus(path))); },
          [&] { rawStat(fixture().file); });
}
BENCHMARK(GetFileStatus_Character);

void StdFilesystemStatus(benchmark::State& state) {
  std::filesystem::path path = fixture().file;
  compare(state, [&] { benchmark::DoNotOptimize(std::filesystem::status(path).type()); },
          [&] { rawStat(fixture().file); });
}
BENCHMARK(StdFilesystemStatus);

void OpenFdAndClose(benchmark::State& state) {
  auto path = posix(fixture().file);
  compare(state,
          [&] { ::close(io::openFd(path, io::ReadOnly, io::defaultFileFlags).value); },
          [&] { ::close(::open(fixture().file.c_str(), O_RDONLY)); });
}
BENCHMARK(OpenFdAndClose);

void FailingGetFileStatus(benchmark::State& state) {
  auto path = posix(fixture().missing);
  compare(state,
          [&] {
            try {
              static_cast<void>(fp::getFileStatus(path));
            } catch (const platform::IOException& e) {
              benchmark::DoNotOptimize(e.ioe_errno());
            }
          },
          [&] { rawStat(fixture().missing); });
}
BENCHMARK(FailingGetFileStatus);

void FailingStdFilesystemStatus(benchmark::State& state) {
  // The throwing form, as the wrapper throws.
  std::filesystem::path path = fixture().dir + "/no-such-dir/x";
  compare(state,
          [&] {
            try {
              benchmark::DoNotOptimize(std::filesystem::file_size(path));
            } catch (const std::filesystem::filesystem_error& e) {
              benchmark::DoNotOptimize(e.code());
            }
          },
          [&] { rawStat(fixture().dir + "/no-such-dir/x"); });
}
BENCHMARK(FailingStdFilesystemStatus);

void FileExist(benchmark::State& state) {
  auto path = posix(fixture().file);
  compare(state, [&] { benchmark::DoNotOptimize(fp::fileExist(path)); },
          [&] { benchmark::DoNotOptimize(::access(fixture().file.c_str(), F_OK)); });
}
BENCHMARK(FileExist);

void StdFilesystemExists(benchmark::State& state) {
  std::filesystem::path path = fixture().file;
  compare(state, [&] { benchmark::DoNotOptimize(std::filesystem::exists(path)); },
          [&] { benchmark::DoNotOptimize(::access(fixture().file.c_str(), F_OK)); });
}
BENCHMARK(StdFilesystemExists);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
