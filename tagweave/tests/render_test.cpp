// The four renderers: the shared rules as one table checked in the String, Text and UTF-8
// renderers, where they differ (byte strings, surrogates, decoders), the indented renderer,
// chunked output, output actions, and script bodies split over several payloads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <platform/core/monoid.hpp>
#include <platform/text/builder.hpp>
#include <platform/text/lazytext.hpp>

#include "expect_throw.hpp"
#include "markup_fixture.hpp"

namespace foundry::render_test {

using namespace fixture;
using platform::LazyByteString;
using platform::LazyText;
namespace tr = text_tagweave_renderer_text;
namespace ur = text_tagweave_renderer_utf8;
namespace sr = text_tagweave_renderer_string;
namespace pr = text_tagweave_renderer_pretty;

namespace {

// The one-letter helpers call the payload constructors directly, so a case fixes the exact payload
// shape a renderer meets instead of the shape a building operation would choose.
M content(C c) { return M::Content(std::move(c)); }
C S(std::u32string_view s) { return C::String(String(s)); }
C T(std::u32string_view s) { return C::Text(txt(s)); }
C B(std::string_view s) { return C::ByteString(bytes(s)); }
C Pre(C c) { return C::PreEscaped(std::move(c)); }
C Ext(C c) { return C::External(std::move(c)); }
// Joins two payloads inside one content node, while the helper below joins two trees. Script and
// pre-escaped wrappers see the difference, so the cases use both.
C Cat(C a, C b) { return C::AppendChoiceString(std::move(a), std::move(b)); }
M cat(M a, M b) { return M::Append(a, b); }

// The expected output is UTF-8. The same struct serves the compact renderers and the indented one.
struct Case {
  const char* what;
  M tree;
  std::string out;
};

// Trees without byte strings that are not ASCII and without surrogates: every compact renderer
// writes the same characters.
std::vector<Case> sharedCases() {
  // Several cases attach attributes to this one leaf; each attach returns a new tree, so the cases
  // do not affect each other.
  M br = leaf(U"br");
  // A wrapper acts on the payload directly under it. Pre-escaping a concatenation leaves its parts
  // escaped, and a script wrapper around the string "</" followed by an empty payload yields
  // "&lt;/" instead of dropping it. Directly around a string, text or byte string, the script
  // wrapper writes it verbatim, or nothing at all if it holds "</". In an attribute only the value
  // goes, leaving a="".
  return {
      {"empty", M(), ""},
      {"two empties", cat(M(), M()), ""},
      {"the five entities", content(S(U"<>&\"'")), "&lt;&gt;&amp;&quot;&#39;"},
      {"text escaped", content(T(U"a<b&c>d\"'")), "a&lt;b&amp;c&gt;d&quot;&#39;"},
      {"non-ASCII unchanged", content(Cat(S(U"\u00e9\u20ac\U0001F600"), T(U"\u00e9\t"))),
       "\u00e9\u20ac\U0001F600\u00e9\t"},
      {"pre-escaped string", content(Pre(S(U"<b>"))), "<b>"},
      {"pre-escaped text", content(Pre(T(U"<b>"))), "<b>"},
      {"pre-escaped reaches one level", content(Pre(Cat(S(U"<"), T(U">")))), "&lt;&gt;"},
      {"pre-escaped static and bytes",
       content(Pre(Cat(C::Static(ti::StaticString(U"<s>")), B("<b>")))), "<s><b>"},
      {"script verbatim", content(Ext(S(U"if (a<b) x();"))), "if (a<b) x();"},
      {"script string closing", content(Ext(S(U"x</script>y"))), ""},
      {"script text closing", content(Ext(T(U"x</script>y"))), ""},
      {"script bytes closing", content(Ext(B("x</script>y"))), ""},
      {"script closing at the end", content(Ext(T(U"ab</"))), ""},
      {"script bytes kept", content(Ext(B("x<y"))), "x<y"},
      {"script text with a gap", content(Ext(T(U"a < /b"))), "a < /b"},
      {"script around a concatenation escapes", content(Ext(Cat(S(U"</"), C()))), "&lt;/"},
      {"script around pre-escaped stays verbatim", content(Ext(Pre(S(U"</x>")))), "</x>"},
      {"script around byte halves stays verbatim", content(Ext(Cat(B("<"), B("/x")))), "</x"},
      {"static verbatim", content(C::Static(ti::StaticString(U"<x>"))), "<x>"},
      {"empty payloads", content(Cat(S(U""), Cat(T(U""), Cat(C(), Ext(C()))))), ""},
      {"two attributes, inner first",
       ti::attach(ti::attach(br, attr(U"a", U"1")), attr(U"b", U"2")), "<br a=\"1\" b=\"2\" />"},
      {"attribute on the opening tag only",
       ti::attach(parent(U"p", parent(U"i", M(U"x"))), attr(U"a", U"1")),
       "<p a=\"1\"><i>x</i></p>"},
      {"attribute above an append reaches both", ti::attach(cat(br, br), attr(U"a", U"1")),
       "<br a=\"1\" /><br a=\"1\" />"},
      {"attribute above content vanishes", ti::attach(M(U"x"), attr(U"a", U"1")), "x"},
      {"attribute above a comment or empty vanishes",
       ti::attach(cat(ti::stringComment(U"c"), M()), attr(U"a", U"1")), "<!-- c -->"},
      {"attribute value escaped", ti::attach(br, attr(U"a", U"x\"<&'")),
       "<br a=\"x&quot;&lt;&amp;&#39;\" />"},
      {"attribute value dropped script",
       ti::attach(br, attr(U"a", ti::AttributeValue(Ext(S(U"</"))))), "<br a=\"\" />"},
      {"custom parent", ti::MarkupM<platform::Unit>::CustomParent(S(U"x&y"), M(U"c")),
       "<x&amp;y>c</x&amp;y>"},
      {"custom attribute",
       M::AddCustomAttribute(T(U"n"), T(U"v"), M::CustomParent(S(U"a&b"), content(T(U"z")))),
       "<a&amp;b n=\"v\">z</a&amp;b>"},
      {"custom leaf closed", M::CustomLeaf(T(U"x"), true), "<x />"},
      {"custom leaf open", M::CustomLeaf(T(U"x"), false), "<x>"},
      {"comment escapes a string", M::Comment(S(U"x<y")), "<!-- x&lt;y -->"},
      {"comment keeps hyphens", M::Comment(T(U"a--b")), "<!-- a--b -->"},
      {"data attribute", ti::attach(br, ti::dataAttribute(ti::Tag(U"k"), ti::AttributeValue(U"v"))),
       "<br data-k=\"v\" />"},
      {"custom attribute has no prefix",
       ti::attach(br, ti::customAttribute(ti::Tag(U"k"), ti::AttributeValue(U"v"))),
       "<br k=\"v\" />"},
      {"leaf with attribute, static key",
       ti::attach(leaf(U"img", U">"), ti::attribute(ti::Tag(U"src"), ti::Tag(U" src=\""),
                                                    ti::textValue(txt(U"a.png")))),
       "<img src=\"a.png\">"},
  };
}

}  // namespace

TEST(Renderers, SharedRulesInEveryCompactRenderer) {
  // Each renderer is checked against the literal instead of against the others, so a mistake
  // shared by all of them still fails.
  for (const Case& c : sharedCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(str(c.tree), c.out);
    EXPECT_EQ(text(c.tree), c.out);
    EXPECT_EQ(utf8(c.tree), c.out);
    // The second names give the same output.
    EXPECT_EQ(sr::renderHtml(c.tree), sr::renderMarkup(c.tree));
    EXPECT_EQ(tr::renderHtml(c.tree), tr::renderMarkup(c.tree));
    EXPECT_EQ(ur::renderHtml(c.tree), ur::renderMarkup(c.tree));
  }
}

// Kept on purpose: comments are written pre-escaped by the building operations, so "-->" in a
// comment's text ends the comment; the caller answers for comment text.
TEST(Renderers, CommentsFromBuildingOperationsAreNotEscaped) {
  // The text goes in as a pre-escaped payload. M::Comment over a plain string does escape, as the
  // shared case giving "<!-- x&lt;y -->" shows.
  M t = ti::stringComment(U"<b> --> x");
  EXPECT_EQ(str(t), "<!-- <b> --> x -->");
  EXPECT_EQ(text(t), str(t));
  EXPECT_EQ(utf8(t), str(t));
}

// Kept on purpose: names are not validated; a fixed name is written as given and a run-time name
// is escaped like any payload, spaces and all.
TEST(Renderers, NamesAreNotValidated) {
  // The second argument of leaf is the ending of the tag, and false asks the custom leaf for ">"
  // instead of " />". The quote stays raw in the fixed name and becomes "&quot;" in the run-time
  // one.
  M t = cat(leaf(U"a b\"", U">"), M::CustomLeaf(S(U"x y\""), false));
  EXPECT_EQ(str(t), "<a b\"><x y&quot;>");
  EXPECT_EQ(utf8(t), str(t));
}

TEST(Renderers, ByteStringsAndSurrogatesDiffer) {
  // Each renderer has its own expected bytes. The String result is encoded as UTF-8 for the
  // comparison, which is why the single byte C3, written as U+00C3, shows up as the two bytes C3
  // 83.
  struct Diff {
    const char* what;
    M tree;
    std::string string, text, utf8;
  };
  // For the surrogates, the Text renderer writes U+FFFD, which is EF BF BD, while the other two
  // keep the code point and give the three-byte form, ED A0 80 for U+D800. The "<" that ends the
  // script bytes survives because no slash follows it.
  const Diff cases[] = {
      // Kept on purpose: the String renderer writes each byte as the character of its code.
      {"UTF-8 bytes", content(B("\xc3\xa9")), "\xc3\x83\xc2\xa9", "\xc3\xa9", "\xc3\xa9"},
      {"bytes are not escaped", content(B("<b>")), "<b>", "<b>", "<b>"},
      {"script bytes", content(Ext(B("\xc3\xa9<"))), "\xc3\x83\xc2\xa9<", "\xc3\xa9<", "\xc3\xa9<"},
      {"surrogate", content(Cat(S(U"\xD800&"), Pre(S(U"\xDFFF")))), "\xed\xa0\x80&amp;\xed\xbf\xbf",
       "\xef\xbf\xbd&amp;\xef\xbf\xbd", "\xed\xa0\x80&amp;\xed\xbf\xbf"},
  };
  for (const Diff& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(str(c.tree), c.string);
    EXPECT_EQ(text(c.tree), c.text);
    EXPECT_EQ(utf8(c.tree), c.utf8);
  }
  // Bytes that are not UTF-8 pass through the UTF-8 renderer unchanged.
  EXPECT_EQ(utf8(content(B("\x3c\xff"))), "\x3c\xff");
  // Pre-escaped turns off entity escaping only; the characters are still encoded, U+00E9 as two
  // bytes and U+1F600 as four.
  EXPECT_EQ(utf8(M::Content(Pre(S(U"\u00e9\U0001F600")))), "\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(StringRenderer, PublicPayloadAndEscapeWriters) {
  // The second argument is the output that follows. It is joined on as it stands, so a caller
  // passes text that is already rendered.
  EXPECT_EQ(sr::escapeMarkupEntities(U"<a href='x'>&\"", U"!"),
            U"&lt;a href=&#39;x&#39;&gt;&amp;&quot;!");
  EXPECT_EQ(sr::escapeMarkupEntities(U"", U"rest"), U"rest");
  // Only the first "<" is escaped: the second is pre-escaped, and the final ">" is the tail, which
  // is not touched.
  EXPECT_EQ(sr::fromChoiceString(Cat(S(U"<"), Pre(S(U"<"))), U">"), U"&lt;<>");
}

TEST(PrettyRenderer, LinesAndIndentation) {
  // Every opening tag, closing tag, leaf, comment and payload gets a line of its own, indented by
  // four spaces per level. An empty tree writes no line, but a dropped script payload still leaves
  // its indentation and line feed. Line feeds within a payload are copied without new indentation,
  // so "b" in "a\nb" starts at column 0.
  const Case cases[] = {
      {"empty", M(), ""},
      {"content", M(U"a"), "a\n"},
      {"element with leaf and text", parent(U"div", cat(leaf(U"br"), M(U"t"))),
       "<div>\n    <br />\n    t\n</div>\n"},
      {"three levels", parent(U"a", parent(U"b", parent(U"c", M(U"x")))),
       "<a>\n    <b>\n        <c>\n            x\n        </c>\n    </b>\n</a>\n"},
      {"empty element gives two lines", parent(U"p", M()), "<p>\n</p>\n"},
      {"custom leaves", cat(M::CustomLeaf(S(U"x"), false), M::CustomLeaf(S(U"y"), true)),
       "<x>\n<y />\n"},
      {"custom parent", M::CustomParent(S(U"x"), M(U"c")), "<x>\n    c\n</x>\n"},
      {"attribute on both leaves", ti::attach(cat(leaf(U"br"), leaf(U"hr")), attr(U"a", U"1")),
       "<br a=\"1\" />\n<hr a=\"1\" />\n"},
      {"comment at depth 4", parent(U"p", M::Comment(S(U"x"))), "<p>\n    <!-- x -->\n</p>\n"},
      {"dropped script leaves its line", parent(U"p", content(Ext(S(U"</")))), "<p>\n    \n</p>\n"},
      {"line feeds inside a payload", parent(U"p", M(U"a\nb")), "<p>\n    a\nb\n</p>\n"},
  };
  // The indented renderer adds line breaks and spaces, which change the text content, so it has
  // its own table and cannot share the compact one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pretty(c.tree), c.out);
    EXPECT_EQ(pr::renderHtml(c.tree), pr::renderMarkup(c.tree));
  }
}

TEST(TextRenderer, DecodersAndTheirFailures) {
  // Latin-1 maps each byte to the character of the same code and cannot fail, so the two bytes C3
  // A9 come out as two characters where UTF-8 would give one.
  tr::Decoder latin1 = [](const ByteString& b) { return platform::decodeLatin1(b); };
  M e = content(B("\xc3\xa9"));
  EXPECT_EQ(tr::renderMarkupWith(latin1, e).toStrict(), txt(U"\u00c3\u00a9"));
  EXPECT_EQ(tr::renderHtmlWith(latin1, e), tr::renderMarkupWith(latin1, e));

  // Strict decoding fails when the output reaches the payload; the chunks before stay delivered.
  M bad = cat(M(String(200, U'a')), content(B("\xff")));
  // Building the lazy result does not throw; the invalid byte is met only when the output is
  // pulled as far as its payload.
  LazyText out = tr::renderMarkup(bad);
  auto first = out.uncons();
  ASSERT_TRUE(first.has_value());
  // The check leaves the chunk's length open and requires only that it holds nothing but the
  // letters before the bad byte.
  EXPECT_EQ(first->first, txt(String(first->first.length(), U'a')));
  // Offset 0 counts from the start of the failing payload, not from the start of the output, where
  // 200 characters come first.
  EXPECT_THROW_TEXT(out.toStrict(), platform::UnicodeException,
                    U"Cannot decode byte '\\xff' at offset 0: decodeUtf8: invalid UTF-8 stream");
  // The same tree renders with a decoder that accepts the byte: 200 letters and one character for
  // FF make 201.
  EXPECT_EQ(tr::renderMarkupWith(latin1, bad).toStrict().length(), 201);

  // A dropped script payload is never decoded.
  tr::Decoder fails = [](const ByteString&) -> Text { throw std::runtime_error("decoded"); };
  EXPECT_EQ(tr::renderMarkupWith(fails, content(Ext(B("x</y")))).toStrict(), Text());

  // The decoder runs anew at each write.
  std::atomic<int> calls{0};
  // The counter is captured by reference and must outlive any lazy output that still has decoding
  // to do; here each render is consumed at once by toStrict.
  tr::Decoder counting = [&calls](const ByteString& b) {
    ++calls;
    return platform::decodeUtf8(b);
  };
  M twice =
      ti::attach(cat(leaf(U"br"), leaf(U"hr")), attr(U"a", ti::unsafeByteStringValue(bytes("v"))));
  M named = M::CustomParent(B("n"), twice);
  EXPECT_EQ(tr::renderMarkupWith(counting, named).toStrict(),
            txt(U"<n><br a=\"v\" /><hr a=\"v\" /></n>"));
  // The element name is written in the opening and the closing tag, which makes two calls, and the
  // attribute value on each of the two leaves, which makes two more.
  EXPECT_EQ(calls.load(), 4);
}

TEST(TextRenderer, BuildersCombineAndRunAgain) {
  platform::TextBuilder b = tr::renderMarkupBuilder(parent(U"p", M(U"<")));
  // The same builder stands on both sides of the bar, so it must give its full output each time it
  // is run.
  platform::TextBuilder both =
      platform::append(b, platform::append(platform::TextBuilder::fromText(txt(U"|")), b));
  EXPECT_EQ(platform::toLazyText(both).toStrict(), txt(U"<p>&lt;</p>|<p>&lt;</p>"));
  EXPECT_EQ(platform::toLazyText(tr::renderHtmlBuilder(M(U"x"))).toStrict(), txt(U"x"));
  // The single-character form takes the builder that follows as its second argument, so the outer
  // apostrophe is written before the inner surrogate. The empty braces stand for an empty builder.
  EXPECT_EQ(
      platform::toLazyText(tr::escapeMarkupEntities(U'\'', tr::escapeMarkupEntities(0xD800, {})))
          .toStrict(),
      txt(U"&#39;\uFFFD"));
  // This form takes the decoder explicitly and applies it to byte payloads only; the string beside
  // them is escaped as usual.
  tr::Decoder d = [](const ByteString& x) { return platform::decodeUtf8(x); };
  EXPECT_EQ(platform::toLazyText(tr::fromChoiceString(d, Cat(S(U"&"), B("\xc3\xa9")))).toStrict(),
            txt(U"&amp;\u00e9"));
  // The first chunk is the 112-byte buffer, filled while an escaped character still has its 6
  // bytes of room: 107 characters.
  LazyText l = tr::renderMarkup(M(String(300, U'x')));
  // With 106 bytes written, 6 of the 112 are free and one more "x" fits the rule; at 107 only 5
  // are free, so the chunk is closed. A different buffer size or reserve changes this number.
  EXPECT_EQ(l.uncons()->first.lengthBytes(), 107);
}

// An endless lazy text renders chunk by chunk, in the Text and UTF-8 renderers alike.
TEST(Renderers, EndlessLazyTextRendersChunkByChunk) {
  // The function is declared before it is assigned so that the lambda can refer to it. It is
  // captured by reference and has to outlive every tree and output that may still ask for a chunk.
  std::function<LazyText()> more;
  // The tail is deferred, so a call makes one chunk and returns. Building it eagerly would recurse
  // without end.
  more = [&more] { return LazyText::chunk(txt(U"a<"), LazyText::deferred(more)); };
  M t = parent(U"p", ti::lazyText(LazyText::deferred(more)));
  LazyText out = tr::renderMarkup(t);
  std::string seen;
  for (const Text& c : out.chunks()) {
    seen += c.view();
    // The output has no end, so the loop must stop itself. Passing 40000 bytes shows that
    // rendering goes on over many chunks.
    if (seen.size() > 40000) break;
  }
  // The opening tag takes 3 characters and each "a&lt;" 5, so 15 characters end just after the "&"
  // of the third repeat.
  EXPECT_EQ(seen.substr(0, 15), "<p>a&lt;a&lt;a&");
  LazyByteString bytesOut = ur::renderMarkup(t);
  auto first = bytesOut.uncons();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->first.toString().substr(0, 8), "<p>a&lt;");
  // Only the head and the next step are forced. Calling toStrict here would not return.
  EXPECT_TRUE(first->second.uncons().has_value());
}

