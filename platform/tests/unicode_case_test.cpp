// The simple case mappings against the Unicode Character Database they were generated from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/core/unicode_case.hpp>

namespace foundry::unicode_case_test {

namespace {

static_assert(platform::toUpperSimple(U'a') == U'A');
static_assert(platform::toLowerSimple(U'\u00C9') == U'\u00E9');
static_assert(platform::toUpperSimple(U'\u00DF') == U'\u00DF');  // no simple upper case
static_assert(platform::toLowerSimple(U'\U00010400') == U'\U00010428');
// A lone surrogate must come back unchanged.
static_assert(platform::toUpperSimple(U'\xD800') == U'\xD800');

TEST(UnicodeCase, EveryCodePointAsUnicodeDataSays) {
  std::ifstream in("/usr/share/unicode/UnicodeData.txt");
  if (!in) GTEST_SKIP() << "/usr/share/unicode/UnicodeData.txt is missing (package unicode-data)";
  std::vector<char32_t> upper(0x110000), lower(0x110000);
  // Identity is the default, so a code point without a row or mapping must map to itself.
  for (char32_t c = 0; c < 0x110000; ++c) upper[c] = lower[c] = c;
  std::string line;
  int mapped = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string x; std::getline(ss, x, ';');) f.push_back(x);
    // Splitting drops an empty last field; padding keeps f[12] and f[13] in range.
    f.resize(15);
    const auto cp = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
    if (!f[12].empty()) upper[cp] = static_cast<char32_t>(std::stoul(f[12], nullptr, 16)), ++mapped;
    if (!f[13].empty()) lower[cp] = static_cast<char32_t>(std::stoul(f[13], nullptr, 16)), ++mapped;
  }
  // An empty or cut file would leave mostly identity tables.
  EXPECT_GT(mapped, 2800);
  int wrong = 0;
  // Ten failures end the scan, to bound the output.
  for (char32_t c = 0; c < 0x110000 && wrong < 10; ++c) {
    if (platform::toUpperSimple(c) != upper[c] || platform::toLowerSimple(c) != lower[c]) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++wrong;
    }
  }
  EXPECT_EQ(platform::toUpperSimple(0x110000), 0x110000u);
}

}  // namespace

}  // namespace foundry::unicode_case_test
