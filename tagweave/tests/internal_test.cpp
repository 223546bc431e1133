// Trees, payloads and the building operations: node shapes, values, attributes, contents,
// external, null, lazy chains made on demand, and walks over very long and very deep trees.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/text/lazytext.hpp>

#include "markup_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::internal_test {

using namespace fixture;
using platform::LazyByteString;
using platform::LazyText;
using platform::Unit;

namespace {

// Writes a payload as nested constructor names, with ACS for AppendChoiceString and ECS for
// EmptyChoiceString, so a test can compare structure that rendering would hide. It recurses, so it
// suits small payloads only. It must stay above the overload for trees, whose calls on payloads
// find it by ordinary lookup.
std::string shapeOf(const C& c) {
  switch (c.kind()) {
    case C::Kind::Static:
      return "Static " + u8(c.staticString().getString());
    case C::Kind::String:
      return "String " + u8(c.string());
    case C::Kind::Text:
      return "Text " + std::string(c.text().view());
    case C::Kind::ByteString:
      return "ByteString " + c.byteString().toString();
    case C::Kind::PreEscaped:
      return "PreEscaped(" + shapeOf(c.inner()) + ")";
    case C::Kind::External:
      return "External(" + shapeOf(c.inner()) + ")";
    case C::Kind::AppendChoiceString:
      return "ACS(" + shapeOf(c.first()) + "," + shapeOf(c.second()) + ")";
    case C::Kind::EmptyChoiceString:
      return "ECS";
  }
  // The switch has no default, so a compiler can warn when a new kind is not handled; this line
  // only gives the function a result after it.
  return "?";
}

// The node shape of a small tree; values are left out.
template <class A>
std::string shapeOf(const ti::MarkupM<A>& t) {
  // std::visit needs the same result type for all alternatives. Without the explicit std::string,
  // the last branch would return a const char* and the others a string.
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ti::ParentView<A>>) {
          return "Parent " + u8(v.tag.getString()) + "(" + shapeOf(v.content) + ")";
        } else if constexpr (std::is_same_v<V, ti::CustomParentView<A>>) {
          return "CustomParent(" + shapeOf(v.tag) + "," + shapeOf(v.content) + ")";
        } else if constexpr (std::is_same_v<V, ti::LeafView<A>>) {
          return "Leaf " + u8(v.tag.getString());
        } else if constexpr (std::is_same_v<V, ti::CustomLeafView<A>>) {
          return "CustomLeaf(" + shapeOf(v.tag) + "," + (v.close ? "True" : "False") + ")";
        } else if constexpr (std::is_same_v<V, ti::ContentView<A>>) {
          return "Content(" + shapeOf(v.payload) + ")";
        } else if constexpr (std::is_same_v<V, ti::CommentView<A>>) {
          return "Comment(" + shapeOf(v.payload) + ")";
        } else if constexpr (std::is_same_v<V, ti::AppendView<A>>) {
          return "Append(" + shapeOf(v.first) + "," + shapeOf(v.second) + ")";
        } else if constexpr (std::is_same_v<V, ti::AddAttributeView<A>>) {
          return "Attr " + u8(v.rawName.getString()) + "(" + shapeOf(v.tree) + ")";
        } else if constexpr (std::is_same_v<V, ti::AddCustomAttributeView<A>>) {
          return "CustomAttr(" + shapeOf(v.name) + "," + shapeOf(v.tree) + ")";
        } else {
          // Any view not named above ends here too, so a new node form needs its own branch or it
          // would print as Empty.
          return "Empty";
        }
      },
      t.view());
}

M content(std::u32string_view s) { return M::Content(C::String(String(s))); }

}  // namespace

