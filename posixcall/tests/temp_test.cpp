// Temporary files and directories in all three flavours: the names the C library makes, the
// handle over the new file, and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <platform/system/handle.hpp>

#include "posix_fixture.hpp"

namespace foundry::temp_test {

using namespace posix_fixture;
using platform::IOException;
using platform::String;

// Counts direct entries only, without "." and "..", and throws if the directory cannot be opened.
std::size_t entriesIn(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(Mkstemp, ANewEmptyFileAndAHandleOverIt) {
  // The body runs once per flavour with M as its operations. M::path makes that flavour's path
  // from bytes and pathBytes turns it back, so the checks can work on plain bytes.
  forEachFlavour([]<class M>() {
    TempDir dir;
    const std::string prefix = dir / "note-";
    auto [path, h] = M::mkstemp(M::path(prefix));
    const std::string made = pathBytes(path);
    // The C library fills in six characters after the prefix.
    ASSERT_EQ(made.size(), prefix.size() + 6);
    EXPECT_EQ(made.substr(0, prefix.size()), prefix);
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the start is compared, because the descriptor number varies.
    EXPECT_TRUE(platform::show(h).starts_with(U"{handle: <file descriptor: "));
    platform::hPutBuf(h, "abc", 3);
    // Writing left the position at 3, so without the seek the read would find the end of the file.
    platform::hSeek(h, platform::SeekMode::AbsoluteSeek, 0);
    // The fourth byte stays zero and ends the string for the comparison.
    char back[4] = {};
    EXPECT_EQ(platform::hGetBuf(h, back, 3), 3);  // open for reading and writing
    EXPECT_STREQ(back, "abc");
    platform::hClose(h);
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
    // Two calls never make the same name.
    auto [again, h2] = M::mkstemp(M::path(prefix));
    // The first file still exists under the same prefix, so the second call must find another
    // name.
    EXPECT_NE(pathBytes(again), made);
    platform::hClose(h2);
  });
}

TEST(Mkstemps, TheSuffixFollowsTheSixCharacters) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    const std::string prefix = dir / "r-";
    auto [path, h] = M::mkstemps(M::path(prefix), M::path(".csv"));
    platform::hClose(h);
    const std::string made = pathBytes(path);
    // Six generated characters plus the four of ".csv".
    ASSERT_EQ(made.size(), prefix.size() + 6 + 4);
    EXPECT_EQ(made.substr(0, prefix.size()), prefix);
    EXPECT_EQ(made.substr(made.size() - 4), ".csv");
    EXPECT_TRUE(std::filesystem::is_regular_file(made));
  });
  // The character flavour counts the suffix in its encoded bytes: "é" is two.
  TempDir dir;
  const String prefix = platform::fromUtf8(dir / "r-");
  // "é.txt" is 5 characters but 6 bytes. With a length of 5 the C library would look for its six
  // X's one byte too late and refuse the template.
  auto [path, h] = system_posix_temp::mkstemps(prefix, U"é.txt");
  platform::hClose(h);
  // Sizes here are in characters, so the suffix adds 5 and not 6.
  ASSERT_EQ(path.size(), prefix.size() + 6 + 5);
  EXPECT_EQ(path.substr(0, prefix.size()), prefix);
  EXPECT_EQ(path.substr(path.size() - 5), U"é.txt");
  EXPECT_TRUE(std::filesystem::is_regular_file(platform::utf8(path)));
}

TEST(Mkdtemp, ANewEmptyDirectory) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    const std::string made = pathBytes(M::mkdtemp(M::path(dir / "work-")));
    ASSERT_EQ(made.size(), (dir / "work-").size() + 6);
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The directory is open to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(entriesIn(made), 0u);
  });
}

TEST(Mkstemp, AnEmptyPrefixMakesSixCharactersInTheWorkingDirectory) {
  TempDir dir;
  forEachFlavour([&]<class M>() {
    // chdir affects the whole process, so it happens in a child; the test process keeps its
    // working directory.
    EXPECT_EQ(inChild([&] {
                if (::chdir(dir.path().c_str()) != 0) return 1;
                auto [path, h] = M::mkstemp(M::path(""));
                platform::hClose(h);
                const std::string made = pathBytes(path);
                // The name must come back bare, with no "./" or directory put in front.
                if (made.size() != 6 || made.find('/') != std::string::npos) return 2;
                return std::filesystem::is_regular_file(dir / made) ? 0 : 3;
              }),
              0);
  });
}

TEST(Mkstemp, FailuresNameTheOperationAndNoFile) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    // The directory "no" does not exist, so each call fails with ENOENT.
    const auto missing = M::path(dir / "no/such-");
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::mkstemp(missing)); }), ENOENT, U"mkstemp", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::mkstemps(missing, M::path(".x"))); }), ENOENT,
                      U"mkstemps", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::mkdtemp(missing)); }), ENOENT, U"mkdtemp", std::nullopt);
    // A NUL in the prefix or suffix: refused before the call, nothing made.
    const auto nul = M::path(std::string(dir / "a") + '\0' + "b");
    // The second call has a valid prefix and the NUL in its suffix, so the suffix has to be
    // checked too.
    for (IOException e : {ioErrorOf([&] { static_cast<void>(M::mkstemp(nul)); }),
                          ioErrorOf([&] { static_cast<void>(M::mkstemps(M::path(dir / "a"), nul)); }),
                          ioErrorOf([&] { static_cast<void>(M::mkdtemp(nul)); })}) {
      // The error names the check and not the operation, which shows that it was raised before the
      // C library was called.
      EXPECT_EQ(e.ioe_location(), U"checkForInteriorNuls");
      EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
    }
    // A name cut at the NUL would have left an entry starting with "a" here.
    EXPECT_EQ(entriesIn(dir.path()), 0u);
  });
}

}  // namespace foundry::temp_test
