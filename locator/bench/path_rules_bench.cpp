// The path rules on 1M generated paths (tests/path_corpus.hpp), side by side with
// std::filesystem::path and, for splitting and extensions, a hand loop (memrchr, then copies into
// std::string): split, join, extension and normalise on OsPath, and the 16-bit family on the same
// paths as WindowsPath. The ratio is ours over the baseline's time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/path_corpus.hpp"
#include "System/OsPath.hpp"
#include "System/OsPath/Windows.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

namespace fp = system_ospath;
namespace wp = system_ospath_windows;

// Holds each path in four representations. The vectors are filled in step, so index i names the
// same path in all of them, and the rows being compared work on equal input.
struct Corpus {
  std::vector<std::string> text;
  std::vector<fp::OsPath> os;
  std::vector<wp::WindowsPath> wide;
  std::vector<std::filesystem::path> fs;
  fp::OsPath ext = fp::encodeUtf(U"txt");
  wp::WindowsPath wideExt;
  Corpus() {
    for (const std::u32string& p : corpus::generate(1000000, false, 0xFF, 7)) {
      // Narrows each character to one byte; the 16-bit form below keeps the same low byte, so the
      // two agree.
      std::string s(p.begin(), p.end());
      os.push_back(fp::OsPath{{platform::ShortByteString(s.data(), s.size())}});
      std::vector<platform::Word8> w;
      // Writes each character as a little-endian unit, low byte first and a zero high byte: 'a'
      // becomes 61 00.
      for (char32_t c : p) w.insert(w.end(), {static_cast<platform::Word8>(c), 0});
      wide.push_back(wp::WindowsPath{platform::ShortByteString(w.data(), w.size())});
      // Must run before the next line, which moves `s` away.
      fs.emplace_back(s);
      text.push_back(std::move(s));
    }
    // "txt" as three little-endian units, hence the length of 6 bytes.
    const platform::Word8 t[] = {'t', 0, 'x', 0, 't', 0};
    wideExt = wp::WindowsPath{platform::ShortByteString(t, 6)};
  }
};
// Built on the first call and shared from then on. Each benchmark calls this once before
// comparing, so that generating a million paths is not counted in a measured pass.
const Corpus& data() {
  static const Corpus c;
  return c;
}

// Runs `f` for every index from 0 to n - 1, so each work function is one pass over the whole
// corpus.
template <class F>
void each(std::size_t n, F f) {
  for (std::size_t i = 0; i < n; ++i) f(i);
}

// ---- split ----
void splitOurs() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.os.size(), [&](std::size_t i) {
    auto [d, f] = fp::splitFileName(c.os[i]);
    n += d.getOsString.getPosixString.size() + f.getOsString.getPosixString.size();
  });
  benchmark::DoNotOptimize(n);
}
void splitWide() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.wide.size(), [&](std::size_t i) {
    auto [d, f] = wp::splitFileName(c.wide[i]);
    // These sizes are in bytes, two per unit, so the sum is not comparable with that of the byte
    // paths; it only keeps the results in use.
    n += d.getWindowsString.size() + f.getWindowsString.size();
  });
  benchmark::DoNotOptimize(n);
}
void splitFs() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.fs.size(), [&](std::size_t i) {
    // parent_path leaves out the separator before the file name, so this sum need not match the
    // other split functions.
    n += c.fs[i].parent_path().native().size() + c.fs[i].filename().native().size();
  });
  benchmark::DoNotOptimize(n);
}
void splitHand() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.text.size(), [&](std::size_t i) {
    const std::string& s = c.text[i];
    const void* p = s.empty() ? nullptr : ::memrchr(s.data(), '/', s.size());
    // One past the last slash, or 0 without one: "ab/c" gives 3, so the directory is "ab/" and the
    // name "c".
    const std::size_t k = p ? static_cast<const char*>(p) - s.data() + 1 : 0;
    std::string dir(s.data(), k), name(s.data() + k, s.size() - k);
    n += dir.size() + name.size();
  });
  benchmark::DoNotOptimize(n);
}

// ---- join ----
void joinOurs() {
  const auto& c = data();
  std::size_t n = 0;
  // Joins each path with its successor; the modulo pairs the last path with the first instead of
  // reading past the end.
  each(c.os.size(), [&](std::size_t i) { n += (c.os[i] / c.os[(i + 1) % c.os.size()]).getOsString.getPosixString.size(); });
  benchmark::DoNotOptimize(n);
}
void joinWide() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.wide.size(), [&](std::size_t i) { n += (c.wide[i] / c.wide[(i + 1) % c.wide.size()]).getWindowsString.size(); });
  benchmark::DoNotOptimize(n);
}
void joinFs() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.fs.size(), [&](std::size_t i) { n += (c.fs[i] / c.fs[(i + 1) % c.fs.size()]).native().size(); });
  benchmark::DoNotOptimize(n);
}

