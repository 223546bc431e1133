// The HTML-escaping UTF-8 writers and the runner that hands each buffer to an output action.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <platform/text/html_utf8.hpp>

namespace foundry::html_utf8_test {

using platform::AllocationStrategy;
using platform::Builder;
using platform::ByteString;
using platform::Char;
using platform::String;
using platform::Text;

namespace {

std::string run(const Builder& b, AllocationStrategy s = platform::defaultAllocationStrategy) {
  return platform::toLazyByteString(b, s).toStrict().toString();
}

// The escaping by its definition: the five entities, every other code point UTF-8-encoded with
// surrogates in the three-byte form.
std::string reference(const String& s) {
  std::string out;
  for (Char c : s) {
    switch (c) {
      case U'"':
        out += "&quot;";
        break;
      case U'&':
        out += "&amp;";
        break;
      case U'\'':
        out += "&#39;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      default:
        out += platform::utf8(String(1, c));
    }
  }
  return out;
}

}  // namespace

TEST(HtmlUtf8, EscapesExactlyTheFiveCharacters) {
  String all;
  for (Char c = 0; c < 0x300; ++c) all += c;
  all += U"\u20ac\U0001F600\uFFFF";
  std::string expected = reference(all);
  EXPECT_EQ(run(platform::fromHtmlEscapedString(all)), expected);
  EXPECT_EQ(run(platform::fromHtmlEscapedText(Text::pack(all))), expected);
  EXPECT_EQ(run(platform::fromHtmlEscapedString(U"<>&\"'")), "&lt;&gt;&amp;&quot;&#39;");
  // A surrogate is encoded like any other code point below U+10000.
  EXPECT_EQ(run(platform::fromHtmlEscapedChar(static_cast<Char>(0xD800))), "\xED\xA0\x80");
  EXPECT_EQ(run(platform::fromHtmlEscapedChar(U'\'')), "&#39;");
}

TEST(HtmlUtf8, TextWriterStopsOnlyBetweenCharactersWithSixBytesFree) {
  String s;
  const Char pool[] = {U'a', U'<', U'"', U'\u00e9', U'\u20ac', U'\U0001F600', U'&', U'b'};
  for (int i = 0; i < 500; ++i) s += pool[(i * 7 + i / 3) % 8];
  Text t = Text::pack(s);
  std::string expected = reference(s);
  for (std::size_t size : {1, 6, 7, 13, 64}) {
    SCOPED_TRACE(size);
    auto chunks =
        platform::toLazyByteString(platform::fromHtmlEscapedText(t), {size, size}).toChunks();
    std::string joined;
    for (const ByteString& c : chunks) {
      // Every chunk is whole escaped characters: it is valid UTF-8 and ends no entity early.
      EXPECT_NO_THROW((void)platform::decodeUtf8(c));
      std::string v = c.toString();
      std::size_t amp = v.rfind('&');
      EXPECT_TRUE(amp == std::string::npos || v.find(';', amp) != std::string::npos) << v;
      joined += v;
    }
    EXPECT_EQ(joined, expected);
  }
}

TEST(ToByteStringIO, HandsOverEveryBufferInOrder) {
  String s(100000, U'x');
  for (char32_t c : std::u32string_view(U"<tail>")) s.push_back(c);  // no append: GCC 12 warns
  Builder b = platform::append(
      platform::append(platform::fromHtmlEscapedString(s),
                       platform::byteStringInsert(ByteString::fromString(std::string(9000, 'i')))),
      platform::fromHtmlEscapedText(Text::pack(U"end")));
  std::vector<ByteString> got;
  platform::toByteStringIOWith(4096, [&](const ByteString& c) { got.push_back(c); }, b);
  std::string joined;
  bool sawInserted = false;
  for (const ByteString& c : got) {
    EXPECT_FALSE(c.empty());
    sawInserted = sawInserted || c.size() == 9000;
    joined += c.toString();
  }
  EXPECT_TRUE(sawInserted);
  EXPECT_EQ(joined, run(b));
  // The action kept every chunk, so no buffer was written twice: the chunks are unchanged.
  std::string again;
  for (const ByteString& c : got) again += c.toString();
  EXPECT_EQ(again, joined);
  std::vector<ByteString> none;
  platform::toByteStringIO([&](const ByteString& c) { none.push_back(c); }, Builder());
  EXPECT_TRUE(none.empty());
}

TEST(ToByteStringIO, AFailingActionEndsTheRun) {
  Builder b = platform::fromHtmlEscapedString(String(50000, U'y'));
  int calls = 0;
  EXPECT_THROW(platform::toByteStringIOWith(
                   1000,
                   [&](const ByteString&) {
                     if (++calls == 3) throw std::runtime_error("disk full");
                   },
                   b),
               std::runtime_error);
  EXPECT_EQ(calls, 3);
}

}  // namespace foundry::html_utf8_test