// The value is found by going to the second half of an Append, into the content of a parent and
// through an attribute to its tree. The first case holds 1 and 7 and answers 7, so the first half
// is not consulted.
TEST(MarkupValue, FollowsOnePath) {
  using MI = ti::MarkupM<int>;
  EXPECT_EQ(ti::markupValue(MI::Append(ti::MarkupM<int>::Content(C(U"p"), 1), MI::Empty(7))), 7);
  EXPECT_EQ(
      ti::markupValue(parent<int>(U"p", MI::Leaf(ti::StaticString(U"br"), ti::StaticString(U"<br"),
                                                 ti::StaticString(U">"), 5))),
      5);
  EXPECT_EQ(ti::markupValue(ti::attach(MI::Empty(9), attr(U"a", U"1"))), 9);
}

// Mapping does not rewrite the tree. Since the value is read from the end, a new value is put
// there as an Empty node, which renders as nothing: fmap on content "x" appends an Empty holding
// 3, and the output stays "x".
TEST(MarkupInterfaces, AddOnlyEmptyNodes) {
  M t = content(U"x");
  auto f = platform::fmap([](Unit) { return 3; }, t);
  EXPECT_EQ(shapeOf(f), "Append(Content(String x),Empty)");
  EXPECT_EQ(ti::markupValue(f), 3);
  auto r = platform::replace(std::string("v"), t);
  EXPECT_EQ(ti::markupValue(r), "v");
  EXPECT_EQ(shapeOf(r), "Append(Content(String x),Empty)");
  EXPECT_EQ(shapeOf(platform::pure<ti::MarkupMK>(4)), "Empty");
  EXPECT_EQ(str(f), "x");

  // t >>= f renders as t followed by f's tree for t's value.
  auto b = platform::bind(ti::MarkupM<int>::Content(C(U"a"), 2), [](int n) {
    // The function receives the 2 held by the first tree, so it makes "bb" with value 3, and the
    // whole renders as "abb".
    return ti::MarkupM<int>::Content(C(String(n, U'b')), n + 1);
  });
  EXPECT_EQ(str(b), "abb");
  EXPECT_EQ(ti::markupValue(b), 3);
  EXPECT_EQ(shapeOf(b), "Append(Content(String a),Content(String bb))");

  // pure gives an Empty holding the function. The content q follows it, and a last Empty holds the
  // result, 21 * 2 = 42.
  auto ap = platform::ap(
      platform::pure<ti::MarkupMK>(std::function<int(int)>([](int x) { return x * 2; })),
      ti::MarkupM<int>::Content(C(U"q"), 21));
  EXPECT_EQ(ti::markupValue(ap), 42);
  EXPECT_EQ(shapeOf(ap), "Append(Append(Empty,Content(String q)),Empty)");
  EXPECT_EQ(str(ap), "q");

  // liftA2 f ta tb = fmap f ta <*> tb; ta <* tb keeps ta's value; ta *> tb is one Append.
  auto ta = ti::MarkupM<int>::Content(C(U"a"), 2);
  auto tb = ti::MarkupM<int>::Content(C(U"b"), 5);
  auto both = platform::liftA2([](int x, int y) { return x * y; }, ta, tb);
  // The innermost Append is the fmap over ta, and the outer two come from applying it to tb. The
  // last Empty holds 2 * 5 = 10.
  EXPECT_EQ(ti::markupValue(both), 10);
  EXPECT_EQ(shapeOf(both), "Append(Append(Append(Content(String a),Empty),Content(String b)),Empty)");
  // The value of ta has to be repeated in an Empty after tb, as otherwise tb's 5 would be read.
  // That is why the shape equals that of liftA2.
  auto left = platform::thenLeft(ta, tb);
  EXPECT_EQ(ti::markupValue(left), 2);
  EXPECT_EQ(shapeOf(left), shapeOf(both));
  EXPECT_EQ(str(left), "ab");
  // No Empty is needed here, because tb comes last and its value is already the result.
  EXPECT_EQ(shapeOf(platform::Applicative<ti::MarkupMK>::then(ta, tb)),
            "Append(Content(String a),Content(String b))");
}

