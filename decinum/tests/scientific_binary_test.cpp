// The binary form: the bytes of the stored form, the lenient reader, every chunking giving one
// value, failures at the end of input, and writer groups never split between buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "Data/Binary.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Scientific/Binary.hpp"
#include "sci.hpp"

namespace foundry::scientific_binary_test {

namespace {

using data_scientific::Scientific;
using platform::ByteString;
using platform::Int;
using platform::Word8;
using sci::S;
using sci::Sd;

std::vector<Word8> encode(const Scientific& s) {
  return data_binary::encode(s).toStrict().unpack();
}

std::vector<Word8> concat(std::initializer_list<std::vector<Word8>> parts) {
  std::vector<Word8> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The outcome of decoding `bytes` fed in chunks of `size` bytes (0: all at once): the value, or
// the failure's message and unconsumed input.
struct Outcome {
  bool done = false;
  std::string coefficient;
  Int exponent = 0;
  std::string message;
  std::vector<Word8> rest;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  if (o.done)
    *os << "Done (" << o.coefficient << ", " << o.exponent << "), " << o.rest.size() << " left";
  else
    *os << "Fail \"" << platform::utf8(platform::String(o.message.begin(), o.message.end()))
        << "\", " << o.rest.size() << " unconsumed";
}

Outcome decodeIn(const std::vector<Word8>& bytes, std::size_t size) {
  namespace g = data_binary_get;
  auto d = g::runGetIncremental(data_binary_class::get<Scientific>());
  std::size_t i = 0;
  while (d.isPartial()) {
    if (i >= bytes.size()) {
      d = g::pushEndOfInput(d);
      break;
    }
    std::size_t n = size == 0 ? bytes.size() - i : std::min(size, bytes.size() - i);
    d = g::pushChunk(d, ByteString::pack(std::vector<Word8>(bytes.begin() + i, bytes.begin() + i + n)));
    i += n;
  }
  Outcome o;
  if (d.isDone()) {
    o.done = true;
    o.coefficient = d.done().value.coefficient().toString();
    o.exponent = d.done().value.base10Exponent();
    o.rest = d.done().input.unpack();
  } else {
    o.message = platform::utf8(d.fail().message);
    o.rest = d.fail().input.unpack();
  }
  // Bytes not yet fed are part of what is left.
  o.rest.insert(o.rest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(i, bytes.size())), bytes.end());
  return o;
}

TEST(BinaryScientific, StoredForms) {
  struct C {
    Scientific s;
    std::vector<Word8> bytes;
  };
  const std::vector<Word8> zeroExp{0, 0, 0, 0, 0};
  const std::vector<C> cases = {
      {S(1234, -2), {0x00, 0x00, 0x00, 0x04, 0xD2, 0x00, 0xFF, 0xFF, 0xFF, 0xFE}},
      {S(0, 0), std::vector<Word8>(10, 0)},
      {S(-1, 0), {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}},
      {S(-2147483648LL, 0), concat({{0x00, 0x80, 0, 0, 0}, zeroExp})},
      {S(2147483648LL, 0), concat({{0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x80}, zeroExp})},
      {S(-2147483649LL, 0), concat({{0x01, 0xFF, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0x80}, zeroExp})},
      {Scientific(sci::ten(20), -20),
       {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 9, 0x00, 0x00, 0x10, 0x63, 0x2D, 0x5E, 0xC7, 0x6B, 0x05,
        0x00, 0xFF, 0xFF, 0xFF, 0xEC}},
      {S(0, 2147483648LL), concat({zeroExp, {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x80}})},
      {S(0, std::numeric_limits<Int>::min()),
       concat({zeroExp, {0x01, 0xFF, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x80}})},
      {S(0, std::numeric_limits<Int>::max()),
       concat({zeroExp, {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}})},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.s.coefficient().toString() + "e" + std::to_string(c.s.base10Exponent()));
    EXPECT_EQ(encode(c.s), c.bytes);
    Outcome o = decodeIn(c.bytes, 0);
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.coefficient, c.s.coefficient().toString());
    EXPECT_EQ(o.exponent, c.s.base10Exponent());
  }
}

