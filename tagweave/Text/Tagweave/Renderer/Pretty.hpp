// Text.Tagweave.Renderer.Pretty
//
// Renders a markup tree as an indented character string for reading: every element, text node
// and comment on a line of its own, indented by four spaces per level of element nesting, every
// line ending in a line feed. Otherwise the characters are those of the String renderer.
//
//   namespace ti = foundry::text_tagweave_internal;
//   namespace platform = foundry::platform;
//   namespace pretty = foundry::text_tagweave_renderer_pretty;
//   using M = ti::MarkupM<platform::Unit>;
//   M div = M::Parent(ti::StaticString(U"div"), ti::StaticString(U"<div"),
//                     ti::StaticString(U"</div>"), ti::string(U"x"));
//   pretty::renderMarkup(div);                          // U"<div>\n    x\n</div>\n"
//
// The renderer keeps no state; any number of renderings may run at once.
#pragma once

#include <platform/core/base.hpp>

#include "Text/Tagweave/Internal.hpp"

namespace foundry::text_tagweave_renderer_pretty {

namespace detail {
[[nodiscard]] platform::String render(const text_tagweave_internal::detail::NodeRef& root);
}

// The tree's indented markup. Stack depth is constant however long or deep the tree is.
template <class A>
[[nodiscard]] platform::String renderMarkup(const text_tagweave_internal::MarkupM<A>& t) {
  return detail::render(text_tagweave_internal::detail::Access::node(t));
}
// The same as `renderMarkup`.
template <class A>
[[nodiscard]] platform::String renderHtml(const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkup(t);
}

}  // namespace foundry::text_tagweave_renderer_pretty
