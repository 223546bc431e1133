/*
 * Wraps a UTF-8 walk as a byte builder; the decoder is null because this target writes byte
 * strings undecoded.
 */
#include "Text/Tagweave/Renderer/Utf8.hpp"

#include "Text/Tagweave/Renderer/detail/walk.hpp"

namespace foundry::text_tagweave_renderer_utf8 {

namespace ti = text_tagweave_internal::detail;

platform::Builder detail::render(const ti::NodeRef& root) {
  return ti::walkBuilder<ti::Target::Utf8>(root, nullptr);
}

}  // namespace foundry::text_tagweave_renderer_utf8