TEST(BinaryScientific, FieldsAreTheIntegerEncoding) {
  for (auto s : {S(7, -3), S(-5000000000LL, 2147483648LL), Sd("-98765432109876543210987654321", -40)}) {
    auto c = data_binary::encode(s.coefficient()).toStrict().unpack();
    auto e = data_binary::encode(platform::Integer(s.base10Exponent())).toStrict().unpack();
    EXPECT_EQ(encode(s), concat({c, e}));
  }
}

TEST(BinaryScientific, NotNormalised) {
  EXPECT_NE(encode(S(1200, 0)), encode(S(12, 2)));
  EXPECT_TRUE(sci::sameRep(data_binary::decode<Scientific>(data_binary::encode(S(1200, 0))), S(1200, 0)));
  EXPECT_TRUE(sci::sameRep(data_binary::decode<Scientific>(data_binary::encode(S(12, 2))), S(12, 2)));
}

// Kept: the reader takes every large form the Integer reader takes, as the wire form prescribes.
TEST(BinaryScientific, LenientReading) {
  const std::vector<Word8> exp0{0, 0, 0, 0, 0};
  auto read = [](const std::vector<Word8>& b) { return decodeIn(b, 0); };
  // Any tag but 00 is the large form.
  EXPECT_EQ(read(concat({{0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 1, 5}, exp0})).coefficient, "5");
  // Any sign byte but 01 negates.
  EXPECT_EQ(read(concat({{0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 1, 5}, exp0})).coefficient, "-5");
  // A count of 0 is zero, and trailing zero bytes are allowed.
  EXPECT_EQ(read(concat({{0x01, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, exp0})).coefficient, "0");
  EXPECT_EQ(read(concat({{0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 3, 5, 0, 0}, exp0})).coefficient, "5");
  // Kept: an exponent beyond 64 bits wraps (2^64 + 5 reads as 5; 2^63 as -2^63).
  Outcome wrapped = read(concat({exp0, {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, 1}}));
  EXPECT_EQ(wrapped.exponent, 5);
  Outcome half = read(concat({exp0, {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x80}}));
  EXPECT_EQ(half.exponent, std::numeric_limits<Int>::min());
  Outcome negWrapped = read(concat({exp0, {0x01, 0xFF, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, 1}}));
  EXPECT_EQ(negWrapped.exponent, -5);
}

TEST(BinaryScientific, EveryChunkingGivesOneOutcome) {
  std::vector<std::vector<Word8>> inputs = {
      encode(S(1234, -2)),
      encode(Sd("123456789012345678901234567890", std::numeric_limits<Int>::min())),
      concat({encode(S(-9, 3)), {0xAB, 0xCD}}),
      concat({{0x07, 0x00, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1}, {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, 1}}),
  };
  for (const auto& bytes : inputs) {
    Outcome whole = decodeIn(bytes, 0);
    EXPECT_TRUE(whole.done);
    for (std::size_t size = 1; size < bytes.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_EQ(decodeIn(bytes, size), whole);
    }
  }
}

TEST(BinaryScientific, CutInsideAnyFieldFails) {
  auto bytes = encode(Sd("-123456789012345678901234567890", 3000000000LL));
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<Word8> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    Outcome once = decodeIn(part, 0);
    EXPECT_FALSE(once.done);
    EXPECT_EQ(once.message, "not enough bytes");
    for (std::size_t size : {1u, 3u, 7u}) EXPECT_EQ(decodeIn(part, size), once);
  }
  // The failure carries the bytes gathered for the unfinished fixed field: here three of the
  // count's eight.
  std::vector<Word8> inCount{0x01, 0x01, 0, 0, 0};
  EXPECT_EQ(decodeIn(inCount, 1).rest, (std::vector<Word8>{0, 0, 0}));
  std::vector<Word8> inSmall{0x00, 0x12, 0x34};
  EXPECT_EQ(decodeIn(inSmall, 2).rest, (std::vector<Word8>{0x12, 0x34}));
}

