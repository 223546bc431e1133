// What the folderops benchmarks share: paths of bytes, a directory of the run's own, and the
// side-by-side timing of a row against the plain ways and the peers, column by column.
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "System/Directory/OsPath.hpp"

namespace folder_bench {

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

// Each iteration runs the row and each column once: setup() untimed, then a timed batch of its
// work, so that all meet the same caches; the order turns by one place each iteration, so that
// none always runs first after a setup. Counters: ns (the row, per call), <name>_ns for each
// column, ratio_<name> = row / column, and rss_growth_kib, how much the process's peak resident
// set grew while the row ran.
inline void compareColumns(benchmark::State& state, int batch, const std::function<void()>& setup,
                           const std::function<void()>& work, const std::vector<Column>& columns) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> spent(columns.size(), 0);
  double w = 0;
  long rss = 0;
  auto timed = [&](const std::function<void()>& f) {
    if (setup) setup();
    auto t0 = Clock::now();
    for (int k = 0; k < batch; ++k) f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k <= columns.size(); ++k) {
      std::size_t i = (k + turn) % (columns.size() + 1);
      if (i == columns.size()) {
        long before = maxRssKiB();
        w += timed(work);
        rss = std::max(rss, maxRssKiB() - before);
      } else {
        spent[i] += timed(columns[i].run);
      }
    }
    ++turn;
  }
  double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["ns"] = w / calls * 1e9;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    state.counters[std::string(columns[i].name) + "_ns"] = spent[i] / calls * 1e9;
    state.counters[std::string("ratio_") + columns[i].name] = w / spent[i];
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

}  // namespace folder_bench