// For trees, mconcat and sconcat both end the chain with an Empty, even after a single element.
// For payloads only mconcat does so, with ECS, while sconcat ends in its last element.
TEST(MarkupMonoid, ShapesOfConcatenation) {
  using Mon = platform::Monoid<M>;
  EXPECT_EQ(shapeOf(Mon::mconcat(std::vector<M>{})), "Empty");
  EXPECT_EQ(shapeOf(Mon::mconcat(std::vector<M>{content(U"a")})),
            "Append(Content(String a),Empty)");
  EXPECT_EQ(shapeOf(platform::Semigroup<M>::sconcat(std::vector<M>{content(U"a")})),
            "Append(Content(String a),Empty)");
  EXPECT_EQ(shapeOf(platform::append(content(U"a"), content(U"b"))),
            "Append(Content(String a),Content(String b))");

  using CS = platform::Semigroup<C>;
  EXPECT_EQ(shapeOf(CS::sconcat(std::vector<C>{C(U"p")})), "String p");
  EXPECT_EQ(shapeOf(CS::sconcat(std::vector<C>{C(U"p"), C(U"q"), C(U"r")})),
            "ACS(String p,ACS(String q,String r))");
  EXPECT_EQ(shapeOf(platform::Monoid<C>::mconcat(std::vector<C>{C(U"p"), C(U"q")})),
            "ACS(String p,ACS(String q,ECS))");
  EXPECT_EQ(shapeOf(platform::Monoid<C>::mconcat(std::vector<C>{})), "ECS");
}

TEST(Literals, MakeTheirTypesThroughExplicitConstructors) {
  // Characters to escape as a payload or value, verbatim as a name.
  EXPECT_EQ(shapeOf(C(U"a<b")), "String a<b");
  EXPECT_EQ(shapeOf(ti::AttributeValue(U"a<b").unAttributeValue()), "String a<b");
  EXPECT_EQ(u8(ti::Tag(U"a<b").unTag().getString()), "a<b");
  EXPECT_EQ(shapeOf(M(U"a<b")), "Content(String a<b)");
  ti::StaticString s(U"caf\u00e9");
  EXPECT_EQ(s.getUtf8ByteString().toString(), "caf\xc3\xa9");
  EXPECT_EQ(s.getText(), txt(U"caf\u00e9"));
  // The argument is a tail that the characters are put in front of, so "!" ends up last.
  EXPECT_EQ(s.getString(U"!"), U"caf\u00e9!");
}

// The attribute attached last is the outermost node. Appending a1 and a2 applies a1 first, so one
// attach of both gives the same nesting as two attaches in turn.
TEST(Attach, NestsInTheOrderOfAttaching) {
  M t = leaf(U"br");
  ti::Attribute a1 = attr(U"a", U"1"), a2 = attr(U"b", U"2");
  EXPECT_EQ(shapeOf(ti::attach(t, platform::append(a1, a2))), "Attr b(Attr a(Leaf br))");
  EXPECT_EQ(shapeOf(ti::attach(ti::attach(t, a1), a2)), "Attr b(Attr a(Leaf br))");
  EXPECT_EQ(shapeOf(ti::attach(t, platform::mempty<ti::Attribute>())), "Leaf br");
  // A false condition adds no node at all, so the shape is that of the bare leaf.
  EXPECT_EQ(shapeOf(ti::attachIf(t, {false, a1})), "Leaf br");
  EXPECT_EQ(shapeOf(ti::attachIf(t, {true, a1})), "Attr a(Leaf br)");
  // Attached to a function, each result carries the attribute.
  std::function<M(M)> p = [](M c) { return parent(U"p", c); };
  // Attaching to a function gives a function that calls the first one and then attaches to its
  // result, so the attribute lands on the element and not on the content passed in.
  auto pa = ti::attach(p, a1);
  EXPECT_EQ(str(pa(content(U"x"))), str(ti::attach(p(content(U"x")), a1)));
  // A plain lambda is accepted as well as a std::function.
  auto lam = ti::attach([](M c) { return parent(U"i", c); }, a2);
  EXPECT_EQ(str(lam(content(U"y"))), "<i b=\"2\">y</i>");
  EXPECT_EQ(str(ti::attachIf(p, {false, a1})(content(U"z"))), "<p>z</p>");
}

