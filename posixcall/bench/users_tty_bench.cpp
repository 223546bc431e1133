// The user look-up and the terminal-attribute change against the plain C way, in the same run:
// `getUserEntryForID` (the reentrant call, the entry copied into a record) against getpwuid_r
// into a buffer of the C library's suggested size, and `withMode` (a new value: a pool block,
// the 60-byte record copied, one flag set) against copying a struct termios and setting the
// flag. ratio = the row's time / the C way's.
//
// Each side runs a batch per iteration (16 look-ups, 1000 changes), so that the timer's own cost
// is a small part of it.
#include <benchmark/benchmark.h>

#include "System/Posix/Terminal.hpp"
#include "System/Posix/User/ByteString.hpp"
#include "bench_compare.hpp"

#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace foundry {
namespace {

namespace t = system_posix_terminal;
namespace u = system_posix_user_bytestring;

void GetUserEntryForID(benchmark::State& state) {
  constexpr int kBatch = 16;
  const uid_t uid = ::getuid();
  std::vector<char> buffer(static_cast<std::size_t>(u::pwBufSize()));
  bench::compare(
      state,
      [&] {
        for (int k = 0; k < kBatch; ++k) benchmark::DoNotOptimize(u::getUserEntryForID(uid));
      },
      [&] {
        for (int k = 0; k < kBatch; ++k) {
          struct passwd pw, *result = nullptr;
          benchmark::DoNotOptimize(::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &result));
          benchmark::DoNotOptimize(result);
        }
      });
}
BENCHMARK(GetUserEntryForID);

// The attributes of a pseudo-terminal's slave, read once.
struct Terminal {
  platform::Fd master{-1}, slave{-1};
  Terminal() {
    std::tie(master, slave) = t::openPseudoTerminal();
  }
  ~Terminal() {
    ::close(master.value);
    ::close(slave.value);
  }
};

void WithMode(benchmark::State& state) {
  constexpr int kBatch = 1000;
  Terminal pty;
  const t::TerminalAttributes attrs = t::getTerminalAttributes(pty.slave);
  struct termios raw {};
  if (::tcgetattr(pty.slave.value, &raw) != 0) std::abort();
  bench::compare(
      state,
      [&] {
        for (int k = 0; k < kBatch; ++k) {
          t::TerminalAttributes changed = t::withMode(attrs, t::EnableEcho);
          benchmark::DoNotOptimize(changed);
        }
      },
      [&] {
        for (int k = 0; k < kBatch; ++k) {
          struct termios copy = raw;
          copy.c_lflag |= ECHO;
          benchmark::DoNotOptimize(copy);
        }
      });
}
BENCHMARK(WithMode);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
