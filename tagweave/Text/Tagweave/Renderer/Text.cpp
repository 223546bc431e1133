/*
 * Wraps Text-target walks as text builders, each carrying a shared decoder for the byte strings it
 * meets.
 */
#include "Text/Tagweave/Renderer/Text.hpp"

#include "Text/Tagweave/Renderer/detail/walk.hpp"

namespace foundry::text_tagweave_renderer_text {

namespace ti = text_tagweave_internal::detail;

platform::TextBuilder detail::render(std::shared_ptr<const Decoder> d, const ti::NodeRef& root) {
  // Skips validation, which holds because the walk replaces surrogates and takes byte strings only
  // as decoded text.
  return platform::TextBuilder::unsafeFromBuilder(
      ti::walkBuilder<ti::Target::Text>(root, std::move(d)));
}

const std::shared_ptr<const Decoder>& detail::strictUtf8() {
  // Made once, on first use, and never deleted, so the returned reference stays valid even during
  // static destruction.
  static const auto* d = new std::shared_ptr<const Decoder>(std::make_shared<const Decoder>(
      [](const platform::ByteString& b) { return platform::decodeUtf8(b); }));
  return *d;
}

platform::TextBuilder escapeMarkupEntities(platform::Char c, const platform::TextBuilder& rest) {
  // Surrogates have no UTF-8 form, so U+D800 becomes U+FFFD before it is encoded.
  return platform::append(
      platform::TextBuilder::unsafeFromBuilder(platform::fromHtmlEscapedChar(ti::walk::scalar(c))),
      rest);
}

platform::TextBuilder fromChoiceString(const Decoder& d,
                                       const text_tagweave_internal::ChoiceString& c) {
  // The decoder is copied because the builder may run after the caller's `d` is gone.
  return platform::TextBuilder::unsafeFromBuilder(
      ti::walkBuilder<ti::Target::Text>(ti::Access::node(c), std::make_shared<const Decoder>(d)));
}

}  // namespace foundry::text_tagweave_renderer_text