TEST(Utf8Renderer, LongByteStringsBecomeChunksOfTheirOwn) {
  // The two sizes sit on either side of the limit: 8160 bytes are copied into the output buffer,
  // while 8161 are passed on without copying as a separate chunk.
  ByteString copied = ByteString::fromString(std::string(8160, 'c'));
  ByteString own = ByteString::fromString(std::string(8161, 'o'));
  // The content is the same whether bytes were copied or shared, so the test compares storage
  // identity over all chunks.
  auto storageIn = [](const LazyByteString& l, const ByteString& b) {
    for (const ByteString& c : l.toChunks())
      if (c.sameStorage(b)) return true;
    return false;
  };
  LazyByteString a = ur::renderMarkup(cat(M(U"<"), ti::unsafeByteString(copied)));
  EXPECT_FALSE(storageIn(a, copied));
  EXPECT_EQ(a.toStrict().toString(), "&lt;" + std::string(8160, 'c'));
  // The escaped characters around the long string check that buffered output before and after it
  // keeps its place.
  LazyByteString b = ur::renderMarkup(cat(M(U"<"), cat(ti::unsafeByteString(own), M(U">"))));
  EXPECT_TRUE(storageIn(b, own));
  EXPECT_EQ(b.toStrict().toString(), "&lt;" + std::string(8161, 'o') + "&gt;");
  // Admitted script bytes go the same way.
  LazyByteString s = ur::renderMarkup(M::Content(Ext(C::ByteString(own))));
  EXPECT_TRUE(storageIn(s, own));
}

