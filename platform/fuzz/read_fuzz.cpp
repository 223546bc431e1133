// Fuzz target of the display-form parser (platform/core/read.hpp).
//
// The first byte chooses the type; the rest is the text, one character per byte. Reading must
// not crash, overflow the stack or take time that grows faster than the text on nesting (the
// fuzzer's time-out); whatever reads shows back, and the shown text reads to an equal value that
// shows the same. Every text is also read as integers (Int, Word8 and lists of Int) by the
// platform's readers and by readers built from the general lexeme path (`readNumber` with the
// platform's conversion), which must give the same parses; and as pairs by the platform's
// tuple reader and by the same form built from the general combinators. A recursive type read
// as a user writes its reader ("Leaf" or "Node l k r") nests as deeply as the text; beside a
// body of its own (which may start with "("), its parses are those of the same choice behind a
// mapping, which `parens` reads the general way. Constructor forms of one name that share their
// first fields, which the choice reads once for all of them, give the parses of the same forms
// run one after another (all but the first behind a mapping).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/read.hpp>

#include "../tests/read_forms.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace {

// "Leaf" or "Node l k r": no children or two.
struct Tree {
  std::vector<Tree> kids;
  platform::Int key = 0;
  friend bool operator==(const Tree&, const Tree&) = default;
};

// "Leaf", "Node l k r", or an Int read by a body: `parens` of the choice (Split) or of the
// choice behind a mapping. Summed up (nodes, keys, bodies) so that the two compare.
template <bool Split>
struct Mixed {
  platform::Word nodes = 0, keys = 0, bodies = 0;
  friend bool operator==(const Mixed&, const Mixed&) = default;
};

// "L", "A" (two ways), "C x", "C x y" and "C x n" (n an Int), "D x y" and "D x y z": the forms
// of "C" and of "D" as written (Shared), or with all but the first behind a mapping. Its value is
// a hash of the parse's tree, which tells the order of the fields.
template <bool Shared>
struct Forms {
  platform::Word tree = 0;
  friend bool operator==(const Forms&, const Forms&) = default;
};

// "A" (two ways) or "B".
struct Pick {
  platform::Word tag = 0;
};
// "P a", "P a b" and "P a n" of fields that never read P (each a Pick), so that P's reader runs
// as plain calls, not as steps of the reading loop; as written (Shared) or apart, as Forms.
template <bool Shared>
struct Flat {
  platform::Word tree = 0;
};

platform::Word hashNode(platform::Word tag, std::initializer_list<platform::Word> kids) {
  platform::Word h = tag;
  for (platform::Word k : kids) h = h * 1000003u + k + 1;
  return h;
}

}  // namespace

template <bool Shared>
struct platform::Read<Forms<Shared>> {
  using F = Forms<Shared>;
  static F node(Word tag, std::initializer_list<Word> kids) { return F{hashNode(tag, kids)}; }
  static ReadPrec<F> readPrec() {
    using testing::apart;
    return parens(choice(
        readConstructor<F>(U"L", [] { return node(1, {}); }),
        readConstructor<F, F>(U"C", [](F x) { return node(2, {x.tree}); }),
        apart<Shared>(
            readConstructor<F, F, F>(U"C", [](F x, F y) { return node(3, {x.tree, y.tree}); })),
        apart<Shared>(readConstructor<F, F, Int>(
            U"C", [](F x, Int n) { return node(4, {x.tree, static_cast<Word>(n)}); })),
        readConstructor<F>(U"A", [] { return node(5, {}); }),
        readConstructor<F>(U"A", [] { return node(6, {}); }),
        readConstructor<F, F, F>(U"D", [](F x, F y) { return node(7, {x.tree, y.tree}); }),
        apart<Shared>(readConstructor<F, F, F, F>(
            U"D", [](F x, F y, F z) { return node(8, {x.tree, y.tree, z.tree}); }))));
  }
};

template <>
struct platform::Read<Pick> {
  static ReadPrec<Pick> readPrec() {
    return parens(choice(readConstructor<Pick>(U"A", [] { return Pick{1}; }),
                         readConstructor<Pick>(U"A", [] { return Pick{2}; }),
                         readConstructor<Pick>(U"B", [] { return Pick{3}; })));
  }
};

template <bool Shared>
struct platform::Read<Flat<Shared>> {
  using F = Flat<Shared>;
  static ReadPrec<F> readPrec() {
    using testing::apart;
    return parens(choice(
        readConstructor<F, Pick>(U"P", [](Pick a) { return F{hashNode(1, {a.tag})}; }),
        apart<Shared>(readConstructor<F, Pick, Pick>(
            U"P", [](Pick a, Pick b) { return F{hashNode(2, {a.tag, b.tag})}; })),
        apart<Shared>(readConstructor<F, Pick, Int>(
            U"P", [](Pick a, Int n) { return F{hashNode(3, {a.tag, static_cast<Word>(n)})}; }))));
  }
};

template <bool Split>
struct platform::Read<Mixed<Split>> {
  using M = Mixed<Split>;
  static ReadPrec<M> readPrec() {
    ReadPrec<M> body([](int d, std::u32string_view in, ReadResults<M>& out) {
      for (auto& [n, rest] : platform::readPrec<Int>()(d, in))
        out.emplace_back(M{0, static_cast<Word>(n), 1}, rest);
    });
    ReadPrec<M> forms =
        choice(readConstructor<M>(U"Leaf", [] { return M{}; }),
               readConstructor<M, M, Int, M>(U"Node",
                                             [](M l, Int k, M r) {
                                               return M{l.nodes + r.nodes + 1,
                                                        l.keys + static_cast<Word>(k) + r.keys,
                                                        l.bodies + r.bodies};
                                             }),
               body);
    if constexpr (Split) {
      return parens(forms);
    } else {
      return parens(platform::fmap([](M m) { return m; }, forms));
    }
  }
};

