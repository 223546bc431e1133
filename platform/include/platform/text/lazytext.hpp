// platform/text/lazytext.hpp
//
// Lazy text: a sequence of non-empty strict text chunks produced on demand. It is a lazy byte
// string whose chunks each hold whole characters, so its UTF-8 form is free.
//
//   namespace platform = foundry::platform;
//   using platform::LazyText, platform::Text;
//   auto l = LazyText::fromChunks({Text::pack(U"ab"), Text(), Text::pack(U"\u00e9")});
//   l.toChunks().size();                  // 2: empty chunks are left out
//   l.length();                           // 3 characters
//   std::function<LazyText()> ab = [&ab] { return LazyText::chunk(Text::pack(U"ab"),
//                                                                 LazyText::deferred(ab)); };
//   LazyText::deferred(ab).uncons()->first;   // "ab": an endless text, made as it is walked
//
// Thread-safety: values are immutable and may be shared; each chunk is produced at most once, by
// whichever thread first needs it.
#pragma once

#include <compare>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/text/text.hpp>

namespace foundry::platform {

class LazyTextChunks;

class LazyText {
 public:
  // The empty lazy text.
  LazyText() noexcept = default;
  // c followed by rest; an empty c gives rest itself.
  static LazyText chunk(const Text& c, LazyText rest) {
    return LazyText(LazyByteString::chunk(c.utf8(), std::move(rest.bytes_)));
  }
  // A lazy text computed by `thunk` when first examined. A thunk that examines the text it is
  // computing raises ErrorCall "LazyByteString: a chunk depends on itself" there.
  static LazyText deferred(std::function<LazyText()> thunk);
  // The chunks in order, empty ones left out; shares their storage.
  static LazyText fromChunks(const std::vector<Text>& chunks);
  static LazyText fromStrict(const Text& t) { return chunk(t, {}); }
  static LazyText pack(std::u32string_view s) { return fromStrict(Text::pack(s)); }
  // A lazy text over a lazy byte string whose chunks the caller knows to hold whole
  // characters of well-formed UTF-8 each.
  static LazyText unsafeFromUtf8(LazyByteString bytes) noexcept {
    return LazyText(std::move(bytes));
  }

  // The first chunk and the rest, or nothing when empty; produces the first chunk if needed.
  [[nodiscard]] std::optional<std::pair<Text, LazyText>> uncons() const;
  [[nodiscard]] bool null() const { return bytes_.null(); }
  // Every chunk, produced now.
  [[nodiscard]] std::vector<Text> toChunks() const;
  [[nodiscard]] Text toStrict() const { return Text::unsafeFromUtf8(bytes_.toStrict()); }
  [[nodiscard]] String unpack() const { return toStrict().unpack(); }
  // The number of characters; produces every chunk.
  [[nodiscard]] Int length() const;
  // The UTF-8 form: the same chunks as a lazy byte string.
  [[nodiscard]] const LazyByteString& utf8() const noexcept { return bytes_; }

  // The chunks as a range, each produced as the walk reaches it.
  [[nodiscard]] LazyTextChunks chunks() const;

  friend LazyText operator+(const LazyText& a, const LazyText& b) {
    return LazyText(a.bytes_ + b.bytes_);
  }
  friend bool operator==(const LazyText& a, const LazyText& b) { return a.bytes_ == b.bytes_; }
  friend std::strong_ordering operator<=>(const LazyText& a, const LazyText& b) {
    return a.bytes_ <=> b.bytes_;
  }

 private:
  explicit LazyText(LazyByteString b) noexcept : bytes_(std::move(b)) {}
  LazyByteString bytes_;
};

// The UTF-8 bytes of a lazy text, without a copy.
[[nodiscard]] inline const LazyByteString& encodeUtf8(const LazyText& t) noexcept {
  return t.utf8();
}

// Walks the chunks of a lazy text, producing each as the walk reaches it.
class LazyTextChunkIterator {
 public:
  using value_type = Text;
  using difference_type = std::ptrdiff_t;
  LazyTextChunkIterator() = default;
  explicit LazyTextChunkIterator(const LazyText& t) : cur_(t.uncons()) {}
  const Text& operator*() const { return cur_->first; }
  const Text* operator->() const { return &cur_->first; }
  LazyTextChunkIterator& operator++() {
    LazyText rest = std::move(cur_->second);
    cur_ = rest.uncons();
    return *this;
  }
  void operator++(int) { ++*this; }
  friend bool operator==(const LazyTextChunkIterator& a, std::default_sentinel_t) {
    return !a.cur_;
  }

 private:
  std::optional<std::pair<Text, LazyText>> cur_;
};

class LazyTextChunks {
 public:
  explicit LazyTextChunks(LazyText t) : t_(std::move(t)) {}
  LazyTextChunkIterator begin() const { return LazyTextChunkIterator(t_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  LazyText t_;
};

inline LazyTextChunks LazyText::chunks() const { return LazyTextChunks(*this); }

template <>
struct Show<LazyText> {
  static void showsPrec(int d, const LazyText& t, String& out) {
    Show<Text>::showsPrec(d, t.toStrict(), out);
  }
};

template <>
struct Semigroup<LazyText> {
  static LazyText append(const LazyText& a, const LazyText& b) { return a + b; }
};
template <>
struct Monoid<LazyText> {
  static LazyText mempty() { return {}; }
};

}  // namespace foundry::platform
