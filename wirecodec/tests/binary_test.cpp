// The whole-value calls: encode, decode, decodeOrFail and the file forms.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"
#include "names_on_disk.hpp"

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

// The file forms hand the system the path's bytes in the file-system encoding: a name that is
// not UTF-8 (a lone E9 read as U+DCE9, the overlong C0 AF) is written under its own bytes, and a
// file the system made under them decodes by the name a directory listing gives.
TEST(Files, NamesGoThroughTheFileSystemEncoding) {
  std::string dir = ::testing::TempDir() + "wirecodec_names.XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  struct Case {
    std::string bytes;
    String chars;
  };
  const Case cases[] = {{"caf\xE9", U"caf\xDCE9"},
                        {"x\xC0\xAF", U"x\xDCC0\xDCAF"},
                        {"caf\xC3\xA9", U"caf\u00E9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const String path = platform::fromUtf8(dir) + U"/" + c.chars;
    data_binary::encodeFile(path, Int{42});
    EXPECT_EQ(platform::testing::namesOnDisk(dir), std::vector<std::string>{c.bytes});
    EXPECT_EQ(data_binary::decodeFile<Int>(path), 42);
    std::remove((dir + "/" + c.bytes).c_str());
    {
      std::ofstream f(dir + "/" + c.bytes, std::ios::binary);
      f.write("\0\0\0\0\0\0\0\x09", 8);
    }
    auto r = data_binary::decodeFileOrFail<Int>(path);
    ASSERT_TRUE(r.isRight());
    EXPECT_EQ(r.fromRight(), 9);
    std::remove((dir + "/" + c.bytes).c_str());
  }
  EXPECT_EQ(platform::testing::namesOnDisk(dir), std::vector<std::string>{});
  ASSERT_EQ(dir.rfind(::testing::TempDir(), 0), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace foundry::binary_test