TEST(Utf8Renderer, OutputActionGetsEverythingInOrderAndItsFailureEndsTheRun) {
  // Each cell renders to 19 bytes, 95000 in all, so the output needs several chunks. The failure
  // check below relies on there being at least two.
  M big = platform::Monoid<M>::mconcat(std::vector<M>(5000, parent(U"td", M(U"a&b \u00e9"))));
  std::string whole;
  // The action receives the output chunk by chunk and the test joins the pieces, so a lost,
  // repeated or reordered chunk would show up against the strict result.
  ur::renderMarkupToByteStringIO([&](const ByteString& c) { whole += c.toString(); }, big);
  EXPECT_EQ(whole, utf8(big));
  std::string viaHtml;
  ur::renderHtmlToByteStringIO([&](const ByteString& c) { viaHtml += c.toString(); }, big);
  EXPECT_EQ(viaHtml, whole);

  int calls = 0;
  std::string delivered;
  EXPECT_THROW(ur::renderMarkupToByteStringIO(
                   [&](const ByteString& c) {
                     // The throw comes before the append, so the second chunk is not recorded and
                     // only the first counts as delivered.
                     if (++calls == 2) throw std::runtime_error("disk full");
                     delivered += c.toString();
                   },
                   big),
               std::runtime_error);
  // Exactly two calls mean that nothing was sent after the failure, and that the exception reached
  // the caller instead of being swallowed.
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(delivered.empty());
  // What arrived before the failure must be an exact beginning of the full output.
  EXPECT_EQ(whole.compare(0, delivered.size(), delivered), 0);

  // The builder runs any number of times and combines with other output.
  platform::Builder b = ur::renderMarkupBuilder(M(U"<"));
  // One builder value is used twice within a single output and gives its text both times.
  EXPECT_EQ(platform::toLazyByteString(platform::append(b, b)).toStrict().toString(), "&lt;&lt;");
  EXPECT_EQ(platform::toLazyByteString(ur::renderHtmlBuilder(M(U"<"))).toStrict().toString(),
            "&lt;");
}

