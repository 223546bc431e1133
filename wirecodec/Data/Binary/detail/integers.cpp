// The forms of `Integer` and `Natural`, and the byte-list reader of the Integer form.
#include "Data/Binary/Class.hpp"

#include <span>

namespace foundry::data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;

namespace detail {

namespace {

// n bytes (n > 0) as one chunk, read as single bytes are: at end of input the bytes gathered stay
// consumed and the failure "not enough bytes" has no input of its own.
Get<ByteString> gatherConsumed(Int64 n) {
  Get<ByteString> gather = gi::withInputChunks(
      n, gi::consumeAtLeast, gi::joinChunks, [](const std::vector<ByteString>&) {
        // The chunks gathered so far are ignored and the failure carries an empty leftover, which
        // is how those bytes stay consumed.
        return Get<ByteString>([](ByteString, const Kont<ByteString>&) {
          return Result::Fail(ByteString(), U"not enough bytes");
        });
      });
  return gi::detail::takeOrGather(n, gather);
}

// Consumes every chunk until end of input, keeping none, then fails with "not enough bytes": a
// count that never reaches zero.
Result drainThenFail() {
  return gi::awaitInput(platform::Lazy<Result>::ready(Result::Fail(ByteString(), U"not enough bytes")),
                        [](ByteString) { return drainThenFail(); });
}

// The input in hand is dropped and the continuation is never called, so no value of A is needed
// and A can be any result type.
template <class A>
Get<A> drainingFailure() {
  return Get<A>([](ByteString, const Kont<A>&) { return drainThenFail(); });
}

// The magnitude of a large form: count bytes, least significant first.
Get<ByteString> magnitudeBytes(Int64 count) {
  // Zero has to be answered here because gatherConsumed needs a positive n. A count of -1 takes
  // the draining branch, so it swallows the remaining input before failing.
  if (count < 0) return drainingFailure<ByteString>();
  if (count == 0) return pureG(ByteString());
  return gatherConsumed(count);
}

// The span borrows the bytes of b, so b must outlive it.
std::span<const Word8> spanOf(const ByteString& b) { return {b.data(), b.size()}; }

}  // namespace

}  // namespace detail

// ---- Integer and Natural ------------------------------------------------------------------------

namespace detail {

namespace {

// Tag 0, then the low 32 bits of v, big-endian. For -1 the widened word is all ones, the cast
// keeps FF FF FF FF, and reading that as Int32 gives -1 again.
struct Small5 {
  static Word8* store(Word64 v, Word8* p) {
    *p = 0;
    return storeBE(static_cast<Word32>(v), p + 1);
  }
};
const platform::BoundedWrite kIntegerSmall{5, &Small5::store};

struct Small9 {
  static Word8* store(Word64 v, Word8* p) {
    *p = 0;
    return storeBE(v, p + 1);
  }
};
const platform::BoundedWrite kNaturalSmall{9, &Small9::store};

// fitsInt comes first so that toInt is called only on a value that fits. The bounds are those of
// Int32, matching the four bytes that Small5 stores.
bool inSmallRange(const Integer& n) {
  if (!n.fitsInt()) return false;
  Int v = n.toInt();
  return v >= -2147483648LL && v <= 2147483647LL;
}

// Integer passes a sign and Natural passes none, so the count starts at the third byte of one form
// and at the second of the other.
Builder largeHeader(Word8 tag, std::optional<Word8> sign, Int64 count) {
  Builder b = data_binary_builder::singleton(tag);
  if (sign) b = platform::appendBuilders(std::move(b), data_binary_builder::singleton(*sign));
  return platform::appendBuilders(std::move(b), countBuilder(count));
}

Builder magnitudeBuilder(const std::vector<Word8>& bytes) {
  return data_binary_builder::fromByteString(ByteString::pack(bytes));
}

// The large form's body once the tag is read: [sign], count, bytes.
bool largeInPlace(const Word8*& p, const Word8* end, bool withSign, bool& negative,
                  std::span<const Word8>& mag) {
  // The work is done on a copy, so p stays where it was on each false return. On success mag
  // points into the input itself and is valid only as long as that buffer.
  const Word8* q = p;
  if (withSign) {
    if (q == end) return false;
    negative = *q++ != 1;
  }
  if (end - q < 8) return false;
  Int64 k = loadBE<Int64>(q);
  q += 8;
  // k is compared with the bytes that remain, before q + k is formed, so a huge count cannot push
  // the pointer past the end.
  if (k < 0 || k > end - q) return false;
  mag = {q, static_cast<std::size_t>(k)};
  p = q + k;
  return true;
}

}  // namespace

Builder integerBuilder(const Integer& n) {
  // -2147483648 still takes the five-byte form, while -2147483649 goes on to tag 1, sign FF, the
  // count and the bytes of 2147483649. Zero is small too, so the sign test below sees only nonzero
  // values.
  if (inSmallRange(n)) return platform::primBounded(kIntegerSmall, static_cast<Word64>(n.toInt()));
  std::vector<Word8> bytes = integerToBytes(platform::abs(n));
  Builder head = largeHeader(1, n.sign() > 0 ? Word8{1} : Word8{0xFF},
                             static_cast<Int64>(bytes.size()));
  return platform::appendBuilders(std::move(head), magnitudeBuilder(bytes));
}

Builder naturalBuilder(const Natural& n) {
  if (n.fitsWord()) return platform::primBounded(kNaturalSmall, n.toWord());
  std::vector<Word8> bytes = naturalToBytes(n);
  return platform::appendBuilders(largeHeader(1, std::nullopt, static_cast<Int64>(bytes.size())),
                                  magnitudeBuilder(bytes));
}

}  // namespace detail

