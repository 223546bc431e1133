// Data.String.UTF8
//
// Encoded text in a type of its own: `UTF8<R>` wraps a representation R, any byte container
// that implements `UTF8Bytes`, and marks its bytes as UTF-8. No invariant is enforced: bytes
// adopted with `fromRep` may be malformed, and then read as the byte-string rules make them.
// Character operations are the generic ones over the representation; byte operations are the
// representation's own. Equality and ordering compare the bytes; the display is the decoded
// text as a string literal.
//
//   namespace su = foundry::data_string_utf8;
//   namespace platform = foundry::platform;
//   auto t = su::fromString<platform::ByteString>(platform::String(U"h\u00E9!"));
//   su::length(t);                                              // 3
//   su::toRep(su::take(2, t));                                  // {68 C3 A9}
//   platform::show(t);                                          // U"\"h\\233!\""
//   su::UTF8<platform::ByteString> lit(U"ab");                  // a literal, explicitly
//
// Values are immutable; the wrapper adds nothing to the representation's size.
#pragma once

#include <compare>
#include <concepts>
#include <optional>
#include <ranges>
#include <string_view>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/list.hpp>
#include <platform/core/show.hpp>

#include "Codec/Binary/UTF8/Generic.hpp"

namespace foundry {
namespace data_string_utf8 {

using codec_binary_utf8_generic::Count;
using codec_binary_utf8_generic::IsUTF8Bytes;
using codec_binary_utf8_generic::UTF8Bytes;

// Text held as UTF-8 bytes in a representation R; its one constructor is `Str`.
template <class R>
class UTF8 {
 public:
  // A string literal becomes a value through `fromString`, explicitly only.
  explicit UTF8(std::u32string_view literal)
    requires IsUTF8Bytes<R>
      : rep_(codec_binary_utf8_generic::fromString<R>(literal)) {}

  // The constructor `Str`: wraps a representation unchanged.
  static UTF8 Str(R rep) { return UTF8(std::move(rep), Tag{}); }
  [[nodiscard]] const R& rep() const noexcept { return rep_; }

  friend bool operator==(const UTF8& a, const UTF8& b)
    requires std::equality_comparable<R>
  {
    return a.rep_ == b.rep_;
  }
  friend auto operator<=>(const UTF8& a, const UTF8& b)
    requires std::three_way_comparable<R>
  {
    return a.rep_ <=> b.rep_;
  }