TEST(BuildingOperations, ShapesOfContentCommentsAndAttributes) {
  struct Case {
    M tree;
    std::string shape;
  };
  // Strict input gives one node. Lazy input gives one Content for each chunk, in an Append chain
  // ended by Empty, so no chunks leave just Empty. A comment must stay one node, so its chunks are
  // chained in the payload instead, and an empty lazy comment is still a Comment. Byte strings are
  // marked PreEscaped in comments but not as content.
  const Case cases[] = {
      {ti::text(txt(U"t")), "Content(Text t)"},
      {ti::preEscapedText(txt(U"t")), "Content(PreEscaped(Text t))"},
      {ti::string(U"s"), "Content(String s)"},
      {ti::preEscapedString(U"s"), "Content(PreEscaped(String s))"},
      {ti::unsafeByteString(bytes("b")), "Content(ByteString b)"},
      {ti::textComment(txt(U"c")), "Comment(PreEscaped(Text c))"},
      {ti::stringComment(U"c"), "Comment(PreEscaped(String c))"},
      {ti::unsafeByteStringComment(bytes("c")), "Comment(PreEscaped(ByteString c))"},
      {ti::lazyText(LazyText()), "Empty"},
      {ti::lazyText(LazyText::fromChunks({txt(U"c1"), txt(U"c2")})),
       "Append(Content(Text c1),Append(Content(Text c2),Empty))"},
      {ti::preEscapedLazyText(LazyText::fromChunks({txt(U"c1")})),
       "Append(Content(PreEscaped(Text c1)),Empty)"},
      {ti::unsafeLazyByteString(LazyByteString::fromChunks({bytes("x"), bytes("y")})),
       "Append(Content(ByteString x),Append(Content(ByteString y),Empty))"},
      {ti::lazyTextComment(LazyText()), "Comment(ECS)"},
      {ti::lazyTextComment(LazyText::fromChunks({txt(U"a"), txt(U"b")})),
       "Comment(ACS(PreEscaped(Text a),ACS(PreEscaped(Text b),ECS)))"},
      {ti::unsafeLazyByteStringComment(LazyByteString::fromChunks({bytes("x")})),
       "Comment(ACS(PreEscaped(ByteString x),ECS))"},
      {ti::customParent(ti::Tag(U"x"), content(U"c")), "CustomParent(Static x,Content(String c))"},
      {ti::customLeaf(ti::Tag(U"x"), true), "CustomLeaf(Static x,True)"},
      {ti::customLeaf(ti::Tag(U"x"), false), "CustomLeaf(Static x,False)"},
      {ti::attach(leaf(U"br"), ti::dataAttribute(ti::Tag(U"x"), ti::AttributeValue(U"v"))),
       "CustomAttr(ACS(Static data-,Static x),Leaf br)"},
      {ti::attach(leaf(U"br"), ti::customAttribute(ti::Tag(U"x"), ti::AttributeValue(U"v"))),
       "CustomAttr(Static x,Leaf br)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(shapeOf(c.tree), c.shape);
  }
  // Shapes leave out the value of an attribute, so the rendering checks that "data-" and "x" join
  // into one name and that the value is written.
  EXPECT_EQ(
      str(ti::attach(leaf(U"br"), ti::dataAttribute(ti::Tag(U"x"), ti::AttributeValue(U"v")))),
      "<br data-x=\"v\" />");

  struct ValueCase {
    ti::AttributeValue v;
    std::string shape;
  };
  // Attribute values have the shapes of payloads: chunks chain through ACS and end in ECS, where
  // content would end in Empty. A text builder goes the same way as lazy text, so even one piece
  // has the ending ECS.
  const ValueCase values[] = {
      {ti::textValue(txt(U"t")), "Text t"},
      {ti::preEscapedTextValue(txt(U"t")), "PreEscaped(Text t)"},
      {ti::stringValue(U"s"), "String s"},
      {ti::preEscapedStringValue(U"s"), "PreEscaped(String s)"},
      {ti::unsafeByteStringValue(bytes("b")), "ByteString b"},
      {ti::lazyTextValue(LazyText::fromChunks({txt(U"a"), txt(U"b")})),
       "ACS(Text a,ACS(Text b,ECS))"},
      {ti::preEscapedLazyTextValue(LazyText()), "ECS"},
      {ti::unsafeLazyByteStringValue(LazyByteString::fromChunks({bytes("x")})),
       "ACS(ByteString x,ECS)"},
      {ti::textBuilderValue(platform::TextBuilder::fromText(txt(U"tb"))), "ACS(Text tb,ECS)"},
  };
  for (const ValueCase& c : values) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(shapeOf(c.v.unAttributeValue()), c.shape);
  }
}

