// The printable-character and alphanumeric tests against Python's Unicode database (for the code
// points it assigns: it may be of an older Unicode version than the tables).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <platform/core/unicode_alnum.hpp>
#include <platform/core/unicode_print.hpp>

namespace foundry::unicode_print_test {

// One character per code point from Python's database: '?' unassigned, 'y' when the general
// category is in `yes` (a Python set expression), 'n' otherwise.
std::string categories(const char* yes) {
  std::string script = "python3 -c \"import sys, unicodedata as u\nyes = ";
  script += yes;
  script += "\n"
            "sys.stdout.write(''.join('?' if u.category(chr(c)) == 'Cn' else "
            "('y' if u.category(chr(c)) in yes else 'n') for c in range(0x110000)))\"";
  FILE* p = ::popen(script.c_str(), "r");
  std::string cats;
  if (p == nullptr) return cats;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) cats.append(buf, n);
  ::pclose(p);
  return cats;
}

template <class Test>
void matchesEveryAssignedCodePoint(const std::string& cats, Test test) {
  ASSERT_EQ(cats.size(), 0x110000u);
  int wrong = 0, checked = 0;
  for (char32_t c = 0; c < 0x110000 && wrong < 10; ++c) {
    if (cats[c] == '?') continue;
    ++checked;
    if (test(c) != (cats[c] == 'y')) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++wrong;
    }
  }
  EXPECT_GT(checked, 250000);
}

TEST(IsPrint, Examples) {
  EXPECT_TRUE(platform::isPrint(U'a'));
  EXPECT_TRUE(platform::isPrint(U' '));
  EXPECT_TRUE(platform::isPrint(U'\u00A0'));  // every space separator
  EXPECT_TRUE(platform::isPrint(U'\u0301'));  // a mark
  EXPECT_FALSE(platform::isPrint(U'\x1B'));
  EXPECT_FALSE(platform::isPrint(U'\x7F'));
  EXPECT_FALSE(platform::isPrint(U'\x85'));
  EXPECT_FALSE(platform::isPrint(U'\u200B'));  // format
  EXPECT_FALSE(platform::isPrint(U'\u2028'));  // line separator
  EXPECT_FALSE(platform::isPrint(U'\xD800'));
  EXPECT_FALSE(platform::isPrint(U'\xE000'));  // private use
  EXPECT_FALSE(platform::isPrint(U'\x10FFFF'));
  EXPECT_FALSE(platform::isPrint(static_cast<char32_t>(0x110000)));
}

TEST(IsPrint, EveryAssignedCodePointAsPythonSays) {
  matchesEveryAssignedCodePoint(categories("{'Lu','Ll','Lt','Lm','Lo','Mn','Mc','Me','Nd','Nl',"
                                           "'No','Pc','Pd','Ps','Pe','Pi','Pf','Po','Sm','Sc',"
                                           "'Sk','So','Zs'}"),
                                [](char32_t c) { return platform::isPrint(c); });
}

TEST(IsAlphaNum, Examples) {
  EXPECT_TRUE(platform::isAlphaNum(U'a'));
  EXPECT_TRUE(platform::isAlphaNum(U'Z'));
  EXPECT_TRUE(platform::isAlphaNum(U'7'));
  EXPECT_TRUE(platform::isAlphaNum(U'\u00E9'));
  EXPECT_TRUE(platform::isAlphaNum(U'\u0663'));  // a digit of another script
  EXPECT_TRUE(platform::isAlphaNum(U'\u00BD'));  // a number that is no digit
  EXPECT_FALSE(platform::isAlphaNum(U'_'));
  EXPECT_FALSE(platform::isAlphaNum(U'\u0301'));  // a mark
  EXPECT_FALSE(platform::isAlphaNum(U' '));
  EXPECT_FALSE(platform::isAlphaNum(static_cast<char32_t>(0x110000)));
}

TEST(IsAlphaNum, EveryAssignedCodePointAsPythonSays) {
  matchesEveryAssignedCodePoint(categories("{'Lu','Ll','Lt','Lm','Lo','Nd','Nl','No'}"),
                                [](char32_t c) { return platform::isAlphaNum(c); });
}

}  // namespace foundry::unicode_print_test
