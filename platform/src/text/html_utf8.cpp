#include <platform/text/html_utf8.hpp>

#include <algorithm>
#include <memory>

namespace foundry::platform {

namespace {

// The entity of each byte, padded to 6 bytes so that a store is one fixed-size copy; a length of
// 0 means the byte stands for itself.
struct Entity {
  char text[6];
  Word8 length;
};

constexpr auto kEntities = [] {
  struct Table {
    Entity e[128];
  } t{};
  auto set = [&](unsigned char c, const char* s, Word8 n) {
    for (Word8 i = 0; i < n; ++i) t.e[c].text[i] = s[i];
    t.e[c].length = n;
  };
  set('"', "&quot;", 6);
  set('&', "&amp;", 5);
  set('\'', "&#39;", 5);
  set('<', "&lt;", 4);
  set('>', "&gt;", 4);
  return t;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// True when some byte of w equals c.
constexpr std::uint64_t hasByte(std::uint64_t w, unsigned char c) noexcept {
  std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// True when none of the eight bytes at p is one of the five special characters.
inline bool plain8(const Word8* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return (hasByte(w, '"') | hasByte(w, '&') | hasByte(w, '\'') | hasByte(w, '<') |
          hasByte(w, '>')) == 0;
}

constexpr bool isCont(Word8 b) noexcept { return (b & 0xC0) == 0x80; }

BuildStep escapeStep(Text t, const Word8* from, BuildStep k) {
  return [t = std::move(t), from, k = std::move(k)](BufferRange r) mutable -> BuildSignal {
    const Word8* end = t.utf8().end();
    HtmlEscapeProgress at = escapeUtf8Html(from, end, r.next, r.end);
    if (at.src == end) return k(BufferRange{at.dst, r.end});
    return BuildSignal::bufferFull(6, at.dst, escapeStep(std::move(t), at.src, std::move(k)));
  };
}

}  // namespace

HtmlEscapeProgress escapeUtf8Html(const Word8* src, const Word8* srcEnd, Word8* dst,
                                  Word8* dstEnd) noexcept {
  for (;;) {
    // Eight plain bytes at once while there is room for them and for a character after them.
    while (srcEnd - src >= 8 && dstEnd - dst >= 14 && plain8(src)) {
      std::memcpy(dst, src, 8);
      src += 8;
      dst += 8;
    }
    if (src == srcEnd) break;
    Word8 b = *src;
    if (isCont(b)) {
      // The rest of a character begun by the block copy, which left room for it.
      *dst++ = b;
      ++src;
      continue;
    }
    if (dstEnd - dst < 6) break;
    if (b < 0x80) {
      const Entity& e = kEntities.e[b];
      if (e.length == 0) {
        *dst++ = b;
      } else {
        std::memcpy(dst, e.text, 6);
        dst += e.length;
      }
      ++src;
      continue;
    }
    int n = Text::const_iterator::sequenceLength(b);
    for (int i = 0; i < n; ++i) dst[i] = src[i];
    src += n;
    dst += n;
  }
  return {src, dst};
}

Builder fromHtmlEscapedString(String s) {
  if (s.empty()) return {};
  return primMapListBounded(charUtf8HtmlEscaped, std::move(s));
}

Builder fromHtmlEscapedText(const Text& t) {
  if (t.empty()) return {};
  return Builder::fromFunction(
      [t](BuildStep k) { return escapeStep(t, t.utf8().begin(), std::move(k)); });
}

void toByteStringIO(const std::function<void(const ByteString&)>& io, const Builder& b) {
  toByteStringIOWith(defaultBufferSize, io, b);
}

void toByteStringIOWith(std::size_t bufferSize, const std::function<void(const ByteString&)>& io,
                        const Builder& b) {
  bufferSize = std::max<std::size_t>(bufferSize, 1);
  BuildStep step = runBuilder(b, BuildStep());
  std::shared_ptr<const Word8> buffer;
  Word8* start = nullptr;
  Word8* end = nullptr;
  std::size_t size = 0;
  // A buffer of at least `need` bytes: the current one when no chunk handed over still uses it.
  auto fresh = [&](std::size_t need) {
    if (buffer && buffer.use_count() == 1 && size >= need) {
      start = const_cast<Word8*>(buffer.get());
    } else {
      size = std::max(bufferSize, need);
      std::shared_ptr<Word8> storage = ByteString::allocate(size);
      start = storage.get();
      buffer = std::move(storage);
    }
    end = start + size;
  };
  fresh(1);
  for (;;) {
    BuildSignal sig = step(BufferRange{start, end});
    Word8* p = sig.next();
    if (p != start) io(ByteString(buffer, start, static_cast<std::size_t>(p - start)));
    switch (sig.kind()) {
      case BuildSignal::Kind::Done:
        return;
      case BuildSignal::Kind::BufferFull:
        step = sig.takeResume();
        if (static_cast<std::size_t>(end - p) >= sig.minSize()) {
          start = p;
        } else {
          fresh(sig.minSize());
        }
        break;
      case BuildSignal::Kind::InsertChunk:
        step = sig.takeResume();
        if (!sig.chunk().empty()) io(sig.chunk());
        start = p;
        break;
    }
  }
}

}  // namespace foundry::platform