TEST(Tags, TextAndStringForms) {
  ti::Tag t = ti::textTag(txt(U"s\u00e9"));
  EXPECT_TRUE(t.unTag().getText().utf8().sameStorage(txt(U"s\u00e9").utf8()) ||
              t.unTag().getText() == txt(U"s\u00e9"));
  EXPECT_EQ(t.unTag().getString(), U"s\u00e9");
  EXPECT_EQ(t.unTag().getUtf8ByteString().toString(), "s\xc3\xa9");
  ti::Tag s = ti::stringTag(U"n\u20ac");
  EXPECT_EQ(s.unTag().getText(), txt(U"n\u20ac"));
  EXPECT_EQ(s.unTag().getUtf8ByteString().toString(), "n\xe2\x82\xac");
}

// Parents and attributes vanish without a node of their own, while leaves and comments are
// replaced by Empty. The br leaf holds the value 4 and stands last, so its Empty must carry that 4
// on for markupValue to find it.
TEST(Contents, KeepsTextDropsMarkup) {
  using MI = ti::MarkupM<int>;
  MI inner = MI::Append(
      MI::Content(C(U"p"), 0),
      MI::Leaf(ti::StaticString(U"br"), ti::StaticString(U"<br"), ti::StaticString(U">"), 4));
  MI t = ti::attach(parent<int>(U"div", inner), attr(U"a", U"1"));
  MI c = ti::contents(t);
  EXPECT_EQ(shapeOf(c), "Append(Content(String p),Empty)");
  EXPECT_EQ(ti::markupValue(c), 4);
  EXPECT_EQ(shapeOf(ti::contents(platform::append(ti::stringComment(U"c"), content(U"x")))),
            "Append(Empty,Content(String x))");
}

TEST(External, MarksContentOnly) {
  M t =
      platform::append(ti::attach(parent(U"script", ti::preEscapedString(U"a")), attr(U"t", U"v")),
                       platform::append(ti::stringComment(U"c"), leaf(U"br")));
  // The mark goes around the payload of Content, outside PreEscaped. The attribute, the comment
  // and the leaf come back unchanged, although the comment has a payload too.
  EXPECT_EQ(shapeOf(ti::external(t)),
            "Append(Attr t(Parent script(Content(External(PreEscaped(String a))))),"
            "Append(Comment(PreEscaped(String c)),Leaf br))");
}

