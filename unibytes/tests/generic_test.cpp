// Codec.Binary.UTF8.Generic: one set of results over byte lists, strict and lazy byte strings
// and a container known only through its interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Codec/Binary/UTF8/Generic.hpp"
#include "every_stack.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"
#include "utf8_fixture.hpp"

namespace foundry {
namespace generic_test {

namespace gen = codec_binary_utf8_generic;
using fixture::Bytes;
using fixture::hex;
using fixture::str;
using platform::ByteString;
using platform::Char;
using platform::Int64;
using platform::LazyByteString;
using platform::String;
using platform::Word8;

}  // namespace generic_test

// A container the library knows only through the interface: bytes in a std::string, counted
// in int.
template <>
struct codec_binary_utf8_generic::UTF8Bytes<std::string> {
  using count_type = int;
  // Any count is accepted: zero or less puts everything in the second part, and a count past the
  // end puts everything in the first. With three bytes, n = 5 gives k = 3 and an empty second
  // part.
  static std::pair<std::string, std::string> bsplit(int n, const std::string& b) {
    // The sign is tested before the cast, because a negative int would turn into a huge size_t and
    // take the whole string.
    std::size_t k = n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), b.size());
    return {b.substr(0, k), b.substr(k)};
  }
  static std::string bdrop(int n, const std::string& b) { return bsplit(n, b).second; }
  static std::optional<std::pair<platform::Word8, std::string>> buncons(const std::string& b) {
    if (b.empty()) return std::nullopt;
    // Plain char may be signed, so the cast brings the byte back to 0 to 255; C3 would otherwise
    // come out negative on such platforms.
    return std::pair<platform::Word8, std::string>{static_cast<platform::Word8>(b[0]), b.substr(1)};
  }
  static std::optional<int> elemIndex(platform::Word8 x, const std::string& b) {
    auto i = b.find(static_cast<char>(x));
    if (i == std::string::npos) return std::nullopt;
    // The index equals the number of bytes before the match, so it can serve as a count for
    // bsplit: for 61 0A, finding 0A gives 1, and bsplit(1) cuts just before it.
    return static_cast<int>(i);
  }
  static std::string empty() { return {}; }
  static bool null(const std::string& b) { return b.empty(); }
  template <class R>
  static std::string pack(R&& bytes) {
    std::string out;
    for (platform::Word8 x : bytes) out += static_cast<char>(x);
    return out;
  }
  static std::string tail(const std::string& b) {
    // The test has to come first: substr(1) on an empty string throws std::out_of_range, not the
    // library's own error.
    if (b.empty())
      platform::errorEmpty(U"tail", U"string", codec_binary_utf8_generic::tailCallStack());
    return b.substr(1);
  }
};

