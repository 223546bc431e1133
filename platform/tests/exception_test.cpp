/*
 * Checks how failures are displayed, held and raised again, how errno values are classified, and
 * how Lazy remembers its outcome. Displays are compared as whole texts, so a change in punctuation
 * or in the order of the parts fails here. The last test covers faults that end the process
 * instead of raising, which is why it needs death tests.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>

#include "expect_throw.hpp"

namespace foundry::exception_test {

using namespace platform;

TEST(ErrorCall, ShowsMessageThenCallStack) {
  // The display uses the start position, 345:5, and leaves out the end, 345:10.
  constexpr SrcLoc here{"wirecodec", "Data.Binary.Get", "Data/Binary/Get", 345, 5, 345, 10};
  EXPECT_THROW_TEXT(error(U"boom", here), ErrorCall,
                    U"boom\nCallStack (from HasCallStack):\n  error, called at "
                    U"Data/Binary/Get:345:5 in wirecodec:Data.Binary.Get");
  // Without a location no call stack is appended.
  EXPECT_THROW_TEXT(error(U"plain"), ErrorCall, U"plain");
}

TEST(ErrorCall, WhatIsUtf8OfDisplay) {
  ErrorCall e(U"caf\u00e9");
  EXPECT_STREQ(e.what(), "caf\xc3\xa9");
}

TEST(SomeException, RethrowsTheSameObject) {
  SomeException held = SomeException::of(ErrorCall(U"x"));
  // The pointer refers to the object inside held, so it is valid only while that object lives.
  const ErrorCall* seen = held.fromException<ErrorCall>();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(held.fromException<IOException>(), nullptr);
  EXPECT_EQ(held.fromException<Exception>(), seen);
  try {
    held.rethrow();
  } catch (const ErrorCall& e) {
    // Comparing addresses shows that rethrowing raises the held object itself, not a copy.
    EXPECT_EQ(&e, seen);
  }
  EXPECT_EQ(held.show(), U"x");
}

TEST(IOException, DisplayLeavesOutEmptyParts) {
  IOException e = errnoToIOError(U"openFile", ENOENT, std::nullopt, String(U"/nope"));
  EXPECT_EQ(e.ioe_type(), IOErrorType::NoSuchThing);
  EXPECT_EQ(e.ioe_errno(), ENOENT);
  EXPECT_EQ(utf8(e.show()), "/nope: openFile: does not exist (No such file or directory)");
  // An empty description drops the parentheses, and a handle is shown in the place of a path.
  IOException h(String(U"<stdout>"), IOErrorType::EOF_, U"hGetBuf", U"", std::nullopt,
                std::nullopt);
  EXPECT_EQ(utf8(h.show()), "{handle: <stdout>}: hGetBuf: end of file");
  EXPECT_EQ(utf8(userError(U"bad").show()), "user error (bad)");
}

TEST(IOException, ErrnoTable) {
  struct Case {
    int e;
    IOErrorType t;
  } cases[] = {
      {EEXIST, IOErrorType::AlreadyExists},     {EACCES, IOErrorType::PermissionDenied},
      {EINTR, IOErrorType::Interrupted},        {ENOTEMPTY, IOErrorType::UnsatisfiedConstraints},
      {EISDIR, IOErrorType::InappropriateType}, {EBUSY, IOErrorType::ResourceBusy},
      {12345, IOErrorType::OtherError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(errnoToIOErrorType(c.e), c.t);
  }
}

TEST(Lazy, ComputesOnceAndKeepsFailure) {
  int runs = 0;
  // A second run would return 20, so 10 from both x and its copy shows that they share one result.
  Lazy<int> x([&] { return ++runs * 10; });
  EXPECT_FALSE(x.isEvaluated());
  Lazy<int> copy = x;
  EXPECT_EQ(x.force(), 10);
  EXPECT_EQ(copy.force(), 10);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(copy.isEvaluated());

  int fails = 0;
  // The return type is written out because the body has no return statement and would otherwise be
  // deduced as void.
  Lazy<int> bad([&]() -> int {
    ++fails;
    error(U"no value");
  });
  EXPECT_THROW_TEXT(bad.force(), ErrorCall, U"no value");
  EXPECT_THROW_TEXT(bad.force(), ErrorCall, U"no value");
  // The second force raised the stored failure without running the body again.
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(whnf(Lazy<int>::ready(3)), 3);
  EXPECT_EQ(whnf(4), 4);
}

// Program faults are not failures: they print the position and the fault, and abort.
TEST(ProgramFault, AssertAndUnreachableAbortWithFileAndLine) {
  // This style runs the test binary afresh for each death check instead of continuing in a bare
  // fork, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int zero = 0;
  EXPECT_DEATH(FOUNDRY_ASSERT(zero == 1),
               "exception_test.cpp:[0-9]+: assertion failed: zero == 1");
  EXPECT_DEATH(FOUNDRY_UNREACHABLE("no way here"),
               "exception_test.cpp:[0-9]+: unreachable: no way here");
}

}  // namespace foundry::exception_test
