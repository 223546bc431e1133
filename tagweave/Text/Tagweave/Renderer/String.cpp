/*
 * Runs the compact character walk over a whole tree or a single payload; plain strings are escaped
 * without a walk.
 */
#include "Text/Tagweave/Renderer/String.hpp"

#include "Text/Tagweave/Renderer/detail/walk.hpp"

namespace foundry::text_tagweave_renderer_string {

namespace ti = text_tagweave_internal::detail;

platform::String detail::render(const ti::NodeRef& root) {
  platform::String out;
  ti::Walk<ti::Target::String>(root).runInto(out);
  return out;
}

platform::String fromChoiceString(const text_tagweave_internal::ChoiceString& c,
                                  const platform::String& rest) {
  platform::String out;
  ti::Walk<ti::Target::String>(ti::Access::node(c)).runInto(out);
  // Added once the walk has ended, so `rest` is not escaped, and a "/" at its start does not drop
  // a held-back payload ending in "<".
  out += rest;
  return out;
}

platform::String escapeMarkupEntities(const platform::String& s, const platform::String& rest) {
  platform::String out;
  // A lower bound only: an escaped character grows to between four and six.
  out.reserve(s.size() + rest.size());
  for (platform::Char c : s) ti::walk::escapeChar(c, out);
  out += rest;
  return out;
}

}  // namespace foundry::text_tagweave_renderer_string
