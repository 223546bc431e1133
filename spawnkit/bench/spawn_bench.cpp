// Spawning and capturing against the plain C way, side by side: spawn and wait of /bin/true
// against posix_spawn and waitpid (and Boost.Process against the same), and readProcess of cat
// over 256 MiB against a plain pipe loop (a writer thread, the reader collecting the bytes).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include <boost/process.hpp>

#include "System/Process.hpp"
#include "bench_compare.hpp"

extern char** environ;

namespace foundry {
namespace {

namespace sp = system_process;

void rawSpawnWait() {
  char prog[] = "/bin/true";
  char* argv[] = {prog, nullptr};
  pid_t pid;
  if (::posix_spawn(&pid, prog, nullptr, nullptr, argv, environ) != 0) std::abort();
  int status;
  ::waitpid(pid, &status, 0);
}

void BM_SpawnWait(benchmark::State& state) {
  bench::compare(
      state,
      [] { benchmark::DoNotOptimize(sp::waitForProcess(sp::spawnProcess(U"/bin/true", {}))); },
      rawSpawnWait);
}
BENCHMARK(BM_SpawnWait)->Unit(benchmark::kMicrosecond);

void BM_SpawnWaitBoostProcess(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        boost::process::child c(boost::process::exe = "/bin/true");
        c.wait();
        benchmark::DoNotOptimize(c.exit_code());
      },
      rawSpawnWait);
}
BENCHMARK(BM_SpawnWaitBoostProcess)->Unit(benchmark::kMicrosecond);

// The peak resident memory of the process so far, in MiB.
double peakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string l; std::getline(status, l);)
    if (l.rfind("VmHWM:", 0) == 0) return std::stod(l.substr(6)) / 1024;
  return 0;
}

constexpr std::size_t kBytes = std::size_t{256} << 20;

// cat through two pipes, the input written by a thread of its own, the output read into bytes.
std::string rawPipeLoop(const std::string& input) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  char prog[] = "/bin/cat";
  char* argv[] = {prog, nullptr};
  pid_t pid;
  if (::posix_spawn(&pid, prog, &fa, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  std::thread writer([&] {
    const char* p = input.data();
    std::size_t n = input.size();
    while (n > 0) {
      ssize_t w = ::write(in[1], p, n);
      if (w <= 0) break;
      p += w;
      n -= static_cast<std::size_t>(w);
    }
    ::close(in[1]);
  });
  std::string result;
  char buf[64 * 1024];
  for (ssize_t r; (r = ::read(out[0], buf, sizeof buf)) > 0;)
    result.append(buf, static_cast<std::size_t>(r));
  ::close(out[0]);
  writer.join();
  int status;
  ::waitpid(pid, &status, 0);
  return result;
}

void BM_ReadProcessCat256MiB(benchmark::State& state) {
  const platform::String text(kBytes, U'x');
  const std::string bytes(kBytes, 'x');
  const double before = peakMiB();
  bench::compare(
      state,
      [&] {
        platform::String r = sp::readProcess(U"cat", {}, text);
        if (r.size() != kBytes) std::abort();
      },
      [&] {
        std::string r = rawPipeLoop(bytes);
        if (r.size() != kBytes) std::abort();
      });
  state.counters["peak_growth_MiB"] = peakMiB() - before;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_ReadProcessCat256MiB)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
