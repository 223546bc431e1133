// copyFile against the plain read/write loop with a 128 KiB buffer, std::filesystem::copy_file
// and cp(1), on one file of 1 GiB and on 10^4 small files, in the same run.
//
// Counters (folder_bench.hpp): ns, <column>_ns, ratio_<column> = copyFile / column, and
// rss_growth_kib, the growth of the peak resident set while copyFile ran.
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <random>

#include "folder_bench.hpp"

namespace foundry {
namespace {

namespace d = system_directory_ospath;
namespace fs = std::filesystem;
using folder_bench::Column;
using folder_bench::osp;

folder_bench::ScratchDir& scratch() {
  static folder_bench::ScratchDir dir("folderops-copy-bench");
  return dir;
}

// The plain C way: read(2) and write(2) through one 128 KiB buffer.
void loopCopy(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) std::abort();
  auto buf = std::make_unique<char[]>(131072);
  for (;;) {
    ssize_t n = ::read(in, buf.get(), 131072);
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t k = ::write(out, buf.get() + done, static_cast<std::size_t>(n - done));
      if (k <= 0) std::abort();
      done += k;
    }
  }
  ::close(in);
  ::close(out);
}

// The file of `size` bytes of a pattern; `sync`: written out to the disk before it returns, so
// that its write-back never overlaps a timed run.
void writeBytes(const std::string& path, std::size_t size, unsigned seed, bool sync = false) {
  std::vector<char> block(1 << 20);
  std::mt19937 gen(seed);
  for (char& c : block) c = static_cast<char>(gen());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    std::size_t n = std::min(block.size(), size - done);
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
    done += n;
  }
  if (sync) ::fsync(fd);
  ::close(fd);
}

// One dense file of 1 GiB (written once, then read from the page cache); each column writes its
// own destination, which is removed before the next column runs, so that no column waits on
// another's write-back.
void CopyOneGibiByte(benchmark::State& state) {
  const std::string src = scratch() / "big", ours = scratch() / "ours", loop = scratch() / "loop",
                    std_ = scratch() / "std", cp = scratch() / "cp";
  static const bool made = (writeBytes(src, std::size_t{1} << 30, 1, true), true);
  (void)made;
  const d::OsPath s = osp(src), o = osp(ours);
  auto clean = [&] {
    for (const std::string* p : {&ours, &loop, &std_, &cp}) ::unlink(p->c_str());
  };
  folder_bench::compareColumns(
      state, 1, clean, [&] { d::copyFile(s, o); },
      {Column{"loop", [&] { loopCopy(src, loop); }},
       Column{"copy_file", [&] { fs::copy_file(src, std_, fs::copy_options::overwrite_existing); }},
       Column{"cp", [&] {
                if (folder_bench::runTool({"cp", src, cp}) != 0) std::abort();
              }}});
  clean();
}
BENCHMARK(CopyOneGibiByte)->Unit(benchmark::kMillisecond)->Iterations(8);

// The method's own bias: the loop in the row's place.
void LoopVsLoop(benchmark::State& state) {
  const std::string src = scratch() / "big", a = scratch() / "a", b = scratch() / "b";
  folder_bench::compareColumns(
      state, 1, [&] { ::unlink(a.c_str()), ::unlink(b.c_str()); }, [&] { loopCopy(src, a); },
      {Column{"loop", [&] { loopCopy(src, b); }}});
  ::unlink(a.c_str());
  ::unlink(b.c_str());
}
BENCHMARK(LoopVsLoop)->Unit(benchmark::kMillisecond)->Iterations(8);

// 10^4 files of 1 KiB, each copied over an existing destination.
void CopySmallFiles(benchmark::State& state) {
  constexpr int n = 10000;
  const std::string dir = scratch() / "small";
  static std::vector<std::string> srcs, dsts;
  static std::vector<d::OsPath> osrcs, odsts;
  if (srcs.empty()) {
    ::mkdir(dir.c_str(), 0755);
    for (int i = 0; i < n; ++i) {
      srcs.push_back(dir + "/src-" + std::to_string(i));
      dsts.push_back(dir + "/dst-" + std::to_string(i));
      writeBytes(srcs.back(), 1024, static_cast<unsigned>(i));
      writeBytes(dsts.back(), 10, 0);
      osrcs.push_back(osp(srcs.back()));
      odsts.push_back(osp(dsts.back()));
    }
  }
  folder_bench::compareColumns(
      state, 1, nullptr,
      [&] {
        for (int i = 0; i < n; ++i) d::copyFile(osrcs[static_cast<std::size_t>(i)], odsts[static_cast<std::size_t>(i)]);
      },
      {Column{"copy_file", [&] {
                for (int i = 0; i < n; ++i)
                  fs::copy_file(srcs[static_cast<std::size_t>(i)], dsts[static_cast<std::size_t>(i)],
                                fs::copy_options::overwrite_existing);
              }},
       Column{"loop", [&] {
                for (int i = 0; i < n; ++i) loopCopy(srcs[static_cast<std::size_t>(i)], dsts[static_cast<std::size_t>(i)]);
              }}});
}
BENCHMARK(CopySmallFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
