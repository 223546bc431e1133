// Path marshalling, the errno helpers and the C helper functions (System.Posix.ByteString.Locator,
// System.Posix.PosixPath.Locator, System.Posix.Error, cbits/posix_helpers.h).
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <platform/text/codec.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Error.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "cbits/posix_helpers.h"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::locator_test {

using namespace posix_fixture;
namespace bl = system_posix_bytestring_locator;
namespace pl = system_posix_posixpath_locator;
namespace pe = system_posix_error;
using platform::IOException;
using platform::String;

// The file-system encoding set for one test, the one before put back at the end.
class FsEncodingGuard {
 public:
  // The member initialiser reads the current encoding before the body replaces it; the other order
  // would save the new one.
  explicit FsEncodingGuard(platform::TextEncoding e) : saved_(platform::getFileSystemEncoding()) {
    platform::setFileSystemEncoding(std::move(e));
  }
  ~FsEncodingGuard() { platform::setFileSystemEncoding(*saved_); }

 private:
  std::shared_ptr<const platform::TextEncoding> saved_;
};

TEST(WithLocator, RunsTheActionOnANulTerminatedCopy) {
  // The lone 0xE9 is not valid UTF-8 while 0xC3 0xA9 is, so an equal copy shows that the bytes are
  // passed on without being decoded.
  const std::string bytes = "/tmp/\xE9t\xC3\xA9";
  auto check = [&](const char* c) {
    EXPECT_EQ(std::strlen(c), bytes.size());
    EXPECT_EQ(std::string(c), bytes);
    return 42;
  };
  EXPECT_EQ(bl::withLocator(bytePath(bytes), check), 42);
  EXPECT_EQ(pl::withLocator(posixPath(bytes), check), 42);
  // The empty path is the empty C string; the C call reports its own error, with an empty name.
  EXPECT_EQ(bl::withLocator(bytePath(""), [](const char* c) { return std::strlen(c); }), 0u);
  IOException e = ioErrorOf([] {
    pl::throwErrnoPathIfMinus1_(U"fileExist", posixPath(""), [] {
      // The inner call returns the -1 of access, which sets ENOENT for an empty path; the outer
      // helper then raises it.
      return pl::withLocator(posixPath(""), [](const char* c) { return ::access(c, F_OK); });
    });
  });
  expectErrnoRecord(e, ENOENT, U"fileExist", String());
}

TEST(WithLocator, RefusesAPathWithANulByteBeforeTheAction) {
  // The lengths are given because a std::string built from the literal alone would stop at the
  // first NUL. The NUL stands in the middle, at the end and alone.
  for (std::string bytes : {std::string("a\0b", 3), std::string("ab\0", 3), std::string("\0", 1)}) {
    SCOPED_TRACE(bytes.size());
    int ran = 0;
    auto action = [&](const char*) { return ++ran; };
    for (const IOException& e : {ioErrorOf([&] { bl::withLocator(bytePath(bytes), action); }),
                                 ioErrorOf([&] { pl::withLocator(posixPath(bytes), action); })}) {
      EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
      EXPECT_EQ(e.ioe_location(), U"checkForInteriorNuls");
      EXPECT_EQ(e.ioe_description(), U"POSIX locators must not contain internal NUL octets.");
      // The path is refused before a C call is made, so there is no errno to record. The file name
      // still keeps the whole text with its NUL.
      EXPECT_EQ(e.ioe_errno(), std::nullopt);
      EXPECT_EQ(e.ioe_filename(), std::optional<String>(platform::fromUtf8(bytes)));
      EXPECT_EQ(e.ioe_handle(), std::nullopt);
    }
    EXPECT_EQ(ran, 0);
  }
}

TEST(PeekLocator, CopiesTheBytes) {
  const char text[] = "a\xFF\x01z";
  EXPECT_EQ(pathBytes(bl::peekLocator(text)), "a\xFF\x01z");
  EXPECT_EQ(pathBytes(pl::peekLocator(text)), "a\xFF\x01z");
  // The counted form copies exactly that many bytes, NUL bytes too.
  const char withNul[] = {'x', '\0', 'y'};
  // withNul has no terminator, so the length is the only bound: 3 copies all of it, 2 stops after
  // the NUL, 0 gives an empty path.
  EXPECT_EQ(pathBytes(bl::peekLocatorLen(withNul, 3)), std::string("x\0y", 3));
  EXPECT_EQ(pl::peekLocatorLen(withNul, 2).getPosixString.size(), 2u);
  EXPECT_EQ(pl::peekLocatorLen(withNul, 0).getPosixString.size(), 0u);
  // A negative length raises ErrorCall, not an IOException with an errno.
  EXPECT_THROW_TEXT(bl::peekLocatorLen(withNul, -1), platform::ErrorCall,
                    U"peekLocatorLen: negative size");
  EXPECT_THROW_TEXT(pl::peekLocatorLen(withNul, -1), platform::ErrorCall,
                    U"peekLocatorLen: negative size");
}

TEST(ThrowErrnoPath, NamesTheBytePathInItsMessageForm) {
  const std::string bytes = "/x/a\xE9";
  // path is taken by value so that decltype(path) is the bare type; a reference type would not
  // match ByteString and would pick the other branch.
  auto raise = [&](auto path) {
    return ioErrorOf([&] {
      errno = ENOENT;
      if constexpr (std::is_same_v<decltype(path), platform::ByteString>) {
        bl::throwErrnoPath(U"here", path);
      } else {
        pl::throwErrnoPath(U"here", path);
      }
    });
  };
  // The default encoding decodes every byte (0xE9 to U+DCE9, for the round trip).
  expectErrnoRecord(raise(bytePath(bytes)), ENOENT, U"here", String(U"/x/a\xDCE9"));
  expectErrnoRecord(raise(posixPath(bytes)), ENOENT, U"here", String(U"/x/a\xDCE9"));
  // A strict encoding raises an I/O error on 0xE9: the path is then one character a byte.
  FsEncodingGuard strict(platform::utf8Encoding());
  expectErrnoRecord(raise(bytePath(bytes)), ENOENT, U"here", String(U"/x/a\u00E9"));
  expectErrnoRecord(raise(posixPath(bytes)), ENOENT, U"here", String(U"/x/a\u00E9"));
  // Under the strict encoding 0xC3 0xA9 decodes to the single character U+00E9. The lone 0xE9
  // above gives the same character through the fallback, as the value of its byte.
  expectErrnoRecord(raise(posixPath("/x/caf\xC3\xA9")), ENOENT, U"here", String(U"/x/caf\u00E9"));
}

// A fake C call: fails with EINTR `interruptions` times, then returns `result`.
struct Interrupted {
  int interruptions;
  int result;
  int calls = 0;
  int operator()() {
    ++calls;
    // With interruptions = 3, calls 1 to 3 fail with EINTR and call 4 clears errno and returns
    // result, so a retrying helper makes interruptions + 1 calls.
    if (calls <= interruptions) {
      errno = EINTR;
      return -1;
    }
    errno = 0;
    return result;
  }
};

// Each helper as a call on a fake action; `retries` when the helper repeats an interrupted call.
struct HelperRow {
  const char* name;
  bool retries;
  std::function<int(Interrupted&)> run;
};

template <class Ns, class Path>
std::vector<HelperRow> helperRows(const Path& p) {
  auto pred = [](int r) { return r == -1; };
  // The lambdas copy pred and p, because the rows outlive both: p is bound to a temporary in the
  // caller. std::ref makes the helper work on the caller's own fake, so its call count can be read
  // afterwards. The rows of helpers ending in an underscore return a.result themselves, so one
  // signature fits the whole table.
  return {
      {"throwErrnoPathIf", false, [=](Interrupted& a) { return Ns::throwErrnoPathIf(pred, U"loc", p, std::ref(a)); }},
      {"throwErrnoPathIf_", false,
       [=](Interrupted& a) { Ns::throwErrnoPathIf_(pred, U"loc", p, std::ref(a)); return a.result; }},
      {"throwErrnoPathIfMinus1", false, [=](Interrupted& a) { return Ns::throwErrnoPathIfMinus1(U"loc", p, std::ref(a)); }},
      {"throwErrnoPathIfMinus1_", false,
       [=](Interrupted& a) { Ns::throwErrnoPathIfMinus1_(U"loc", p, std::ref(a)); return a.result; }},
      {"throwErrnoPathIfRetry", true, [=](Interrupted& a) { return Ns::throwErrnoPathIfRetry(pred, U"loc", p, std::ref(a)); }},
      {"throwErrnoPathIfMinus1Retry", true,
       [=](Interrupted& a) { return Ns::throwErrnoPathIfMinus1Retry(U"loc", p, std::ref(a)); }},
      {"throwErrnoPathIfMinus1Retry_", true,
       [=](Interrupted& a) { Ns::throwErrnoPathIfMinus1Retry_(U"loc", p, std::ref(a)); return a.result; }},
  };
}

// The helpers of each flavour as namespaces a table can name.
struct ByteHelpers {
// decltype(auto) keeps the helper's own return type, void included. The macro is undefined after
// use so that PosixHelpers can define it again over pl.
#define FORWARD(f) \
  template <class... A> static decltype(auto) f(A&&... a) { return bl::f(std::forward<A>(a)...); }
  FORWARD(throwErrnoPathIf) FORWARD(throwErrnoPathIf_) FORWARD(throwErrnoPathIfMinus1)
  FORWARD(throwErrnoPathIfMinus1_) FORWARD(throwErrnoPathIfRetry) FORWARD(throwErrnoPathIfMinus1Retry)
  FORWARD(throwErrnoPathIfMinus1Retry_)
#undef FORWARD
};
// Must offer the same names as ByteHelpers, since helperRows is instantiated with both.
struct PosixHelpers {
#define FORWARD(f) \
  template <class... A> static decltype(auto) f(A&&... a) { return pl::f(std::forward<A>(a)...); }
  FORWARD(throwErrnoPathIf) FORWARD(throwErrnoPathIf_) FORWARD(throwErrnoPathIfMinus1)
  FORWARD(throwErrnoPathIfMinus1_) FORWARD(throwErrnoPathIfRetry) FORWARD(throwErrnoPathIfMinus1Retry)
  FORWARD(throwErrnoPathIfMinus1Retry_)
#undef FORWARD
};

TEST(ErrnoHelpers, RetryInterruptedCallsOrReportThem) {
  std::vector<std::pair<std::string, std::vector<HelperRow>>> flavours = {
      {"byte string", helperRows<ByteHelpers>(bytePath("/p"))},
      {"PosixString", helperRows<PosixHelpers>(posixPath("/p"))},
  };
  // System.Posix.Error has the retrying helpers only.
  flavours.push_back({"character",
                      {{"throwErrnoPathIfRetry", true,
                        [](Interrupted& a) {
                          return pe::throwErrnoPathIfRetry([](int r) { return r == -1; }, U"loc", U"/p", std::ref(a));
                        }},
                       {"throwErrnoPathIfMinus1Retry", true,
                        [](Interrupted& a) { return pe::throwErrnoPathIfMinus1Retry(U"loc", U"/p", std::ref(a)); }},
                       {"throwErrnoPathIfMinus1Retry_", true, [](Interrupted& a) {
                          pe::throwErrnoPathIfMinus1Retry_(U"loc", U"/p", std::ref(a));
                          return a.result;
                        }}}});
  for (const auto& [flavour, rows] : flavours) {
    for (const HelperRow& row : rows) {
      for (int k : {0, 1, 3}) {
        SCOPED_TRACE(flavour + " " + row.name + " after " + std::to_string(k) + " interruptions");
        Interrupted action{k, 7};
        // A retrying helper gets through: after 3 interruptions it returns 7 on the fourth call.
        // Without retry only k = 0 succeeds; for 1 and 3 the first EINTR is raised after a single
        // call.
        if (row.retries || k == 0) {
          EXPECT_EQ(row.run(action), 7);
          EXPECT_EQ(action.calls, k + 1);
        } else {
          IOException e = ioErrorOf([&] { row.run(action); });
          expectErrnoRecord(e, EINTR, U"loc", String(U"/p"));
          EXPECT_EQ(e.ioe_type(), platform::IOErrorType::Interrupted);
          EXPECT_EQ(action.calls, 1);
        }
      }
    }
  }
}

TEST(ErrnoHelpers, AFalsePredicateReturnsTheResultWhateverErrnoHolds) {
  auto action = [] {
    errno = EBADF;
    return -1;
  };
  // The predicate alone decides what a failure is: with one that is always false, -1 is handed
  // back though errno holds EBADF.
  auto never = [](int) { return false; };
  EXPECT_EQ(bl::throwErrnoPathIf(never, U"loc", bytePath("/p"), action), -1);
  EXPECT_EQ(pl::throwErrnoPathIfRetry(never, U"loc", posixPath("/p"), action), -1);
  EXPECT_EQ(pe::throwErrnoPathIfRetry(never, U"loc", U"/p", action), -1);
  // A failing call with another errno raises it, once, retrying or not.
  int calls = 0;
  IOException e = ioErrorOf([&] {
    pl::throwErrnoPathIfMinus1Retry(U"loc", posixPath("/p"), [&] {
      ++calls;
      return action();
    });
  });
  expectErrnoRecord(e, EBADF, U"loc", String(U"/p"));
  EXPECT_EQ(calls, 1);
  // The generic -1 test holds at any signed width.
  e = ioErrorOf([&] {
    bl::throwErrnoPathIfMinus1(U"loc", bytePath("/p"), [] {
      errno = ENOENT;
      return static_cast<long>(-1);
    });
  });
  expectErrnoRecord(e, ENOENT, U"loc", String(U"/p"));
  // -2 in a short is an ordinary result; just -1 counts as failure.
  EXPECT_EQ(bl::throwErrnoPathIfMinus1(U"loc", bytePath("/p"), [] { return static_cast<short>(-2); }), -2);
  EXPECT_TRUE(bl::isMinusOne(-1));
  EXPECT_FALSE(pl::isMinusOne(0));
}

TEST(ErrnoHelpers, NullResults) {
  int x = 0;
  int calls = 0;
  // The first two calls fail with EINTR and the third succeeds. The return type is written out
  // because nullptr and &x would not deduce to one type.
  auto flaky = [&]() -> int* {
    if (++calls < 3) {
      errno = EINTR;
      return nullptr;
    }
    return &x;
  };
  EXPECT_EQ(pl::throwErrnoPathIfNullRetry(U"opendir", posixPath("/d"), flaky), &x);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(pe::throwErrnoPathIfNullRetry(U"opendir", U"/d", flaky), &x);
  calls = 0;
  // calls is 0 again, so this helper meets the first EINTR and, as it does not retry, reports it.
  IOException e = ioErrorOf([&] { static_cast<void>(bl::throwErrnoPathIfNull(U"opendir", bytePath("/d"), flaky)); });
  expectErrnoRecord(e, EINTR, U"opendir", String(U"/d"));
}

TEST(ErrnoHelpers, TwoPathsGoIntoTheLocation) {
  auto failing = [] {
    errno = ENOENT;
    return -1;
  };
  // Both paths are quoted in the location, and the record's file name is absent because neither
  // path alone is the subject.
  IOException e = ioErrorOf([&] { bl::throwErrnoTwoPathsIfMinus1_(U"rename", bytePath("a"), bytePath("b"), failing); });
  expectErrnoRecord(e, ENOENT, U"rename 'a' to 'b'", std::nullopt);
  // Each path in its message form, with its own fallback.
  FsEncodingGuard strict(platform::utf8Encoding());
  e = ioErrorOf([&] {
    // 0xFF is not valid UTF-8, so the first path falls back to one character a byte; the second
    // decodes normally to U+00E9, unaffected by the first.
    pl::throwErrnoTwoPathsIfMinus1_(U"createLink", posixPath("x\xFF"), posixPath("\xC3\xA9"), failing);
  });
  expectErrnoRecord(e, ENOENT, U"createLink 'x\u00FF' to '\u00E9'", std::nullopt);
  // No retry: an interrupted call is reported.
  int calls = 0;
  e = ioErrorOf([&] {
    bl::throwErrnoTwoPathsIfMinus1_(U"rename", bytePath("a"), bytePath("b"), [&] {
      ++calls;
      errno = EINTR;
      return -1;
    });
  });
  expectErrnoRecord(e, EINTR, U"rename 'a' to 'b'", std::nullopt);
  EXPECT_EQ(calls, 1);
}

TEST(CHelpers, ReadADirectoryAndLeaveNothingAtItsEnd) {
  TempDir dir;
  writeFile(dir / "one", "");
  writeFile(dir / "two", "");
  DIR* d = ::opendir(dir.path().c_str());
  ASSERT_NE(d, nullptr);
  std::set<std::string> names;
  for (;;) {
    // The slot starts as a non-null dummy that must never be followed, so a null after the call
    // has been put there by the helper.
    struct dirent* e = reinterpret_cast<struct dirent*>(1);
    // 0 is returned both for an entry and at the end; only the null slot tells them apart.
    ASSERT_EQ(foundry_posix_readdir(d, &e), 0);
    if (e == nullptr) break;
    // The name is copied into the set before the entry is freed; each entry read here has to be
    // given back with foundry_posix_free_dirent.
    names.insert(foundry_posix_d_name(e));
    foundry_posix_free_dirent(e);
  }
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "one", "two"}));
  // At the end again, and with no slot.
  struct dirent* e = nullptr;
  EXPECT_EQ(foundry_posix_readdir(d, &e), 0);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(foundry_posix_readdir(d, nullptr), -1);
  ::closedir(d);
}