// On success out holds the value and p stands just past it. On false neither has changed, so the
// same bytes can be read again from the tag.
bool Binary<Integer>::getInPlace(const Word8*& p, const Word8* end, std::optional<Integer>& out) {
  if (p == end) return false;
  if (*p == 0) {
    // p still points at the tag, so the five bytes are the tag and the four of the Int32.
    if (end - p < 5) return false;
    out.emplace(detail::loadBE<Int32>(p + 1));
    p += 5;
    return true;
  }
  const Word8* q = p + 1;
  bool negative = false;
  std::span<const Word8> mag;
  if (!detail::largeInPlace(q, end, true, negative, mag)) return false;
  out.emplace(Integer::fromMagnitudeLE(mag, negative));
  p = q;
  return true;
}

Put Binary<Integer>::put(const Integer& n) { return detail::fromBuilder(detail::integerBuilder(n)); }

Put Binary<Integer>::putList(const std::vector<Integer>& xs) {
  return detail::fromBuilder(platform::appendBuilders(
      detail::countBuilder(static_cast<Int>(xs.size())),
      platform::concatBuilders(xs, [](const Integer& n) { return detail::integerBuilder(n); })));
}

Get<Integer> Binary<Integer>::get() {
  return detail::cached<Integer>([] {
    Get<Word8> byte = data_binary_get::getWord8();
    // A tag other than 0 selects the large form, and getInPlace does the same. The two paths must
    // accept the same bytes and give the same value, or the result would depend on which one ran.
    Get<Integer> slow = bindG(byte, [byte](Word8 tag) -> Get<Integer> {
      if (tag == 0)
        return fmapG([](Int32 v) { return Integer(v); }, data_binary_get::getInt32be());
      return bindG(byte, [](Word8 sign) {
        return bindG(data_binary_get::getInt64be(), [sign](Int64 count) {
          return fmapG(
              [sign](const ByteString& mag) {
                // A sign byte other than 1 means negative, not just the FF that integerBuilder
                // writes; largeInPlace applies the same test.
                return Integer::fromMagnitudeLE(detail::spanOf(mag), sign != 1);
              },
              detail::magnitudeBytes(count));
        });
      });
    });
    return detail::withInPlace<Integer>(slow);
  });
}

bool Binary<Natural>::getInPlace(const Word8*& p, const Word8* end, std::optional<Natural>& out) {
  if (p == end) return false;
  if (*p == 0) {
    // Nine bytes are the tag and a full Word64, so values up to 2^64 - 1 use this form.
    if (end - p < 9) return false;
    out.emplace(detail::loadBE<Word64>(p + 1));
    p += 9;
    return true;
  }
  const Word8* q = p + 1;
  // Needed only to fill the parameter: with withSign false, largeInPlace neither reads a sign byte
  // nor sets this.
  bool negative = false;
  std::span<const Word8> mag;
  if (!detail::largeInPlace(q, end, false, negative, mag)) return false;
  out.emplace(Natural::fromMagnitudeLE(mag));
  p = q;
  return true;
}

Put Binary<Natural>::put(const Natural& n) { return detail::fromBuilder(detail::naturalBuilder(n)); }

Put Binary<Natural>::putList(const std::vector<Natural>& xs) {
  return detail::fromBuilder(platform::appendBuilders(
      detail::countBuilder(static_cast<Int>(xs.size())),
      platform::concatBuilders(xs, [](const Natural& n) { return detail::naturalBuilder(n); })));
}

Get<Natural> Binary<Natural>::get() {
  return detail::cached<Natural>([] {
    Get<Natural> slow = bindG(data_binary_get::getWord8(), [](Word8 tag) -> Get<Natural> {
      if (tag == 0) return fmapG([](Word64 v) { return Natural(v); }, data_binary_get::getWord64be());
      return bindG(data_binary_get::getInt64be(), [](Int64 count) {
        return fmapG([](const ByteString& mag) { return Natural::fromMagnitudeLE(detail::spanOf(mag)); },
                     detail::magnitudeBytes(count));
      });
    });
    return detail::withInPlace<Natural>(slow);
  });
}

// acc holds the bytes already read, newest first, so it is reversed and put in front of the c
// bytes read here. With acc {3, 2, 1}, c = 2 and input 4, 5 the result is {1, 2, 3, 4, 5}. A c of
// 0 returns just the reversed acc, and a negative c drains the input and fails.
Get<std::vector<Word8>> getByteList(Int64 c, std::vector<Word8> acc) {
  std::vector<Word8> before(acc.rbegin(), acc.rend());
  return fmapG(
      [before](const ByteString& b) {
        // Copied rather than moved, so that before is intact if the same reader is run again.
        std::vector<Word8> out = before;
        out.insert(out.end(), b.data(), b.data() + b.length());
        return out;
      },
      detail::magnitudeBytes(c));
}

}  // namespace foundry::data_binary_class
