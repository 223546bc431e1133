// removeDirectoryRecursive against std::filesystem::remove_all and rm -rf on a tree of 10^5
// entries; canonicalizePath against realpath(3) and std::filesystem::canonical (and, for a
// missing tail, weakly_canonical); findExecutable against a hand loop of stat and access over
// PATH. All in the same run.
//
// Counters (folder_bench.hpp): ns, <column>_ns, ratio_<column> = the row / column.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "folder_bench.hpp"

namespace foundry {
namespace {

namespace d = system_directory_ospath;
namespace fs = std::filesystem;
using folder_bench::Column;
using folder_bench::osp;

folder_bench::ScratchDir& scratch() {
  static folder_bench::ScratchDir dir("folderops-trees-bench");
  return dir;
}

// 100 directories of 999 empty files each: 10^5 entries.
void makeTree(const std::string& root) {
  ::mkdir(root.c_str(), 0755);
  for (int i = 0; i < 100; ++i) {
    std::string sub = root + "/dir" + std::to_string(i);
    ::mkdir(sub.c_str(), 0755);
    for (int k = 0; k < 999; ++k) {
      int fd = ::open((sub + "/file" + std::to_string(k)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) std::abort();
      ::close(fd);
    }
  }
}

// The plain way of the same calls: per entry an lstat(2), then unlink(2) or the walk into it;
// each directory read whole before its entries go, then rmdir(2).
void lstatAndRemove(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) std::abort();
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& n : names) {
    std::string p = dir + "/" + n;
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) std::abort();
    if (S_ISDIR(st.st_mode)) {
      lstatAndRemove(p);
    } else if (::unlink(p.c_str()) != 0) {
      std::abort();
    }
  }
  if (::rmdir(dir.c_str()) != 0) std::abort();
}

void RemoveDirectoryRecursive(benchmark::State& state) {
  const std::string root = scratch() / "tree";
  const d::OsPath r = osp(root);
  folder_bench::compareColumns(
      state, 1, [&] { makeTree(root); }, [&] { d::removeDirectoryRecursive(r); },
      {Column{"lstat_unlink", [&] { lstatAndRemove(root); }},
       Column{"remove_all", [&] { fs::remove_all(root); }},
       Column{"rm", [&] {
                if (folder_bench::runTool({"rm", "-rf", root}) != 0) std::abort();
              }}});
}
BENCHMARK(RemoveDirectoryRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);

// An existing path through a link and "..": <dir>/a/b/../link/c with link -> a.
const std::string& canonicalInput() {
  static const std::string p = [] {
    std::string base = scratch() / "canon";
    ::mkdir(base.c_str(), 0755);
    ::mkdir((base + "/a").c_str(), 0755);
    ::mkdir((base + "/a/b").c_str(), 0755);
    ::mkdir((base + "/a/c").c_str(), 0755);
    ::symlink("a", (base + "/link").c_str());
    return base + "/a/b/../../link/c";
  }();
  return p;
}

void CanonicalizePath(benchmark::State& state) {
  const std::string& s = canonicalInput();
  const d::OsPath p = osp(s);
  const fs::path fp(s);
  folder_bench::compareColumns(
      state, 16, nullptr, [&] { benchmark::DoNotOptimize(d::canonicalizePath(p)); },
      {Column{"realpath",
              [&] {
                char buf[4097];
                benchmark::DoNotOptimize(::realpath(s.c_str(), buf));
              }},
       // The calls the rules make for an existing path: one stat(2), then realpath(3).
       Column{"stat_realpath",
              [&] {
                char buf[4097];
                struct stat st;
                benchmark::DoNotOptimize(::stat(s.c_str(), &st));
                benchmark::DoNotOptimize(::realpath(s.c_str(), buf));
              }},
       Column{"canonical", [&] { benchmark::DoNotOptimize(fs::canonical(fp)); }}});
}
BENCHMARK(CanonicalizePath);

// The same path with a missing tail: realpath(3) fails, so the longest existing prefix is looked
// for from the end.
void CanonicalizePathMissingTail(benchmark::State& state) {
  const std::string s = canonicalInput() + "/missing/x/y";
  const d::OsPath p = osp(s);
  const fs::path fp(s);
  folder_bench::compareColumns(
      state, 16, nullptr, [&] { benchmark::DoNotOptimize(d::canonicalizePath(p)); },
      {Column{"weakly_canonical", [&] { benchmark::DoNotOptimize(fs::weakly_canonical(fp)); }}});
}
BENCHMARK(CanonicalizePathMissingTail);

// The plain way: each PATH entry joined with the name, stat for a file that is not a directory,
// access(2) for execution.
std::string handSearch(const char* name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  for (;;) {
    std::size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
    candidate += '/';
    candidate += name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

// A program in PATH's last entries (PATH as the run has it) and a name found nowhere.
void FindExecutable(benchmark::State& state, const char* name) {
  const d::OsPath n = osp(name);
  folder_bench::compareColumns(
      state, 16, nullptr, [&] { benchmark::DoNotOptimize(d::findExecutable(n)); },
      {Column{"stat_loop", [&] { benchmark::DoNotOptimize(handSearch(name)); }}});
  state.SetLabel(std::string("PATH=") + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : ""));
}
BENCHMARK_CAPTURE(FindExecutable, sh, "sh");
BENCHMARK_CAPTURE(FindExecutable, missing, "no-such-program-anywhere");

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
