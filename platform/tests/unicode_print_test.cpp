// The printable-character test against Python's Unicode database (for the code points it
// assigns: it may be of an older Unicode version than the table).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <platform/core/unicode_print.hpp>

namespace unicode_print_test {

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
  // One character per code point: 'p' printable, 'n' not, '?' unassigned in Python's database.
  const char* script =
      "python3 -c \"import sys, unicodedata as u\n"
      "bad = {'Cc','Cf','Cs','Co','Zl','Zp'}\n"
      "sys.stdout.write(''.join('?' if u.category(chr(c)) == 'Cn' else "
      "('n' if u.category(chr(c)) in bad else 'p') for c in range(0x110000)))\"";
  FILE* p = ::popen(script, "r");
  ASSERT_NE(p, nullptr);
  std::string cats;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) cats.append(buf, n);
  ::pclose(p);
  ASSERT_EQ(cats.size(), 0x110000u);
  int wrong = 0, checked = 0;
  for (char32_t c = 0; c < 0x110000 && wrong < 10; ++c) {
    if (cats[c] == '?') continue;
    ++checked;
    if (platform::isPrint(c) != (cats[c] == 'p')) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++wrong;
    }
  }
  EXPECT_GT(checked, 250000);
}

}  // namespace unicode_print_test
