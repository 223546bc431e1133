// The tests' shared pieces: a temporary directory of the test's own, a forked child that drops
// to uid/gid 65534 (or whose standard output is captured), the oracles (/usr/bin/python3's
// os.stat and stat(1)), and the three path flavours as modules a test body can loop over.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#include "read_all.hpp"

#include "System/OsPath/Encoding/Internal/Hidden.hpp"
#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Directory.hpp"
#include "System/Posix/Directory/ByteString.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Env.hpp"
#include "System/Posix/Env/ByteString.hpp"
#include "System/Posix/Env/PosixString.hpp"
#include "System/Posix/Files.hpp"
#include "System/Posix/Files/ByteString.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO.hpp"
#include "System/Posix/IO/ByteString.hpp"
#include "System/Posix/IO/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "System/Posix/Temp.hpp"
#include "System/Posix/Temp/ByteString.hpp"
#include "System/Posix/Temp/PosixString.hpp"

namespace foundry::posix_fixture {

// A directory made for one test under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = "/tmp/posixcall-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The directory, or a name inside it.
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Writes the bytes to a new file (or over an old one).
inline void writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Runs body() in a forked child and gives its exit status (the child exits with body's result;
// an exception in it is 99). The child ends with _exit, so nothing of the parent's runs twice.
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

// Runs body() in a forked child whose standard output goes to a pipe: its exit status (as
// `inChild`) and everything it wrote there.
inline std::pair<int, std::string> childOutput(const std::function<int()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, ""};
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], 1);
    ::close(fds[1]);
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  ::close(fds[1]);
  std::string out = platform::testing::readAllAndClose(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}

// Gives up root in a forked child: no groups, gid and uid 65534. True when it worked.
inline bool dropToNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// The standard output of a command (run by the shell), or nothing when it fails.
inline std::optional<std::string> commandOutput(const std::string& command) {
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (::pclose(p) != 0) return std::nullopt;
  return out;
}

// The whitespace-separated words of a text.
inline std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A path as each flavour takes it.
inline platform::String charPath(std::string_view s) { return platform::fromUtf8(s); }
inline platform::ByteString bytePath(std::string_view s) { return platform::ByteString::fromString(s); }
inline system_osstring_internal_types::PosixString posixPath(std::string_view s) {
  return system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), s.size())};
}

// The bytes of a flavour's path (the character flavour's encoded with the file-system encoding,
// so that the characters a name's undecodable bytes were decoded to give those bytes back).
inline std::string pathBytes(const platform::String& p) {
  platform::ShortByteString b = system_ospath_encoding_internal_hidden::encodeWithBasePosix(p);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}
inline std::string pathBytes(const platform::ByteString& p) {
  return std::string(reinterpret_cast<const char*>(p.data()), p.size());
}
inline std::string pathBytes(const system_osstring_internal_types::PosixString& p) {
  return std::string(reinterpret_cast<const char*>(p.getPosixString.data()), p.getPosixString.size());
}

// A flavour's modules as one type: its path maker and name, and its operations forwarded.
#define POSIX_FIXTURE_FORWARD(ns, f)                      \
  template <class... A>                                   \
  static decltype(auto) f(A&&... a) {                     \
    return ns::f(std::forward<A>(a)...);                  \
  }
