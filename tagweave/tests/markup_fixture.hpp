// Small elements and the four renderings of a tree as UTF-8 strings, shared by the tests.
#pragma once

#include <string>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave/Internal.hpp"
#include "Text/Tagweave/Renderer/Pretty.hpp"
#include "Text/Tagweave/Renderer/String.hpp"
#include "Text/Tagweave/Renderer/Text.hpp"
#include "Text/Tagweave/Renderer/Utf8.hpp"

namespace foundry::fixture {

namespace ti = text_tagweave_internal;
using M = ti::MarkupM<platform::Unit>;
using C = ti::ChoiceString;
using platform::ByteString;
using platform::String;
using platform::Text;

inline std::string u8(const String& s) { return platform::utf8(s); }
inline Text txt(std::u32string_view s) { return Text::pack(s); }
inline ByteString bytes(std::string_view s) { return ByteString::fromString(std::string(s)); }

// An element with a fixed name, as code that defines elements makes it.
template <class A = platform::Unit>
ti::MarkupM<A> parent(std::u32string_view name, ti::MarkupM<A> content) {
  String n(name);
  // The opening string stops before '>', since attributes are written between it and the content.
  // For "p" the three strings are "p", "<p" and "</p>".
  return ti::MarkupM<A>::Parent(ti::StaticString(n), ti::StaticString(U"<" + n),
                                ti::StaticString(U"</" + n + U">"), std::move(content));
}
// The end is kept apart from the opening so that attributes can come between: "<br", then
// data-x="v", then " />".
inline M leaf(std::u32string_view name, std::u32string_view end = U" />") {
  String n(name);
  return M::Leaf(ti::StaticString(n), ti::StaticString(U"<" + n), ti::StaticString(end));
}
inline ti::Attribute attr(std::u32string_view name, ti::AttributeValue v) {
  String n(name);
  // The second tag is the raw key with its leading space and opening quote, such as " a=\"". The
  // renderer adds the value and the closing quote.
  return ti::attribute(ti::Tag(n), ti::Tag(U" " + n + U"=\""), v);
}
inline ti::Attribute attr(std::u32string_view name, std::u32string_view v) {
  // Building the AttributeValue from characters makes them a String payload, so they are escaped
  // when rendered. Pass an AttributeValue to the other overload for pre-escaped values.
  return attr(name, ti::AttributeValue(v));
}

template <class A>
std::string str(const ti::MarkupM<A>& t) {
  return u8(text_tagweave_renderer_string::renderMarkup(t));
}
template <class A>
std::string pretty(const ti::MarkupM<A>& t) {
  return u8(text_tagweave_renderer_pretty::renderMarkup(t));
}
template <class A>
std::string text(const ti::MarkupM<A>& t) {
  // The view refers to the strict text, a temporary, so the characters are copied out before the
  // statement ends.
  return std::string(text_tagweave_renderer_text::renderMarkup(t).toStrict().view());
}
template <class A>
std::string utf8(const ti::MarkupM<A>& t) {
  // toStrict joins all chunks, so a comparison does not depend on where the renderer split its
  // output.
  return text_tagweave_renderer_utf8::renderMarkup(t).toStrict().toString();
}

}  // namespace foundry::fixture
