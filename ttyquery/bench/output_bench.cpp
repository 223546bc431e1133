// Capability output speed against the C library called directly, in the same run (the ratio is
// ours over the C library's time), 1000 operations per iteration, xterm-256color's "cup":
//   CupIntoBuffer: `tiGetOutput` of "cup" applied to a row and a column, the command's bytes
//       collected into a buffer, against tparm with the same parameters and tputs with a
//       character writer that appends to a buffer;
//   CupRunToHandle: the same, run with `hRunTermOutput` to a handle on /dev/null (one write and
//       flush each), against tparm, tputs into a buffer and one write(2) of it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <string>

#include <platform/system/environment.hpp>
#include <platform/system/handle.hpp>

#include "System/Console/Terminfo/Base.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace tb = system_console_terminfo_base;

namespace {

constexpr int kOps = 1000;

tb::Terminal& terminal() {
  static tb::Terminal t = tb::setupTerm(U"xterm-256color");
  return t;
}

std::string buffer;
int appendChar(int c) {
  buffer.push_back(static_cast<char>(c));
  return c;
}

// tparm and tputs as a C program calls them.
void rawCup(long row, long col) {
  static const char* cup = [] {
    tb::detail::CurrentTerminal current(terminal());
    return ::tigetstr("cup");
  }();
  tb::detail::CurrentTerminal current(terminal());
  const char* s = ::tparm(cup, row, col, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  ::tputs(s, 1, appendChar);
}

void CupIntoBuffer(benchmark::State& state) {
  tb::OutputFunction cup = *tb::getCapability(terminal(), tb::tiGetOutput(U"cup"));
  std::string ours;
  bench::compare(
      state,
      [&] {
        ours.clear();
        for (int i = 0; i < kOps; ++i) {
          tb::TermOutput o = cup({i % 50, i % 200}, 1);
          o.forEachPiece([&ours](const tb::TermOutputType& p) {
            ours += platform::localeEncode(std::get<tb::TOCmd>(p).text);
          });
        }
        benchmark::DoNotOptimize(ours.data());
      },
      [&] {
        buffer.clear();
        for (int i = 0; i < kOps; ++i) rawCup(i % 50, i % 200);
        benchmark::DoNotOptimize(buffer.data());
      });
  if (ours != buffer) state.SkipWithError("the outputs differ");
}
BENCHMARK(CupIntoBuffer)->Unit(benchmark::kMicrosecond);

void CupRunToHandle(benchmark::State& state) {
  tb::OutputFunction cup = *tb::getCapability(terminal(), tb::tiGetOutput(U"cup"));
  platform::Handle null = platform::openBinaryFile(U"/dev/null", platform::IOMode::WriteMode);
  int fd = ::open("/dev/null", O_WRONLY);
  bench::compare(
      state,
      [&] {
        for (int i = 0; i < kOps; ++i) tb::hRunTermOutput(null, terminal(), cup({i % 50, i % 200}, 1));
      },
      [&] {
        for (int i = 0; i < kOps; ++i) {
          buffer.clear();
          rawCup(i % 50, i % 200);
          benchmark::DoNotOptimize(::write(fd, buffer.data(), buffer.size()));
        }
      });
  ::close(fd);
}
BENCHMARK(CupRunToHandle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
