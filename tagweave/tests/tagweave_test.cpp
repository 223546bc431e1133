// ToMarkup and ToValue: every implementation, through what the renderers write and the payload
// each makes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <platform/core/nonempty.hpp>
#include <platform/numeric/integer.hpp>

#include "Text/Tagweave.hpp"
#include "markup_fixture.hpp"

namespace foundry::tagweave_test {

using namespace fixture;
namespace tw = text_tagweave;
using platform::LazyText;
using platform::NonEmpty;

namespace {

// The kind of a value's payload and, for the wrappers, of its content.
std::string kinds(const C& c) {
  // Wrappers and concatenations recurse, so the result shows the nesting: a concatenation of a
  // text and the empty payload reads "ACS(Text,ECS)".
  switch (c.kind()) {
    case C::Kind::String:
      return "String";
    case C::Kind::Text:
      return "Text";
    case C::Kind::PreEscaped:
      return "PreEscaped " + kinds(c.inner());
    case C::Kind::External:
      return "External " + kinds(c.inner());
    case C::Kind::AppendChoiceString:
      return "ACS(" + kinds(c.first()) + "," + kinds(c.second()) + ")";
    case C::Kind::EmptyChoiceString:
      return "ECS";
    // Static strings and byte strings end up here. A conversion that produced one would fail the
    // comparison, since no expected value contains "other".
    default:
      return "other";
  }
}

}  // namespace

TEST(ToMarkup, RendersEveryImplementation) {
  // Holds two trees with an expected output for each. In the first rows they are the plain and the
  // pre-escaped form of one value; the rows for integers and floats use the second place for
  // another type instead, such as Int beside int32.
  struct Case {
    const char* what;
    M plain, pre;
    std::string out, preOut;
  };
  const String s = U"<\u00e9>";
  // Strings, texts, lazy texts and builders lose their escaping in the pre-escaped form. Trees and
  // lists do not change, since their payloads already carry their own choice. The Word row uses
  // the largest 64-bit value, which would print as -1 if it were treated as signed.
  const Case cases[] = {
      {"tree", tw::toMarkup(parent(U"p", M(U"<"))), tw::preEscapedToMarkup(parent(U"p", M(U"<"))),
       "<p>&lt;</p>", "<p>&lt;</p>"},
      {"list", tw::toMarkup(std::vector<M>{M(U"a"), M(U"<")}),
       tw::preEscapedToMarkup(std::vector<M>{M(U"a"), M(U"<")}), "a&lt;", "a&lt;"},
      {"empty list", tw::toMarkup(std::vector<M>{}), tw::preEscapedToMarkup(std::vector<M>{}), "",
       ""},
      {"string", tw::toMarkup(s), tw::preEscapedToMarkup(s), "&lt;\u00e9&gt;", "<\u00e9>"},
      {"non-empty string", tw::toMarkup(NonEmpty<platform::Char>(U'<', {U'b'})),
       tw::preEscapedToMarkup(NonEmpty<platform::Char>(U'<', {U'b'})), "&lt;b", "<b"},
      {"text", tw::toMarkup(txt(s)), tw::preEscapedToMarkup(txt(s)), "&lt;\u00e9&gt;", "<\u00e9>"},
      {"lazy text", tw::toMarkup(LazyText::fromChunks({txt(U"<"), txt(U">")})),
       tw::preEscapedToMarkup(LazyText::fromChunks({txt(U"<"), txt(U">")})), "&lt;&gt;", "<>"},
      {"text builder", tw::toMarkup(platform::TextBuilder::fromString(U"&")),
       tw::preEscapedToMarkup(platform::TextBuilder::fromString(U"&")), "&amp;", "&"},
      // The default pre-escaped form escapes too.
      {"character", tw::toMarkup(U'<'), tw::preEscapedToMarkup(U'<'), "&lt;", "&lt;"},
      {"bool", tw::toMarkup(true), tw::preEscapedToMarkup(false), "True", "False"},
      {"Int", tw::toMarkup(platform::Int{-5}), tw::toMarkup(std::int32_t{-7}), "-5", "-7"},
      {"Word", tw::toMarkup(platform::Word{18446744073709551615u}), tw::toMarkup(std::uint32_t{7}),
       "18446744073709551615", "7"},
      {"Integer", tw::toMarkup(platform::Integer::fromString("-123456789012345678901234567890")),
       tw::toMarkup(platform::Natural(platform::Integer::fromString("98765432109876543210"))),
       "-123456789012345678901234567890", "98765432109876543210"},
      {"floats", tw::toMarkup(1.5), tw::toMarkup(0.25f), "1.5", "0.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8(c.plain), c.out);
    EXPECT_EQ(utf8(c.pre), c.preOut);
  }
  // A tree is returned as that very tree.
  M t = ti::attach(leaf(U"br"), attr(U"a", U"1"));
  // Comparing the nodes shows that no wrapper or rebuilt copy is added, which equal output alone
  // could not prove.
  EXPECT_EQ(ti::detail::Access::node(tw::toMarkup(t)), ti::detail::Access::node(t));
  // Doubles use the platform's display form, one form for both interfaces.
  EXPECT_EQ(utf8(tw::toMarkup(-0.0)), u8(platform::show(-0.0)));
  // No literal is given: the check is that the element and the attribute conversion print a very
  // large double, 1e301, in the same way.
  EXPECT_EQ(str(tw::toMarkup(1e300 * 10)), u8(tw::toValue(1e300 * 10).unAttributeValue().string()));
}

TEST(ToValue, MakesEveryPayload) {
  // Compares the payload's shape instead of rendered output, because a String and a Text with the
  // same characters render alike.
  struct Case {
    const char* what;
    ti::AttributeValue plain, pre;
    std::string kinds, preKinds;
  };
  // Both characters need escaping, though only the wrappers are compared here.
  const String s = U"<&";
  // For lazy text and builders the pre-escaped wrapper sits on each chunk, not around the
  // concatenation, because it reaches only one level: around the whole, the chunks would still be
  // escaped. The empty payload in "ACS(PreEscaped Text,ECS)" marks the end of the chunk list.
  const Case cases[] = {
      {"string", tw::toValue(s), tw::preEscapedToValue(s), "String", "PreEscaped String"},
      // Unlike ToMarkup, a non-empty string's pre-escaped value is escaped like the plain one.
      {"non-empty string", tw::toValue(NonEmpty<platform::Char>(U'<')),
       tw::preEscapedToValue(NonEmpty<platform::Char>(U'<')), "String", "String"},
      {"text", tw::toValue(txt(s)), tw::preEscapedToValue(txt(s)), "Text", "PreEscaped Text"},
      {"lazy text", tw::toValue(LazyText::pack(s)), tw::preEscapedToValue(LazyText::pack(s)),
       "ACS(Text,ECS)", "ACS(PreEscaped Text,ECS)"},
      {"text builder", tw::toValue(platform::TextBuilder::fromString(s)),
       tw::preEscapedToValue(platform::TextBuilder::fromString(s)), "ACS(Text,ECS)",
       "ACS(PreEscaped Text,ECS)"},
      {"character", tw::toValue(U'&'), tw::preEscapedToValue(U'&'), "String", "String"},
      {"numbers", tw::toValue(platform::Int{-5}), tw::preEscapedToValue(2.5), "String", "String"},
      {"bool", tw::toValue(false), tw::preEscapedToValue(true), "String", "String"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unwrapping the attribute value gives the payload itself, so an extra or missing wrapper
    // shows up in the name.
    EXPECT_EQ(kinds(c.plain.unAttributeValue()), c.kinds);
    EXPECT_EQ(kinds(c.pre.unAttributeValue()), c.preKinds);
  }
  // Carries one converted value through attach and a renderer, to show that it works as an
  // attribute and not only as a payload.
  EXPECT_EQ(str(ti::attach(leaf(U"br"), attr(U"n", tw::toValue(platform::Int{-5})))),
            "<br n=\"-5\" />");
  // An attribute value is returned unchanged, wrappers and all.
  ti::AttributeValue ext(C::External(C(U"</")));
  // The string inside would be dropped when rendered, so the test looks at the payload. Both
  // conversions must leave the External wrapper outermost; a PreEscaped around it would change the
  // name.
  EXPECT_EQ(kinds(tw::toValue(ext).unAttributeValue()), "External String");
  EXPECT_EQ(kinds(tw::preEscapedToValue(ext).unAttributeValue()), "External String");
}

// Naturals have no ToValue, lists of trees neither, and attribute values no ToMarkup.
static_assert(!tw::IsToValue<platform::Natural>);
// These checks run at compile time, so adding such an implementation stops the build here instead
// of failing a test.
static_assert(!tw::IsToValue<std::vector<M>>);
// Attribute values and trees stay separate types in this direction: a value belongs in an
// attribute and cannot be converted into element content.
static_assert(!tw::IsToMarkup<ti::AttributeValue>);

}  // namespace foundry::tagweave_test
