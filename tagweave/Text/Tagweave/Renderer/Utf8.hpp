// Text.Tagweave.Renderer.Utf8
//
// Renders a markup tree as UTF-8 bytes through the platform's byte builder: as a builder to
// combine with other output, as a lazy byte string made chunk by chunk as it is consumed, or as
// strict byte strings handed in order to an output action. The rules are the String renderer's;
// characters are encoded in place (escaped `String` characters with a 6-byte room check, others
// with 4), literals copied from their UTF-8 form, and byte strings written unchanged, those over
// 8160 bytes as chunks of their own.
//
//   namespace ti = foundry::text_tagweave_internal;
//   namespace ur = foundry::text_tagweave_renderer_utf8;
//   namespace platform = foundry::platform;
//   ur::renderMarkup(ti::string(U"\u00e9<")).toStrict().toString();   // "\xc3\xa9&lt;"
//   ur::renderMarkupToByteStringIO([](const platform::ByteString& b) { /* write b */ },
//                                  ti::string(U"x"));
//
// Builders and lazy byte strings are immutable values; a builder may be run any number of times,
// from any thread. The output action is called on the calling thread, in output order.
#pragma once

#include <functional>

#include <platform/bytes/builder.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/text/html_utf8.hpp>

#include "Text/Tagweave/Internal.hpp"

namespace foundry::text_tagweave_renderer_utf8 {

namespace detail {
[[nodiscard]] platform::Builder render(const text_tagweave_internal::detail::NodeRef& root);
}

// The builder of the tree's markup; nothing is written until it is run.
template <class A>
[[nodiscard]] platform::Builder renderMarkupBuilder(const text_tagweave_internal::MarkupM<A>& t) {
  return detail::render(text_tagweave_internal::detail::Access::node(t));
}
// The tree's markup as a lazy byte string, produced as it is consumed.
template <class A>
[[nodiscard]] platform::LazyByteString renderMarkup(const text_tagweave_internal::MarkupM<A>& t) {
  return platform::toLazyByteString(renderMarkupBuilder(t));
}
// Writes the whole markup through `io`, in order, as strict byte strings, and returns after the
// last call. A failure of `io` ends the rendering and reaches the caller; what was handed over
// before it stays delivered.
template <class A>
void renderMarkupToByteStringIO(const std::function<void(const platform::ByteString&)>& io,
                                const text_tagweave_internal::MarkupM<A>& t) {
  platform::toByteStringIO(io, renderMarkupBuilder(t));
}

// Second names of the three above.
template <class A>
[[nodiscard]] platform::Builder renderHtmlBuilder(const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkupBuilder(t);
}
template <class A>
[[nodiscard]] platform::LazyByteString renderHtml(const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkup(t);
}
template <class A>
void renderHtmlToByteStringIO(const std::function<void(const platform::ByteString&)>& io,
                              const text_tagweave_internal::MarkupM<A>& t) {
  renderMarkupToByteStringIO(io, t);
}

}  // namespace foundry::text_tagweave_renderer_utf8