#define POSIX_FIXTURE_FLAVOUR(Name, label, PathT, maker, files, io, dir, env, temp)                 \
  struct Name {                                                                                      \
    using Path = PathT;                                                                              \
    static constexpr const char* name = label;                                                       \
    static Path path(std::string_view s) { return maker(s); }                                        \
    POSIX_FIXTURE_FORWARD(files, getFileStatus)                                                      \
    POSIX_FIXTURE_FORWARD(files, getSymbolicLinkStatus)                                              \
    POSIX_FIXTURE_FORWARD(files, getExtendedFileStatus)                                              \
    POSIX_FIXTURE_FORWARD(files, fileAccess)                                                         \
    POSIX_FIXTURE_FORWARD(files, fileExist)                                                          \
    POSIX_FIXTURE_FORWARD(files, setFileMode)                                                        \
    POSIX_FIXTURE_FORWARD(files, createNamedPipe)                                                    \
    POSIX_FIXTURE_FORWARD(files, createDevice)                                                       \
    POSIX_FIXTURE_FORWARD(files, createLink)                                                         \
    POSIX_FIXTURE_FORWARD(files, removeLink)                                                         \
    POSIX_FIXTURE_FORWARD(files, createSymbolicLink)                                                 \
    POSIX_FIXTURE_FORWARD(files, readSymbolicLink)                                                   \
    POSIX_FIXTURE_FORWARD(files, rename)                                                             \
    POSIX_FIXTURE_FORWARD(files, setOwnerAndGroup)                                                   \
    POSIX_FIXTURE_FORWARD(files, setSymbolicLinkOwnerAndGroup)                                       \
    POSIX_FIXTURE_FORWARD(files, setFileTimes)                                                       \
    POSIX_FIXTURE_FORWARD(files, touchFile)                                                          \
    POSIX_FIXTURE_FORWARD(files, touchSymbolicLink)                                                  \
    POSIX_FIXTURE_FORWARD(files, setFileTimesHiRes)                                                  \
    POSIX_FIXTURE_FORWARD(files, setSymbolicLinkTimesHiRes)                                          \
    POSIX_FIXTURE_FORWARD(files, setFileSize)                                                        \
    POSIX_FIXTURE_FORWARD(files, getPathVar)                                                         \
    POSIX_FIXTURE_FORWARD(io, openFd)                                                                \
    POSIX_FIXTURE_FORWARD(io, openFdAt)                                                              \
    POSIX_FIXTURE_FORWARD(io, createFile)                                                            \
    POSIX_FIXTURE_FORWARD(io, createFileAt)                                                          \
    POSIX_FIXTURE_FORWARD(dir, createDirectory)                                                      \
    POSIX_FIXTURE_FORWARD(dir, removeDirectory)                                                      \
    POSIX_FIXTURE_FORWARD(dir, changeWorkingDirectory)                                               \
    POSIX_FIXTURE_FORWARD(dir, getWorkingDirectory)                                                  \
    POSIX_FIXTURE_FORWARD(dir, openDirStream)                                                        \
    POSIX_FIXTURE_FORWARD(dir, readDirStream)                                                        \
    POSIX_FIXTURE_FORWARD(env, getEnv)                                                               \
    POSIX_FIXTURE_FORWARD(env, getEnvDefault)                                                        \
    POSIX_FIXTURE_FORWARD(env, getEnvironmentPrim)                                                   \
    POSIX_FIXTURE_FORWARD(env, getEnvironment)                                                       \
    POSIX_FIXTURE_FORWARD(env, setEnv)                                                               \
    POSIX_FIXTURE_FORWARD(env, putEnv)                                                               \
    POSIX_FIXTURE_FORWARD(env, unsetEnv)                                                             \
    POSIX_FIXTURE_FORWARD(env, setEnvironment)                                                       \
    POSIX_FIXTURE_FORWARD(temp, mkstemp)                                                             \
    POSIX_FIXTURE_FORWARD(temp, mkstemps)                                                            \
    POSIX_FIXTURE_FORWARD(temp, mkdtemp)                                                             \
  };

POSIX_FIXTURE_FLAVOUR(CharModule, "character", platform::String, charPath, system_posix_files,
                      system_posix_io, system_posix_directory, system_posix_env, system_posix_temp)
POSIX_FIXTURE_FLAVOUR(BytesModule, "byte string", platform::ByteString, bytePath,
                      system_posix_files_bytestring, system_posix_io_bytestring,
                      system_posix_directory_bytestring, system_posix_env_bytestring,
                      system_posix_temp_bytestring)
POSIX_FIXTURE_FLAVOUR(PosixModule, "PosixString", system_osstring_internal_types::PosixString,
                      posixPath, system_posix_files_posixstring, system_posix_io_posixstring,
                      system_posix_directory_posixpath, system_posix_env_posixstring,
                      system_posix_temp_posixstring)
#undef POSIX_FIXTURE_FLAVOUR
#undef POSIX_FIXTURE_FORWARD

// Runs body.template operator()<M>() for each flavour module, with the flavour in the trace.
template <class F>
void forEachFlavour(F&& body) {
  auto one = [&]<class M>() {
    SCOPED_TRACE(M::name);
    body.template operator()<M>();
  };
  one.template operator()<CharModule>();
  one.template operator()<BytesModule>();
  one.template operator()<PosixModule>();
}

// Runs f and gives the IOException it raises (a test failure when it raises none).
template <class F>
platform::IOException ioErrorOf(F&& f) {
  try {
    f();
  } catch (const platform::IOException& e) {
    return e;
  }
  ADD_FAILURE() << "no IOException";
  return platform::IOException(std::nullopt, platform::IOErrorType::OtherError, U"", U"",
                               std::nullopt, std::nullopt);
}

// Checks an errno record: kind from the errno, location, errno, file name.
inline void expectErrnoRecord(const platform::IOException& e, int errnum, std::u32string_view location,
                              const std::optional<platform::String>& filename) {
  EXPECT_EQ(e.ioe_errno(), std::optional<int>(errnum));
  EXPECT_EQ(e.ioe_type(), platform::errnoToIOErrorType(errnum));
  EXPECT_EQ(platform::utf8(e.ioe_location()), platform::utf8(location));
  EXPECT_EQ(e.ioe_filename(), filename) << (e.ioe_filename() ? platform::utf8(*e.ioe_filename()) : "none");
  EXPECT_EQ(e.ioe_description(), platform::errnoToIOError(U"", errnum).ioe_description());
}

}  // namespace foundry::posix_fixture