// ---- extension ----
void extOurs() {
  // Two operations per path, taking the extension and replacing it, as in the other extension
  // functions.
  const auto& c = data();
  std::size_t n = 0;
  each(c.os.size(), [&](std::size_t i) {
    n += fp::takeExtension(c.os[i]).getOsString.getPosixString.size();
    n += fp::replaceExtension(c.os[i], c.ext).getOsString.getPosixString.size();
  });
  benchmark::DoNotOptimize(n);
}
void extWide() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.wide.size(), [&](std::size_t i) {
    n += wp::takeExtension(c.wide[i]).getWindowsString.size();
    n += wp::replaceExtension(c.wide[i], c.wideExt).getWindowsString.size();
  });
  benchmark::DoNotOptimize(n);
}
void extFs() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.fs.size(), [&](std::size_t i) {
    n += c.fs[i].extension().native().size();
    // replace_extension changes the path in place, so the shared corpus entry is copied first.
    // That copy is part of the baseline's time.
    std::filesystem::path q = c.fs[i];
    n += q.replace_extension("txt").native().size();
  });
  benchmark::DoNotOptimize(n);
}
// Looks for the last dot only after the last slash. "a/b.c" has its dot at 3, giving ".c" and
// "a/b.txt"; in "a.b/c" the search starts at 4, finds none, and gives an empty extension and
// "a.b/c.txt".
void extHand() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.text.size(), [&](std::size_t i) {
    const std::string& s = c.text[i];
    const void* slash = s.empty() ? nullptr : ::memrchr(s.data(), '/', s.size());
    const std::size_t from = slash ? static_cast<const char*>(slash) - s.data() + 1 : 0;
    // Nothing follows the slash when the path ends in one, and an empty path has no name either,
    // so the search is skipped for both.
    const void* dot = s.size() == from ? nullptr : ::memrchr(s.data() + from, '.', s.size() - from);
    const std::size_t k = dot ? static_cast<const char*>(dot) - s.data() : s.size();
    std::string ext(s.data() + k, s.size() - k);
    std::string replaced;
    // Room for the kept part and the four characters of ".txt", so the appends need at most one
    // allocation.
    replaced.reserve(k + 4);
    replaced.append(s.data(), k).append(".txt");
    n += ext.size() + replaced.size();
  });
  benchmark::DoNotOptimize(n);
}

// ---- normalise ----
void normOurs() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.os.size(), [&](std::size_t i) { n += fp::normalise(c.os[i]).getOsString.getPosixString.size(); });
  benchmark::DoNotOptimize(n);
}
void normWide() {
  const auto& c = data();
  std::size_t n = 0;
  each(c.wide.size(), [&](std::size_t i) { n += wp::normalise(c.wide[i]).getWindowsString.size(); });
  benchmark::DoNotOptimize(n);
}
void normFs() {
  const auto& c = data();
  std::size_t n = 0;
  // lexically_normal works on the text alone and does not touch the file system, so no disk access
  // enters the time.
  each(c.fs.size(), [&](std::size_t i) { n += c.fs[i].lexically_normal().native().size(); });
  benchmark::DoNotOptimize(n);
}

// Defines a benchmark function and registers it. The data() call comes first so the corpus exists
// before the comparison, and the iteration count is fixed at 3 instead of being chosen by the
// library.
#define COMPARE(name, work, base) \
  void name(benchmark::State& s) { data(); bench::compare(s, work, base); } \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(3);

// The WindowsPath rows use the same baselines as the OsPath rows, which run on the narrow text.
// Their ratios therefore also include the cost of handling twice as many bytes.
COMPARE(Split_OsPath_vs_filesystem, splitOurs, splitFs)
COMPARE(Split_OsPath_vs_hand_loop, splitOurs, splitHand)
COMPARE(Split_WindowsPath_vs_filesystem, splitWide, splitFs)
COMPARE(Join_OsPath_vs_filesystem, joinOurs, joinFs)
COMPARE(Join_WindowsPath_vs_filesystem, joinWide, joinFs)
COMPARE(Extension_OsPath_vs_filesystem, extOurs, extFs)
COMPARE(Extension_OsPath_vs_hand_loop, extOurs, extHand)
COMPARE(Extension_WindowsPath_vs_filesystem, extWide, extFs)
COMPARE(Normalise_OsPath_vs_filesystem, normOurs, normFs)
COMPARE(Normalise_WindowsPath_vs_filesystem, normWide, normFs)

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