TEST(CHelpers, TheFixedValues) {
  EXPECT_EQ(foundry_posix_get_environ(), environ);
  EXPECT_EQ(foundry_posix_rtld_next(), reinterpret_cast<void*>(~std::uintptr_t{0}));
  EXPECT_EQ(foundry_posix_rtld_default(), nullptr);
  EXPECT_EQ(foundry_posix_clocks_per_second(), 1000000);
  EXPECT_EQ(foundry_posix_push_module(3, "x"), 0);
}

TEST(CHelpers, ExecvpeSearchesPathWithTheGivenEnvironment) {
  // The program finds sh on PATH and sees only the environment given.
  int code = inChild([] {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("test \"$ONLY\" = yes && test -z \"$HOME\" && exit 7"), nullptr};
    char* envp[] = {const_cast<char*>("ONLY=yes"), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    // On success the exec replaces the child, and the shell's exit 7 becomes its status; the
    // return 1 is reached just when the call fails.
    foundry_posix_execvpe("sh", argv, envp);
    return 1;
  });
  EXPECT_EQ(code, 7);
  code = inChild([] {
    char* argv[] = {const_cast<char*>("no-such-program-here"), nullptr};
    char* envp[] = {nullptr};
    int r = foundry_posix_execvpe("no-such-program-here", argv, envp);
    // errno is tested inside the child, as the parent sees nothing but the exit status: 5 for the
    // expected failure, 1 for another outcome.
    return r == -1 && errno == ENOENT ? 5 : 1;
  });
  EXPECT_EQ(code, 5);
}

}  // namespace foundry::locator_test