// Kept: counts are not checked against the input; a negative count reads to the end and fails
// as a count that never reaches zero does.
TEST(BinaryScientific, HostileCounts) {
  std::vector<Word8> huge{0x01, 0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};  // 2^62 bytes
  Outcome h = decodeIn(huge, 0);
  EXPECT_EQ(h.message, "not enough bytes");
  EXPECT_EQ(decodeIn(huge, 1), h);
  std::vector<Word8> negative{0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 0, 0, 0, 0, 0};
  Outcome n = decodeIn(negative, 0);
  EXPECT_EQ(n.message, "not enough bytes");
  EXPECT_TRUE(n.rest.empty());
  EXPECT_EQ(decodeIn(negative, 2), n);
}

TEST(BinaryScientific, Lists) {
  EXPECT_EQ(data_binary::encode(std::vector<Scientific>{}).toStrict().unpack(), std::vector<Word8>(8, 0));
  EXPECT_EQ(data_binary::encode(std::vector<Scientific>{S(1, 0)}).toStrict().unpack(),
            (std::vector<Word8>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  std::vector<Scientific> xs{S(1, 0), Sd("-123456789012345678901234567890", -7), S(3, 4000000000LL)};
  auto back = data_binary::decode<std::vector<Scientific>>(data_binary::encode(xs));
  ASSERT_EQ(back.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sci::sameRep(back[i], xs[i]));
}

// Any sign byte but 01 negates, also where a list reads its elements in place (the whole input
// at once) and where it reads them field by field (chunks of one byte).
TEST(BinaryScientific, ListElementsWithSignByteZero) {
  const std::vector<Word8> exp0{0, 0, 0, 0, 0};
  const std::vector<Word8> bytes = concat({
      {0, 0, 0, 0, 0, 0, 0, 5},
      {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 1, 5}, exp0,
      {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, 1},
      {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 1, 7},
      {0x00, 0, 0, 0, 3}, {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, 1},
      {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 3, 5, 0, 0}, {0x01, 0x7F, 0, 0, 0, 0, 0, 0, 0, 1, 2},
      {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 1, 9}, exp0,
  });
  const platform::Integer big = platform::pow(platform::Integer(2), 64) + platform::Integer(5);
  const std::vector<Scientific> want = {S(-5, 0), Scientific(-big, -7), S(3, -5), S(-5, -2),
                                        S(9, 0)};
  auto check = [&](const std::vector<Scientific>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(sci::sameRep(got[i], want[i])) << i;
  };
  check(data_binary::decode<std::vector<Scientific>>(platform::LazyByteString::fromStrict(
      ByteString::pack(bytes))));
  for (std::size_t size : {std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(size);
    namespace g = data_binary_get;
    auto d = g::runGetIncremental(data_binary_class::get<std::vector<Scientific>>());
    for (std::size_t i = 0; i < bytes.size() && d.isPartial(); i += size) {
      std::size_t n = std::min(size, bytes.size() - i);
      auto from = bytes.begin() + static_cast<std::ptrdiff_t>(i);
      std::vector<Word8> piece(from, from + static_cast<std::ptrdiff_t>(n));
      d = g::pushChunk(d, ByteString::pack(piece));
    }
    ASSERT_TRUE(d.isDone());
    check(d.done().value);
  }
}

TEST(BinaryScientific, GroupsNeverSplitBetweenBuffers) {
  std::vector<Scientific> xs{S(1, 0), Sd("123456789012345678901234567890", -7), S(-3, 4000000000LL),
                             S(2147483648LL, 1)};
  platform::Builder b = data_binary_put::execPut(data_binary_class::putList(xs));
  auto chunks = platform::toLazyByteString(b, {10, 10}).toChunks();
  std::vector<std::size_t> sizes;
  std::vector<Word8> joined;
  for (const auto& c : chunks) {
    sizes.push_back(c.size());
    auto u = c.unpack();
    joined.insert(joined.end(), u.begin(), u.end());
  }
  EXPECT_EQ(joined, data_binary::encode(xs).toStrict().unpack());
  // The count (8); 5 + 5; a head (10); 10 of 13 magnitude bytes; 3 + a small exponent (5); a
  // small coefficient (5), then a head does not fit; the head; 4 magnitude bytes, then a head does
  // not fit; the head; 4 magnitude bytes + a small exponent.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 10, 10, 10, 8, 5, 10, 4, 10, 9}));
}

}  // namespace

}  // namespace foundry::scientific_binary_test
