// System.Posix.Resource: every resource against prlimit(1), limits set in a child and read by
// prlimit from outside, the encoding of numbers beyond 64 bits, failures and display forms.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include <platform/core/show.hpp>

#include "System/Posix/Resource.hpp"
#include "posix_fixture.hpp"

namespace foundry::resource_test {

namespace rs = system_posix_resource;
using platform::Integer;
using posix_fixture::inChild;

// Each string is the RESOURCE column word that prlimit prints, and it serves as the key into the
// map from prlimitOf. A name prlimit does not print fails the count check in the first test.
const std::pair<rs::Resource, const char*> kNames[] = {
    {rs::ResourceCoreFileSize, "CORE"}, {rs::ResourceCPUTime, "CPU"},
    {rs::ResourceDataSize, "DATA"},     {rs::ResourceFileSize, "FSIZE"},
    {rs::ResourceOpenFiles, "NOFILE"},  {rs::ResourceStackSize, "STACK"},
    {rs::ResourceTotalMemory, "AS"}};

// prlimit's view of a process: resource name to (soft, hard), "unlimited" or a number.
std::map<std::string, std::pair<std::string, std::string>> prlimitOf(pid_t pid) {
  // With --raw and --noheadings the output is just three words per resource, which the
  // word-by-word parsing below relies on.
  std::optional<std::string> out = posix_fixture::commandOutput(
      "prlimit --pid " + std::to_string(pid) + " --output RESOURCE,SOFT,HARD --raw --noheadings");
  std::map<std::string, std::pair<std::string, std::string>> m;
  // An empty map still fails the callers: the first test finds no key, and the second gets pairs
  // of empty strings from operator[].
  if (!out) return m;
  std::vector<std::string> w = posix_fixture::words(*out);
  // The bound drops an incomplete last group: with 7 words, k takes 0 and 3, and 6 is refused
  // because 8 is not below 7.
  for (std::size_t k = 0; k + 2 < w.size(); k += 3) m[w[k]] = {w[k + 1], w[k + 2]};
  return m;
}

// Spells a limit the way prlimit does, so that both sides compare as plain text.
std::string text(const rs::ResourceLimit& l) {
  if (l.kind() == rs::ResourceLimit::Kind::Infinity) return "unlimited";
  return l.limit().toString();
}

TEST(ResourceLimits, EveryResourceAsPrlimitSeesIt) {
  // One snapshot serves the whole loop, since each pass writes back exactly the values it has just
  // read.
  auto seen = prlimitOf(::getpid());
  for (auto [r, name] : kNames) {
    SCOPED_TRACE(name);
    rs::ResourceLimits l = rs::getResourceLimit(r);
    // Checked before indexing, because operator[] would insert an empty pair for a missing name.
    ASSERT_TRUE(seen.count(name));
    EXPECT_EQ(text(l.softLimit), seen[name].first);
    EXPECT_EQ(text(rs::hardLimit(l)), seen[name].second);
    // Written back, nothing changes.
    rs::setResourceLimit(r, l);
    EXPECT_EQ(rs::getResourceLimit(r), l);
  }
}

// The limits are changed in a forked child, so the test process keeps its own. The child reports
// on one pipe that its limits are set, then waits on the other while the parent runs prlimit on
// its pid.
TEST(ResourceLimits, SetInAChildAndReadFromOutside) {
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  // Flushed before the fork so the child does not start with a copy of unwritten stdio output.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    rs::setResourceLimit(rs::ResourceOpenFiles, {rs::ResourceLimit(100), rs::ResourceLimit(200)});
    // The hard limit is given as unknown and must show up as unlimited. A process without
    // privilege can set this only if its hard limit is already unlimited.
    rs::setResourceLimit(rs::ResourceCPUTime,
                         {rs::ResourceLimit(3600), rs::ResourceLimitUnknown()});
    // 1 << 20 is 1048576, the number prlimit must print.
    rs::setResourceLimit(rs::ResourceFileSize,
                         {rs::ResourceLimit(Integer(1) << 20), rs::ResourceLimitInfinity()});
    // -1 is written as every bit set: no limit.
    rs::setResourceLimit(rs::ResourceCoreFileSize, {rs::ResourceLimit(-1), rs::ResourceLimit(-1)});
    char c = 'r';
    // Sent after the last limit is set, so the parent's read returns only once all four are in
    // place.
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    // Keeps the child alive until the parent has looked, as prlimit needs a live process to query.
    if (::read(go[0], &c, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto seen = prlimitOf(child);
  EXPECT_EQ(seen["NOFILE"], (std::pair<std::string, std::string>("100", "200")));
  EXPECT_EQ(seen["CPU"], (std::pair<std::string, std::string>("3600", "unlimited")));
  EXPECT_EQ(seen["FSIZE"], (std::pair<std::string, std::string>("1048576", "unlimited")));
  EXPECT_EQ(seen["CORE"], (std::pair<std::string, std::string>("unlimited", "unlimited")));
  // Must come before waitpid: the child is still blocked on this byte, and waiting first would
  // never end.
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The raw status is 0 only for a normal exit with code 0; death by a signal gives another value.
  EXPECT_EQ(status, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

// Runs in a child because the limits really change. The code it returns tells which of the three
// steps failed.
TEST(ResourceLimits, NumbersAreTheirLow64Bits) {
  EXPECT_EQ(
      inChild([] {
        // Built as an Integer, since 2^64 does not fit a 64-bit type and shifting one by 64 is
        // undefined.
        Integer two64 = Integer(1) << 64;
        // 2^64 - 1 is every bit set: it reads back as no limit.
        rs::setResourceLimit(rs::ResourceCPUTime,
                             {rs::ResourceLimit(two64 - 1), rs::ResourceLimitInfinity()});
        if (rs::getResourceLimit(rs::ResourceCPUTime).softLimit != rs::ResourceLimitInfinity())
          return 1;
        // 2^64 is 0 (the core file size may be 0).
        rs::setResourceLimit(rs::ResourceCoreFileSize,
                             {rs::ResourceLimit(two64), rs::ResourceLimitInfinity()});
        if (rs::getResourceLimit(rs::ResourceCoreFileSize).softLimit != rs::ResourceLimit(0))
          return 2;
        // 2^64 + 5 is 5.
        rs::setResourceLimit(rs::ResourceCoreFileSize,
                             {rs::ResourceLimit(two64 + 5), rs::ResourceLimitInfinity()});
        // Going from 0 back up to 5 is allowed because the hard limit stayed unlimited.
        if (rs::getResourceLimit(rs::ResourceCoreFileSize).softLimit != rs::ResourceLimit(5))
          return 3;
        return 0;
      }),
      0);
}

TEST(ResourceLimits, RefusedChangesRaise) {
  // Kept to show, after the refused call, that neither the soft nor the hard limit moved.
  rs::ResourceLimits now = rs::getResourceLimit(rs::ResourceOpenFiles);
  // A soft limit above the hard one.
  platform::IOException e = posix_fixture::ioErrorOf([] {
    rs::setResourceLimit(rs::ResourceOpenFiles, {rs::ResourceLimit(300), rs::ResourceLimit(200)});
  });
  posix_fixture::expectErrnoRecord(e, EINVAL, U"setResourceLimit", std::nullopt);
  EXPECT_EQ(rs::getResourceLimit(rs::ResourceOpenFiles), now);
  // Raising a hard limit without the privilege.
  EXPECT_EQ(inChild([] {
              // Sets the hard limit to 200 while the child still has its starting privileges, so
              // that 400 is a real raise afterwards.
              rs::setResourceLimit(rs::ResourceOpenFiles,
                                   {rs::ResourceLimit(100), rs::ResourceLimit(200)});
              // 20 marks a failed setup step, apart from 1 for a raise that was accepted and 2 for
              // the wrong error.
              if (!posix_fixture::dropToNobody()) return 20;
              try {
                rs::setResourceLimit(rs::ResourceOpenFiles,
                                     {rs::ResourceLimit(100), rs::ResourceLimit(400)});
                return 1;
              } catch (const platform::IOException& x) {
                return x.ioe_location() == U"setResourceLimit" && x.ioe_errno() == EPERM ? 0 : 2;
              }
            }),
            0);
}

TEST(ResourceLimits, DisplayForms) {
  // d is the precedence of the surroundings: at 11 a value with arguments or fields is put in
  // parentheses, at 0 it is not.
  auto shown = [](const auto& v, int d = 0) {
    platform::String out;
    platform::showsPrec(d, v, out);
    return platform::utf8(out);
  };
  EXPECT_EQ(shown(rs::ResourceTotalMemory), "ResourceTotalMemory");
  EXPECT_EQ(shown(rs::ResourceCPUTime), "ResourceCPUTime");
  // A constructor without arguments needs no parentheses, even at 11.
  EXPECT_EQ(shown(rs::ResourceLimitInfinity(), 11), "ResourceLimitInfinity");
  EXPECT_EQ(shown(rs::ResourceLimitUnknown()), "ResourceLimitUnknown");
  EXPECT_EQ(shown(rs::ResourceLimit(1024)), "ResourceLimit 1024");
  EXPECT_EQ(shown(rs::ResourceLimit(1024), 11), "(ResourceLimit 1024)");
  // The negative number gets parentheses of its own as an argument, although the whole is shown at
  // 0.
  EXPECT_EQ(shown(rs::ResourceLimit(-1)), "ResourceLimit (-1)");
  EXPECT_EQ(shown(rs::ResourceLimits{rs::ResourceLimit(1), rs::ResourceLimitInfinity()}),
            "ResourceLimits {softLimit = ResourceLimit 1, hardLimit = ResourceLimitInfinity}");
  // Only the record as a whole is wrapped at 11; its fields are shown as they are at 0.
  EXPECT_EQ(shown(rs::ResourceLimits{rs::ResourceLimit(1), rs::ResourceLimitInfinity()}, 11),
            "(ResourceLimits {softLimit = ResourceLimit 1, hardLimit = ResourceLimitInfinity})");
  EXPECT_EQ(platform::utf8(platform::show(std::vector<rs::Resource>{rs::ResourceStackSize})),
            "[ResourceStackSize]");
  // Neither value carries a number, yet they must stay distinct, and a limit of 0 is a number and
  // not the absence of a limit.
  EXPECT_NE(rs::ResourceLimitInfinity(), rs::ResourceLimitUnknown());
  EXPECT_NE(rs::ResourceLimit(0), rs::ResourceLimitInfinity());
}

}  // namespace foundry::resource_test
