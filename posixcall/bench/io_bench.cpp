// The directory, descriptor and environment operations against the plain C and C++ ways, in the
// same run (ratio = the row's time / the baseline's):
// - a directory stream over 10^5 entries (`openDirStream`, `readDirStream` to the end,
//   `closeDirStream`) against a readdir(3) loop that copies each name into a std::string, and
//   std::filesystem::directory_iterator against the same loop;
// - `fdRead` and `fdWrite` of 64 MiB through a file on tmpfs (/dev/shm) against read(2) and
//   write(2) (the read into a fresh buffer, as `fdRead` reads into new storage, and into one
//   buffer reused), and through a pipe, 1 MiB a call, with a thread at the other end;
// - `getEnvironment` over 300 variables, every pair forced, against a walk over environ that
//   splits each entry into two std::strings.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "System/Posix/Directory/ByteString.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Env/ByteString.hpp"
#include "System/Posix/Env/PosixString.hpp"
#include "System/Posix/IO/ByteString.hpp"
#include "bench_compare.hpp"

// Declared at global scope so that it names the C library's variable; the same declaration inside
// the namespace would introduce another one.
extern char** environ;

namespace foundry {
namespace {

namespace dir_b = system_posix_directory_bytestring;
namespace dir_p = system_posix_directory_posixpath;
namespace io = system_posix_io_bytestring;
using platform::Fd;

constexpr int kEntries = 100000;
constexpr std::size_t kBytes = std::size_t{64} << 20;
// 64 MiB is an exact multiple of this, so a pipe transfer takes 64 calls when none of them comes
// up short.
constexpr std::size_t kPipeChunk = std::size_t{1} << 20;

// A directory of 10^5 empty files of 20-byte names, removed at exit.
struct BigDirectory {
  std::string path;
  BigDirectory() {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable string,
    // and the path is taken from it only afterwards.
    std::string tmpl = "/tmp/posixcall-bench-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path = tmpl;
    for (int k = 0; k < kEntries; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "/entry-%013d", k);
      int fd = ::open((path + name).c_str(), O_WRONLY | O_CREAT, 0600);
      if (fd < 0) std::abort();
      ::close(fd);
    }
  }
  ~BigDirectory() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, which would
    // end the program from inside a destructor.
    std::filesystem::remove_all(path, ec);
  }
};
// The directory is built on the first call and shared by the rows that list it. Each of them calls
// this before its timed work, so creating the files stays out of the measurements.
const BigDirectory& bigDirectory() {
  static const BigDirectory d;
  return d;
}

// The baseline keeps whatever readdir reports, "." and ".." included, so the count is normally
// 100,002 for the 100,000 files.
std::size_t rawListing(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = ::opendir(path.c_str());
  while (struct dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  return names.size();
}

void DirStreamBytes(benchmark::State& state) {
  const BigDirectory& big = bigDirectory();
  const platform::ByteString path = platform::ByteString::fromString(big.path);
  bench::compare(
      state,
      [&] {
        std::vector<platform::ByteString> names;
        dir_b::DirStream d = dir_b::openDirStream(path);
        for (;;) {
          platform::ByteString name = dir_b::readDirStream(d);
          // An empty name marks the end of the stream; no directory entry has one, so it cannot be
          // mistaken for a file.
          if (name.empty()) break;
          // The names are kept, not dropped, because the baseline also pays for a growing vector
          // of owned names.
          names.push_back(std::move(name));
        }
        dir_b::closeDirStream(d);
        benchmark::DoNotOptimize(names.size());
      },
      [&] { benchmark::DoNotOptimize(rawListing(big.path)); });
}
BENCHMARK(DirStreamBytes)->Unit(benchmark::kMillisecond);

void DirStreamPosixPath(benchmark::State& state) {
  const BigDirectory& big = bigDirectory();
  // The path is converted once, outside the timed work, so that the row measures the listing
  // alone.
  const auto path = system_osstring_internal_types::PosixString{
      platform::ShortByteString(big.path.data(), big.path.size())};
  bench::compare(
      state,
      [&] {
        std::vector<system_osstring_internal_types::PosixString> names;
        dir_p::DirStream d = dir_p::openDirStream(path);
        for (;;) {
          auto name = dir_p::readDirStream(d);
          if (name.getPosixString.empty()) break;
          names.push_back(std::move(name));
        }
        dir_p::closeDirStream(d);
        benchmark::DoNotOptimize(names.size());
      },
      [&] { benchmark::DoNotOptimize(rawListing(big.path)); });
}
BENCHMARK(DirStreamPosixPath)->Unit(benchmark::kMillisecond);

void DirectoryIteratorPeer(benchmark::State& state) {
  const BigDirectory& big = bigDirectory();
  bench::compare(
      state,
      [&] {
        std::vector<std::string> names;
        // directory_iterator leaves out "." and "..", so this side collects two names fewer than
        // the baseline, a negligible difference at this size. Each filename is converted to a
        // std::string to match what the baseline stores.
        for (const auto& e : std::filesystem::directory_iterator(big.path)) names.push_back(e.path().filename());
        benchmark::DoNotOptimize(names.size());
      },
      [&] { benchmark::DoNotOptimize(rawListing(big.path)); });
}
BENCHMARK(DirectoryIteratorPeer)->Unit(benchmark::kMillisecond);

// A file of 64 MiB on tmpfs, removed at exit.
struct TmpfsFile {
  // Members are initialised in declaration order: the path must precede the descriptor that opens
  // it, and the data must exist before the constructor body writes it. The process id keeps
  // concurrent runs on separate files.
  std::string path = "/dev/shm/posixcall-bench-" + std::to_string(::getpid());
  Fd fd{::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)};
  platform::ByteString data = platform::ByteString::create(kBytes, [](platform::Word8* p) {
    // Keeping the low byte of k * 131 gives 0, 131, 6, 137 and so on; as 131 is odd, all 256 byte
    // values appear before the pattern repeats.
    for (std::size_t k = 0; k < kBytes; ++k) p[k] = static_cast<platform::Word8>(k * 131);
  });
  TmpfsFile() {
    // One write has to take the whole 64 MiB; a short count aborts like an error, since the read
    // rows rely on a full-length file.
    if (fd.value < 0 || ::write(fd.value, data.data(), kBytes) != static_cast<ssize_t>(kBytes)) std::abort();
  }
  ~TmpfsFile() {
    ::close(fd.value);
    ::unlink(path.c_str());
  }
};
TmpfsFile& tmpfsFile() {
  static TmpfsFile f;
  return f;
}

