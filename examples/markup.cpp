// A small page built as a markup tree: elements with attributes, text that needs escaping and a
// script body; rendered to UTF-8 bytes and as indented text.
#include <cstdio>
#include <string>

#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/text/text.hpp>

#include "Text/Tagweave.hpp"
#include "Text/Tagweave/Internal.hpp"
#include "Text/Tagweave/Renderer/Pretty.hpp"
#include "Text/Tagweave/Renderer/Utf8.hpp"

namespace foundry {
namespace ti = text_tagweave_internal;
namespace tw = text_tagweave;
using Markup = ti::MarkupM<platform::Unit>;

namespace {

// Elements with fixed names, as an element library would define them.
Markup element(std::u32string_view name, Markup content) {
  platform::String n(name);
  return Markup::Parent(ti::StaticString(n), ti::StaticString(U"<" + n),
                        ti::StaticString(U"</" + n + U">"), std::move(content));
}
ti::Attribute attr(std::u32string_view name, ti::AttributeValue value) {
  platform::String n(name);
  return ti::attribute(ti::Tag(n), ti::Tag(U" " + n + U"=\""), std::move(value));
}
Markup seq(std::initializer_list<Markup> items) { return platform::Monoid<Markup>::mconcat(items); }

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  Markup page = element(
      U"html",
      seq({element(U"head", element(U"title", ti::text(platform::Text::pack(U"Caf\u00e9 & Co")))),
           element(U"body",
                   seq({ti::attach(element(U"h1", ti::string(U"Prices <today>")),
                                   attr(U"class", ti::stringValue(U"title \"main\""))),
                        ti::attach(element(U"p", tw::toMarkup(platform::Int{42})),
                                   ti::dataAttribute(ti::Tag(U"count"), tw::toValue(true))),
                        ti::stringComment(U"generated"),
                        element(U"script", ti::external(ti::string(U"if (a < b) go();")))}))}));

  std::string bytes = text_tagweave_renderer_utf8::renderMarkup(page).toStrict().toString();
  std::printf("%s\n\n", bytes.c_str());
  std::printf("%s", platform::utf8(text_tagweave_renderer_pretty::renderMarkup(page)).c_str());
  return 0;
}