 private:
  struct Tag {};
  UTF8(R rep, Tag) : rep_(std::move(rep)) {}
  R rep_;
};

// The constructor `Str`.
template <class R>
[[nodiscard]] UTF8<R> Str(R rep) {
  return UTF8<R>::Str(std::move(rep));
}

// Encodes the characters.
template <IsUTF8Bytes R, std::ranges::input_range S>
[[nodiscard]] UTF8<R> fromString(S&& chars) {
  return Str(codec_binary_utf8_generic::fromString<R>(std::forward<S>(chars)));
}
// The decoded characters, an on-demand list.
template <IsUTF8Bytes R>
[[nodiscard]] auto toString(const UTF8<R>& s) {
  return codec_binary_utf8_generic::toString(s.rep());
}
// Adopts a representation unchanged, and gives it back.
template <class R>
[[nodiscard]] UTF8<R> fromRep(R rep) {
  return Str(std::move(rep));
}
template <class R>
[[nodiscard]] const R& toRep(const UTF8<R>& s) {
  return s.rep();
}
// Whether it holds no bytes.
template <IsUTF8Bytes R>
[[nodiscard]] bool null(const UTF8<R>& s) {
  return UTF8Bytes<R>::null(s.rep());
}

// By characters.
template <IsUTF8Bytes R>
[[nodiscard]] std::pair<UTF8<R>, UTF8<R>> splitAt(Count<R> n, const UTF8<R>& s) {
  auto [a, b] = codec_binary_utf8_generic::splitAt<R>(n, s.rep());
  return {Str(std::move(a)), Str(std::move(b))};
}
template <IsUTF8Bytes R>
[[nodiscard]] UTF8<R> take(Count<R> n, const UTF8<R>& s) {
  return splitAt(n, s).first;
}
template <IsUTF8Bytes R>
[[nodiscard]] UTF8<R> drop(Count<R> n, const UTF8<R>& s) {
  return splitAt(n, s).second;
}

// By bytes: the representation's own cuts.
template <IsUTF8Bytes R>
[[nodiscard]] std::pair<UTF8<R>, UTF8<R>> byteSplitAt(Count<R> n, const UTF8<R>& s) {
  auto [a, b] = UTF8Bytes<R>::bsplit(n, s.rep());
  return {Str(std::move(a)), Str(std::move(b))};
}
template <IsUTF8Bytes R>
[[nodiscard]] UTF8<R> byteTake(Count<R> n, const UTF8<R>& s) {
  return byteSplitAt(n, s).first;
}
template <IsUTF8Bytes R>
[[nodiscard]] UTF8<R> byteDrop(Count<R> n, const UTF8<R>& s) {
  return Str(UTF8Bytes<R>::bdrop(n, s.rep()));
}

template <IsUTF8Bytes R, class P>
[[nodiscard]] std::pair<UTF8<R>, UTF8<R>> span(P&& p, const UTF8<R>& s) {
  auto [a, b] = codec_binary_utf8_generic::span<R>(std::forward<P>(p), s.rep());
  return {Str(std::move(a)), Str(std::move(b))};
}
// `span` with p negated (`break` is a C++ keyword).
template <IsUTF8Bytes R, class P>
[[nodiscard]] std::pair<UTF8<R>, UTF8<R>> break_(P&& p, const UTF8<R>& s) {
  return span([&p](platform::Char c) { return !p(c); }, s);
}

// The first character and the rest: the generic decode, then the representation's drop of its
// byte count.
template <IsUTF8Bytes R>
[[nodiscard]] std::optional<std::pair<platform::Char, UTF8<R>>> uncons(const UTF8<R>& s) {
  auto d = codec_binary_utf8_generic::decode(s.rep());
  if (!d) return std::nullopt;
  return std::pair<platform::Char, UTF8<R>>{d->first, Str(UTF8Bytes<R>::bdrop(d->second, s.rep()))};
}
template <IsUTF8Bytes R>
[[nodiscard]] std::optional<std::pair<platform::Char, Count<R>>> decode(const UTF8<R>& s) {
  return codec_binary_utf8_generic::decode(s.rep());
}

template <IsUTF8Bytes R, class F, class A>
[[nodiscard]] A foldr(F&& f, A z, const UTF8<R>& s) {
  return codec_binary_utf8_generic::foldr(std::forward<F>(f), std::move(z), s.rep());
}
template <IsUTF8Bytes R, class F, class A>
[[nodiscard]] A foldl(F&& f, A z, const UTF8<R>& s) {
  return codec_binary_utf8_generic::foldl(std::forward<F>(f), std::move(z), s.rep());
}
template <IsUTF8Bytes R>
[[nodiscard]] Count<R> length(const UTF8<R>& s) {
  return codec_binary_utf8_generic::length(s.rep());
}

namespace detail {
struct WrapLine {
  template <class R>
  UTF8<R> operator()(R r) const {
    return Str(std::move(r));
  }
};
}  // namespace detail

// The lines, wrapped, as an on-demand list.
template <IsUTF8Bytes R>
[[nodiscard]] auto lines(const UTF8<R>& s) {
  return codec_binary_utf8_generic::lines(s.rep()) | std::views::transform(detail::WrapLine{});
}
template <IsUTF8Bytes R>
[[nodiscard]] auto linesPrime(const UTF8<R>& s) {
  return codec_binary_utf8_generic::linesPrime(s.rep()) | std::views::transform(detail::WrapLine{});
}

}  // namespace data_string_utf8

// Shown as the string literal of the decoded text, whatever the precedence.
template <data_string_utf8::IsUTF8Bytes R>
struct platform::Show<data_string_utf8::UTF8<R>> {
  static void showsPrec(int, const data_string_utf8::UTF8<R>& s, platform::String& out) {
    showStringLiteral(collect<platform::String>(data_string_utf8::toString(s)), out);
  }
};
}  // namespace foundry
