// Data.ByteString.Lazy.UTF8: results equal the strict module's for every chunking, and each
// operation produces only the chunks holding the bytes it examines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "Data/ByteString/Lazy/UTF8.hpp"
#include "Data/ByteString/UTF8.hpp"
#include "stack_depth.hpp"
#include "utf8_fixture.hpp"

namespace foundry::lazy_utf8_test {

namespace lu = data_bytestring_lazy_utf8;
namespace bsu = data_bytestring_utf8;
using fixture::hex;
using fixture::hexOf;
using fixture::lazy;
using fixture::str;
using platform::ByteString;
using platform::Char;
using platform::Int64;
using platform::LazyByteString;
using platform::String;
using platform::testing::ProducerFailure;

namespace {
std::vector<std::size_t> chunkSizes(const LazyByteString& s) {
  std::vector<std::size_t> out;
  for (const ByteString& c : s.chunks()) out.push_back(c.size());
  return out;
}
std::vector<std::string> hexLines(auto&& lines) {
  std::vector<std::string> out;
  for (auto&& l : lines) out.push_back(hexOf(l));
  return out;
}
}  // namespace

TEST(LazyUTF8, EqualsTheStrictModuleForEveryChunking) {
  const char* inputs[] = {
      "",
      "41",
      "C3 A9 61",
      "E2 82 AC 78",
      "F0 9F 98 80 7A",
      "C0 80 C1 BF",
      "E2 82 41 E2 41",
      "ED A0 80 EF BF BE EF BF BD",
      "F4 90 80 80 F5 80 80 80",
      "F0 9F 98 F8 88 80 80",
      "61 0A 0A E2 82 AC 0A E2 82",
      "80 BF FE FF 0A C2",
  };
  for (const char* in : inputs) {
    SCOPED_TRACE(in);
    ByteString whole = ByteString::pack(hex(in));
    auto lastNot = [](Char c) { return c != U'\u20AC' && c != U'z'; };
    std::vector<std::string> strictLines = hexLines(bsu::lines(whole));
    std::vector<std::string> strictLinesPrime = hexLines(bsu::linesPrime(whole));
    for (const LazyByteString& s : fixture::everyChunking(whole.unpack())) {
      ASSERT_EQ(lu::decode(s), bsu::decode(whole));
      auto u = lu::uncons(s);
      ASSERT_EQ(u.has_value(), !whole.empty());
      if (u) {
        ASSERT_EQ(u->second.toStrict(), bsu::uncons(whole)->second);
      }
      ASSERT_EQ(lu::length(s), bsu::length(whole));
      ASSERT_EQ(lu::length_loop(5, s), 5 + bsu::length(whole));
      ASSERT_EQ(str(lu::toString(s)), str(bsu::toString(whole)));
      ASSERT_EQ(lu::foldl([](Int64 a, Char c) { return a * 31 + c; }, Int64{7}, s),
                bsu::foldl([](Int64 a, Char c) { return a * 31 + c; }, Int64{7}, whole));
      for (Int64 n = -1; n <= static_cast<Int64>(whole.size()) + 1; ++n) {
        auto [f, b] = lu::splitAt(n, s);
        auto [sf, sb] = bsu::splitAt(n, whole);
        ASSERT_EQ(f.toStrict(), sf) << n;
        ASSERT_EQ(b.toStrict(), sb) << n;
        ASSERT_EQ(lu::take(n, s).toStrict(), sf) << n;
        ASSERT_EQ(lu::drop(n, s).toStrict(), sb) << n;
      }
      auto [sp, rest] = lu::span(lastNot, s);
      ASSERT_EQ(sp.toStrict(), bsu::span(lastNot, whole).first);
      ASSERT_EQ(rest.toStrict(), bsu::span(lastNot, whole).second);
      ASSERT_EQ(lu::break_(lastNot, s).first.toStrict(), bsu::break_(lastNot, whole).first);
      ASSERT_EQ(hexLines(lu::lines(s)), strictLines);
      ASSERT_EQ(hexLines(lu::linesPrime(s)), strictLinesPrime);
    }
  }
}

TEST(LazyDecode, ExaminesOnlyTheStepsBytes) {
  auto runs = std::make_shared<int>(0);
  auto s = lazy("41 | 42", runs, 1);  // the second chunk fails when produced
  EXPECT_EQ(lu::decode(s), (std::pair<Char, Int64>{U'A', 1}));
  auto u = lu::uncons(s);
  EXPECT_EQ(u->first, U'A');
  EXPECT_EQ(*runs, 1);
  EXPECT_THROW((void)lu::uncons(u->second), ProducerFailure);
  EXPECT_THROW((void)lu::decode(lazy("E2 | 82", runs, 1)), ProducerFailure);
  auto t = lazy("41 | C3 | A9", runs, 2);
  auto first = lu::uncons(t);
  ASSERT_TRUE(first);
  EXPECT_THROW((void)lu::uncons(first->second), ProducerFailure);
}

TEST(LazyCut, CountingProducesNoChunkPastTheLastCharacter) {
  auto runs = std::make_shared<int>(0);
  EXPECT_EQ(hexOf(lu::take(1, lazy("61 | 62", runs))), "61");
  EXPECT_EQ(*runs, 1);
  *runs = 0;
  // C3 at a chunk's end needs the next byte to be finished (or refused).
  EXPECT_EQ(hexOf(lu::take(1, lazy("C3 | A9 62", runs))), "C3 A9");
  EXPECT_EQ(*runs, 2);
  *runs = 0;
  auto [f, b] = lu::splitAt(1, lazy("F0 9F | 98 | 80 7A | 7B", runs));
  EXPECT_EQ(hexOf(f), "F0 9F 98 80");
  EXPECT_EQ(*runs, 3);
  EXPECT_EQ(hexOf(b), "7A 7B");
  // The parts are views of the input's chunks.
  auto in = lazy("61 62 | 63");
  ByteString firstChunk = in.uncons()->first;
  EXPECT_TRUE(lu::take(1, in).uncons()->first.sameStorage(firstChunk));
  EXPECT_TRUE(lu::drop(1, in).uncons()->first.sameStorage(firstChunk));
  EXPECT_TRUE(lu::uncons(in)->second.uncons()->first.sameStorage(firstChunk));
}

TEST(LazySpan, AsksOncePerCharacterAndProducesOnlyWhatItExamines) {
  auto runs = std::make_shared<int>(0);
  std::vector<Char> seen;
  auto onlyA = [&](Char c) {
    seen.push_back(c);
    return c == U'a';
  };
  auto [f, b] = lu::span(onlyA, lazy("61 C3 | A9 | 62", runs));
  EXPECT_EQ(seen, (std::vector<Char>{U'a', U'\u00E9'}));
  EXPECT_EQ(*runs, 2);  // the third chunk is not produced
  EXPECT_EQ(hexOf(f), "61");
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(hexOf(b), "C3 A9 62");

  *runs = 0;
  int calls = 0;
  auto all = lu::span([&](Char) { return ++calls, true; }, lazy("61 | 62 63", runs));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(*runs, 3);  // both chunks and the end
  EXPECT_EQ(hexOf(all.first), "61 62 63");
  EXPECT_TRUE(all.second.null());

  *runs = 0;
  calls = 0;
  auto br = lu::break_([&](Char c) { return ++calls, c == U' '; }, lazy("61 62 | 20 63", runs));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(hexOf(br.first), "61 62");
  EXPECT_EQ(hexOf(br.second), "20 63");
  auto empty = lu::span([&](Char) { return ADD_FAILURE(), true; }, LazyByteString());
  EXPECT_TRUE(empty.first.null() && empty.second.null());
}

TEST(LazyFolds, FailuresSurfaceWhenTheirChunkIsNeeded) {
  auto runs = std::make_shared<int>(0);
  auto s = lazy("41 | 42", runs, 1);
  auto chars = lu::toString(s);
  auto it = chars.begin();
  EXPECT_EQ(*it, U'A');
  ++it;
  EXPECT_THROW((void)*it, ProducerFailure);
  EXPECT_EQ(lu::foldr([](Char c, const platform::Lazy<Char>&) { return c; }, Char{0}, s), U'A');
  EXPECT_THROW((void)lu::length(s), ProducerFailure);
  EXPECT_THROW((void)lu::foldl([](int a, Char) { return a; }, 0, s), ProducerFailure);

  auto t = lazy("61 62 | C3 | A9", runs, 2);
  auto tc = lu::toString(t);
  auto ti = tc.begin();
  EXPECT_EQ(*ti, U'a');
  ++ti;
  EXPECT_EQ(*ti, U'b');
  ++ti;
  EXPECT_THROW((void)*ti, ProducerFailure);
}

// A function that forces the rest before it returns nests one force per character. The results
// are those of one step per character: the characters' order holds, and the fold ends where f
// stops forcing, having produced no chunk and called f at no character past that point (also
// over an endless input).
TEST(LazyFoldr, DeepForcedRestsKeepTheFoldsResults) {
  platform::testing::onSmallStack([] {
    auto upToX = [](Char c, const platform::Lazy<Int64>& rest) -> Int64 {
      if (c == U'y') throw std::runtime_error("f failed");
      return c == U'x' ? 0 : 1 + rest.force();
    };
    std::vector<fixture::Bytes> chunks(15, fixture::Bytes(4096, 'a'));
    fixture::Bytes last(4096, 'b');
    last[100] = 'x';
    last[101] = 'y';
    chunks.push_back(last);
    auto runs = std::make_shared<int>(0);
    LazyByteString endless = platform::testing::producedChunks(chunks, runs, std::nullopt, true);
    EXPECT_EQ(lu::foldr(upToX, Int64{0}, endless), 15 * 4096 + 100);
    EXPECT_EQ(*runs, 16);
    LazyByteString failing = platform::testing::producedChunks(chunks, runs, chunks.size());
    EXPECT_EQ(lu::foldr(upToX, Int64{0}, failing), 15 * 4096 + 100);
    auto count = [](Char, const platform::Lazy<Int64>& rest) { return 1 + rest.force(); };
    EXPECT_THROW((void)lu::foldr(count, Int64{0}, failing), ProducerFailure);

    String text;
    for (int i = 0; i < 100'000; ++i) text += static_cast<Char>(U"a\u00E9\u20AC\U0001F600"[i % 4]);
    LazyByteString s = LazyByteString::fromChunks({bsu::fromString(text)});
    auto hashRest = [](Char c, const platform::Lazy<platform::Word64>& r) {
      return r.force() * 31 + c;
    };
    auto hashLoop = [](Char c, platform::Word64 r) { return r * 31 + c; };
    EXPECT_EQ(lu::foldr(hashRest, platform::Word64{7}, s),
              lu::foldr(hashLoop, platform::Word64{7}, s));
  });
}

// A chunk whose making waits (an interruptible point) and a time limit ends the wait: the fold's
// walk is where it was, at the character that needed the chunk, so the rest forced again reads
// on from there, whether the chunk begins a character or holds the second byte of one.
TEST(LazyFoldr, AnInterruptedChunkIsReadAgainWhereTheWalkWas) {
  const std::vector<std::string> chunks = {"ab", "\xC3", "\xA9", "cd"};
  for (std::size_t at : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(at);
    auto paused = std::make_shared<std::atomic<bool>>(false);
    struct Step {
      const std::vector<std::string>* chunks;
      std::size_t i, at;
      std::shared_ptr<std::atomic<bool>> paused;
      LazyByteString operator()() const {
        if (i == at && !paused->exchange(true)) platform::threadDelay(10'000'000);
        if (i == chunks->size()) return {};
        const std::string& c = (*chunks)[i];
        return LazyByteString::chunk(ByteString::pack(std::vector<platform::Word8>(c.begin(), c.end())),
                                     LazyByteString::deferred(Step{chunks, i + 1, at, paused}));
      }
    };
    LazyByteString s = LazyByteString::deferred(Step{&chunks, 0, at, paused});
    // The character 'a''s step keeps its rest, the fold of "b\u00E9cd".
    std::optional<platform::Lazy<String>> kept;
    auto spell = [&kept](Char c, const platform::Lazy<String>& r) {
      if (c == U'a') kept.emplace(r);
      return String(1, c) + r.force();
    };
    EXPECT_EQ(platform::timeout_(20'000, [&] { return lu::foldr(spell, String(), s); }), std::nullopt);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->force(), U"b\u00E9cd");
  }
}

TEST(LazyLines, SearchesOncePerLineAndProducesOnDemand) {
  auto runs = std::make_shared<int>(0);
  auto ls = lu::lines(lazy("61 0A 62 | 63 0A | 64", runs, 2));
  EXPECT_EQ(*runs, 0);
  auto it = ls.begin();
  EXPECT_EQ(hexOf(*it), "61");
  EXPECT_EQ(*runs, 1);
  ++it;
  EXPECT_EQ(hexOf(*it), "62 63");
  EXPECT_EQ(*runs, 2);
  ++it;
  EXPECT_THROW((void)(it == ls.end()), ProducerFailure);
  // A character split across chunks is a line's content, not a break.
  EXPECT_EQ(hexLines(lu::lines(lazy("E2 82 AC 0A E2 | 82 AC"))),
            (std::vector<std::string>{"E2 82 AC", "E2 82 AC"}));
  EXPECT_EQ(hexLines(lu::linesPrime(lazy("E2 82 AC 0A E2 | 82 AC"))),
            (std::vector<std::string>{"E2 82 AC 0A", "E2 82 AC"}));
}

TEST(LazyLines, LinesKeptWhileWalkingStayAsTheyWere) {
  // The walk cuts each line of a chunk in the place of the one before; a line the caller kept
  // is its own value.
  std::vector<platform::LazyByteString> kept;
  for (const auto& l : lu::lines(lazy("61 0A 62 62 0A 0A 63 | 64 0A 65"))) kept.push_back(l);
  std::vector<std::string> got;
  for (const auto& l : kept) got.push_back(hexOf(l));
  EXPECT_EQ(got, (std::vector<std::string>{"61", "62 62", "", "63 64", "65"}));
}

TEST(LazyFromString, GrowsChunksAndEncodesOnDemand) {
  EXPECT_TRUE(lu::fromString(String()).toChunks().empty());
  EXPECT_EQ(chunkSizes(lu::fromString(String(29, U'a'))), (std::vector<std::size_t>{29}));
  EXPECT_EQ(chunkSizes(lu::fromString(String(30, U'a'))), (std::vector<std::size_t>{29, 1}));
  std::vector<std::size_t> sizes{29, 61, 125, 253, 509, 1021, 2045, 4077, 4077};
  std::size_t total = 0;
  for (std::size_t n : sizes) total += n;
  EXPECT_EQ(chunkSizes(lu::fromString(String(total, U'a'))), sizes);
  EXPECT_EQ(chunkSizes(lu::fromString(String(9, U'\U0001F600')))[0], 32u);
  EXPECT_EQ(chunkSizes(lu::fromString(String(11, U'\u20AC')))[0], 30u);
  EXPECT_EQ(chunkSizes(lu::fromString(String(16, U'\u00E9')))[0], 30u);
  // Chunk k is made when the consumer passes chunk k - 1, reading no further characters.
  platform::testing::CountingInput<Char> in(String(U"a"), true);
  auto s = lu::fromString(in);
  EXPECT_EQ(in.handedOut(), 0u);
  auto first = s.uncons();
  EXPECT_EQ(first->first.size(), 29u);
  EXPECT_EQ(in.handedOut(), 29u);
  EXPECT_EQ(first->second.uncons()->first.size(), 61u);
  EXPECT_EQ(in.handedOut(), 90u);
}

// Mended: a buffer below 4 bytes would make empty chunks (or never grow, or reach the allocator
// with a negative size); it is taken as 4, the least that holds any character.
TEST(LazyPackChunks, TakesASizeBelowFourAsFour) {
  for (Int64 n : {Int64{-7}, Int64{0}, Int64{3}}) {
    SCOPED_TRACE(n);
    auto s = lu::packChunks(n, String(U"abcdefghij\U0001F600"));
    EXPECT_EQ(chunkSizes(s), (std::vector<std::size_t>{1, 5, 8}));
    EXPECT_EQ(hexOf(s), "61 62 63 64 65 66 67 68 69 6A F0 9F 98 80");
  }
}

TEST(LazyUTF8, LongInputsRunInConstantStack) {
  platform::testing::onSmallStack([] {
    String text(10'000'000, U'\u00E9');
    for (std::size_t i = 999; i < text.size(); i += 1000) text[i] = U'\n';
    ByteString whole = bsu::fromString(text);
    std::vector<ByteString> chunks;
    for (std::size_t i = 0; i < whole.size(); i += 32768)
      chunks.push_back(whole.drop(static_cast<Int64>(i)).take(32768));
    LazyByteString s = LazyByteString::fromChunks(chunks);
    EXPECT_EQ(lu::length(s), 10'000'000);
    EXPECT_EQ(lu::foldl([](Int64 a, Char) { return a + 1; }, Int64{0}, s), 10'000'000);
    EXPECT_EQ(lu::foldr([](Char, Int64 a) { return a + 1; }, Int64{0}, s), 10'000'000);
    // A function forcing every rest nests a step per character (on the growing stack).
    auto count = [](Char, const platform::Lazy<Int64>& rest) { return 1 + rest.force(); };
    constexpr auto deep = static_cast<Int64>(platform::testing::deepNesting);
    EXPECT_EQ(lu::foldr(count, Int64{0}, lu::take(deep, s)), deep);
    EXPECT_EQ(lu::splitAt(9'999'999, s).second.length(), 1);
    EXPECT_EQ(lu::span([](Char c) { return c != U'\n'; }, s).first.length(), 999 * 2);
    EXPECT_EQ(lu::span([](Char) { return true; }, s).first.length(), whole.length());
    std::size_t lines = 0;
    for (const LazyByteString& l : lu::lines(s)) lines += !l.null();
    EXPECT_EQ(lines, 10'000u);
    EXPECT_EQ(lu::fromString(text).length(), whole.length());
  });
}

}  // namespace foundry::lazy_utf8_test
