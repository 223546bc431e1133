// Our text forms against libuuid's: the same lower-case text, the same value read back, and on
// random mutations of valid texts our readers accept exactly what `uuid_parse` accepts.
#include <gtest/gtest.h>

#include <uuid/uuid.h>

#include <cstring>
#include <random>
#include <string>

#include "Data/Idstamp/Internal/detail/core.hpp"

namespace foundry::libuuid_oracle_test {

namespace u = data_idstamp_internal;
using platform::ByteString;
using platform::Word64;
using platform::Word8;
using u::UUID;

namespace {

// The seed of this run, printed so that a failure can be replayed with IDSTAMP_SEED.
unsigned runSeed() {
  static const unsigned seed = [] {
    const char* env = std::getenv("IDSTAMP_SEED");
    unsigned s = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    std::printf("libuuid oracle seed %u\n", s);
    return s;
  }();
  return seed;
}

UUID fromLibuuid(const uuid_t raw) {
  Word64 h = 0, l = 0;
  for (int i = 0; i < 8; ++i) h = h << 8 | raw[i];
  for (int i = 8; i < 16; ++i) l = l << 8 | raw[i];
  return UUID(h, l);
}

TEST(Libuuid, WritesAndReadsTheSameText) {
  std::mt19937_64 rng(runSeed());
  for (int i = 0; i < 2000; ++i) {
    UUID x(rng(), rng());
    uuid_t raw;
    auto bytes = u::toList(x);
    std::memcpy(raw, bytes.data(), 16);
    char text[37];
    uuid_unparse_lower(raw, text);
    ASSERT_EQ(u::toASCIIBytes(x).toString(), text);
    uuid_t back;
    ASSERT_EQ(uuid_parse(text, back), 0);
    ASSERT_EQ(fromLibuuid(back), x);
  }
}

// A valid text changed in one or two ways: a hyphen moved, a character replaced by a random
// printable or arbitrary non-NUL byte, a character dropped or added, letters upper-cased.
std::string mutate(std::string s, std::mt19937_64& rng) {
  int changes = 1 + static_cast<int>(rng() % 2);
  for (int c = 0; c < changes; ++c) {
    std::size_t at = s.empty() ? 0 : rng() % s.size();
    switch (rng() % 6) {
      case 0:  // move a hyphen by one place
        if (auto h = s.find('-', at); h != std::string::npos && h + 1 < s.size())
          std::swap(s[h], s[h + 1]);
        break;
      case 1:  // a non-hexadecimal or any printable character
        if (!s.empty()) s[at] = static_cast<char>(0x20 + rng() % 0x5f);
        break;
      case 2:  // any byte but NUL
        if (!s.empty()) s[at] = static_cast<char>(1 + rng() % 255);
        break;
      case 3:  // 35 characters
        if (!s.empty()) s.erase(at, 1);
        break;
      case 4:  // 37 characters
        s.insert(at, 1, "0a-G"[rng() % 4]);
        break;
      default:  // upper case
        for (auto& ch : s)
          if (ch >= 'a' && ch <= 'f' && rng() % 2) ch = static_cast<char>(ch - 32);
        break;
    }
  }
  return s;
}

TEST(Libuuid, AcceptsExactlyWhatUuidParseAccepts) {
  std::mt19937_64 rng(runSeed() + 1);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string s = mutate(u::toASCIIBytes(UUID(rng(), rng())).toString(), rng);
    uuid_t raw;
    bool theirs = uuid_parse(s.c_str(), raw) == 0;
    auto ours = u::fromASCIIBytes(ByteString::fromString(s));
    std::u32string chars;
    for (unsigned char ch : s) chars += static_cast<char32_t>(ch);
    auto viaString = u::fromString(chars);
    SCOPED_TRACE(s);
    ASSERT_EQ(ours.has_value(), theirs);
    ASSERT_EQ(viaString, ours);
    if (theirs) {
      ++accepted;
      ASSERT_EQ(*ours, fromLibuuid(raw));
    }
  }
  // Both outcomes were exercised.
  EXPECT_GT(accepted, 100);
  EXPECT_LT(accepted, 19000);
}

}  // namespace

}  // namespace foundry::libuuid_oracle_test
