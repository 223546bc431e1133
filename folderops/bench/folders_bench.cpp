// The OsPath face against the raw C calls and std::filesystem, in the same run.
//
// Each iteration times a batch of the row's calls, then the same batch of the raw calls, then of
// std::filesystem's, so that the three meet the same caches. Counters: ns (the row, per call),
// raw_ns and fs_ns, ratio = row / raw and ratio_fs = row / std::filesystem.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "System/Directory/Internal/Common.hpp"
#include "System/Directory/OsPath.hpp"
#include "System/OsPath.hpp"
#include "folder_bench.hpp"

namespace foundry {
namespace {

namespace d = system_directory_ospath;
namespace c = system_directory_internal_common;
namespace fs = std::filesystem;

using folder_bench::osp;

// A directory of the benchmark's own with a file in it, removed at exit.
struct Fixture {
  // `missing` is only a name: nothing here creates it, so a stat(2) of it fails.
  std::string dir, file, missing;
  Fixture() {
    // mkdtemp(3) overwrites the six X's in place, so the template has to be a writable string, and
    // `dir` is taken from it only afterwards.
    std::string tmpl = "/tmp/folderops-bench-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    file = dir + "/some-file.txt";
    missing = dir + "/no-such-file.txt";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~Fixture() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor;
    // the result is dropped.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
Fixture& fixture() {
  // Made at the first call and destroyed at normal exit, so every benchmark shares one directory.
  // An abort() skips the destructor and leaves the directory in /tmp.
  static Fixture f;
  return f;
}

// The callables are template parameters rather than std::function, so their calls can be inlined
// and add little to short work. The order is fixed: the row goes first in each iteration, and the
// other two meet the caches it leaves.
template <class Work, class Raw, class Peer>
void compare3(benchmark::State& state, int batch, Work&& work, Raw&& raw, Peer&& peer) {
  using Clock = std::chrono::steady_clock;
  // Sums of seconds over all iterations, so the counters are means, not the medians of
  // compareColumns, and one slow batch does move them.
  double w = 0, r = 0, p = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int k = 0; k < batch; ++k) work();
    auto t1 = Clock::now();
    for (int k = 0; k < batch; ++k) raw();
    auto t2 = Clock::now();
    for (int k = 0; k < batch; ++k) peer();
    auto t3 = Clock::now();
    w += std::chrono::duration<double>(t1 - t0).count();
    r += std::chrono::duration<double>(t2 - t1).count();
    p += std::chrono::duration<double>(t3 - t2).count();
  }
  // With 1000 iterations and a batch of 16 there are 16000 calls; w = 0.008 s then gives 500 ns
  // per call.
  double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["ns"] = w / calls * 1e9;
  state.counters["raw_ns"] = r / calls * 1e9;
  state.counters["fs_ns"] = p / calls * 1e9;
  // All three made the same number of calls, so the sums divide directly. Above 1 the row is the
  // slower one.
  state.counters["ratio"] = w / r;
  state.counters["ratio_fs"] = w / p;
}

// The same with setup() run untimed before each timed call.
template <class Setup, class Work, class Raw, class Peer>
void compare3Setup(benchmark::State& state, Setup&& setup, Work&& work, Raw&& raw, Peer&& peer) {
  using Clock = std::chrono::steady_clock;
  double w = 0, r = 0, p = 0;
  // The clock starts after setup(), so its cost stays out of the sums. The library's own time
  // column still includes it, which makes the counters the figures to read here.
  auto timed = [&](auto& f) {
    setup();
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    w += timed(work);
    r += timed(raw);
    p += timed(peer);
  }
  // Each timing covers a single call, so there is no batch factor.
  double calls = static_cast<double>(state.iterations());
  state.counters["ns"] = w / calls * 1e9;
  state.counters["raw_ns"] = r / calls * 1e9;
  state.counters["fs_ns"] = p / calls * 1e9;
  state.counters["ratio"] = w / r;
  state.counters["ratio_fs"] = w / p;
}

// stat(2) follows links, so a link to a directory gives false, while a device or a socket counts
// as a file. `st` is filled only on success, hence the order of the two tests.
bool rawIsFile(const char* p) {
  struct stat st;
  return ::stat(p, &st) == 0 && !S_ISDIR(st.st_mode);
}

// Both path objects are built before the timing, so no column pays for converting the string.
void DoesFileExist(benchmark::State& state, bool present) {
  const std::string& s = present ? fixture().file : fixture().missing;
  d::OsPath p = osp(s);
  fs::path fp(s);
  compare3(
      state, 16, [&] { benchmark::DoNotOptimize(d::doesFileExist(p)); },
      [&] { benchmark::DoNotOptimize(rawIsFile(s.c_str())); },
      [&] {
        // A missing path comes back as a not-found status, for which exists() is false: the same
        // answer as rawIsFile, without an exception.
        std::error_code ec;
        fs::file_status st = fs::status(fp, ec);
        benchmark::DoNotOptimize(fs::exists(st) && !fs::is_directory(st));
      });
}
BENCHMARK_CAPTURE(DoesFileExist, present, true);
// The method's own bias: the raw call in the row's place.
void RawVsRaw(benchmark::State& state) {
  const std::string& s = fixture().file;
  fs::path fp(s);
  compare3(
      state, 16, [&] { benchmark::DoNotOptimize(rawIsFile(s.c_str())); },
      [&] { benchmark::DoNotOptimize(rawIsFile(s.c_str())); },
      [&] {
        std::error_code ec;
        fs::file_status st = fs::status(fp, ec);
        benchmark::DoNotOptimize(fs::exists(st) && !fs::is_directory(st));
      });
}
BENCHMARK(RawVsRaw);
BENCHMARK_CAPTURE(DoesFileExist, missing, false);

// The raw column makes four system calls, one stat(2) and three access(2), while std::filesystem's
// only reads the mode bits. ratio_fs therefore compares the row with a peer that does not ask what
// this process may do.
void GetPermissions(benchmark::State& state) {
  const std::string& s = fixture().file;
  d::OsPath p = osp(s);
  fs::path fp(s);
  compare3(
      state, 16, [&] { benchmark::DoNotOptimize(d::getPermissions(p)); },
      [&] {
        struct stat st;
        benchmark::DoNotOptimize(::stat(s.c_str(), &st));
        benchmark::DoNotOptimize(::access(s.c_str(), R_OK));
        benchmark::DoNotOptimize(::access(s.c_str(), W_OK));
        benchmark::DoNotOptimize(::access(s.c_str(), X_OK));
      },
      [&] { benchmark::DoNotOptimize(fs::status(fp).permissions()); });
}
BENCHMARK(GetPermissions);

// A chain of 20 directories below the fixture's directory: the deepest one and every level.
struct Chain {
  std::string deepest;
  std::vector<std::string> levels;
  // Builds names only and touches no disk. `p` grows by one level a turn, chain/level0, then
  // chain/level0/level1, so `levels` runs from the top down and its last entry equals `deepest`.
  Chain() {
    std::string p = fixture().dir + "/chain";
    for (int i = 0; i < 20; ++i) {
      p += "/level" + std::to_string(i);
      levels.push_back(p);
    }
    deepest = p;
  }
  void remove() const {
    // Deepest first, because rmdir(2) takes only empty directories. Failures are ignored, so this
    // also works when the chain is absent or only partly there.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) ::rmdir(it->c_str());
    ::rmdir((fixture().dir + "/chain").c_str());
  }
  // The plain C way: mkdir each level from the top, an existing one no error.
  void mkdirAll() const {
    ::mkdir((fixture().dir + "/chain").c_str(), 0777);
    for (const std::string& l : levels) ::mkdir(l.c_str(), 0777);
  }
};

void CreateDirectoryIfMissingExisting(benchmark::State& state) {
  Chain chain;
  chain.mkdirAll();
  d::OsPath p = osp(chain.deepest);
  fs::path fp(chain.deepest);
  // The chain stays in place throughout, so no column creates anything; the raw one asks once
  // about the deepest directory.
  compare3(
      state, 16, [&] { d::createDirectoryIfMissing(true, p); },
      [&] {
        struct stat st;
        benchmark::DoNotOptimize(::stat(chain.deepest.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
      },
      [&] { benchmark::DoNotOptimize(fs::create_directories(fp)); });
  // The benchmark for the missing chain uses the same paths.
  chain.remove();
}
BENCHMARK(CreateDirectoryIfMissingExisting);

void CreateDirectoryIfMissingMissing(benchmark::State& state) {
  Chain chain;
  d::OsPath p = osp(chain.deepest);
  fs::path fp(chain.deepest);
  // Removing the chain before each timed call makes all three create the same 21 directories,
  // `chain` and its 20 levels. A batch would not do: from its second call on, the chain would
  // already exist.
  compare3Setup(
      state, [&] { chain.remove(); }, [&] { d::createDirectoryIfMissing(true, p); },
      [&] { chain.mkdirAll(); }, [&] { benchmark::DoNotOptimize(fs::create_directories(fp)); });
  // The last timed call leaves its chain behind.
  chain.remove();
}
BENCHMARK(CreateDirectoryIfMissingMissing);

// A directory of 10^5 empty files, made once.
const std::string& bigDirectory() {
  // The library may enter a benchmark function several times while it settles the iteration count;
  // the static keeps the 10^5 files from being made again. They go with the fixture's directory.
  static const std::string dir = [] {
    std::string d = fixture().dir + "/big";
    ::mkdir(d.c_str(), 0755);
    for (int i = 0; i < 100000; ++i) {
      std::string f = d + "/entry-" + std::to_string(i);
      int fd = ::open(f.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) std::abort();
      ::close(fd);
    }
    return d;
  }();
  return dir;
}

void ListDirectory(benchmark::State& state) {
  const std::string& s = bigDirectory();
  d::OsPath p = osp(s);
  fs::path fp(s);
  compare3(
      state, 1, [&] { benchmark::DoNotOptimize(d::listDirectory(p).size()); },
      [&] {
        DIR* dir = ::opendir(s.c_str());
        // readdir(3) also returns "." and "..", so this count ends two above the
        // directory_iterator's, which skips them. The strlen makes the loop read each name.
        std::size_t n = 0;
        while (struct dirent* e = ::readdir(dir)) n += std::strlen(e->d_name) != 0;
        ::closedir(dir);
        benchmark::DoNotOptimize(n);
      },
      [&] {
        std::size_t n = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(fp)) {
          benchmark::DoNotOptimize(e.path());
          ++n;
        }
        benchmark::DoNotOptimize(n);
      });
}
BENCHMARK(ListDirectory)->Unit(benchmark::kMillisecond);

// Paths as programs meet them: clean, with "." and doubled separators, with "..".
const std::vector<std::string>& simplifyInputs() {
  static const std::vector<std::string> v{
      "/usr/local/lib/libfoo.so.1",
      "src/./include//platform/core/../core/base.hpp",
      "./a/b/c/d/e/f/g/",
      "../../x/./y//z",
      "/home/user/.config/app/settings.json",
      "build//release/./folderops/tests/../bench/",
  };
  return v;
}

void SimplifyPosix(benchmark::State& state) {
  std::vector<d::OsPath> ours;
  std::vector<fs::path> theirs;
  for (const std::string& s : simplifyInputs()) {
    ours.push_back(osp(s));
    theirs.emplace_back(s);
  }
  std::size_t i = 0, j = 0, k = 0;
  // Each counter wraps round the six inputs, and 60 calls are ten full passes, so every batch has
  // the same mix of paths in all three columns.
  compare3(
      state, 60, [&] { benchmark::DoNotOptimize(c::simplifyPosix(ours[i++ % ours.size()])); },
      [&] {
        // The plain way of the same rule: the locator's `normalise`.
        benchmark::DoNotOptimize(system_ospath::normalise(ours[j++ % ours.size()]));
      },
      [&] { benchmark::DoNotOptimize(theirs[k++ % theirs.size()].lexically_normal()); });
}
BENCHMARK(SimplifyPosix);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
