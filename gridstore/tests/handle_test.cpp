/*
 * Moves bytes between a temporary file and a mutable byte array with hGetArray and hPutArray, and
 * checks the counts returned, the elements changed and the counts refused. Each test calls open
 * first: it creates the file, writes the starting bytes and rewinds, and h() and failure() read
 * the handle it stored. The file position is shared by the test body and the transfers, so a test
 * that writes has to seek back before it reads. TearDown closes and deletes whatever open managed
 * to create.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <platform/system/handle.hpp>

#include "Data/Array/IO.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::handle_test {

using namespace data_array_io;
using namespace fixture;
using platform::Handle;
using platform::IOException;

constexpr auto io = platform::ioContext;

// A temporary file holding `content`, positioned at its start, removed afterwards.
class TempFile : public ::testing::Test {
 protected:
  void open(const std::vector<Word8>& content) {
    auto [path, h] =
        platform::openBinaryTempFile(platform::fromUtf8(::testing::TempDir()), U"gridstore.bin");
    path_ = path;
    // Path and handle are stored before the first write, so TearDown still cleans up if writing or
    // seeking throws.
    handle_.emplace(h);
    if (!content.empty()) platform::hPutBuf(h, content.data(), static_cast<Int>(content.size()));
    // Writing leaves the position behind the content; without this seek the first hGetArray would
    // find the end of the file.
    platform::hSeek(h, platform::SeekMode::AbsoluteSeek, 0);
  }
  void TearDown() override {
    if (handle_) platform::hClose(*handle_);
    if (!path_.empty()) std::remove(platform::utf8(path_).c_str());
  }
  const Handle& h() const { return *handle_; }
  // The count comes as text because a negative one is shown in parentheses, as in "(-1)".
  String failure(const char32_t* location, const char32_t* count) const {
    return U"{handle: " + h().name() + U"}: " + location +
           U": invalid argument (illegal buffer size " + count + U")";
  }

  String path_;
  std::optional<Handle> handle_;
};

IOUArray<Int, Word8> bytes(B b, Word8 fill) { return newArray<IOUArray<Int, Word8>>(io, b, fill); }

TEST_F(TempFile, ZeroCountLeavesTheHandleAlone) {
  open({1, 2, 3});
  // With the handle closed, a zero count has to return before it reaches the file.
  platform::hClose(h());
  auto a = bytes(B{0, 3}, 0);
  EXPECT_EQ(hGetArray(h(), a, 0), 0);
  EXPECT_NO_THROW(hPutArray(h(), a, 0));
  EXPECT_EQ(hGetArray(h(), bytes(B{1, 0}, 0), 0), 0);
}

TEST_F(TempFile, WholeArrayRoundTrips) {
  open({});
  auto out = newListArray<IOUArray<Int, Word8>>(io, B{0, 3}, std::vector<Word8>{9, 8, 7, 6});
  hPutArray(h(), out, 4);
  platform::hSeek(h(), platform::SeekMode::AbsoluteSeek, 0);
  auto in = bytes(B{0, 3}, 0);
  EXPECT_EQ(hGetArray(h(), in, 4), 4);
  EXPECT_EQ(getElems(io, in), (std::vector<Word8>{9, 8, 7, 6}));
}

TEST_F(TempFile, ShortReadsChangeOnlyWhatWasRead) {
  open({1, 2});
  auto a = bytes(B{0, 9}, 0xEE);
  EXPECT_EQ(hGetArray(h(), a, 4), 2);
  std::vector<Word8> expect(10, 0xEE);
  expect[0] = 1;
  expect[1] = 2;
  EXPECT_EQ(getElems(io, a), expect);
  // The position is now at the end of the file: the read returns 0 and leaves the earlier bytes as
  // they were.
  EXPECT_EQ(hGetArray(h(), a, 4), 0);
  EXPECT_EQ(getElems(io, a), expect);
}

// File byte k holds 5 + k and lands at index 5 + k, so each element read equals its own index.
TEST_F(TempFile, TransfersStartAtTheLowerBound) {
  open({5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  auto a = bytes(B{5, 14}, 0);
  EXPECT_EQ(hGetArray(h(), a, 10), 10);
  EXPECT_EQ(readArray(io, a, 5), 5);
  EXPECT_EQ(readArray(io, a, 14), 14);
}

TEST_F(TempFile, CountsOutsideTheArrayFail) {
  // The file holds five bytes, so a count of 5 is refused because of the four-element array, not
  // for lack of data.
  open({1, 2, 3, 4, 5});
  auto a = bytes(B{0, 3}, 0);
  EXPECT_THROW_TEXT(hGetArray(h(), a, 5), IOException, failure(U"hGetArray", U"5"));
  EXPECT_THROW_TEXT(hPutArray(h(), a, 5), IOException, failure(U"hPutArray", U"5"));
  EXPECT_THROW_TEXT(hGetArray(h(), a, -1), IOException, failure(U"hGetArray", U"(-1)"));
  try {
    (void)hGetArray(h(), a, 5);
  } catch (const IOException& e) {
    EXPECT_EQ(e.ioe_handle(), h().name());
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
    EXPECT_EQ(e.ioe_errno(), std::nullopt);
    EXPECT_EQ(e.ioe_filename(), std::nullopt);
  }
  // The refused transfers have not moved the file position.
  EXPECT_EQ(platform::hTell(h()), 0);
}

// An array whose element type was changed in place keeps its count but not its byte length: 16
// bool elements fill 8 bytes, and their Word8 view still counts 16 elements.
TEST_F(TempFile, CountsPastTheRealBufferFail) {
  open(std::vector<Word8>(16, 1));
  auto bits = newArray<IOUArray<Int, bool>>(io, B{0, 15}, false);
  auto view = castIOUArray<Word8>(bits);
  EXPECT_EQ(getNumElements(io, view), 16);
  EXPECT_EQ(hGetArray(h(), view, 8), 8);
  // 9 is below the element count of 16 but above the 8 bytes really there, so the check has to use
  // the byte length.
  EXPECT_THROW_TEXT(hGetArray(h(), view, 9), IOException, failure(U"hGetArray", U"9"));
  EXPECT_THROW_TEXT(hPutArray(h(), view, 16), IOException, failure(U"hPutArray", U"16"));
}

}  // namespace foundry::handle_test