template <>
struct platform::Show<Tree> {
  static void showsPrec(int d, const Tree& t, String& out) {
    if (t.kids.empty()) {
      out += U"Leaf";
      return;
    }
    showParen(d > 10, out, [&] {
      out += U"Node ";
      showsPrec(11, t.kids[0], out);
      out += U' ';
      platform::showsPrec(11, t.key, out);
      out += U' ';
      showsPrec(11, t.kids[1], out);
    });
  }
};

template <>
struct platform::Read<Tree> {
  static ReadPrec<Tree> readPrec() {
    return parens(choice(readConstructor<Tree>(U"Leaf", [] { return Tree{}; }),
                         readConstructor<Tree, Tree, Int, Tree>(U"Node", [](Tree l, Int k, Tree r) {
                           return Tree{{std::move(l), std::move(r)}, k};
                         })));
  }
};

namespace {

using platform::Double;
using platform::Int;
using platform::Maybe;
using platform::String;

template <class T>
void roundTrip(const String& text, bool exact) {
  Maybe<T> v = platform::readMaybe<T>(text);
  if (v) fuzz::checkShowsBack(*v, exact);
}

template <class T>
void sameParses(const platform::ReadPrec<T>& ours, const platform::ReadPrec<T>& general, const String& text) {
  for (int d : {0, 6, 7, 11})
    fuzz::check(platform::readPrec_to_S(ours, d, text) == platform::readPrec_to_S(general, d, text),
                "the platform's reader differs from the general one", text);
}
template <class T>
platform::ReadPrec<T> generalIntegral() {
  return platform::readNumber<T>(&platform::detail::convertIntegral<T>);
}
void integersAgree(const String& text) {
  sameParses(platform::readPrec<Int>(), generalIntegral<Int>(), text);
  sameParses(platform::readPrec<platform::Word8>(), generalIntegral<platform::Word8>(), text);
  sameParses(platform::readPrec<std::vector<Int>>(), platform::list(generalIntegral<Int>()), text);
}

// "(" a "," b ")" inside parens, from the general combinators.
template <class A, class B>
platform::ReadPrec<std::pair<A, B>> generalPair() {
  auto both = platform::bind(platform::readPrec<A>(), [](const A& x) {
    return platform::then(platform::expectP(platform::Lexeme::punc(U",")),
                          platform::fmap([x](const B& y) { return std::pair<A, B>(x, y); },
                                         platform::readPrec<B>()));
  });
  return platform::parens(platform::paren(both));
}
template <class A, class B>
void samePairs(const String& text) {
  static const platform::ReadPrec<std::pair<A, B>> general = generalPair<A, B>();
  sameParses(platform::readPrec<std::pair<A, B>>(), general, text);
  sameParses(platform::parens(platform::readPrec<std::pair<A, B>>()), platform::parens(general),
             text);
}

void mixedAgrees(const String& text) {
  for (int d : {0, 7, 11}) {
    auto split = platform::readPrec_to_S(platform::readPrec<Mixed<true>>(), d, text);
    auto general = platform::readPrec_to_S(platform::readPrec<Mixed<false>>(), d, text);
    auto same = [](const auto& a, const auto& b) {
      return a.first.nodes == b.first.nodes && a.first.keys == b.first.keys &&
             a.first.bodies == b.first.bodies && a.second == b.second;
    };
    fuzz::check(std::equal(split.begin(), split.end(), general.begin(), general.end(), same),
                "a choice beside a body differs from the general parens", text);
  }
}

template <template <bool> class T>
void formsAgree(const String& text) {
  auto same = [](const auto& a, const auto& b) {
    return a.first.tree == b.first.tree && a.second == b.second;
  };
  for (int d : {0, 11}) {
    auto shared = platform::readsPrec<T<true>>(d, text);
    auto plain = platform::readsPrec<T<false>>(d, text);
    fuzz::check(std::equal(shared.begin(), shared.end(), plain.begin(), plain.end(), same),
                "forms sharing their first fields differ from the same forms one after another",
                text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  String text(data + 1, data + size);
  integersAgree(text);
  samePairs<Int, Int>(text);
  samePairs<std::vector<Int>, Int>(text);
  mixedAgrees(text);
  formsAgree<Forms>(text);
  formsAgree<Flat>(text);
  roundTrip<std::vector<Maybe<Tree>>>(text, true);
  // Few types, each nesting the others, so that the unit's instantiations stay cheap to compile.
  switch (data[0] % 6) {
    case 0:
      roundTrip<Int>(text, true);
      break;
    case 1:
      roundTrip<Double>(text, false);
      break;
    case 2:
      roundTrip<String>(text, true);
      break;
    case 3:
      roundTrip<std::vector<Int>>(text, true);
      break;
    case 4:
      roundTrip<Maybe<std::pair<Int, String>>>(text, true);
      break;
    default:
      roundTrip<std::vector<std::pair<Maybe<Int>, std::vector<Double>>>>(text, false);
      break;
  }
  return 0;
}
}  // namespace foundry
