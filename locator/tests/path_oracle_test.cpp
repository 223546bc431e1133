// The rules against Python's posixpath (on bytes) and ntpath (one character per 16-bit unit) on a
// generated corpus. Where the rules and Python differ by design, a row of the expected-difference
// table names the operation, the class of input, the rule that decides and both answers; any
// other difference fails the test. The test reports each row's count.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "families.hpp"
#include "path_corpus.hpp"

namespace foundry::path_oracle_test {

namespace {

using fixture::U32;

// Each input line is a kind and two hexadecimal paths, "-" standing for an empty one so that
// split() still finds three fields. Each output line has ten fields in the same coding and then 1
// or 0 for isabs. runOracle reads the fields by position, so their order here and the indices of f
// there must change together.
constexpr const char* kScript = R"PY(
import sys, posixpath, ntpath
def enc_b(b): return b.hex()
def enc_s(s): return ''.join('%04x' % ord(c) for c in s)
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    kind, a, b = line.split()
    a = '' if a == '-' else a
    b = '' if b == '-' else b
    if kind == 'P':
        m, e = posixpath, enc_b
        x, y = bytes.fromhex(a), bytes.fromhex(b)
    else:
        m, e = ntpath, enc_s
        x = ''.join(chr(int(a[i:i+4], 16)) for i in range(0, len(a), 4))
        y = ''.join(chr(int(b[i:i+4], 16)) for i in range(0, len(b), 4))
    h, t = m.split(x)
    r, ext = m.splitext(x)
    d, rest = m.splitdrive(x)
    fields = [h, t, r, ext, m.join(x, y), m.normpath(x), m.dirname(x), m.basename(x), d, rest]
    out.write(' '.join((e(f) or '-') for f in fields) + ' ' + ('1' if m.isabs(x) else '0') + '\n')
)PY";

// Units are written at a fixed width with no delimiter: "/a" is "2f61" for bytes and "002f0061"
// for 16-bit units. A unit must fit its width (0xFF or 0xFFFF), or the reader would cut the digits
// in the wrong places.
std::string hexUnits(const U32& s, bool wide) {
  std::string r;
  char buf[8];
  for (char32_t c : s) {
    std::snprintf(buf, sizeof buf, wide ? "%04x" : "%02x", static_cast<unsigned>(c));
    r += buf;
  }
  return r.empty() ? "-" : r;
}
U32 unhex(const std::string& h, bool wide) {
  U32 r;
  if (h == "-") return r;
  const std::size_t w = wide ? 4 : 2;
  // Takes whole groups only; leftover digits at the end are ignored.
  for (std::size_t i = 0; i + w <= h.size(); i += w)
    r.push_back(std::stoul(h.substr(i, w), nullptr, 16));
  return r;
}

// One comparison: operation, input(s), our answer, Python's.
struct Diff {
  std::string op;
  // b is filled only for join. Operations with two results put both in one string with "|" between
  // them, a character the corpus does not generate.
  U32 a, b, ours, python;
};
// A row of the expected-difference table: the class of input it covers and the rule behind it.
struct Row {
  // op must equal the Diff's op exactly, or covers is not asked.
  std::string op, inputClass, rule;
  // Called only when the two answers differ, so it need not test for that.
  std::function<bool(const Diff&)> covers;
  int count = 0;
  std::string example;  // the first difference it covered: input, both answers
};

// Whether the file name's last '.' is among its leading dots (or there is none).
bool lastDotLeading(const U32& p, bool windows) {
  // A separator that is not found leaves cut at npos, and the whole path is then the file name.
  std::size_t cut = p.rfind(U'/');
  if (windows) {
    const std::size_t b = p.rfind(U'\\');
    // On Windows the later of the two kinds of separator starts the file name.
    if (b != U32::npos && (cut == U32::npos || b > cut)) cut = b;
  }
  const U32 name = p.substr(cut == U32::npos ? 0 : cut + 1);
  const std::size_t lead = name.find_first_not_of(U'.');
  const std::size_t last = name.rfind(U'.');
  // For ".bashrc" the last dot is at 0 and the first other character at 1, so this is true; for
  // "a.b" they are 1 and 0, so it is false. A name made only of dots is true, and one without a
  // dot is false.
  return last != U32::npos && (lead == U32::npos || last < lead);
}
// Either kind of separator counts, so a mixed start such as "\/" passes too.
bool startsWithTwoSeparators(const U32& p) {
  auto sep = [](char32_t c) { return c == U'/' || c == U'\\'; };
  return p.size() >= 2 && sep(p[0]) && sep(p[1]);
}
bool sep(char32_t c) { return c == U'/' || c == U'\\'; }

bool hasComponent(const U32& p, const U32& name, bool windows) {
  auto isSep = [&](char32_t c) { return c == U'/' || (windows && c == U'\\'); };
  std::size_t i = 0;
  // The bound includes p.size() so that the empty component after a trailing separator is also
  // looked at; after the last component i is past the end and the loop stops. "/a/.." is seen as
  // "", "a" and "..".
  while (i <= p.size()) {
    std::size_t j = i;
    while (j < p.size() && !isSep(p[j])) ++j;
    if (p.substr(i, j - i) == name) return true;
    i = j + 1;
  }
  return false;
}

// Writes the corpus to a temporary file, has Python answer for all of it in one run, then compares
// eight operations for each path. A difference goes to the first row that covers it; one that no
// row covers fails the test. The rows are the caller's, so counts and examples are there for
// report() afterwards.
template <class F>
void runOracle(const char* kind, char32_t maxUnit, std::vector<Row>& rows) {
  const bool wide = F::windows;
  // The fixed seed gives the same corpus on each run, so a reported difference can be reproduced.
  const std::vector<U32> paths = corpus::generate(4000, F::windows, maxUnit, 1234);
  // mkstemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char inName[] = "/tmp/locator_oracle_inXXXXXX";
  const int fd = ::mkstemp(inName);
  // A failed ASSERT returns from this function only; the calling test still goes on to report().
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string outName = std::string(inName) + ".out";
  {
    // The enclosing block closes the stream, which flushes it before Python opens the file.
    std::ofstream in(inName);
    // The second path on a line is the next one in the corpus, the last wrapping round to the
    // first. The comparison loop must pick b in the same way.
    for (std::size_t i = 0; i < paths.size(); ++i)
      in << kind << ' ' << hexUnits(paths[i], wide) << ' '
         << hexUnits(paths[(i + 1) % paths.size()], wide) << '\n';
  }
  // The temporary stream is destroyed at the end of this statement, so the script is complete on
  // disk before the command runs.
  std::ofstream(std::string(inName) + ".py") << kScript;
  const std::string cmd =
      std::string("/usr/bin/python3 ") + inName + ".py " + inName + " " + outName;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream out(outName);
  std::vector<Diff> unexplained;
  std::size_t compared = 0;
  std::string line;
  for (std::size_t i = 0; i < paths.size() && std::getline(out, line); ++i) {
    std::istringstream ls(line);
    std::vector<U32> f;
    std::string field;
    // Stops after ten fields so that the final 1 or 0 is left for isabs.
    for (int k = 0; k < 10 && ls >> field; ++k) f.push_back(unhex(field, wide));
    int isabs = 0;
    ls >> isabs;
    const U32& a = paths[i];
    const U32& b = paths[(i + 1) % paths.size()];
    const auto x = F::make(a);
    using R = typename F::R;
    const auto [sd, sr] = R::splitDrive(x);
    const auto [se, sx] = R::splitExtension(x);
    // split is checked through takeDirectory and takeFileName, so for a bare name "a" our side is
    // ".|a" and Python's "|a"; a row in each table covers that.
    const std::vector<Diff> checks = {
        {"split",
         a,
         {},
         F::text(R::takeDirectory(x)) + U"|" + F::text(R::takeFileName(x)),
         f[0] + U"|" + f[1]},
        {"splitext", a, {}, F::text(se) + U"|" + F::text(sx), f[2] + U"|" + f[3]},
        {"join", a, b, F::text(R::combine(x, F::make(b))), f[4]},
        {"normpath", a, {}, F::text(R::normalise(x)), f[5]},
        {"dirname", a, {}, F::text(R::takeDirectory(x)), f[6]},
        {"basename", a, {}, F::text(R::takeFileName(x)), f[7]},
        {"splitdrive", a, {}, F::text(sd) + U"|" + F::text(sr), f[8] + U"|" + f[9]},
        {"isabs", a, {}, R::isAbsolute(x) ? U"1" : U"0", isabs ? U"1" : U"0"},
    };
    for (const Diff& d : checks) {
      ++compared;
      if (d.ours == d.python) continue;
      bool found = false;
      // The order of rows matters: the first match takes the difference and later rows do not
      // count it.
      for (Row& r : rows) {
        if (r.op == d.op && r.covers(d)) {
          if (r.count++ == 0)
            r.example = fixture::show(d.a) + (d.b.empty() ? "" : " " + fixture::show(d.b)) +
                        ": ours " + fixture::show(d.ours) + ", Python " + fixture::show(d.python);
          found = true;
          break;
        }
      }
      if (!found) unexplained.push_back(d);
    }
  }
  // If Python wrote too few lines, the loop above ends early without a mismatch, and this is what
  // fails. The 8 is the length of checks and must change with it.
  EXPECT_EQ(compared, paths.size() * 8);
  // Only the first 25 are printed in full; the total is given below.
  for (std::size_t i = 0; i < unexplained.size() && i < 25; ++i) {
    const Diff& d = unexplained[i];
    ADD_FAILURE() << d.op << " " << fixture::show(d.a)
                  << (d.b.empty() ? "" : " " + fixture::show(d.b)) << ": ours "
                  << fixture::show(d.ours) << ", Python " << fixture::show(d.python);
  }
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences";
  std::remove(inName);
  std::remove(outName.c_str());
  std::remove((std::string(inName) + ".py").c_str());
}

bool havePython() {
  if (::access("/usr/bin/python3", X_OK) != 0) return false;
  // Run only to put the interpreter's version in the test output; its result is not used.
  std::system("/usr/bin/python3 --version");
  return true;
}

// Rows with a count of 0 are printed too, which shows that an expected difference did not occur in
// this run.
void report(const std::vector<Row>& rows) {
  for (const Row& r : rows)
    std::printf("  %-10s %-58s %-24s %5d  %s\n", r.op.c_str(), r.inputClass.c_str(), r.rule.c_str(),
                r.count, r.example.c_str());
}

TEST(PathOracle, PosixRulesAgainstPosixpathOnBytes) {
  if (!havePython()) GTEST_SKIP() << "/usr/bin/python3 is missing: the oracle test does not run";
  std::vector<Row> rows;
  // A file name whose last '.' is among its leading dots: Python keeps the name whole.
  rows.push_back({"splitext", "file name's last '.' among its leading dots (\".bashrc\", \"..\")",
                  "extension: leading dots", [](const Diff& d) { return lastDotLeading(d.a, false); }});
  // Covers only the exact case: for "a" and an empty part Python gives "a/" and combine "a". Any
  // other answer still fails.
  rows.push_back({"join", "empty second part: Python adds a separator", "joinDrive: empty part",
                  [](const Diff& d) { return d.b.empty() && d.python == d.ours + U"/"; }});
  // For "a/../b" Python gives "b", while normalise returns the path unchanged.
  rows.push_back({"normpath", "a \"..\" component: normalise keeps it", "normalise keeps \"..\"",
                  [](const Diff& d) { return hasComponent(d.a, U"..", false); }});
  rows.push_back({"normpath", "exactly two leading '/': Python keeps both", "normalise: two leading /",
                  [](const Diff& d) {
                    // The third character must not be a slash, because Python reduces three or
                    // more to one, as normalise does. For "//a/" Python gives "//a" and we give
                    // "/a/"; dropping Python's first slash leaves "/a", which is compared with as
                    // many characters of ours, so our trailing slash does not matter.
                    return d.a.size() >= 2 && d.a[0] == U'/' && d.a[1] == U'/' &&
                           (d.a.size() == 2 || d.a[2] != U'/') &&
                           d.python.substr(1) == d.ours.substr(0, d.python.size() - 1);
                  }});
  rows.push_back({"normpath", "asks for a directory: one trailing '/' kept", "normalise: trailing sep",
                  [](const Diff& d) {
                    // The length test leaves out the root "/", whose slash is not a trailing one.
                    return d.ours.size() > 1 && d.ours.back() == U'/' &&
                           (d.ours.substr(0, d.ours.size() - 1) == d.python ||
                            (d.ours == U"./" && d.python == U"."));
                  }});
  rows.push_back(
      {"split", "no directory part: takeDirectory gives \".\"", "takeDirectory: no dir",
       [](const Diff& d) { return d.ours.substr(0, 2) == U".|" && d.python[0] == U'|'; }});
  rows.push_back({"dirname", "no directory part: takeDirectory gives \".\"", "takeDirectory: no dir",
                  [](const Diff& d) { return d.ours == U"." && d.python.empty(); }});
  // For "/a/b" ours is "/|a/b" and Python's "|/a/b", since posixpath has no drives.
  rows.push_back({"splitdrive", "rooted path: the drive is the leading '/' run",
                  "drive: leading / run",
                  [](const Diff& d) { return d.python == U"|" + d.a && d.a[0] == U'/'; }});
  // "P" selects the bytes branch of the script, and 0xFF keeps each unit to the two digits that
  // branch reads.
  runOracle<fixture::BytePosix>("P", 0xFF, rows);
  report(rows);
}

TEST(PathOracle, WindowsRulesAgainstNtpathOnUnits) {
  if (!havePython()) GTEST_SKIP() << "/usr/bin/python3 is missing: the oracle test does not run";
  // The rows for two leading separators go in first, so they claim such paths before the narrower
  // rows below. isabs is not among their operations, so a difference there needs the row of its
  // own.
  std::vector<Row> rows;
  // Python reads a share drive as server and share name, long forms as their whole prefix; the
  // rules' share drive ends after the server name and its separators.
  for (const char* op :
       {"split", "splitext", "dirname", "basename", "splitdrive", "normpath", "join"})
    rows.push_back({op, "starts with two separators: share and long-form drives",
                    "drive: share, long form",
                    [](const Diff& d) { return startsWithTwoSeparators(d.a); }});
  rows.push_back({"splitext", "file name's last '.' among its leading dots", "extension: leading dots",
                  [](const Diff& d) { return lastDotLeading(d.a, true); }});
  // For "c:/a" ours is "c:/|a" and Python's "c:|/a". The length test comes first because the third
  // character is read.
  rows.push_back({"splitdrive", "letter drive: the separators after the colon belong to it",
                  "drive: letter + seps",
                  [](const Diff& d) { return d.a.size() > 2 && d.a[1] == U':' && sep(d.a[2]); }});
  // Reading d.a[0] is defined for an empty path too: it yields the null character, which is not a
  // separator.
  rows.push_back({"isabs", "rooted without a drive (\\foo): relative", "isRelative: rooted",
                  [](const Diff& d) { return sep(d.a[0]) && d.ours == U"0"; }});
  rows.push_back({"join", "empty second part: Python adds a separator", "joinDrive: empty part",
                  [](const Diff& d) { return d.b.empty(); }});
  // For "c:\a" and "\b" Python gives "c:\b", while combine returns the second part alone.
  rows.push_back({"join", "rooted second part: Python keeps the first part's drive", "combine: rooted part",
                  [](const Diff& d) { return sep(d.b[0]) && d.ours == d.b; }});
  rows.push_back({"normpath", "a \"..\" component: normalise keeps it", "normalise keeps \"..\"",
                  [](const Diff& d) { return hasComponent(d.a, U"..", true); }});
  rows.push_back({"normpath", "a later component with a letter drive restarts the join",
                  "normalise: drive rejoin", [](const Diff& d) {
                    // Looks for a separator, one other unit and a colon, as at "\d:" in "a\d:b".
                    // Starting at 2 keeps i - 2 in range and passes over the path's own drive,
                    // whose colon is at 1.
                    for (std::size_t i = 2; i < d.a.size(); ++i)
                      if (d.a[i] == U':' && !sep(d.a[i - 1]) && sep(d.a[i - 2])) return true;
                    return false;
                  }});
  rows.push_back({"normpath", "letter drive upper-cased", "normalise: drive case", [](const Diff& d) {
                    // Only the first unit may differ: "d:\x" gives "D:\x" here and "d:\x" in
                    // Python. With a trailing separator, as in "d:\x\", the rest differs as well
                    // and the next row takes it.
                    return d.a.size() > 1 && d.a[1] == U':' && d.ours[0] != d.python[0] &&
                           d.ours.substr(1) == d.python.substr(1);
                  }});
  // Asks only that our answer end in a backslash, without comparing the rest with Python's as the
  // POSIX row does.
  rows.push_back({"normpath", "asks for a directory: one trailing separator kept", "normalise: trailing sep",
                  [](const Diff& d) { return d.ours.size() > 1 && d.ours.back() == U'\\'; }});
  rows.push_back(
      {"split", "no directory part: takeDirectory gives \".\"", "takeDirectory: no dir",
       [](const Diff& d) { return d.ours.substr(0, 2) == U".|" && d.python[0] == U'|'; }});
  rows.push_back({"dirname", "no directory part: takeDirectory gives \".\"", "takeDirectory: no dir",
                  [](const Diff& d) { return d.ours == U"." && d.python.empty(); }});
  // 0xFFFF lets the corpus include surrogates. The script makes one character from each four
  // digits, so a surrogate stays a unit of its own on both sides.
  runOracle<fixture::Word16Windows>("W", 0xFFFF, rows);
  report(rows);
}

}  // namespace

}  // namespace foundry::path_oracle_test
