/*
 * Defines the non-template members of the conversion interfaces, each a thin step from one source
 * type to a building operation of the internal namespace. The plain and the pre-escaped members
 * differ only in which operation they call, so the choice between escaped and verbatim text is
 * made here and carried in the node built. Nothing is rendered, and no state is kept between
 * calls.
 */
#include "Text/Tagweave.hpp"

namespace foundry::text_tagweave {

using platform::Unit;

namespace ti = text_tagweave_internal;

namespace {

// Copies the characters into an ordinary string, since the string operations take a
// platform::String; the result has at least one character.
platform::String whole(const platform::NonEmpty<platform::Char>& s) {
  return platform::String(s.begin(), s.end());
}

}  // namespace

// For trees a and b the result is Append(a, Append(b, Empty)); an empty list gives Empty.
MarkupM<Unit> ToMarkup<std::vector<MarkupM<Unit>>>::toMarkup(const std::vector<MarkupM<Unit>>& ts) {
  return platform::Monoid<MarkupM<Unit>>::mconcat(ts);
}

MarkupM<Unit> ToMarkup<platform::String>::toMarkup(const platform::String& s) {
  return ti::string(s);
}
MarkupM<Unit> ToMarkup<platform::String>::preEscapedToMarkup(const platform::String& s) {
  return ti::preEscapedString(s);
}

MarkupM<Unit> ToMarkup<platform::NonEmpty<platform::Char>>::toMarkup(
    const platform::NonEmpty<platform::Char>& s) {
  return ti::string(whole(s));
}
MarkupM<Unit> ToMarkup<platform::NonEmpty<platform::Char>>::preEscapedToMarkup(
    const platform::NonEmpty<platform::Char>& s) {
  return ti::preEscapedString(whole(s));
}

MarkupM<Unit> ToMarkup<platform::Text>::toMarkup(const platform::Text& t) { return ti::text(t); }
MarkupM<Unit> ToMarkup<platform::Text>::preEscapedToMarkup(const platform::Text& t) {
  return ti::preEscapedText(t);
}

MarkupM<Unit> ToMarkup<platform::LazyText>::toMarkup(const platform::LazyText& t) {
  return ti::lazyText(t);
}
MarkupM<Unit> ToMarkup<platform::LazyText>::preEscapedToMarkup(const platform::LazyText& t) {
  return ti::preEscapedLazyText(t);
}

MarkupM<Unit> ToMarkup<platform::TextBuilder>::toMarkup(const platform::TextBuilder& b) {
  return ti::textBuilder(b);
}
MarkupM<Unit> ToMarkup<platform::TextBuilder>::preEscapedToMarkup(const platform::TextBuilder& b) {
  return ti::preEscapedTextBuilder(b);
}

// The arguments of String are a count and a character. With no pre-escaped member here, the
// generic preEscapedToMarkup falls back to this one, so '<' is escaped through either call.
MarkupM<Unit> ToMarkup<platform::Char>::toMarkup(platform::Char c) {
  return ti::string(platform::String(1, c));
}

// Natural is not among the Displayed types, so it needs this specialisation of its own; 42 becomes
// the String "42".
MarkupM<Unit> ToMarkup<platform::Natural>::toMarkup(const platform::Natural& x) {
  return MarkupM<Unit>::Content(ChoiceString::String(platform::show(x)));
}

AttributeValue ToValue<platform::String>::toValue(const platform::String& s) {
  return ti::stringValue(s);
}
AttributeValue ToValue<platform::String>::preEscapedToValue(const platform::String& s) {
  return ti::preEscapedStringValue(s);
}

AttributeValue ToValue<platform::NonEmpty<platform::Char>>::toValue(
    const platform::NonEmpty<platform::Char>& s) {
  return ti::stringValue(whole(s));
}

AttributeValue ToValue<platform::Text>::toValue(const platform::Text& t) {
  return ti::textValue(t);
}
AttributeValue ToValue<platform::Text>::preEscapedToValue(const platform::Text& t) {
  return ti::preEscapedTextValue(t);
}

AttributeValue ToValue<platform::LazyText>::toValue(const platform::LazyText& t) {
  return ti::lazyTextValue(t);
}
AttributeValue ToValue<platform::LazyText>::preEscapedToValue(const platform::LazyText& t) {
  return ti::preEscapedLazyTextValue(t);
}

AttributeValue ToValue<platform::TextBuilder>::toValue(const platform::TextBuilder& b) {
  return ti::textBuilderValue(b);
}
AttributeValue ToValue<platform::TextBuilder>::preEscapedToValue(const platform::TextBuilder& b) {
  return ti::preEscapedTextBuilderValue(b);
}

// As for content, there is no pre-escaped member, so preEscapedToValue on a character also comes
// here and yields a plain String.
AttributeValue ToValue<platform::Char>::toValue(platform::Char c) {
  return ti::stringValue(platform::String(1, c));
}

}  // namespace foundry::text_tagweave
