// Fuzz target of the incremental decoder (Data.Binary.Get).
//
// The input is a decoder program, a chunking and the data:
//   byte 0          the program's length P (modulo 64)
//   P bytes         the program: fixed-width reads, getByteString, skip, isolate, lookAhead,
//                   lookAheadM, lookAheadE, label, many, <|>, sequencing, fail and pure, nested up
//                   to a small depth
//   1 byte          the number C of chunk sizes (modulo 16)
//   C bytes         the chunk sizes (modulo 17: an empty chunk too), used in turn
//   the rest        the data
// The program runs over the data in one chunk and in the chosen chunks; both must end alike: the
// same value (a digest of everything read), offset and unconsumed input, or the same offset and
// message. Any sanitizer report or escaped exception is a finding.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "Data/Binary/Get.hpp"

namespace foundry {
namespace {

namespace g = data_binary_get;
using platform::ByteString;
using platform::Int;
using platform::Word64;

Word64 mix(Word64 a, Word64 b) {
  Word64 h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C15ull + (a << 6) + (a >> 2));
  return h ^ (h >> 29);
}

Word64 digest(const ByteString& s) {
  Word64 h = 0xCBF29CE484222325ull ^ s.size();
  for (auto b : s) h = (h ^ b) * 0x100000001B3ull;
  return h;
}

// Reads the program bytes; past the end every byte is 0, which ends the program's recursion.
class Program {
 public:
  Program(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  unsigned next() { return i_ < n_ ? p_[i_++] : 0; }
  // A count: mostly small, sometimes larger, sometimes any 32-bit value (negative ones too).
  Int size() {
    unsigned b = next();
    if (b < 200) return b % 24;
    if (b < 250) return static_cast<Int>(b - 200) * 37;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | next();
    return static_cast<std::int32_t>(v);
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t i_ = 0;
};

template <class A>
g::Get<Word64> widen(const g::Get<A>& r) {
  return g::fmapG(
      [](A x) {
        if constexpr (std::is_floating_point_v<A>) {
          return static_cast<Word64>(
              std::bit_cast<std::conditional_t<sizeof(A) == 8, Word64, std::uint32_t>>(x));
        } else {
          return static_cast<Word64>(x);
        }
      },
      r);
}

g::Get<Word64> fixedRead(unsigned which) {
  switch (which % 10) {
    case 0:
      return widen(g::getWord8());
    case 1:
      return widen(g::getWord16be());
    case 2:
      return widen(g::getWord16le());
    case 3:
      return widen(g::getWord32be());
    case 4:
      return widen(g::getWord32le());
    case 5:
      return widen(g::getWord64be());
    case 6:
      return widen(g::getWord64le());
    case 7:
      return widen(g::getInt32be());
    case 8:
      return widen(g::getDoublele());
    default:
      return widen(g::getFloatbe());
  }
}

constexpr int kMaxDepth = 6;
constexpr int kMaxNodes = 48;

g::Get<Word64> build(Program& p, int depth, int& nodes) {
  unsigned op = p.next();
  if (depth >= kMaxDepth || ++nodes > kMaxNodes) op = op % 2 == 0 ? 0 : 10;
  switch (op % 13) {
    case 0:
      return fixedRead(p.next());
    case 1:
      return g::fmapG([](ByteString s) { return digest(s); }, g::getByteString(p.size()));
    case 2:
      return g::fmapG([](platform::Unit) { return Word64{2}; }, g::skip(p.size()));
    case 3: {
      Int n = p.size();
      return g::isolate(n, build(p, depth + 1, nodes));
    }
    case 4:
      return g::lookAhead(build(p, depth + 1, nodes));
    case 5: {
      auto maybe =
          g::fmapG([](Word64 w) { return (w & 1) != 0 ? std::optional<Word64>(w) : std::nullopt; },
                   build(p, depth + 1, nodes));
      return g::fmapG([](std::optional<Word64> m) { return m ? mix(*m, 5) : Word64{5}; },
                      g::lookAheadM(maybe));
    }
    case 6: {
      platform::String text = U"label ";
      text += static_cast<char32_t>(U'a' + p.next() % 26);
      return g::label(text, build(p, depth + 1, nodes));
    }
    case 7: {
      // Every round consumes a byte first, so that the repetition ends.
      auto round = g::thenG(g::getWord8(), build(p, depth + 1, nodes));
      return g::fmapG(
          [](std::vector<Word64> xs) {
            Word64 h = xs.size();
            for (Word64 x : xs) h = mix(h, x);
            return h;
          },
          g::manyG(round));
    }
    case 8: {
      g::Get<Word64> second = build(p, depth + 1, nodes);
      return g::bindG(build(p, depth + 1, nodes), [second](Word64 a) {
        return g::fmapG([a](Word64 b) { return mix(a, b); }, second);
      });
    }
    case 9: {
      platform::String text = U"fail ";
      text += static_cast<char32_t>(U'0' + p.next() % 10);
      return g::failG<Word64>(text);
    }
    case 11: {
      g::Get<Word64> first = build(p, depth + 1, nodes);
      g::Get<Word64> second = build(p, depth + 1, nodes);
      return g::altG(first, second);
    }
    case 12: {
      using E = platform::Either<Word64, Word64>;
      auto either = g::fmapG(
          [](Word64 w) -> E {
            if ((w & 1) != 0) return platform::Right(w);
            return platform::Left(w);
          },
          build(p, depth + 1, nodes));
      return g::fmapG([](E e) { return e.isLeft() ? mix(e.fromLeft(), 7) : e.fromRight(); },
                      g::lookAheadE(either));
    }
    default:
      return g::pureG(Word64{p.next()});
  }
}

// Stops the run with the property that failed; the fuzzer keeps the input.
void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "get_fuzz: %s\n", property);
  std::abort();
}

struct Outcome {
  bool done = false;
  platform::Int64 offset = 0;
  Word64 value = 0;
  platform::String message;
  ByteString rest;  // unconsumed input, what was not fed included (done only)
};

Outcome run(const g::Get<Word64>& program, const ByteString& data,
            const std::vector<std::size_t>& sizes) {
  g::Decoder<Word64> d = g::runGetIncremental(program);
  std::size_t pos = 0;
  std::size_t turn = 0;
  while (d.isPartial() && pos < data.size()) {
    std::size_t n = sizes.empty() ? data.size() : sizes[turn++ % sizes.size()];
    ByteString chunk = data.drop(static_cast<Int>(pos)).take(static_cast<Int>(n));
    pos += chunk.size();
    g::Decoder<Word64> next = g::pushChunk(d, chunk);
    d = std::move(next);
  }
  if (d.isPartial()) {
    g::Decoder<Word64> next = g::pushEndOfInput(d);
    d = std::move(next);
  }
  check(!d.isPartial(), "the decoder waits for input after end of input");
  Outcome o;
  if (d.isDone()) {
    o.done = true;
    o.offset = d.done().offset;
    o.value = d.done().value;
    o.rest = d.done().input + data.drop(static_cast<Int>(pos));
  } else {
    o.offset = d.fail().offset;
    o.message = d.fail().message;
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t at = 1;
  std::size_t programLength = std::min<std::size_t>(data[0] % 64, size - at);
  Program program(data + at, programLength);
  at += programLength;
  std::vector<std::size_t> sizes;
  std::size_t chunkCount = at < size ? data[at++] % 16 : 0;
  bool anyBytes = false;
  for (std::size_t k = 0; k < chunkCount && at < size; ++k) {
    sizes.push_back(data[at++] % 17);
    anyBytes = anyBytes || sizes.back() != 0;
  }
  if (!anyBytes) sizes.clear();  // only empty chunks would never feed the data
  ByteString input = ByteString::copy(data + at, size - at);

  int nodes = 0;
  g::Get<Word64> decoder = build(program, 0, nodes);
  Outcome whole = run(decoder, input, {});
  Outcome chunked = run(decoder, input, sizes);
  check(whole.done == chunked.done, "one chunk and the chunks end differently");
  check(whole.offset == chunked.offset, "one chunk and the chunks end at different offsets");
  if (whole.done) {
    check(whole.value == chunked.value, "one chunk and the chunks decode different values");
    check(whole.rest == chunked.rest, "one chunk and the chunks leave different input");
    check(whole.rest == input.drop(whole.offset),
          "the unconsumed input is not the data after the offset");
  } else {
    check(whole.message == chunked.message,
          "one chunk and the chunks fail with different messages");
  }
  check(whole.offset >= 0 && whole.offset <= static_cast<platform::Int64>(input.size()),
        "the offset is outside the data");
  return 0;
}
}  // namespace foundry
