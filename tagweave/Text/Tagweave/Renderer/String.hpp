// Text.Tagweave.Renderer.String
//
// Renders a markup tree as a character string of compact markup. Attributes are written into the
// opening tag of the elements they stand above; `String` and `Text` payloads are escaped (the
// five characters < > & " ' as "&lt;" "&gt;" "&amp;" "&quot;" "&#39;"); byte strings are written
// a byte at a time as the characters of those codes; script content (`External`) is written as
// it is, or dropped whole where it would close its element early ("</").
//
//   namespace ti = foundry::text_tagweave_internal;
//   namespace sr = foundry::text_tagweave_renderer_string;
//   sr::renderMarkup(ti::string(U"a<b"));                          // U"a&lt;b"
//   sr::escapeMarkupEntities(U"\"x'", U"!");                       // U"&quot;x&#39;!"
//   sr::fromChoiceString(ti::ChoiceString::External(ti::ChoiceString(U"</")));   // U""
//
// The renderer keeps no state; any number of renderings may run at once.
#pragma once

#include <platform/core/base.hpp>

#include "Text/Tagweave/Internal.hpp"

namespace foundry::text_tagweave_renderer_string {

namespace detail {
[[nodiscard]] platform::String render(const text_tagweave_internal::detail::NodeRef& root);
}

// The tree's markup. Stack depth is constant however long or deep the tree is.
template <class A>
[[nodiscard]] platform::String renderMarkup(const text_tagweave_internal::MarkupM<A>& t) {
  return detail::render(text_tagweave_internal::detail::Access::node(t));
}
// The same as `renderMarkup`.
template <class A>
[[nodiscard]] platform::String renderHtml(const text_tagweave_internal::MarkupM<A>& t) {
  return renderMarkup(t);
}

// The payload's output followed by `rest`.
[[nodiscard]] platform::String fromChoiceString(const text_tagweave_internal::ChoiceString& c,
                                                const platform::String& rest = {});
// s with the five markup-special characters replaced by their entities, followed by `rest`.
[[nodiscard]] platform::String escapeMarkupEntities(const platform::String& s,
                                                    const platform::String& rest = {});

}  // namespace foundry::text_tagweave_renderer_string
