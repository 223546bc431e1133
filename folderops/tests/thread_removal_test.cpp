// Recursive removal while another thread swaps a directory of the tree for a symbolic link to a
// directory outside it: a link is never entered, so every outside file survives, whatever
// either removal then answers.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <thread>

#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry::thread_removal_test {

namespace d = system_directory_ospath;
using folder_fixture::osp;
using folder_fixture::TempDir;
using folder_fixture::writeFile;

// The entries of a directory but "." and "..".
int entriesOf(const std::string& dir) {
  int n = 0;
  if (DIR* dd = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(dd)) {
      std::string_view s = e->d_name;
      if (s != "." && s != "..") ++n;
    }
    ::closedir(dd);
  }
  return n;
}

TEST(RemovalRace, ALinkSwappedInIsNeverEntered) {
  constexpr int kRounds = 200;
  constexpr int kFiles = 100;
  TempDir dir;
  const std::string tree = dir / "tree";
  const std::string sub = tree + "/sub";
  const std::string hold = dir / "hold";  // where the swapper keeps the real directory
  const std::string outside = dir / "outside";
  int lost = 0;
  int raised = 0;
  for (int round = 0; round < kRounds; ++round) {
    ::mkdir(tree.c_str(), 0755);
    ::mkdir(sub.c_str(), 0755);
    ::mkdir(outside.c_str(), 0755);
    // The same names inside and outside: a walk that lists one and removes through the other
    // deletes outside files.
    for (int i = 0; i < kFiles; ++i) {
      writeFile(sub + "/f" + std::to_string(i), "in");
      writeFile(outside + "/f" + std::to_string(i), "out");
    }
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        if (::rename(sub.c_str(), hold.c_str()) != 0) {
          std::this_thread::yield();
          continue;
        }
        ::symlink(outside.c_str(), sub.c_str());
        std::this_thread::yield();
        struct stat st;
        if (::lstat(sub.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(sub.c_str());
        ::rename(hold.c_str(), sub.c_str());
      }
    });
    try {
      if (round % 2 == 0) {
        d::removeDirectoryRecursive(osp(tree));
      } else {
        d::removePathForcibly(osp(tree));
      }
    } catch (const platform::IOException&) {
      ++raised;  // the race may make either fail; what matters is what it removed
    }
    stop = true;
    swapper.join();
    lost += kFiles - entriesOf(outside);
    std::error_code ec;
    for (const std::string& p : {tree, hold, outside}) std::filesystem::remove_all(p, ec);
  }
  std::printf("outside files lost: %d of %d; removals that raised: %d of %d\n", lost, kRounds * kFiles,
              raised, kRounds);
  EXPECT_EQ(lost, 0);
}

}  // namespace foundry::thread_removal_test
