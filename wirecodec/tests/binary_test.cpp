// The whole-value calls: encode, decode, decodeOrFail and the file forms.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::binary_test {

namespace {

using fixture::bytes;
using platform::ByteString;
using platform::Int;
using platform::LazyByteString;
using platform::String;

String tempPath(const char* stem) {
  std::string p = "/tmp/wirecodec_" + std::string(stem) + "_" + std::to_string(::getpid());
  return String(p.begin(), p.end());
}

std::string narrow(const String& s) { return platform::utf8(s); }

// The message of the ErrorCall that f raises.
template <class F>
std::string errorMessage(F f) {
  try {
    f();
  } catch (const platform::ErrorCall& e) {
    return narrow(e.message());
  }
  return "(nothing raised)";
}

TEST(Decode, TrailingBytesAreIgnored) {
  LazyByteString in = LazyByteString::fromStrict(bytes({0, 0, 0, 0, 0, 0, 0, 7, 1, 2}));
  EXPECT_EQ(data_binary::decode<Int>(in), 7);
  auto r = data_binary::decodeOrFail<Int>(in);
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(std::get<0>(r.fromRight()).toStrict(), bytes({1, 2}));
  EXPECT_EQ(std::get<1>(r.fromRight()), 8);
  EXPECT_EQ(std::get<2>(r.fromRight()), 7);
}

TEST(Decode, FailureIsAProgramErrorWithItsPosition) {
  LazyByteString in = LazyByteString::fromStrict(bytes({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(errorMessage([&] { (void)data_binary::decode<std::vector<Int>>(in); }),
            "Data.Binary.Get.runGet at position 8: not enough bytes");
  auto r = data_binary::decodeOrFail<std::vector<Int>>(in);
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(std::get<1>(r.fromLeft()), 8);
  EXPECT_EQ(narrow(std::get<2>(r.fromLeft())), "not enough bytes");
}

TEST(Files, RoundTripAndExactBytes) {
  String path = tempPath("roundtrip");
  std::map<Int, String> m{{2, U"two"}, {1, U"\u00E9"}};
  // A file that is longer at first is emptied before the write.
  data_binary::encodeFile(path, std::vector<Int>(5000, 3));
  data_binary::encodeFile(path, m);
  EXPECT_EQ(data_binary::decodeFile<decltype(m)>(path), m);
  std::ifstream f(narrow(path), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ByteString::fromString(all), data_binary::encode(m).toStrict());
  std::remove(narrow(path).c_str());
}

TEST(Files, FailuresAreValuesOrMessages) {
  String path = tempPath("short");
  { std::ofstream f(narrow(path), std::ios::binary); }
  auto empty = data_binary::decodeFileOrFail<Int>(path);
  ASSERT_TRUE(empty.isLeft());
  EXPECT_EQ(empty.fromLeft().first, 0);
  EXPECT_EQ(narrow(empty.fromLeft().second), "not enough bytes");
  {
    std::ofstream f(narrow(path), std::ios::binary);
    f.write("\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\x01\0\0", 18);
  }
  auto cut = data_binary::decodeFileOrFail<std::vector<Int>>(path);
  ASSERT_TRUE(cut.isLeft());
  EXPECT_EQ(cut.fromLeft().first, 16);
  EXPECT_EQ(errorMessage([&] { (void)data_binary::decodeFile<std::vector<Int>>(path); }),
            "not enough bytes");
  // A value followed by more bytes reads as the value.
  {
    std::ofstream f(narrow(path), std::ios::binary);
    f.write("\0\0\0\0\0\0\0\x05xyz", 11);
  }
  EXPECT_EQ(data_binary::decodeFile<Int>(path), 5);
  std::remove(narrow(path).c_str());
}

}  // namespace

}  // namespace foundry::binary_test
