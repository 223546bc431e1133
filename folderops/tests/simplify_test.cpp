// Path simplification: the worked examples, the building blocks, the one-pass `simplifyPosix`
// against `normalise`, and both simplifiers against python's posixpath.normpath and
// ntpath.normpath wherever the rules agree (DESIGN.md lists where they differ).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "System/Directory/Internal/Common.hpp"
#include "System/Directory/Internal/Posix.hpp"
#include "System/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry::simplify_test {

namespace c = system_directory_internal_common;
using folder_fixture::bytesOf;
using folder_fixture::osp;

// Rows whose two columns differ show the rule that splits the simplifiers: simplifyPosix leaves
// ".." in place, since "a" may be a link, while simplifyWindows cancels it against the component
// before. Each row also goes through the Posix module's simplify, which must give the same answer
// as simplifyPosix.
TEST(Simplify, WorkedExamples) {
  struct Row {
    const char* in;
    const char* posix;
    const char* windows;
  };
  const Row rows[] = {
      {"", "", ""},
      {".", ".", "."},
      {"./", "./", "./"},
      {"./a", "a", "a"},
      {"a/./b", "a/b", "a/b"},
      {"a//b/", "a/b/", "a/b/"},
      {"a/.", "a/", "a"},
      {"//a/b", "/a/b", "/a/b"},
      {"/", "/", "/"},
      {"///", "/", "/"},
      {"a/../b", "a/../b", "b"},
      {"a/..", "a/..", "."},
      {"a/../", "a/../", "./"},
      {"../a", "../a", "../a"},
      {"x/../../y", "x/../../y", "../y"},
      {"/../a", "/../a", "/a"},
      {"/a/../", "/a/../", "/"},
      {"/a/..", "/a/..", "/"},
      {"a\\..\\b", "a\\..\\b", "a\\..\\b"},
      {"c:/x/../y", "c:/x/../y", "c:/y"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(bytesOf(c::simplifyPosix(osp(r.in))), r.posix);
    EXPECT_EQ(bytesOf(system_directory_internal_posix::simplify(osp(r.in))), r.posix);
    EXPECT_EQ(bytesOf(c::simplifyWindows(osp(r.in))), r.windows);
  }
}

// normaliseTrailingSep shortens only the run of separators at the end, and normalisePathSeps must
// return each of these inputs unchanged, even "a//" and "///".
TEST(Simplify, BuildingBlocks) {
  struct Row {
    const char* in;
    const char* out;
  };
  for (const Row& r : {Row{"a//", "a/"}, Row{"///", "/"}, Row{"a", "a"}, Row{"/a", "/a"}, Row{"", ""},
                       Row{"a/b/", "a/b/"}}) {
    EXPECT_EQ(bytesOf(c::normaliseTrailingSep(osp(r.in))), r.out) << r.in;
    EXPECT_EQ(bytesOf(c::normalisePathSeps(osp(r.in))), r.in);
  }
  // Converts to OsPath and back so that the expectations below can be written as plain strings.
  auto dots = [](std::vector<std::string> in) {
    std::vector<c::OsPath> ps;
    for (const std::string& s : in) ps.push_back(osp(s));
    std::vector<std::string> out;
    for (const c::OsPath& p : c::expandDots(ps)) out.push_back(bytesOf(p));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(dots({"a", "..", "b"}), V{"b"});
  EXPECT_EQ(dots({"..", "a"}), (V{"..", "a"}));
  // The first ".." cancels "a"; the second has nothing left to cancel and stays.
  EXPECT_EQ(dots({"a", "..", ".."}), V{".."});
  EXPECT_EQ(dots({"..", ".."}), (V{"..", ".."}));
  // The "." is dropped before ".." looks back, so ".." cancels "a" and the list ends up empty.
  EXPECT_EQ(dots({"a", ".", ".."}), V{});
  EXPECT_EQ(dots({}), V{});
  EXPECT_EQ(dots({"", "a", "."}), (V{"", "a"}));
  // `emptyToCurDir` gives the very argument back for a non-empty path.
  c::OsPath p = osp("x/y");
  EXPECT_TRUE(c::emptyToCurDir(p).getOsString.getPosixString.sameArray(p.getOsString.getPosixString));
  EXPECT_EQ(bytesOf(c::emptyToCurDir(osp(""))), ".");
}

TEST(Simplify, LongPathsInLinearTime) {
  // 200000 components, half of them cancelled: one pass each, no recursion.
  std::string in;
  for (int i = 0; i < 100000; ++i) in += "d/../";
  in += "end";
  EXPECT_EQ(bytesOf(c::simplifyWindows(osp(in))), "end");
  // The ".." components all stay and "/./" shrinks to a single "/", so the result is one character
  // longer than in: 500003 + 1.
  EXPECT_EQ(c::simplifyPosix(osp(in + "/./")).getOsString.getPosixString.size(), in.size() + 1);
}

// Every path of up to five tokens of these, and random longer ones.
std::vector<std::string> corpus(unsigned seed) {
  // Tokens are joined with no separator between them, so "." next to "." makes a "..", "a" next to
  // ".." makes the plain name "a..", and "/" next to "//" makes a run of three.
  const std::vector<std::string> tokens{"a", ".", "..", "/", "//", "b."};
  std::vector<std::string> out;
  std::vector<std::string> level{""};
  // Each level appends every token to every string of the level before: 6 + 36 + 216 + 1296 + 7776
  // = 9330 strings, some of them equal because different tokens can join to the same text.
  for (int len = 1; len <= 5; ++len) {
    std::vector<std::string> next;
    for (const std::string& s : level)
      for (const std::string& t : tokens) next.push_back(s + t);
    // The copy into out has to come before next is moved into level.
    out.insert(out.end(), next.begin(), next.end());
    level = std::move(next);
  }
  std::mt19937 gen(seed);
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    int n = 1 + static_cast<int>(gen() % 12);
    for (int k = 0; k < n; ++k) s += tokens[gen() % tokens.size()];
    out.push_back(s);
  }
  return out;
}

TEST(Simplify, OnePassEqualsNormalise) {
  // A fixed seed gives the same random paths on every run.
  std::vector<std::string> paths = corpus(1);
  // Long paths with one flaw at every offset: the already-simple test reads eight bytes at once.
  const std::string clean = "/usr/local/share/.hidden/x.y/zz";
  for (const char* flaw : {"//", "/./", "/.", "/.."}) {
    // The bound is inclusive so that the flaw also lands after the last character, where
    // substr(at) is empty. With 31 characters in clean, that makes 32 offsets, covering every
    // position within an eight-byte read.
    for (std::size_t at = 0; at <= clean.size(); ++at) {
      paths.push_back(clean.substr(0, at) + flaw + clean.substr(at));
      // Here the path is relative and ends with the flaw, so nothing follows it.
      paths.push_back("rel" + clean.substr(0, at) + flaw);
    }
  }
  paths.push_back(clean);
  paths.push_back("." + clean);
  paths.push_back("./" + clean);
  for (const std::string& s : paths) {
    SCOPED_TRACE(s);
    EXPECT_EQ(bytesOf(c::simplifyPosix(osp(s))), bytesOf(system_ospath::normalise(osp(s))));
  }
}

// Where a simplifier and normpath differ, the reason (nothing when they agree).
struct Differences {
  std::map<std::string, std::pair<int, std::string>> byReason;
  int agreed = 0;
  void note(const char* reason, const std::string& example) {
    if (reason == nullptr) {
      ++agreed;
      return;
    }
    // A new reason starts with a count of zero, so the test on the old count below stores only the
    // first example.
    auto& [count, first] = byReason[reason];
    if (count++ == 0) first = example;
  }
  void print(const char* what) const {
    std::printf("%s: %d agree\n", what, agreed);
    for (const auto& [reason, row] : byReason)
      std::printf("  %s: %d, e.g. \"%s\"\n", reason.c_str(), row.first, row.second.c_str());
  }
};

// posixpath.normpath keeps exactly two leading slashes but reduces three or more to one, so "//a"
// matches here and "///a" does not.
bool exactlyTwoLeadingSlashes(const std::string& s) {
  return s.size() >= 2 && s[0] == '/' && s[1] == '/' && (s.size() == 2 || s[2] != '/');
}
// Compares whole components, so names such as "a.." or "..b" do not count.
bool hasDotDot(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    if (s.compare(i, j - i, "..") == 0) return true;
    i = j + 1;
  }
  return false;
}
std::string hex(const std::string& s) {
  std::string out;
  char b[3];
  // Unsigned, because a negative char would be widened with its sign and print more than two
  // digits.
  for (unsigned char ch : s) {
    std::snprintf(b, sizeof b, "%02x", ch);
    out += b;
  }
  return out;
}

