// Code building speed against snprintf, in the same run (the ratio is ours over snprintf's
// time), 1000 codes per iteration:
//   SetSGRCodeVsSnprintf: `setSGRCode` of reset, bold and a red foreground ("\ESC[0;1;31m"),
//       against snprintf of "\x1b[%d;%d;%dm" with 0, 1 and 31 into a stack buffer;
//   CursorPositionVsSnprintf: `setCursorPositionCode` of a row and a column, against snprintf of
//       "\x1b[%d;%dH".
#include <benchmark/benchmark.h>

#include <cstdio>

#include "System/Console/ANSI/Codes.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace ac = system_console_ansi_codes;

namespace {

constexpr int kOps = 1000;

void SetSGRCodeVsSnprintf(benchmark::State& state) {
  const std::vector<platform::SGR> commands = {
      platform::SgrReset{}, platform::SgrIntensity{platform::TextWeight::BoldWeight},
      platform::SgrBasicColor{platform::ColorLayer::ForegroundLayer,
                              platform::ColorShade::NormalShade, platform::BasicColor::Red}};
  int zero = 0, one = 1, red = 31;
  bench::compare(
      state,
      [&] {
        for (int i = 0; i < kOps; ++i) {
          platform::String code = ac::setSGRCode(commands);
          benchmark::DoNotOptimize(code.data());
        }
      },
      [&] {
        for (int i = 0; i < kOps; ++i) {
          char buf[32];
          benchmark::DoNotOptimize(zero);
          benchmark::DoNotOptimize(
              std::snprintf(buf, sizeof buf, "\x1b[%d;%d;%dm", zero, one, red));
          benchmark::DoNotOptimize(buf);
        }
      });
}
BENCHMARK(SetSGRCodeVsSnprintf)->Unit(benchmark::kMicrosecond);

void CursorPositionVsSnprintf(benchmark::State& state) {
  bench::compare(
      state,
      [&] {
        for (int i = 0; i < kOps; ++i) {
          platform::String code = ac::setCursorPositionCode(i % 50, i % 200);
          benchmark::DoNotOptimize(code.data());
        }
      },
      [&] {
        for (int i = 0; i < kOps; ++i) {
          char buf[32];
          benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", i % 50 + 1, i % 200 + 1));
          benchmark::DoNotOptimize(buf);
        }
      });
}
BENCHMARK(CursorPositionVsSnprintf)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
