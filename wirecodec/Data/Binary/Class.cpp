/*
 * Holds the out-of-line part of the wire codec: chained readers for characters, tags, strings and
 * byte strings, their writers, and the buffering behind output that is written at once. A reader
 * wrapped in withInPlace first tries getInPlace on the current chunk and runs the chained reader
 * only when that answers false. Whatever the first accepts, the second must therefore read
 * identically, and failure texts come from the second. Decoders are built once through cached and
 * shared by later calls, so they must keep no mutable state.
 */
#include "Data/Binary/Class.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace foundry {
namespace data_binary_class {

namespace gi = data_binary_get_internal;
using gi::bindG;
using gi::fmapG;
using gi::pureG;

// ---- Helpers of the Integer form ----------------------------------------------------------------

std::vector<Word8> integerToBytes(const Integer& n) { return n.magnitudeLE(); }
std::vector<Word8> naturalToBytes(const Natural& n) { return n.magnitudeLE(); }
Integer roll(const std::vector<Word8>& bs) { return Integer::fromMagnitudeLE(bs); }
Natural rollNatural(const std::vector<Word8>& bs) { return Natural::fromMagnitudeLE(bs); }

const Integer& integerZero() {
  // Never deleted, so the reference stays valid even in code that runs during static destruction.
  static const Integer* zero = new Integer(0);
  return *zero;
}

namespace detail {

String couldNotMap(Word8 n, const char32_t* type) {
  String s = U"Could not map value ";
  // to_string sees the byte as a number, so a byte 07 read as Bool gives "Could not map value 7 to
  // Bool".
  for (char c : std::to_string(n)) s += static_cast<Char>(c);
  s += U" to ";
  s += type;
  return s;
}

Get<Char> charSlow() {
  Get<Word8> byte = data_binary_get::getWord8();
  auto finish = [](Int64 cp) -> Get<Char> {
    // Four-byte forms can exceed the limit: F4 90 80 80 combines to 0x110000 and fails here.
    if (cp > 0x10FFFF) return gi::failG<Char>(U"Not a valid Unicode code point!");
    return pureG(static_cast<Char>(cp));
  };
  return bindG(byte, [byte, finish](Word8 w) -> Get<Char> {
    Int64 lead = w;
    if (w < 0x80) return finish(lead);
    // These lead-byte bounds must stay equal to those in continuationCount, or a character split
    // across chunks would take a different number of bytes than one read in place.
    if (w < 0xE0)
      return bindG(byte, [lead, finish](Word8 x) {
        const Word8 r[1] = {x};
        return finish(combineUtf8(lead, r, 1));
      });
    if (w < 0xF0)
      return bindG(byte, [byte, lead, finish](Word8 x) {
        return bindG(byte, [lead, x, finish](Word8 y) {
          const Word8 r[2] = {x, y};
          // For E2 82 AC the lead leaves 2, then 2 << 6 | 2 is 0x82, and 0x82 << 6 | 0x2C is
          // 0x20AC.
          return finish(combineUtf8(lead, r, 2));
        });
      });
    return bindG(byte, [byte, lead, finish](Word8 x) {
      return bindG(byte, [byte, lead, x, finish](Word8 y) {
        return bindG(byte, [lead, x, y, finish](Word8 z) {
          const Word8 r[3] = {x, y, z};
          return finish(combineUtf8(lead, r, 3));
        });
      });
    });
  });
}

Get<bool> boolSlow() {
  return bindG(data_binary_get::getWord8(), [](Word8 b) -> Get<bool> {
    if (b <= 1) return pureG(b == 1);
    return gi::failG<bool>(couldNotMap(b, U"Bool"));
  });
}

}  // namespace detail

Get<platform::Ordering> Binary<platform::Ordering>::get() {
  return detail::cached<platform::Ordering>([] {
    return bindG(data_binary_get::getWord8(), [](Word8 b) -> Get<platform::Ordering> {
      // The enumerator's numeric value is the tag that write stores, so renumbering Ordering would
      // change the wire form.
      if (b <= 2) return pureG(static_cast<platform::Ordering>(b));
      return gi::failG<platform::Ordering>(detail::couldNotMap(b, U"Ordering"));
    });
  });
}

// ---- Output written now ------------------------------------------------------------------------

namespace detail {

void EagerOutput::grow(std::size_t n) {
  constexpr std::size_t kBuffer = 32768;
  // The chunk shares ownership of buffer_, so its bytes outlive the replacement below.
  if (next_ != start_) chunks_.emplace_back(buffer_, start_, static_cast<std::size_t>(next_ - start_));
  // Only the first buffer follows the estimate. Three strings give 8 + 16 * 3 = 56 bytes; if the
  // first has 20 characters, its bound of 88 exceeds the 48 left, so the 8 count bytes become a
  // chunk and a 32768-byte buffer follows.
  std::size_t size = std::max(n, buffer_ ? kBuffer : std::min(first_, kBuffer));
  buffer_ = ByteString::allocate(size);
  start_ = next_ = buffer_.get();
  end_ = start_ + size;
}

Put EagerOutput::finish() && {
  if (next_ != start_) {
    auto used = static_cast<std::size_t>(next_ - start_);
    // A last buffer filled to less than half is copied, so that the rest of it can go.
    if (used * 2 < static_cast<std::size_t>(end_ - start_)) {
      chunks_.push_back(ByteString::copy(start_, used));
    } else {
      chunks_.emplace_back(buffer_, start_, used);
    }
  }
  buffer_.reset();
  if (chunks_.size() == 1) return data_binary_put::putByteString(chunks_[0]);
  return data_binary_put::putLazyByteString(platform::LazyByteString::fromChunks(chunks_));
}

}  // namespace detail

// ---- Strings ----------------------------------------------------------------------------------

bool Binary<String>::getInPlace(const Word8*& p, const Word8* end, std::optional<String>& out) {
  // Works on a copy of p, because a false answer must leave the caller's position untouched.
  const Word8* q = p;
  if (end - q < 8) return false;
  Int64 n = detail::loadBE<Int64>(q);
  q += 8;
  // Each character takes at least one byte, so a larger count cannot be satisfied here; this also
  // bounds the reserve below by the bytes at hand.
  if (n < 0 || n > end - q) return false;
  // A run of n ASCII bytes is n characters, one per byte.
  auto count = static_cast<std::size_t>(n);
  std::size_t ascii = 0;
  for (; ascii + 8 <= count; ascii += 8) {
    Word64 w;
    std::memcpy(&w, q + ascii, 8);
    // Tests the top bit of eight bytes at once, whatever the byte order; the byte loop then finds
    // the exact end of the ASCII run.
    if ((w & 0x8080808080808080ULL) != 0) break;
  }
  while (ascii < count && q[ascii] < 0x80) ++ascii;
  if (ascii == count) {
    out.emplace(q, q + count);
    p = q + count;
    return true;
  }
  String s;
  s.reserve(count);
  s.assign(q, q + ascii);
  q += ascii;
  for (auto i = static_cast<Int64>(ascii); i < n; ++i) {
    // The end test is needed again: n counts characters, and earlier multi-byte ones may have used
    // up the bytes that the first check counted.
    if (q != end && *q < 0x80) {
      s.push_back(static_cast<Char>(*q++));
      continue;
    }
    std::optional<Char> c;
    if (!Binary<Char>::getInPlace(q, end, c)) return false;
    s.push_back(*c);
  }
  out.emplace(std::move(s));
  p = q;
  return true;
}

Put Binary<String>::put(const String& s) {
  // The node keeps its own copy of s, so the writer may outlive the argument. The count is in
  // characters: U+00E9 is written as count 1, then C3 A9.
  return detail::fromBuilder(
      Builder::fromNode(platform::makeCounted<detail::BoundedListNode<Char, String>>(s)));
}

Get<String> Binary<String>::get() {
  return detail::cached<String>([] {
    // The list reader handles strings that span chunks and reports a negative count.
    return detail::withInPlace<String>(fmapG(
        [](const std::vector<Char>& cs) { return String(cs.begin(), cs.end()); }, getList<Char>()));
  });
}

}  // namespace data_binary_class

