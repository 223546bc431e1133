// What the folderops benchmarks share: paths of bytes, a directory of the run's own, and the
// side-by-side timing of a row against the plain ways and the peers, column by column.
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "System/Directory/OsPath.hpp"

namespace foundry::folder_bench {

using OsPath = system_directory_ospath::OsPath;

inline OsPath osp(const std::string& s) {
  return OsPath{system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), s.size())}};
}

// A directory of the benchmark's own under /tmp, removed at exit.
struct ScratchDir {
  std::string path;
  explicit ScratchDir(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path = tmpl;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  [[nodiscard]] std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A column of a comparison: its name and its work.
struct Column {
  const char* name;
  std::function<void()> run;
};

// The peak resident set of the process, in KiB.
inline long maxRssKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The CPU time this thread and the reaped children have used, in seconds: the cost of a column
// however busy the machine is (a tool's run is its child's time).
inline double cpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  rusage c{};
  ::getrusage(RUSAGE_CHILDREN, &c);
  auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9 + tv(c.ru_utime) + tv(c.ru_stime);
}

// The median of the values (the mean of the middle two for an even count).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Each iteration runs the row and each column once: setup() untimed, then a timed batch of its
// work, so that all meet the same caches; the order turns by one place each iteration, so that
// none always runs first after a setup. Counters, from the medians over the iterations (one slow
// run, a page cache refilled or a busy neighbour, does not move them): ns (the row's wall time
// per call), <name>_ns for each column, ratio_<name> = row / column in wall time,
// cpu_ratio_<name> the same in CPU time (cpuSeconds), and rss_growth_kib, how much the process's
// peak resident set grew while the row ran.
inline void compareColumns(benchmark::State& state, int batch, const std::function<void()>& setup,
                           const std::function<void()>& work, const std::vector<Column>& columns) {
  using Clock = std::chrono::steady_clock;
  const std::size_t n = columns.size() + 1;  // the row is the last
  std::vector<std::vector<double>> wall(n), cpu(n);
  long rss = 0;
  auto timed = [&](std::size_t i, const std::function<void()>& f) {
    if (setup) setup();
    double c0 = cpuSeconds();
    auto t0 = Clock::now();
    for (int k = 0; k < batch; ++k) f();
    wall[i].push_back(std::chrono::duration<double>(Clock::now() - t0).count() / batch);
    cpu[i].push_back((cpuSeconds() - c0) / batch);
  };
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t i = (k + turn) % n;
      if (i + 1 == n) {
        long before = maxRssKiB();
        timed(i, work);
        rss = std::max(rss, maxRssKiB() - before);
      } else {
        timed(i, columns[i].run);
      }
    }
    ++turn;
  }
  const double row = median(wall[n - 1]), rowCpu = median(cpu[n - 1]);
  state.counters["ns"] = row * 1e9;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    state.counters[std::string(columns[i].name) + "_ns"] = median(wall[i]) * 1e9;
    state.counters[std::string("ratio_") + columns[i].name] = row / median(wall[i]);
    state.counters[std::string("cpu_ratio_") + columns[i].name] = rowCpu / median(cpu[i]);
  }
  state.counters["rss_growth_kib"] = static_cast<double>(rss);
}

// Runs a program found in PATH and waits for it: its exit status, or -1.
inline int runTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace foundry::folder_bench
