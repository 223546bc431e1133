// The delimiter engine: the worked tables, the chunk-level steps, the ready-made splitters, their
// edge cases.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Data/List/Split.hpp"
#include "Data/List/Split/Internals.hpp"
#include "split_helpers.hpp"

namespace foundry::split_test {

namespace dls = data_list_split_internals;
using dls::Chunk;
using dls::Splitter;
using split_helpers::chunks;
using split_helpers::fields;
using split_helpers::Fields;
using split_helpers::with;

// One input, "axbxxcx", goes through seven policy rows. Its two adjacent delimiters show what
// happens to the blank between them, and its closing delimiter what happens to the blank at the
// end.
TEST(Split, WorkedPolicies) {
  using namespace dls;
  struct Case {
    DelimPolicy dp;
    CondensePolicy cp;
    EndPolicy ib, fb;
    Fields want;
  };
  // The Drop rows differ only in blanks: keeping all gives "a", "b", "", "c", ""; DropBlankFields
  // loses the inner one but not the one after the last x, which the end policy decides. With
  // KeepLeft the blank between the adjacent delimiters is absorbed by the first of them, so "x"
  // stands where "" would; with KeepRight the second one absorbs it.
  const Case cases[] = {
      {Keep, KeepBlankFields, KeepBlank, KeepBlank, {"a", "x", "b", "x", "", "x", "c", "x", ""}},
      {Drop, KeepBlankFields, KeepBlank, KeepBlank, {"a", "b", "", "c", ""}},
      {Drop, DropBlankFields, KeepBlank, KeepBlank, {"a", "b", "c", ""}},
      {Drop, Condense, DropBlank, DropBlank, {"a", "b", "c"}},
      {Keep, Condense, KeepBlank, KeepBlank, {"a", "x", "b", "xx", "c", "x", ""}},
      {KeepLeft, KeepBlankFields, KeepBlank, KeepBlank, {"a", "xb", "x", "xc", "x"}},
      {KeepRight, KeepBlankFields, KeepBlank, KeepBlank, {"ax", "bx", "x", "cx", ""}},
  };
  for (const Case& c : cases) {
    Splitter<char> s = with(oneOf("x"), c.dp, c.cp, c.ib, c.fb);
    EXPECT_EQ(fields(split(s, std::string_view("axbxxcx"))), c.want)
        << platform::utf8(platform::show(c.dp));
  }
}

// Checks the steps one at a time, so that a wrong field can be traced to the step that made it. In
// the expected pairs true marks a delimiter chunk and false a text chunk.
TEST(Split, RawCutAndSteps) {
  using namespace dls;
  auto raw = chunks(splitInternal(oneOf("x").delimiter, std::string_view("axbxxcx")));
  // The raw cut holds no blank texts: the adjacent delimiters follow each other directly and
  // nothing comes after the last one. Blanks appear only when insertBlanks runs.
  std::vector<std::pair<bool, std::string>> want = {
      {false, "a"}, {true, "x"}, {false, "b"}, {true, "x"}, {true, "x"}, {false, "c"}, {true, "x"}};
  EXPECT_EQ(raw, want);
  // A delimiter with no tests separates every element.
  auto none = chunks(splitInternal(onSublist("").delimiter, std::string_view("abc")));
  // The empty match comes before each element and not again after the last, so three elements give
  // six chunks.
  want = {{true, ""}, {false, "a"}, {true, ""}, {false, "b"}, {true, ""}, {false, "c"}};
  EXPECT_EQ(none, want);
  // Occurrences do not overlap.
  want = {{true, "xx"}, {false, "x"}};
  // The search goes on behind the two matched elements, so the third x has no partner and stays
  // text.
  EXPECT_EQ(chunks(splitInternal(onSublist("xx").delimiter, std::string_view("xxx"))), want);

  // Input for the steps below: it starts with two adjacent delimiters and ends with one, so both
  // ends and the adjacent case are met at once.
  std::vector<Chunk<char>> in = {Delim(std::vector<char>{'x'}), Delim(std::vector<char>{'y'}),
                                 Text(std::vector<char>{'a'}), Delim(std::vector<char>{'x'})};
  // Only neighbours are joined: x and y become "xy", while the last x stays apart because "a" lies
  // between.
  want = {{true, "xy"}, {false, "a"}, {true, "x"}};
  EXPECT_EQ(chunks(doCondense(Condense, in)), want);
  // A blank text goes before a leading delimiter, between adjacent ones and after a closing one.
  want = {{false, ""},  {true, "x"}, {false, ""}, {true, "y"},
          {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanks(KeepBlankFields, in)), want);
  // DropBlankFields leaves out just the blank between x and y. Those at the ends are still
  // inserted, as dropInitial and dropFinal decide on them separately.
  want = {{false, ""}, {true, "x"}, {true, "y"}, {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanks(DropBlankFields, in)), want);
  // No chunks at all become one blank text, which is why splitting an empty input can give one
  // empty field.
  want = {{false, ""}};
  EXPECT_EQ(chunks(insertBlanks(KeepBlankFields, std::vector<Chunk<char>>{})), want);
  // The inner step alone puts no blank in front.
  want = {{true, "x"}, {false, ""}, {true, "y"}, {false, "a"}, {true, "x"}, {false, ""}};
  // Given delimiters that were not joined first, Condense still puts a blank between them;
  // doCondense is what removes such neighbours.
  EXPECT_EQ(chunks(insertBlanksPrime(Condense, in)), want);
  want = {{true, "x"}, {true, "y"}, {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanksPrime(DropBlankFields, in)), want);
  // A delimiter joins the text right after it: y goes into "ya", while the first x is followed by
  // a delimiter and the last by nothing, so both stay delimiters.
  want = {{true, "x"}, {false, "ya"}, {true, "x"}};
  EXPECT_EQ(chunks(mergeLeft(in)), want);
  // The mirror case: "a" takes the x after it, and x and y, with no text before them, stay as they
  // are.
  want = {{true, "x"}, {true, "y"}, {false, "ax"}};
  EXPECT_EQ(chunks(mergeRight(in)), want);
  want = {{false, "a"}};
  EXPECT_EQ(chunks(doDrop(Drop, in)), want);
  std::vector<Chunk<char>> blanks = {Text(std::vector<char>{}), Text(std::vector<char>{}),
                                     Text(std::vector<char>{})};
  // At most one blank goes from an end, even when the next chunk is blank too: three become two.
  EXPECT_EQ(chunks(dropInitial(DropBlank, blanks)).size(), 2u);
  EXPECT_EQ(chunks(dropFinal(DropBlank, blanks)).size(), 2u);
  EXPECT_EQ(chunks(dropFinal(KeepBlank, blanks)).size(), 3u);
  EXPECT_TRUE(isDelim(in[0]) && isText(in[2]) && fromElem(in[2]) == std::vector<char>{'a'});
}

TEST(Split, MatchAndBreak) {
  using namespace dls;
  Delimiter<char> xy = onSublist("xy").delimiter;
  // On a match, first holds the matched elements and second the input left after them.
  auto m = matchDelim(xy, std::string_view("xyz"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, (std::vector<char>{'x', 'y'}));
  EXPECT_EQ(std::string_view(m->second.begin(), m->second.end()), "z");
  // Input that runs out before every test has passed is no match, not a partial one.
  EXPECT_FALSE(matchDelim(xy, std::string_view("x")));
  // The result is the text before the delimiter and, if one was found, the match paired with the
  // remaining input.
  auto b = breakDelim(xy, std::string_view("abxyc"));
  EXPECT_EQ(b.first, (std::vector<char>{'a', 'b'}));
  ASSERT_TRUE(b.second);
  EXPECT_EQ(std::string_view(b.second->second.begin(), b.second->second.end()), "c");
  EXPECT_FALSE(breakDelim(xy, std::string_view("abx")).second);
  // No tests: a match at once, even on an empty input.
  auto e = breakDelim(onSublist("").delimiter, std::string_view(""));
  EXPECT_TRUE(e.first.empty() && e.second && e.second->first.empty());
}

TEST(Split, ReadyMade) {
  using namespace dls;
  auto isX = [](char c) { return c == 'x'; };
  EXPECT_EQ(fields(splitOn("xy", std::string_view("axybxy"))), (Fields{"a", "b", ""}));
  // Same input as splitOn above, but the blank after the closing delimiter is dropped.
  EXPECT_EQ(fields(endBy("xy", std::string_view("axybxy"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(splitWhen(isX, std::string_view("xa"))), (Fields{"", "a"}));
  // Only the final blank goes; the one between the adjacent delimiters stays.
  EXPECT_EQ(fields(linesBy(isX, std::string_view("axxbx"))), (Fields{"a", "", "b"}));
  EXPECT_EQ(fields(wordsBy(isX, std::string_view("xxaxxbx"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(oneOf("xy"), std::string_view("axbyc"))),
            (Fields{"a", "x", "b", "y", "c"}));
  EXPECT_EQ(fields(split(condense(oneOf("xy")), std::string_view("axyb"))),
            (Fields{"a", "xy", "b"}));
  EXPECT_EQ(fields(split(dropDelims(oneOf("xy")), std::string_view("axyb"))),
            (Fields{"a", "", "b"}));
  // The blank before the leading x is dropped, otherwise an empty field would come first.
  EXPECT_EQ(fields(split(startsWith("x"), std::string_view("xaxb"))), (Fields{"xa", "xb"}));
  EXPECT_EQ(fields(split(startsWith("x"), std::string_view("axb"))), (Fields{"a", "xb"}));
  EXPECT_EQ(fields(split(endsWith("x"), std::string_view("axbx"))), (Fields{"ax", "bx"}));
  EXPECT_EQ(fields(split(endsWith("x"), std::string_view("axb"))), (Fields{"ax", "b"}));
  EXPECT_EQ(fields(split(startsWithOneOf("xy"), std::string_view("xayb"))), (Fields{"xa", "yb"}));
  EXPECT_EQ(fields(split(endsWithOneOf("xy"), std::string_view("axby"))), (Fields{"ax", "by"}));
  EXPECT_EQ(fields(splitOneOf(",;", std::string_view("a,b;c"))), (Fields{"a", "b", "c"}));
  EXPECT_EQ(fields(endByOneOf(",;", std::string_view("a,b;"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(sepBy(",", std::string_view("a,b"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(unintercalate(",", std::string_view("a,b"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(sepByOneOf(",", std::string_view("a,b"))), (Fields{"a", "b"}));
  // Blanks go at both ends and between adjacent delimiters, leaving just the texts.
  EXPECT_EQ(fields(split(dropDelims(dropBlanks(oneOf("x"))), std::string_view("xxaxxbxx"))),
            (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(dropInnerBlanks(dropDelims(oneOf("x"))), std::string_view("axxb"))),
            (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(dropInitBlank(dropDelims(oneOf("x"))), std::string_view("xa"))),
            (Fields{"a"}));
  EXPECT_EQ(fields(split(dropFinalBlank(dropDelims(oneOf("x"))), std::string_view("ax"))),
            (Fields{"a"}));
  EXPECT_EQ(fields(split(keepDelimsL(oneOf("x")), std::string_view("axb"))), (Fields{"a", "xb"}));
  EXPECT_EQ(fields(split(keepDelimsR(oneOf("x")), std::string_view("axb"))), (Fields{"ax", "b"}));
  // The setter applied last wins.
  EXPECT_EQ(fields(split(keepDelimsR(dropDelims(oneOf("x"))), std::string_view("axb"))),
            (Fields{"ax", "b"}));
}

TEST(Split, EdgeCases) {
  using namespace dls;
  std::string_view empty;
  auto isX = [](char c) { return c == 'x'; };
  // These forms keep the single blank that an empty input produces, so there is one empty field.
  for (const Fields& f :
       {fields(splitOn(",", empty)), fields(splitOneOf(",", empty)), fields(splitWhen(isX, empty)),
        fields(split(oneOf("x"), empty)), fields(split(onSublist("x"), empty)),
        fields(split(whenElt<char>(isX), empty)), fields(split(defaultSplitter<char>(), empty))})
    EXPECT_EQ(f, (Fields{""}));
  // Dropping a blank at either end is enough to remove that single blank, so there are no fields
  // at all.
  for (const Fields& f :
       {fields(endBy(",", empty)), fields(endByOneOf(",", empty)), fields(linesBy(isX, empty)),
        fields(wordsBy(isX, empty)), fields(split(startsWith("x"), empty)),
        fields(split(startsWithOneOf("x"), empty)), fields(split(endsWith("x"), empty)),
        fields(split(endsWithOneOf("x"), empty))})
    EXPECT_TRUE(f.empty());
  // The empty match before "a" gets a blank in front, hence the leading empty field; the input
  // ends in text, so none follows "c".
  EXPECT_EQ(fields(splitOn("", std::string_view("abc"))), (Fields{"", "a", "b", "c"}));
  // Unlike an empty sublist, an empty set of elements matches nowhere, and the input stays whole.
  EXPECT_EQ(fields(split(oneOf(""), std::string_view("abc"))), (Fields{"abc"}));
  EXPECT_EQ(fields(splitOn("x", std::string_view("x"))), (Fields{"", ""}));
  EXPECT_EQ(fields(linesBy(isX, std::string_view("x"))), (Fields{""}));
  // The two delimiters condense into one, and the blanks on both sides of it are dropped.
  EXPECT_TRUE(fields(wordsBy(isX, std::string_view("xx"))).empty());
  EXPECT_EQ(fields(split(startsWith("x"), std::string_view("x"))), (Fields{"x"}));
  EXPECT_EQ(fields(split(endsWith("x"), std::string_view("x"))), (Fields{"x"}));
  // Of the two blanks after "a" only the last is dropped.
  EXPECT_EQ(fields(endBy("x", std::string_view("axx"))), (Fields{"a", ""}));
  EXPECT_EQ(fields(linesBy(isX, std::string_view("axx"))), (Fields{"a", ""}));
  EXPECT_EQ(fields(splitOn("xy", std::string_view("ax"))), (Fields{"ax"}));
  EXPECT_EQ(fields(splitOn("xx", std::string_view("xxx"))), (Fields{"", "x"}));
  EXPECT_EQ(fields(split(defaultSplitter<char>(), std::string_view("abc"))), (Fields{"abc"}));
  // KeepLeft: a delimiter at the end is a last field; under DropBlankFields the first of two
  // adjacent delimiters stands alone and the second joins the text.
  EXPECT_EQ(fields(split(keepDelimsL(oneOf("x")), std::string_view("ax"))), (Fields{"a", "x"}));
  EXPECT_EQ(fields(split(dropInnerBlanks(keepDelimsL(oneOf("x"))), std::string_view("axxb"))),
            (Fields{"a", "x", "xb"}));
  // The blank before the leading x absorbs it, giving "x" as a field of its own.
  EXPECT_EQ(fields(split(keepDelimsR(oneOf("x")), std::string_view("xa"))), (Fields{"x", "a"}));
  // Dropping inner blanks leaves the first and last fields empty, since the input begins and ends
  // with a delimiter.
  EXPECT_EQ(fields(split(dropDelims(dropInnerBlanks(oneOf("x"))), std::string_view("xaxxbx"))),
            (Fields{"", "a", "b", ""}));
}

}  // namespace foundry::split_test
