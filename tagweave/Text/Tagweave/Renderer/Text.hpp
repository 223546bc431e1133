// Text.Tagweave.Renderer.Text
//
// Renders a markup tree into the platform's text builder, and through it into lazy text made
// chunk by chunk as it is consumed. The rules are the String renderer's, with three differences:
// literals are written from their text form, byte strings are turned into text by a decoder (the
// caller's in the `...With` forms, strict UTF-8 decoding in the others, applied anew at each
// write), and surrogate code points of character strings are written as U+FFFD.
//
//   namespace ti = foundry::text_tagweave_internal;
//   namespace tr = foundry::text_tagweave_renderer_text;
//   namespace platform = foundry::platform;
//   tr::renderMarkup(ti::string(U"a<b")).toStrict();       // "a&lt;b"
//   tr::renderMarkup(ti::unsafeByteString(platform::ByteString::pack({0xC3, 0xA9})));   // "é"
//   tr::renderMarkup(ti::unsafeByteString(platform::ByteString::pack({0xFF}))).toStrict();
//       // throws platform::UnicodeException when the output reaches the payload
//
// Builders and lazy texts are immutable values; a builder may be run any number of times, from
// any thread.
#pragma once

#include <functional>
#include <memory>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/text/builder.hpp>
#include <platform/text/lazytext.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave/Internal.hpp"

namespace foundry::text_tagweave_renderer_text {

// A byte-string decoder: the text of a byte-string payload.
using Decoder = std::function<platform::Text(const platform::ByteString&)>;

namespace detail {
[[nodiscard]] platform::TextBuilder render(std::shared_ptr<const Decoder> d,
                                           const text_tagweave_internal::detail::NodeRef& root);
[[nodiscard]] const std::shared_ptr<const Decoder>& strictUtf8();
}  // namespace detail

// c, or its entity when it is one of < > & " ', followed by `rest`; a surrogate is written as
// U+FFFD.
[[nodiscard]] platform::TextBuilder escapeMarkupEntities(platform::Char c,
                                                         const platform::TextBuilder& rest);
// The payload's output, with byte strings decoded by d when the output reaches them.
[[nodiscard]] platform::TextBuilder fromChoiceString(const Decoder& d,
                                                     const text_tagweave_internal::ChoiceString& c);

// The builder of the tree's markup, byte strings decoded by d. Failure: only d's own, raised
// when the output reaches its payload.
template <class A>
[[nodiscard]] platform::TextBuilder renderMarkupBuilderWith(
    const Decoder& d, const text_tagweave_internal::MarkupM<A>& t) {
  return detail::render(std::make_shared<const Decoder>(d),
                        text_tagweave_internal::detail::Access::node(t));
}
// `renderMarkupBuilderWith` strict UTF-8 decoding: ill-formed bytes raise
// `platform::UnicodeException` when the output reaches them.
template <class A>
[[nodiscard]] platform::TextBuilder renderMarkupBuilder(
    const text_tagweave_internal::MarkupM<A>& t) {
  return detail::render(detail::strictUtf8(), text_tagweave_internal::detail::Access::node(t));
}
// The tree's markup as lazy text (a first chunk of 112 bytes), made as it is consumed; a
// decoder's failure is raised by the chunk that reaches its payload, the chunks before it
// delivered.
template <class A>
[[nodiscard]] platform::LazyText renderMarkupWith(const Decoder& d,
                                                  const text_tagweave_internal::MarkupM<A>& t) {
  return platform::toLazyText(renderMarkupBuilderWith(d, t));
}
// `renderMarkupWith` strict UTF-8 decoding.
template <class A>
[[nodiscard]] platform::LazyText renderMarkup(const text_tagweave_internal::MarkupM<A>& t) {
  return platform::toLazyText(renderMarkupBuilder(t));
}

// Second names of the four above.
template <class A>
[[nodiscard]] platform::TextBuilder renderHtmlBuilderWith(
    const Decoder& d, const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkupBuilderWith(d, t);
}
template <class A>
[[nodiscard]] platform::TextBuilder renderHtmlBuilder(const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkupBuilder(t);
}
template <class A>
[[nodiscard]] platform::LazyText renderHtmlWith(const Decoder& d,
                                                const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkupWith(d, t);
}
template <class A>
[[nodiscard]] platform::LazyText renderHtml(const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkup(t);
}

}  // namespace foundry::text_tagweave_renderer_text
