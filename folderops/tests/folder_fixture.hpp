// The tests' shared pieces: a temporary directory of the test's own, paths as `OsPath` values,
// a forked child that drops to uid/gid 65534, python3 as the oracle, and the checks of an I/O
// error record.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#include "System/OsString/Internal/Types.hpp"
#include "read_all.hpp"

namespace foundry::folder_fixture {

using OsPath = system_osstring_internal_types::OsString;

// The path of these bytes.
inline OsPath osp(std::string_view s) {
  return OsPath{system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), s.size())}};
}
// The bytes of a path.
inline std::string bytesOf(const OsPath& p) {
  const platform::ShortByteString& b = p.getOsString.getPosixString;
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// A directory made for one test under /tmp, removed with everything in it at the end (made
// writable and searchable first, so that a test's read-only directories go too).
class TempDir {
 public:
  TempDir() {
    std::string tmpl = "/tmp/folderops-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    ::chmod(path_.c_str(), 0755);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::string& str() const noexcept { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The directory, or a name inside it, as an `OsPath`.
  [[nodiscard]] OsPath path() const { return osp(path_); }
  [[nodiscard]] OsPath at(std::string_view name) const { return osp(*this / name); }

 private:
  std::string path_;
};

// Writes the bytes to a new file (or over an old one).
inline void writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wbe");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Runs body() in a forked child and gives its exit status (the child exits with body's result;
// an exception in it is 99, a failed check in it is the body's business). The child ends with
// _exit, so nothing of the parent's runs twice.
inline int inChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Gives up root in a forked child: no groups, gid and uid 65534. True when it worked.
inline bool dropToNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// What a program run gave: its exit status (128 + the signal when killed) and standard output.
struct ProgramResult {
  int status = -1;
  std::string out;
};

// Runs the program (argv[0] a path, or a name looked up in PATH) with the environment given
// (this process's when none) and its standard output collected.
inline ProgramResult runProgram(const std::vector<std::string>& args,
                                const std::vector<std::string>* environment = nullptr) {
  ProgramResult r;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return r;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (environment != nullptr) {
      for (const std::string& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
    } else {
      ::execvp(argv[0], argv.data());
    }
    ::_exit(127);
  }
  ::close(fds[1]);
  r.out = platform::testing::readAllAndClose(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// The standard output of /usr/bin/python3 running the program with the arguments (sys.argv[1:]),
// or nothing when python fails.
inline std::optional<std::string> python(const std::string& program, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv{"/usr/bin/python3", "-c", program};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramResult r = runProgram(argv);
  if (r.status != 0) return std::nullopt;
  return r.out;
}

// The whole content of a file (empty when it cannot be read).
inline std::string readFile(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (f == nullptr) return out;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

// The mode bits of a path (stat), or -1.
inline int modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The lines of a text.
inline std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Runs f and gives the IOException it raises (a test failure when it raises none or another).
template <class F>
platform::IOException ioErrorOf(F&& f) {
  try {
    f();
  } catch (const platform::IOException& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not an IOException: " << e.what();
  }
  ADD_FAILURE() << "no IOException";
  return platform::IOException(std::nullopt, platform::IOErrorType::OtherError, U"", U"",
                               std::nullopt, std::nullopt);
}

// Checks an errno record: the errno and its kind, the C library's text, the location and the
// file name (nothing for none).
inline void expectErrno(const platform::IOException& e, int err, std::u32string_view location,
                        std::optional<std::string> filename) {
  EXPECT_EQ(e.ioe_errno(), std::optional<int>(err)) << platform::utf8(platform::show(e));
  EXPECT_EQ(e.ioe_type(), platform::errnoToIOErrorType(err));
  EXPECT_EQ(platform::utf8(e.ioe_description()), std::string(std::strerror(err)));
  EXPECT_EQ(platform::utf8(e.ioe_location()), platform::utf8(platform::String(location)));
  if (filename) {
    ASSERT_TRUE(e.ioe_filename().has_value());
    EXPECT_EQ(platform::utf8(*e.ioe_filename()), *filename);
  } else {
    EXPECT_FALSE(e.ioe_filename().has_value());
  }
}

}  // namespace foundry::folder_fixture