// The flag selects the baseline's buffer. Both sides share one descriptor and so one file offset,
// which is why each rewinds first: a read starting where the last one ended would find end of file
// and return nothing.
void FdReadTmpfs(benchmark::State& state, bool freshBaseline) {
  TmpfsFile& f = tmpfsFile();
  std::unique_ptr<char[]> reused(new char[kBytes]);
  bench::compare(
      state,
      [&] {
        ::lseek(f.fd.value, 0, SEEK_SET);
        platform::ByteString got = io::fdRead(f.fd, kBytes);
        benchmark::DoNotOptimize(got.size());
      },
      [&] {
        ::lseek(f.fd.value, 0, SEEK_SET);
        if (freshBaseline) {
          // new char[] leaves the storage uninitialised, so the baseline pays for allocation and
          // for first touching the memory during the read, but not for clearing it.
          std::unique_ptr<char[]> fresh(new char[kBytes]);
          benchmark::DoNotOptimize(::read(f.fd.value, fresh.get(), kBytes));
        } else {
          benchmark::DoNotOptimize(::read(f.fd.value, reused.get(), kBytes));
        }
      });
}
BENCHMARK_CAPTURE(FdReadTmpfs, vsFreshBuffer, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FdReadTmpfs, vsReusedBuffer, false)->Unit(benchmark::kMillisecond);

// Rewinding makes every pass overwrite the 64 MiB that the fixture already wrote. The file does
// not grow, so the rows time the copy into existing pages rather than their allocation.
void FdWriteTmpfs(benchmark::State& state) {
  TmpfsFile& f = tmpfsFile();
  bench::compare(
      state,
      [&] {
        ::lseek(f.fd.value, 0, SEEK_SET);
        benchmark::DoNotOptimize(io::fdWrite(f.fd, f.data));
      },
      [&] {
        ::lseek(f.fd.value, 0, SEEK_SET);
        benchmark::DoNotOptimize(::write(f.fd.value, f.data.data(), kBytes));
      });
}
BENCHMARK(FdWriteTmpfs)->Unit(benchmark::kMillisecond);

// A pipe of 1 MiB capacity; `other` drives the far end for 64 MiB while `near` runs here.
template <class Near, class Other>
void throughPipe(Near&& near, Other&& other) {
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kPipeChunk));
  // Each callable must move exactly kBytes. Both pipe ends stay open until after the join, so a
  // reader expecting more would never see end of file and would block for good, as would a writer
  // whose reader stopped early. Pipe setup and thread start are part of the time on both sides of
  // a comparison.
  std::thread t([&] { other(Fd{ends[0]}, Fd{ends[1]}); });
  near(Fd{ends[0]}, Fd{ends[1]});
  t.join();
  ::close(ends[0]);
  ::close(ends[1]);
}

