/*
 * Builds UTF-8 through chained steps that fill whatever buffer they are given, then runs them into
 * lazy chunks. Characters and strings use a bounded write of at most four bytes, while whole texts
 * use a copy step that can stop and resume. Both write whole, well-formed characters, so the
 * result is wrapped without validation.
 */
#include <platform/text/builder.hpp>

#include <cstring>

#include <platform/text/html_utf8.hpp>

namespace foundry::platform {

namespace {

Word8* storeScalarUtf8(Word64 c, Word8* p) noexcept {
  bool scalar = c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
  return storeCharUtf8(scalar ? c : 0xFFFD, p);
}

constexpr BoundedWrite kScalarUtf8{4, storeScalarUtf8};

constexpr bool isCont(Word8 b) noexcept { return (b & 0xC0) == 0x80; }

// Copies the bytes of t from `from` on, ending each buffer before a character that does not fit.
BuildStep copyStep(Text t, const Word8* from, BuildStep k) {
  return [t = std::move(t), from, k = std::move(k)](BufferRange r) mutable -> BuildSignal {
    const Word8* end = t.utf8().end();
    auto left = static_cast<std::size_t>(end - from);
    auto room = static_cast<std::size_t>(r.end - r.next);
    if (left <= room) {
      if (left != 0) std::memcpy(r.next, from, left);
      return k(BufferRange{r.next + left, r.end});
    }
    // Back up from the cut to a character start; from[n] is readable because left exceeds room.
    // With room 4 and bytes 61 C3 A9 E2 82 AC, n drops from 4 to 3.
    std::size_t n = room;
    while (n > 0 && isCont(from[n])) --n;
    if (n != 0) std::memcpy(r.next, from, n);
    // Asking for 4 bytes ensures that the resumed step can copy at least one whole character.
    return BuildSignal::bufferFull(4, r.next + n, copyStep(std::move(t), from + n, std::move(k)));
  };
}

}  // namespace

TextBuilder TextBuilder::singleton(Char c) { return TextBuilder(primBounded(kScalarUtf8, c)); }

TextBuilder TextBuilder::fromString(String s) {
  if (s.empty()) return {};
  return TextBuilder(primMapListBounded(kScalarUtf8, std::move(s)));
}

TextBuilder TextBuilder::fromText(const Text& t) {
  if (t.empty()) return {};
  return TextBuilder(Builder::fromFunction(
      [t](BuildStep k) { return copyStep(t, t.utf8().begin(), std::move(k)); }));
}

LazyText toLazyText(const TextBuilder& b) { return toLazyTextWith(smallChunkSize, b); }

LazyText toLazyTextWith(std::size_t firstChunkSize, const TextBuilder& b) {
  return LazyText::unsafeFromUtf8(
      toLazyByteString(b.builder(), AllocationStrategy{firstChunkSize, defaultTextChunkSize}));
}

}  // namespace foundry::platform