namespace data_binary_class {

// ---- Versions, fingerprints, byte strings ---------------------------------------------------

Put Binary<platform::Version>::put(const platform::Version& v) {
  return sequence(putList<Int>(v.versionBranch), putList<String>(v.versionTags));
}

Get<platform::Version> Binary<platform::Version>::get() {
  return detail::cached<platform::Version>([] {
    return bindG(getList<Int>(), [](std::vector<Int> branch) {
      return fmapG(
          [branch](std::vector<String> tags) { return platform::Version{branch, std::move(tags)}; },
          getList<String>());
    });
  });
}

Get<platform::Fingerprint> Binary<platform::Fingerprint>::get() {
  return detail::cached<platform::Fingerprint>([] {
    return detail::withInPlace<platform::Fingerprint>(bindG(data_binary_get::getWord64be(), [](Word64 a) {
      return fmapG([a](Word64 b) { return platform::Fingerprint{a, b}; },
                   data_binary_get::getWord64be());
    }));
  });
}

Put Binary<ByteString>::put(const ByteString& b) {
  // The count is in bytes, which makes the form the same as that of a list of Word8.
  return sequence(detail::fromBuilder(detail::countBuilder(static_cast<Int>(b.length()))),
                  data_binary_put::putByteString(b));
}

Get<ByteString> Binary<ByteString>::get() {
  return detail::cached<ByteString>([] {
    return bindG(data_binary_get::getInt64be(), [](Int64 n) { return gi::getByteString(n); });
  });
}

Put Binary<platform::LazyByteString>::put(const platform::LazyByteString& b) {
  return sequence(detail::fromBuilder(detail::countBuilder(b.length())),
                  data_binary_put::putLazyByteString(b));
}

Get<platform::LazyByteString> Binary<platform::LazyByteString>::get() {
  return detail::cached<platform::LazyByteString>([] {
    return bindG(data_binary_get::getInt64be(),
                 [](Int64 n) { return data_binary_get::getLazyByteString(n); });
  });
}

Put Binary<platform::ShortByteString>::put(const platform::ShortByteString& b) {
  return sequence(detail::fromBuilder(detail::countBuilder(b.length())),
                  data_binary_put::putShortByteString(b));
}

Get<platform::ShortByteString> Binary<platform::ShortByteString>::get() {
  return detail::cached<platform::ShortByteString>([] {
    return fmapG([](const ByteString& b) { return platform::ShortByteString(b.data(), b.length()); },
                 Binary<ByteString>::get());
  });
}

}  // namespace data_binary_class
}  // namespace foundry