TEST(Null, AnswersFromTheTreeAlone) {
  struct Case {
    M tree;
    bool empty;
    const char* what;
  };
  // An element counts as something even with empty content, while a comment with empty text or an
  // attribute around Empty does not. A payload is judged by the characters in it, through both
  // halves of a concatenation, and the External case counts whatever a renderer makes of its "</".
  const Case cases[] = {
      {leaf(U"br"), false, "leaf"},
      {ti::customParent(ti::Tag(U"x"), M()), false, "custom parent with empty content"},
      {M(), true, "Empty"},
      {platform::append(M(), ti::string(U"")), true, "Empty then empty String"},
      {M::Content(C::Static(ti::StaticString(U""))), true, "empty Static"},
      {ti::textComment(Text()), true, "comment with empty text"},
      {ti::attach(M(), attr(U"a", U"1")), true, "attribute around Empty"},
      {M::Content(C::External(C(U"</"))), false, "External counts its characters"},
      {M::Content(C::AppendChoiceString(C(U""), C::PreEscaped(C::Text(txt(U"x"))))), false,
       "second half"},
      {ti::lazyText(LazyText()), true, "empty lazy text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ti::null(c.tree), c.empty);
  }
}

TEST(Null, StopsAtTheFirstElement) {
  // The lazy text after the element is never produced.
  std::atomic<int> made{0};
  // The counter tells whether the lazy text was ever asked for, which the answer of null alone
  // would not show.
  std::function<LazyText()> rest = [&made] {
    ++made;
    return LazyText::pack(U"x");
  };
  // The leaf stands before the lazy text, so null can answer from the leaf. Neither building the
  // tree nor asking null may run the function.
  M t = platform::append(leaf(U"br"), ti::lazyText(LazyText::deferred(rest)));
  EXPECT_FALSE(ti::null(t));
  EXPECT_EQ(made.load(), 0);
}

TEST(LazyChains, MadeOnceWhenFirstWalkedOnAnyThread) {
  std::atomic<int> made{0};
  std::function<LazyText()> chunk = [&made] {
    ++made;
    return LazyText::pack(U"<c>");
  };
  M t = ti::lazyText(LazyText::deferred(chunk));
  // Building the tree must not produce the text yet; the first walk does.
  EXPECT_EQ(made.load(), 0);
  std::vector<std::thread> threads;
  std::vector<std::string> outs(4);
  // All four threads walk the same tree and may reach the unmade chain together. Each writes only
  // its own slot of a vector sized beforehand, and i is captured by value because the loop goes on
  // changing it.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { outs[i] = utf8(t); });
  for (auto& th : threads) th.join();
  for (const auto& o : outs) EXPECT_EQ(o, "&lt;c&gt;");
  // Exactly one production is allowed, however the four walks overlap.
  EXPECT_EQ(made.load(), 1);
}

// Trees are made in chunks of the making thread: a tree made on a thread that has ended, its
// nodes dropped on other threads in any order, renders and goes (the sanitizers check that every
// chunk is given back once).
TEST(Nodes, OutliveTheThreadThatMadeThem) {
  // Filled by the other thread without a lock, which is sound because join() comes before the
  // first use here.
  std::vector<M> made;
  std::thread([&] {
    for (int i = 0; i < 2000; ++i)
      made.push_back(M::Parent(ti::StaticString(U"p"), ti::StaticString(U"<p"),
                               ti::StaticString(U"</p>"),
                               ti::string(U"a<" + platform::String(1, U'0' + i % 10))));
  }).join();
  // The concatenation shares the nodes with the vector, so the elements dropped below must live on
  // until this tree goes too.
  M all = platform::Monoid<M>::mconcat(made);
  EXPECT_EQ(utf8(made[3]), "<p>a&lt;3</p>");
  // A copy followed by an erase hands the first thousand handles over, so that they are dropped on
  // a third thread while the rest stay here.
  std::vector<M> half(made.begin(), made.begin() + 1000);
  made.erase(made.begin(), made.begin() + 1000);
  std::thread([h = std::move(half)]() mutable { h.clear(); }).join();
  // i % 10 is a single digit, so all elements render to the same 13 bytes and the total is 2000 *
  // 13 = 26000.
  EXPECT_EQ(utf8(all).size(), 2000u * std::string("<p>a&lt;0</p>").size());
  made.clear();
  // This drops the last handles, long after the thread that made the nodes has ended.
  all = M();
}

// Long chains (bind and mconcat shapes) and deep nesting, walked by every walk on a small stack;
// building and dropping them does not nest either.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLong = 1'000'000;
#else
// Large enough that a walk using stack for each node cannot pass: even 16 bytes a node would come
// to 160 MB.
constexpr int kLong = 10'000'000;
#endif
// Counts levels of elements, each with an attribute node as well, so a walk that recursed would
// need at least two calls a level.
constexpr int kDeep = 100'000;

TEST(ConstantStack, LeftNestedBindChain) {
  platform::testing::onSmallStack([&] {
    M x = ti::string(U"x");
    M left = M();
    // Each step puts the whole chain so far in the first half, so a walk must go down ten million
    // Appends before it meets the first x. The x node itself is shared by all of them.
    for (int i = 0; i < kLong; ++i) left = platform::then(left, x);  // ((e >> x) >> x) ...
    EXPECT_EQ(text_tagweave_renderer_utf8::renderMarkup(left).length(), kLong);
    EXPECT_EQ(text_tagweave_renderer_string::renderMarkup(left).size(), std::size_t(kLong));
    EXPECT_FALSE(ti::null(left));
    (void)ti::markupValue(left);
  });
}

TEST(ConstantStack, RightNestedConcatenation) {
  platform::testing::onSmallStack([&] {
    M x = ti::string(U"x");
    M right = M();
    for (int i = 0; i < kLong; ++i) right = M::Append(x, right);  // mconcat's shape
    EXPECT_EQ(text_tagweave_renderer_text::renderMarkup(right).length(), kLong);
    // The pretty renderer writes two characters for each one-character piece, hence the factor of
    // two.
    EXPECT_EQ(text_tagweave_renderer_pretty::renderMarkup(right).size(), 2 * std::size_t(kLong));
    // external and contents each build a new tree as long as the first, so making, rendering and
    // dropping that copy are tested here as well.
    EXPECT_EQ(utf8(ti::external(right)).size(), std::size_t(kLong));
    EXPECT_EQ(utf8(ti::contents(right)).size(), std::size_t(kLong));
  });
}

TEST(ConstantStack, LongPayloadChain) {
  platform::testing::onSmallStack([&] {
    C chain;
    // The length is inside one payload, not in the tree: a single Content node holds the chain. It
    // is dropped when the lambda ends, still on the small stack.
    for (int i = 0; i < kLong; ++i) chain = C::AppendChoiceString(C(U"y"), chain);
    M t = M::Content(chain);
    EXPECT_EQ(utf8(t).size(), std::size_t(kLong));
    EXPECT_EQ(str(t).size(), std::size_t(kLong));
    EXPECT_FALSE(ti::null(t));
  });
}

TEST(ConstantStack, DeeplyNestedElements) {
  platform::testing::onSmallStack([&] {
    M deep = ti::string(U"z");
    // The attribute goes around the previous level before the new element wraps it. In the first
    // round that level is the bare text z, which has no tag to carry an attribute.
    for (int i = 0; i < kDeep; ++i) deep = parent(U"d", ti::attach(deep, attr(U"a", U"1")));
    const std::size_t each = std::string("<d></d>").size();
    // The one character z, 7 characters of tags for each of the 100000 elements, and 6 for each
    // attribute. The outermost element has none, so there are 99999 of those: 1 + 700000 + 599994
    // = 1299995.
    EXPECT_EQ(text_tagweave_renderer_text::renderMarkup(deep).length(),
              platform::Int(1 + kDeep * each + (kDeep - 1) * std::string(" a=\"1\"").size()));
    EXPECT_EQ(utf8(ti::contents(deep)), "z");
    // The text z holds no "</", so marking it External must leave the output as long as before.
    EXPECT_EQ(str(ti::external(deep)).size(), str(deep).size());
    EXPECT_FALSE(ti::null(deep));
    (void)ti::markupValue(deep);
  });
}

}  // namespace foundry::internal_test