// A script body holding "</script>", split at every position over two payloads (a lazy text of
// two chunks, or `external` over two `Content` nodes), never closes its element early.
TEST(Renderers, ScriptBodySplitOverPayloadsNeverClosesItsElement) {
  const String body = U"x</script>y";
  // The body has 11 characters, so there are 12 splits; the first and last leave one payload
  // empty.
  for (std::size_t i = 0; i <= body.size(); ++i) {
    const String a = body.substr(0, i), b = body.substr(i);
    SCOPED_TRACE(u8(a) + " | " + u8(b));
    auto has = [](const String& s) { return s.find(U"</") != String::npos; };
    // A payload that holds "</" is dropped whole. At i = 1 the second is "</script>y" and goes,
    // leaving "x"; at i = 3 the first is "x</" and goes, leaving "script>y".
    const bool keepB = !b.empty() && !has(b);
    // Only the split at i = 2 puts the two characters on different sides: "x<" and "/script>y" are
    // harmless alone but not joined. The first is dropped and the output is "/script>y".
    const bool keepA = !has(a) && !(keepB && !a.empty() && a.back() == U'<' && b.front() == U'/');
    const std::string expected =
        "<script>" + (keepA ? u8(a) : "") + (keepB ? u8(b) : "") + "</script>";
    // The three trees bring the same split through different payload kinds: two lazy chunks, a
    // string then a text, and bytes then a string. The rule has to hold across kinds as well as
    // within one.
    const M trees[] = {
        parent(U"script", ti::external(ti::lazyText(LazyText::fromChunks({txt(a), txt(b)})))),
        parent(U"script", ti::external(cat(ti::string(a), ti::text(txt(b))))),
        parent(U"script", ti::external(cat(ti::unsafeByteString(bytes(u8(a))), ti::string(b)))),
    };
    for (const M& t : trees) {
      EXPECT_EQ(str(t), expected);
      EXPECT_EQ(text(t), expected);
      EXPECT_EQ(utf8(t), expected);
      // The opening tag and its line feed take 9 characters, so the search starts right after
      // them. The first "</" found must be the element's own closing tag, which is the last one in
      // the output.
      EXPECT_EQ(pretty(t).find("</", 9), pretty(t).rfind("</script>"));
    }
  }
}

