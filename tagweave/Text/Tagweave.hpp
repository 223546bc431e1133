// Text.Tagweave
//
// The conversion interfaces of markup: `ToMarkup` for values that stand as content in a tree,
// `ToValue` for values that stand as an attribute's value. Each has a plain form, whose text the
// renderers escape, and a pre-escaped form (by default the plain one), whose text they write as
// it is. Implemented for trees and lists of trees (`ToMarkup` only), character strings, non-empty
// strings, texts, lazy texts, text builders, characters, `bool`, the integer types and floats.
//
//   namespace tw = foundry::text_tagweave;
//   namespace platform = foundry::platform;
//   auto m = tw::toMarkup(platform::Int{-5});          // Content (String "-5")
//   auto p = tw::preEscapedToMarkup(platform::String(U"<b>"));   // written as "<b>"
//   auto v = tw::toValue(true);                        // String "True"
//   tw::preEscapedToValue(platform::Text::pack(U"&amp;"));       // PreEscaped (Text "&amp;")
#pragma once

#include <concepts>
#include <cstdint>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/text/builder.hpp>
#include <platform/text/lazytext.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave/Internal.hpp"

namespace foundry::text_tagweave {

using text_tagweave_internal::AttributeValue;
using text_tagweave_internal::ChoiceString;
using text_tagweave_internal::MarkupM;

// The interface of values that stand as content: `toMarkup` and, optionally,
// `preEscapedToMarkup` (static members of the specialisation).
template <class T>
struct ToMarkup;
template <class T>
concept IsToMarkup = requires { sizeof(ToMarkup<T>); };

// The interface of values that stand as an attribute value: `toValue` and, optionally,
// `preEscapedToValue`.
template <class T>
struct ToValue;
template <class T>
concept IsToValue = requires { sizeof(ToValue<T>); };

// The tree of x, its text to be escaped.
template <IsToMarkup T>
[[nodiscard]] MarkupM<platform::Unit> toMarkup(const T& x) {
  return ToMarkup<T>::toMarkup(x);
}
// The tree of x, its text marked as already escaped; `toMarkup` where the type gives no form of
// its own.
template <IsToMarkup T>
[[nodiscard]] MarkupM<platform::Unit> preEscapedToMarkup(const T& x) {
  if constexpr (requires { ToMarkup<T>::preEscapedToMarkup(x); }) {
    return ToMarkup<T>::preEscapedToMarkup(x);
  } else {
    return ToMarkup<T>::toMarkup(x);
  }
}
// The attribute value of x, its text to be escaped.
template <IsToValue T>
[[nodiscard]] AttributeValue toValue(const T& x) {
  return ToValue<T>::toValue(x);
}
// The attribute value of x marked as already escaped; `toValue` where the type gives no form of
// its own.
template <IsToValue T>
[[nodiscard]] AttributeValue preEscapedToValue(const T& x) {
  if constexpr (requires { ToValue<T>::preEscapedToValue(x); }) {
    return ToValue<T>::preEscapedToValue(x);
  } else {
    return ToValue<T>::toValue(x);
  }
}

namespace detail {

// The numbers and `bool`: `String` of the display form.
template <class T>
concept Displayed =
    std::same_as<T, bool> || std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t> ||
    std::same_as<T, std::uint32_t> || std::same_as<T, std::uint64_t> ||
    std::same_as<T, platform::Integer> || std::same_as<T, float> || std::same_as<T, double>;

}  // namespace detail

// ---- ToMarkup -----------------------------------------------------------------------------------

template <>
struct ToMarkup<MarkupM<platform::Unit>> {
  static MarkupM<platform::Unit> toMarkup(const MarkupM<platform::Unit>& t) { return t; }
};

// Joined into nested `Append` nodes ending in `Empty`, as `mconcat` joins them.
template <>
struct ToMarkup<std::vector<MarkupM<platform::Unit>>> {
  static MarkupM<platform::Unit> toMarkup(const std::vector<MarkupM<platform::Unit>>& ts);
};

template <>
struct ToMarkup<platform::String> {
  static MarkupM<platform::Unit> toMarkup(const platform::String& s);
  static MarkupM<platform::Unit> preEscapedToMarkup(const platform::String& s);
};

template <>
struct ToMarkup<platform::NonEmpty<platform::Char>> {
  static MarkupM<platform::Unit> toMarkup(const platform::NonEmpty<platform::Char>& s);
  static MarkupM<platform::Unit> preEscapedToMarkup(const platform::NonEmpty<platform::Char>& s);
};

template <>
struct ToMarkup<platform::Text> {
  static MarkupM<platform::Unit> toMarkup(const platform::Text& t);
  static MarkupM<platform::Unit> preEscapedToMarkup(const platform::Text& t);
};

template <>
struct ToMarkup<platform::LazyText> {
  static MarkupM<platform::Unit> toMarkup(const platform::LazyText& t);
  static MarkupM<platform::Unit> preEscapedToMarkup(const platform::LazyText& t);
};

template <>
struct ToMarkup<platform::TextBuilder> {
  static MarkupM<platform::Unit> toMarkup(const platform::TextBuilder& b);
  static MarkupM<platform::Unit> preEscapedToMarkup(const platform::TextBuilder& b);
};

// The one-character string, not a quoted display form.
template <>
struct ToMarkup<platform::Char> {
  static MarkupM<platform::Unit> toMarkup(platform::Char c);
};

template <detail::Displayed T>
struct ToMarkup<T> {
  static MarkupM<platform::Unit> toMarkup(const T& x) {
    return MarkupM<platform::Unit>::Content(ChoiceString::String(platform::show(x)));
  }
};

template <>
struct ToMarkup<platform::Natural> {
  static MarkupM<platform::Unit> toMarkup(const platform::Natural& x);
};

// ---- ToValue ------------------------------------------------------------------------------------

template <>
struct ToValue<AttributeValue> {
  static AttributeValue toValue(const AttributeValue& v) { return v; }
};

template <>
struct ToValue<platform::String> {
  static AttributeValue toValue(const platform::String& s);
  static AttributeValue preEscapedToValue(const platform::String& s);
};

// Its pre-escaped form is the plain one: the string is escaped.
template <>
struct ToValue<platform::NonEmpty<platform::Char>> {
  static AttributeValue toValue(const platform::NonEmpty<platform::Char>& s);
};

template <>
struct ToValue<platform::Text> {
  static AttributeValue toValue(const platform::Text& t);
  static AttributeValue preEscapedToValue(const platform::Text& t);
};

template <>
struct ToValue<platform::LazyText> {
  static AttributeValue toValue(const platform::LazyText& t);
  static AttributeValue preEscapedToValue(const platform::LazyText& t);
};

template <>
struct ToValue<platform::TextBuilder> {
  static AttributeValue toValue(const platform::TextBuilder& b);
  static AttributeValue preEscapedToValue(const platform::TextBuilder& b);
};

template <>
struct ToValue<platform::Char> {
  static AttributeValue toValue(platform::Char c);
};

template <detail::Displayed T>
struct ToValue<T> {
  static AttributeValue toValue(const T& x) {
    return AttributeValue(ChoiceString::String(platform::show(x)));
  }
};

}  // namespace foundry::text_tagweave
