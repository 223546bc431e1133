// The comonad laws over the platform's types (the table of laws.hpp).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/tree.hpp>

#include "Control/Comonad.hpp"
#include "laws.hpp"

namespace foundry::laws_plain_test {

using laws::Gen;
using laws::Int;
using laws::Observed;
using platform::NonEmpty;
using platform::String;
using platform::Tree;

// The length is drawn once, from 1 to 8, before the elements, so fromList is not given an empty
// vector here. A list of one element, whose tail is empty, is among the shapes that can come up.
NonEmpty<Int> randomList(Gen& gen) {
  std::vector<Int> xs;
  for (std::size_t n = laws::count(gen, 8); n-- > 0;) xs.push_back(laws::smallInt(gen));
  return NonEmpty<Int>::fromList(xs, platform::SrcLoc{});
}
// Context-reading functions on lists: the first two elements and the length, the last and head.
Int listF(const NonEmpty<Int>& s) {
  // A list of one element has no tail()[0], so the missing second element counts as 0: [4] gives
  // (4 + 0) * 1 = 4, and [4, 5, 6] gives (4 + 5) * 3 = 27.
  Int second = s.size() > 1 ? s.tail()[0] : 0;
  return (s.head() + second) * static_cast<Int>(s.size());
}
// The empty tail is tested first because back() on it would be undefined. [4, 5, 6] gives 6 - 4 =
// 2 and its reverse gives -2, so the result depends on the order of the elements.
Int listG(const NonEmpty<Int>& s) { return s.tail().empty() ? s.head() : s.tail().back() - s.head(); }

// The depth drops by one per level and no children are drawn at 0, which ends the recursion: depth
// 3 gives at most four levels, or 1 + 3 + 9 + 27 = 40 nodes. Children are drawn before their
// parent's label, so changing that order changes the trees a seed yields.
Tree<Int> randomTree(Gen& gen, int depth) {
  std::vector<Tree<Int>> kids;
  if (depth > 0)
    for (std::size_t n = gen() % 4; n-- > 0;) kids.push_back(randomTree(gen, depth - 1));
  return Tree<Int>::Node(laws::smallInt(gen), std::move(kids));
}

// The first letter is weighed apart from the length, so the order of an append shows whenever b is
// not 0: with a = 2, b = 3, c = 1, U"ab" gives 4 + 3 + 1 = 8 and U"ba" gives 4 + 6 + 1 = 11. The
// empty string has no front() and gives c alone.
Int functionAt(Int a, Int b, Int c, const String& s) {
  Int firstChar = s.empty() ? 0 : static_cast<Int>(s.front() - U'a' + 1);
  return a * static_cast<Int>(s.size()) + b * firstChar + c;
}
// Functions cannot be compared directly, so two of them count as equal when they agree at these
// points. Keep both U"ab" and U"ba": they tell an append from the same append the other way round.
const std::vector<String> kSamples{U"", U"a", U"b", U"ab", U"ba", U"abc", U"cab"};

TEST(ComonadLaws, Identity) {
  using W = platform::Identity<Int>;
  // The two functions do not commute, so the order in the law for nested extends matters: f after
  // g gives 2 * (x - 3) + 1 = 2x - 5, while g after f gives 2x - 2.
  laws::checkLaws<W>("Identity", {[](Gen& gen) { return W{laws::smallInt(gen)}; },
                                  [](const W& w) { return 2 * w.value + 1; }, [](const W& w) { return w.value - 3; },
                                  [](const W& w) { return Observed{w.value}; }});
}

TEST(ComonadLaws, Tagged) {
  using W = platform::Tagged<char, Int>;
  laws::checkLaws<W>("Tagged", {[](Gen& gen) { return W{laws::smallInt(gen)}; },
                                [](const W& w) { return 5 * w.unTagged; }, [](const W& w) { return w.unTagged + 7; },
                                [](const W& w) { return Observed{w.unTagged}; }});
}

TEST(ComonadLaws, NonEmpty) {
  using W = NonEmpty<Int>;
  laws::checkLaws<W>("NonEmpty", {randomList, listF, listG, [](const W& w) { return w.toList(); }});
}

TEST(ComonadLaws, Tree) {
  using W = Tree<Int>;
  laws::checkLaws<W>("Tree", {[](Gen& gen) { return randomTree(gen, 3); },
                              [](const W& t) {
                                // The children's labels weigh double, so a root and a child that
                                // trade places give another result: root 1 over children 2 and 3
                                // gives 1 + 4 + 6 = 11. Grandchildren are not read here; the
                                // second function takes in the whole tree through its size.
                                Int s = t.rootLabel();
                                for (const W& k : t.subForest()) s += 2 * k.rootLabel();
                                return s;
                              },
                              [](const W& t) { return static_cast<Int>(platform::flatten(t).size()) * t.rootLabel(); },
                              [](const W& t) { return platform::flatten(t); }});
}

TEST(ComonadLaws, Pair) {
  using W = std::pair<String, Int>;
  // A word has one to three letters, so the p.first[0] read by the second function exists. The
  // braces also fix the order of the draws: the word comes before the number.
  laws::checkLaws<W>("pair", {[](Gen& gen) { return W{laws::word(gen), laws::smallInt(gen)}; },
                              [](const W& p) { return p.second + static_cast<Int>(p.first.size()); },
                              [](const W& p) { return 2 * p.second - static_cast<Int>(p.first[0] - U'a'); },
                              [](const W& p) {
                                Observed o(p.first.begin(), p.first.end());
                                o.push_back(p.second);
                                return o;
                              }});
}

TEST(ComonadLaws, Arg) {
  using W = platform::Arg<Int, Int>;
  // Both components are observed, although only the second is the comonad's value, so an operation
  // that disturbed the first would fail the comparison.
  laws::checkLaws<W>("Arg", {[](Gen& gen) { return W{laws::smallInt(gen), laws::smallInt(gen)}; },
                             [](const W& a) { return a.first * a.second; }, [](const W& a) { return a.second - a.first; },
                             [](const W& a) { return Observed{a.first, a.second}; }});
}

TEST(ComonadLaws, FunctionFromANonCommutativeMonoid) {
  using W = std::function<Int(String)>;
  laws::checkLaws<W>("function", {[](Gen& gen) {
                                    // Separate declarators are evaluated in order, so the seed
                                    // fixes which draw becomes a, b and c; as arguments of one
                                    // call their order would be unspecified. The returned function
                                    // captures them by value because it outlives this call.
                                    Int a = laws::smallInt(gen), b = laws::smallInt(gen), c = laws::smallInt(gen);
                                    return W([a, b, c](String s) { return functionAt(a, b, c, s); });
                                  },
                                  [](const W& w) { return w(U"a") + 2 * w(U""); },
                                  [](const W& w) { return w(U"b") - w(U"ab"); },
                                  [](const W& w) {
                                    Observed o;
                                    for (const String& m : kSamples) o.push_back(w(m));
                                    return o;
                                  }});
}

TEST(ComonadLaws, IdentityTOverNonEmpty) {
  using W = platform::IdentityT<platform::NonEmptyK, Int>;
  laws::checkLaws<W>("IdentityT", {[](Gen& gen) { return W(randomList(gen)); },
                                   [](const W& w) { return listF(platform::runIdentityT(w)); },
                                   [](const W& w) { return listG(platform::runIdentityT(w)); },
                                   [](const W& w) { return platform::runIdentityT(w).toList(); }});
}

TEST(ComonadLaws, IdentityTOverIdentity) {
  using W = platform::IdentityT<platform::IdentityK, Int>;
  // This row passes 5 trials in place of the default 25.
  laws::checkLaws<W>("IdentityT Identity", {[](Gen& gen) { return W(platform::Identity<Int>{laws::smallInt(gen)}); },
                                            [](const W& w) { return 4 * control_comonad::extract(w); },
                                            [](const W& w) { return control_comonad::extract(w) - 2; },
                                            [](const W& w) { return Observed{control_comonad::extract(w)}; }},
                     5);
}

TEST(ComonadLaws, Sum) {
  using W = platform::functor::Sum<platform::IdentityK, platform::NonEmptyK, Int>;
  // Reads either side of the sum as one Int: the left value times onLeft, or onRight applied to
  // the list. A left value of 4 with onLeft = 3 gives 12.
  auto side = [](const W& w, Int onLeft, auto onRight) {
    return control_comonad::coproduct([&](const platform::Identity<Int>& i) { return onLeft * i.value; }, onRight, w);
  };
  laws::checkLaws<W>("Sum", {[](Gen& gen) {
                               if (gen() % 2 == 0) return W::InL({laws::smallInt(gen)});
                               return W::InR(randomList(gen));
                             },
                             [side](const W& w) { return side(w, 3, listF); },
                             [side](const W& w) { return side(w, -1, listG); },
                             [](const W& w) {
                               // The leading 0 or 1 records the side, so a left 5, observed as [0,
                               // 5], differs from a right list [5], observed as [1, 5].
                               if (w.isInL()) return Observed{0, w.inL().value};
                               Observed o{1};
                               for (Int x : w.inR()) o.push_back(x);
                               return o;
                             }});
}

}  // namespace foundry::laws_plain_test