TEST(Renderers, HeldScriptContentAcrossSeveralPayloads) {
  // A script payload ending in "<" can be judged only by the next character written, so a renderer
  // has to hold it back until then. These cases vary what comes next.
  struct Held {
    const char* what;
    M tree;
    std::string out;
  };
  // An empty payload writes no character and so does not settle the question, and a slash from
  // ordinary text counts as much as one from a script payload. A closing tag begins with "<", so
  // "a<" before "</s>" is kept, as it is at the end of the output.
  const Held cases[] = {
      // Dropping the second would put the first next to the "/".
      {"two held then a slash", content(Cat(Ext(S(U"a<")), Cat(Ext(T(U"<")), Ext(S(U"/b"))))),
       "/b"},
      {"held then a letter", content(Cat(Ext(S(U"a<")), Ext(S(U"b")))), "a<b"},
      {"held at the end", content(Ext(S(U"a<"))), "a<"},
      {"held then the close tag", parent(U"s", content(Ext(S(U"a<")))), "<s>a<</s>"},
      {"held then plain text starting with a slash", cat(content(Ext(S(U"a<"))), M(U"/x")), "/x"},
      {"held then an empty payload then a slash",
       content(Cat(Ext(S(U"a<")), Cat(S(U""), Ext(S(U"/"))))), "/"},
  };
  // The indented renderer is left out because the line breaks it adds between payloads would
  // change the expected strings.
  for (const Held& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(str(c.tree), c.out);
    EXPECT_EQ(text(c.tree), c.out);
    EXPECT_EQ(utf8(c.tree), c.out);
  }
}

}  // namespace foundry::render_test