void rawWriteAll(Fd w, const platform::Word8* p) {
  for (std::size_t done = 0; done < kBytes;) {
    // A write may accept less than asked, so the next one starts at the count reached so far, and
    // the minimum keeps the last request within the data.
    ssize_t n = ::write(w.value, p + done, std::min(kPipeChunk, kBytes - done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}
void rawReadAll(Fd r, char* buf) {
  for (std::size_t done = 0; done < kBytes;) {
    // Each read overwrites the same buffer, which must hold kPipeChunk bytes. The request needs no
    // trimming near the end because the writer sends no more than kBytes in total.
    ssize_t n = ::read(r.value, buf, kPipeChunk);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

void FdReadPipe(benchmark::State& state) {
  // Only the fixture's bytes are used here, not its file; fetching them first keeps building the
  // fixture out of the timed work.
  const platform::ByteString& data = tmpfsFile().data;
  std::unique_ptr<char[]> buf(new char[kPipeChunk]);
  bench::compare(
      state,
      [&] {
        throughPipe(
            [&](Fd r, Fd) {
              // A pipe read can return fewer bytes than requested, so progress is counted from the
              // size received, not from the number of calls.
              for (std::size_t done = 0; done < kBytes;) done += io::fdRead(r, kPipeChunk).size();
            },
            [&](Fd, Fd w) { rawWriteAll(w, data.data()); });
      },
      [&] {
        throughPipe([&](Fd r, Fd) { rawReadAll(r, buf.get()); }, [&](Fd, Fd w) { rawWriteAll(w, data.data()); });
      });
}
// Wall time is used because the main thread's CPU time would miss both the helper thread's work
// and the time spent blocked on the pipe.
BENCHMARK(FdReadPipe)->Unit(benchmark::kMillisecond)->UseRealTime();

void FdWritePipe(benchmark::State& state) {
  const platform::ByteString& data = tmpfsFile().data;
  std::unique_ptr<char[]> buf(new char[kPipeChunk]);
  bench::compare(
      state,
      [&] {
        throughPipe(
            [&](Fd, Fd w) {
              for (std::size_t done = 0; done < kBytes;) {
                // The count returned decides where the next slice begins: after a full first call
                // done is 1,048,576, and after a short one the unsent bytes are offered again.
                done += io::fdWrite(w, data.drop(done).take(kPipeChunk));
              }
            },
            [&](Fd r, Fd) { rawReadAll(r, buf.get()); });
      },
      [&] {
        throughPipe([&](Fd, Fd w) { rawWriteAll(w, data.data()); }, [&](Fd r, Fd) { rawReadAll(r, buf.get()); });
      });
}
BENCHMARK(FdWritePipe)->Unit(benchmark::kMillisecond)->UseRealTime();

// The environment made 300 variables of 10 to 40 bytes (this program's own; it is no test).
void threeHundredVariables() {
  // The static initialiser runs the setup once, however many rows ask for it. Clearing the
  // inherited environment first leaves exactly 300 entries, whatever the program was started with.
  static const bool done = [] {
    ::clearenv();
    for (int k = 0; k < 300; ++k) {
      // Value lengths cycle from 0 to 30, so variable 0 and variable 31 are empty and variable 299
      // holds 20 characters.
      std::string name = "BENCH_VARIABLE_" + std::to_string(k);
      ::setenv(name.c_str(), std::string(static_cast<std::size_t>(k % 31), 'v').c_str(), 1);
    }
    return true;
  }();
  static_cast<void>(done);
}

std::size_t rawEnvironment() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (char** e = environ; *e != nullptr; ++e) {
    // Splitting at the first '=' leaves any later one in the value: "BENCH_VARIABLE_3=vvv" has it
    // at offset 16, giving a 16-character name and "vvv". Every entry must contain one, which
    // holds after threeHundredVariables because setenv made them all.
    const char* eq = std::strchr(*e, '=');
    pairs.emplace_back(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
  }
  return pairs.size();
}

template <class GetEnvironment>
void environmentRow(benchmark::State& state, GetEnvironment get) {
  threeHundredVariables();
  bench::compare(
      state,
      [&] {
        auto pairs = get();
        // Forcing each pair puts any deferred work inside the measurement; otherwise the row would
        // be compared with a baseline that has already built all its strings.
        for (const auto& p : pairs) benchmark::DoNotOptimize(&p.force());
        benchmark::DoNotOptimize(pairs.size());
      },
      [] { benchmark::DoNotOptimize(rawEnvironment()); });
}
void GetEnvironmentBytes(benchmark::State& state) {
  environmentRow(state, [] { return system_posix_env_bytestring::getEnvironment(); });
}
BENCHMARK(GetEnvironmentBytes)->Unit(benchmark::kMicrosecond);
void GetEnvironmentPosixString(benchmark::State& state) {
  environmentRow(state, [] { return system_posix_env_posixstring::getEnvironment(); });
}
BENCHMARK(GetEnvironmentPosixString)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace foundry

// The fixtures are static objects, so their files are removed when main returns normally; an abort
// skips those destructors and leaves the files behind.
BENCHMARK_MAIN();