TEST(Simplify, AgreesWithPythonNormpathWhereTheRulesAgree) {
  // The seed is new on each run and printed, so the paths of a failing run can be built again.
  unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::vector<std::string> paths;
  for (const std::string& s : corpus(seed))
    if (!s.empty()) paths.push_back(s);
  std::vector<std::string> args;
  for (const std::string& s : paths) args.push_back(hex(s));
  std::optional<std::string> out = folder_fixture::python(
      "import sys, posixpath, ntpath\n"
      "for a in sys.argv[1:]:\n"
      "  p = bytes.fromhex(a).decode()\n"
      "  print(posixpath.normpath(p))\n"
      "  print(ntpath.normpath(p).replace('\\\\', '/'))\n",
      args);
  ASSERT_TRUE(out.has_value());
  std::vector<std::string> got = folder_fixture::lines(*out);
  // Two lines come back for each path, posixpath's then ntpath's; the indexing below relies on
  // this.
  ASSERT_EQ(got.size(), 2 * paths.size());
  Differences posix, windowsPosix, windowsNt;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& s = paths[i];
    const std::string& pp = got[2 * i];
    const std::string& nt = got[2 * i + 1];
    SCOPED_TRACE(s);
    std::string sp = bytesOf(c::simplifyPosix(osp(s)));
    std::string sw = bytesOf(c::simplifyWindows(osp(s)));
    auto dropped = [](const std::string& x) { return bytesOf(system_ospath::dropTrailingPathSeparator(osp(x))); };
    // The reason a simplifier's result r differs from normpath's n, or a failure.
    auto classify = [&](Differences& d, const std::string& r, const std::string& n, bool keepsDotDot,
                        bool asShare) {
      // The first reason that fits is the one counted: for simplifyPosix, "//a/.." goes under the
      // leading separators although it also holds "..".
      if (r == n) return d.note(nullptr, s);
      if (!asShare && exactlyTwoLeadingSlashes(s)) return d.note("two leading separators kept", s);
      if (asShare && s.starts_with("//")) return d.note("leading separators read as a share", s);
      if (keepsDotDot && hasDotDot(s)) return d.note(".. kept", s);
      // For "a//b/" the simplifier gives "a/b/" and normpath "a/b"; dropping the last separator
      // makes them equal.
      if (dropped(r) == n) return d.note("trailing separator kept", s);
      ADD_FAILURE() << "simplified \"" << r << "\", normpath \"" << n << "\"";
    };
    classify(posix, sp, pp, true, false);
    // simplifyWindows cancels ".." as normpath does, so keepsDotDot is false and a difference over
    // ".." is a failure.
    classify(windowsPosix, sw, pp, false, false);
    classify(windowsNt, sw, nt, false, true);
  }
  posix.print("simplifyPosix vs posixpath.normpath");
  windowsPosix.print("simplifyWindows vs posixpath.normpath");
  windowsNt.print("simplifyWindows vs ntpath.normpath");
  // A floor on exact agreement, so the test cannot pass with nearly every path explained away as a
  // known difference.
  EXPECT_GT(posix.agreed, 100);
  EXPECT_GT(windowsNt.agreed, 100);
}

}  // namespace foundry::simplify_test
