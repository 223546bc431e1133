/*
 * Runs the shared walk with the Pretty target over a tree's root and returns the string it fills.
 */
#include "Text/Tagweave/Renderer/Pretty.hpp"

#include "Text/Tagweave/Renderer/detail/walk.hpp"

namespace foundry::text_tagweave_renderer_pretty {

namespace ti = text_tagweave_internal::detail;

platform::String detail::render(const ti::NodeRef& root) {
  platform::String out;
  ti::Walk<ti::Target::Pretty>(root).runInto(out);
  return out;
}

}  // namespace foundry::text_tagweave_renderer_pretty