namespace generic_test {

namespace {
template <class B>
B make(const Bytes& b) {
  // With if constexpr only the branch for B is compiled, which lets the branches return unrelated
  // types.
  if constexpr (std::is_same_v<B, Bytes>)
    return b;
  else if constexpr (std::is_same_v<B, ByteString>)
    return ByteString::pack(b);
  else if constexpr (std::is_same_v<B, LazyByteString>) {
    // Chunks of two bytes, so that sequences straddle chunk boundaries.
    std::vector<ByteString> chunks;
    // E2 82 AC F0 9F 98 80 becomes E2 82 | AC F0 | 9F 98 | 80, which splits both characters. The
    // min keeps an odd last byte within the list, and an empty list makes no chunks.
    for (std::size_t i = 0; i < b.size(); i += 2)
      chunks.push_back(ByteString::copy(b.data() + i, std::min<std::size_t>(2, b.size() - i)));
    return LazyByteString::fromChunks(chunks);
  } else {
    return std::string(b.begin(), b.end());
  }
}
// Undoes make, so that results from each container are compared as plain byte lists.
template <class B>
Bytes bytesOf(const B& b) {
  if constexpr (std::is_same_v<B, Bytes>)
    return b;
  else if constexpr (std::is_same_v<B, ByteString>)
    return b.unpack();
  else if constexpr (std::is_same_v<B, LazyByteString>)
    return b.toStrict().unpack();
  else
    return Bytes(b.begin(), b.end());
}
// B must be named by the caller, since it cannot be deduced from ls, which may be whatever range
// the line functions return.
template <class B>
std::vector<Bytes> linesOf(auto&& ls) {
  std::vector<Bytes> out;
  for (auto&& l : ls) out.push_back(bytesOf<B>(l));
  return out;
}
}  // namespace

template <class B>
class Generic : public ::testing::Test {};
using Containers = ::testing::Types<Bytes, ByteString, LazyByteString, std::string>;
TYPED_TEST_SUITE(Generic, Containers);

TYPED_TEST(Generic, ReadsByTheByteStringRules) {
  using B = TypeParam;
  using C = gen::Count<B>;
  struct Case {
    const char* bytes;
    String chars;
    // Holds one entry per element of chars, and the entries add up to the input's length; the
    // checks below index and cut by them.
    std::vector<int> counts;  // the byte count of each character
  };
  // E2 82 is cut off by the end and gives one U+FFFD for two bytes, while in E2 41 only E2 is
  // replaced and 41 is still read as A.
  const Case cases[] = {
      {"", U"", {}},
      {"C3 A9 21", U"\u00E9!", {2, 1}},
      {"C0 80", U"\uFFFD\uFFFD", {1, 1}},
      {"E2 82", U"\uFFFD", {2}},
      {"E2 41", U"\uFFFDA", {1, 1}},
      {"E2 82 AC F0 9F 98 80", U"\u20AC\U0001F600", {3, 4}},
      {"F8 88 EF BF BF", U"\uFFFD\uFFFD\uFFFD", {1, 1, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bytes);
    const Bytes all = hex(k.bytes);
    B b = make<B>(all);
    EXPECT_EQ(str(gen::toString(b)), k.chars);
    EXPECT_EQ(gen::length(b), C(static_cast<int>(k.chars.size())));
    // This fold prepends and the next one appends, so both must rebuild the text in its original
    // order.
    EXPECT_EQ(gen::foldr([](Char c, String acc) { return String(1, c) + acc; }, String(), b),
              k.chars);
    EXPECT_EQ(gen::foldl([](String acc, Char c) { return acc + c; }, String(), b), k.chars);
    auto d = gen::decode(b);
    auto u = gen::uncons(b);
    // These are assertions because the block below reads both optionals after testing only d, and
    // takes the first entry of chars and counts.
    ASSERT_EQ(d.has_value(), !k.chars.empty());
    ASSERT_EQ(u.has_value(), !k.chars.empty());
    if (d) {
      EXPECT_EQ(d->first, k.chars[0]);
      EXPECT_EQ(d->second, C(k.counts[0]));
      EXPECT_EQ(bytesOf<B>(u->second), Bytes(all.begin() + k.counts[0], all.end()));
    }
    // Byte length of the first n characters. For counts {3, 4} it is 0, 3, 7, 7 as n goes from 0
    // to 3; the last round asks for one character too many and must still get everything.
    int total = 0;
    for (int n = 0; n <= static_cast<int>(k.counts.size()) + 1; ++n) {
      auto [f, r] = gen::splitAt(C(n), b);
      Bytes front(all.begin(), all.begin() + total);
      EXPECT_EQ(bytesOf<B>(f), front) << n;
      EXPECT_EQ(bytesOf<B>(gen::take(C(n), b)), front) << n;
      EXPECT_EQ(bytesOf<B>(gen::drop(C(n), b)), Bytes(all.begin() + total, all.end())) << n;
      EXPECT_EQ(bytesOf<B>(r), Bytes(all.begin() + total, all.end())) << n;
      if (n < static_cast<int>(k.counts.size())) total += k.counts[n];
    }
  }
}

TYPED_TEST(Generic, SpansAndLines) {
  using B = TypeParam;
  B b = make<B>(hex("61 C3 A9 0A 0A 62 0A"));
  int calls = 0;
  auto [f, r] = gen::span([&](Char c) { return ++calls, c != U'\n'; }, b);
  // One call each for a, U+00E9 and the first newline: the refused character is not asked about
  // twice, and nothing after it is examined.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(bytesOf<B>(f), hex("61 C3 A9"));
  EXPECT_EQ(bytesOf<B>(r), hex("0A 0A 62 0A"));
  EXPECT_EQ(bytesOf<B>(gen::break_([](Char c) { return c == U'\u00E9'; }, b).first), hex("61"));
  // Adjacent newlines enclose an empty line, but the final newline does not start another one.
  EXPECT_EQ(linesOf<B>(gen::lines(b)), (std::vector<Bytes>{hex("61 C3 A9"), {}, hex("62")}));
  // Here each line keeps its newline, so the lines joined together give the input back.
  EXPECT_EQ(linesOf<B>(gen::linesPrime(b)),
            (std::vector<Bytes>{hex("61 C3 A9 0A"), hex("0A"), hex("62 0A")}));
  EXPECT_TRUE(linesOf<B>(gen::lines(make<B>({}))).empty());
}

TYPED_TEST(Generic, BuildsByTheEncodingRule) {
  using B = TypeParam;
  // U+00E9 is 00011 101001 in bits, which fills 110xxxxx 10xxxxxx as C3 A9.
  EXPECT_EQ(bytesOf<B>(gen::fromString<B>(String(U"\u00E9"))), hex("C3 A9"));
  EXPECT_TRUE(gen::UTF8Bytes<B>::null(gen::fromString<B>(String())));
}

// A function that forces the rest before it returns and then reads its character and what it
// captured: every container's fold of 10^6 characters (a container known through its interface,
// whose steps copy the rest, of 5,000) on every kind of stack, against a loop from the right.
TEST(GenericFoldr, ForcedRestsNestOnEveryStack) {
  constexpr auto n = static_cast<std::size_t>(platform::testing::deepNesting);
  String text;
  // Cycles through characters of one, two, three and four bytes, so every four characters take ten
  // bytes.
  for (std::size_t i = 0; i < n; ++i) text += static_cast<Char>(U"a\u00E9\u20AC\U0001F600"[i % 4]);
  const Bytes bytes = gen::fromString<Bytes>(text);
  const std::vector<platform::Word64> mix = {31, 7};
  auto hashRest = [mix](Char c, const platform::Lazy<platform::Word64>& r) {
    // Forcing first means c and mix are read only after all the deeper steps have returned, so
    // both must stay intact until then.
    const platform::Word64 after = r.force();
    return after * mix[0] + c * mix[1];
  };
  // The same sum without nesting: for the text "a" it is 7 * 31 + 97 * 7 = 896.
  auto hashLoop = [](const String& t) {
    platform::Word64 h = 7;
    // The test happens before the decrement, so the body sees size - 1 down to 0 and the loop also
    // ends correctly for an empty text.
    for (std::size_t i = t.size(); i-- > 0;) h = h * 31 + t[i] * 7;
    return h;
  };
  const platform::Word64 want = hashLoop(text);
  const ByteString strict = make<ByteString>(bytes);
  const LazyByteString lazy = make<LazyByteString>(bytes);
  const String shortText = text.substr(0, 5'000);
  // 5,000 characters are 12,500 bytes. Since buncons copies what remains at each step, the cost
  // grows with the square of the length.
  const std::string via = make<std::string>(gen::fromString<Bytes>(shortText));
  const platform::Word64 wantShort = hashLoop(shortText);
  platform::testing::onEveryStack([&] {
    EXPECT_EQ(gen::foldr(hashRest, platform::Word64{7}, bytes), want);
    EXPECT_EQ(gen::foldr(hashRest, platform::Word64{7}, strict), want);
    EXPECT_EQ(gen::foldr(hashRest, platform::Word64{7}, lazy), want);
    EXPECT_EQ(gen::foldr(hashRest, platform::Word64{7}, via), wantShort);
  });
}

TEST(GenericTail, RaisesTheEmptyContainerErrorFromThisModule) {
  // The call site is the same for the three containers; only the container's name in the message
  // differs.
  const String site =
      U"\nCallStack (from HasCallStack):\n  tail, called at Codec/Binary/UTF8/Generic:12:3 in "
      U"unibytes:Codec.Binary.UTF8.Generic";
  EXPECT_THROW_TEXT(gen::UTF8Bytes<Bytes>::tail({}), platform::ErrorCall,
                    U"tail: empty list" + site);
  EXPECT_THROW_TEXT(gen::UTF8Bytes<ByteString>::tail({}), platform::ErrorCall,
                    U"tail: empty ByteString" + site);
  EXPECT_THROW_TEXT(gen::UTF8Bytes<LazyByteString>::tail({}), platform::ErrorCall,
                    U"tail: empty LazyByteString" + site);
  // A first chunk of one byte is dropped whole; the following chunks are the rest.
  auto s = LazyByteString::fromChunks({ByteString::pack({0x61}), ByteString::pack({0x62, 0x63})});
  auto t = gen::UTF8Bytes<LazyByteString>::tail(s);
  // Exactly one chunk means that the used-up first chunk leaves no empty one behind.
  EXPECT_EQ(t.toChunks().size(), 1u);
  // The remaining chunk must share the input's storage, so a tail that copied the bytes would fail
  // here.
  EXPECT_TRUE(t.uncons()->first.sameStorage(s.toChunks()[1]));
}

}  // namespace generic_test
}  // namespace foundry
