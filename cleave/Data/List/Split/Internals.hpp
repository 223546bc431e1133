// Data.List.Split.Internals
//
// List splitting. A `Splitter` describes a request: the `Delimiter` that separates fields (a run
// of element tests), what becomes of each delimiter (`DelimPolicy`), of runs of adjacent
// delimiters (`CondensePolicy`) and of a blank field at either end (`EndPolicy`). `split` applies
// it to any input range; builders (`oneOf`, `onSublist`, `whenElt`), setters (`dropDelims`,
// `condense`, ...) and the ready-made splitters (`splitOn`, `wordsBy`, `endBy`, ...) make the
// usual requests. The counting splitters (`chunksOf`, `splitPlaces`, `chop`, `divvy`) cut by
// lengths instead. The chunk-level steps of the engine (`splitInternal`, `postProcess` and its
// six steps) are offered as well.
//
//   namespace dls = foundry::data_list_split_internals;
//   std::string_view line = "a,b,,c";
//   std::vector<std::string_view> fields;
//   for (auto f : dls::splitOn(",", line)) fields.push_back(f.view());  // "a" "b" "" "c", views
//   dls::split(dls::condense(dls::oneOf(U" ,")), U"a, b");    // "a" ", " "b"
//   dls::wordsBy([](char c) { return c == ' '; }, "  x y ");  // "x" "y"
//   dls::chunksOf(2, std::vector{1, 2, 3});                   // {1, 2} {3}
//
// Results are lazy: a split is an input range of fields (a forward range over a forward input),
// worked out as it is read. A field is a range over a contiguous run of the input, and it yields
// its elements as the search passes them, so the first field of an endless input without a
// delimiter streams; the delimiter's tests run when the output that needs them is looked at, in
// order, stopping at the first rejection, each at most once at each position of one walk of the
// split, and a test's failure reaches whoever looked and leaves the split where it was: the step
// tried again runs that test again. How long a field lasts depends on the input:
// - over a forward input a field holds its own position: it stays valid while the split range
//   and the input do, also after the split has moved on;
// - over a contiguous input it also gives `view()`, a `std::span` (a `std::basic_string_view`
//   for characters) of the run, copying nothing;
// - over a single-pass input a field lasts until the split moves to the next field (as with
//   `std::views::lazy_split`); a field looked at after that is empty.
// The input is taken through `std::views::all`: an lvalue container is read in place and must
// outlive the result, an rvalue is moved into it. A sub-list or list of elements given as a
// string literal stands for its characters without the terminating NUL.
//
// Thread-safety: descriptions are immutable and may be shared; a split range and its fields
// belong to one thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry {
namespace data_list_split_internals {

using platform::Int;
using platform::String;

// ---- Description types -----------------------------------------------------------------------

enum class DelimPolicy { Drop, Keep, KeepLeft, KeepRight };
enum class CondensePolicy { Condense, DropBlankFields, KeepBlankFields };
enum class EndPolicy { DropBlank, KeepBlank };
using enum DelimPolicy;
using enum CondensePolicy;
using enum EndPolicy;

// One element test of a delimiter: a predicate on one element. Built from any callable, or as an
// equality test (`equalTo`) or a membership test (`memberOf`, which compares with the listed
// elements from the first and stops at the first equal one); the last two let the engine search
// contiguous input of plain values quickly.
template <class A>
class ElementTest {
 public:
  template <class P>
    requires(!std::is_same_v<std::decay_t<P>, ElementTest> &&
             std::is_invocable_r_v<bool, const std::decay_t<P>&, const A&>)
  ElementTest(P p)  // NOLINT: any predicate is a test
      : v_(std::in_place_index<2>, std::function<bool(const A&)>(std::move(p))) {}
  [[nodiscard]] static ElementTest equalTo(A x) { return ElementTest(std::in_place_index<0>, x); }
  [[nodiscard]] static ElementTest memberOf(std::vector<A> xs) {
    return ElementTest(std::in_place_index<1>, std::move(xs));
  }

  [[nodiscard]] bool operator()(const A& x) const;
  // The value of an equality test, or null.
  [[nodiscard]] const A* equalValue() const noexcept { return std::get_if<0>(&v_); }
  // Whether the test is an equality or a membership test.
  [[nodiscard]] bool comparesOnly() const noexcept { return v_.index() != 2; }
  // The predicate of type P the test was made from, or null.
  template <class P>
  [[nodiscard]] const P* predicate() const noexcept {
    const auto* f = std::get_if<2>(&v_);
    return f != nullptr ? f->template target<P>() : nullptr;
  }

 private:
  template <std::size_t I, class X>
  ElementTest(std::in_place_index_t<I> i, X&& x) : v_(i, std::forward<X>(x)) {}
  std::variant<A, std::vector<A>, std::function<bool(const A&)>> v_;
};

// The pattern that separates fields: a sequence of element tests. It occurs at a position when
// as many elements follow as there are tests and each test accepts the element at its place; a
// delimiter with no tests occurs everywhere and covers no elements. Copies share the tests.
template <class A>
class Delimiter {
 public:
  Delimiter() : Delimiter(std::vector<ElementTest<A>>{}) {}
  explicit Delimiter(std::vector<ElementTest<A>> tests)
      : tests_(std::make_shared<const std::vector<ElementTest<A>>>(std::move(tests))) {}
  [[nodiscard]] const std::vector<ElementTest<A>>& tests() const noexcept { return *tests_; }
  // Whether every test is an equality or a membership test.
  [[nodiscard]] bool comparesOnly() const noexcept;

 private:
  std::shared_ptr<const std::vector<ElementTest<A>>> tests_;
};

// A splitting request: the delimiter and the four policies.
template <class A>
struct Splitter {
  using element_type = A;
  Delimiter<A> delimiter;
  DelimPolicy delimPolicy = Keep;
  CondensePolicy condensePolicy = KeepBlankFields;
  EndPolicy initBlankPolicy = KeepBlank;
  EndPolicy finalBlankPolicy = KeepBlank;
};

// The engine's intermediate form: the elements one delimiter matched (`Delim`) or elements
// between delimiters (`Text`).
template <class A>
class Chunk {
 public:
  [[nodiscard]] static Chunk Delim(std::vector<A> xs) { return Chunk(true, std::move(xs)); }
  [[nodiscard]] static Chunk Text(std::vector<A> xs) { return Chunk(false, std::move(xs)); }
  [[nodiscard]] bool isDelim() const noexcept { return delim_; }
  [[nodiscard]] bool isText() const noexcept { return !delim_; }
  [[nodiscard]] const std::vector<A>& elements() const noexcept { return xs_; }
  friend bool operator==(const Chunk& a, const Chunk& b)
    requires std::equality_comparable<A>
  {
    return a.delim_ == b.delim_ && a.xs_ == b.xs_;
  }

 private:
  Chunk(bool delim, std::vector<A> xs) : delim_(delim), xs_(std::move(xs)) {}
  bool delim_;
  std::vector<A> xs_;
};

template <class A>
[[nodiscard]] Chunk<A> Delim(std::vector<A> xs) {
  return Chunk<A>::Delim(std::move(xs));
}
template <class A>
[[nodiscard]] Chunk<A> Text(std::vector<A> xs) {
  return Chunk<A>::Text(std::move(xs));
}
// The elements a chunk holds, whichever constructor it is.
template <class A>
[[nodiscard]] const std::vector<A>& fromElem(const Chunk<A>& c) noexcept {
  return c.elements();
}
template <class A>
[[nodiscard]] bool isDelim(const Chunk<A>& c) noexcept {
  return c.isDelim();
}
template <class A>
[[nodiscard]] bool isText(const Chunk<A>& c) noexcept {
  return c.isText();
}

// ---- The engine --------------------------------------------------------------------------------

// A delimiter of one test that rejects every element, `Keep`, `KeepBlankFields`, `KeepBlank`,
// `KeepBlank`: it never splits.
template <class A>
[[nodiscard]] Splitter<A> defaultSplitter();

// The fields of the input (any input range of A) under the description, as a lazy range.
template <class A, std::ranges::input_range R>
[[nodiscard]] auto split(const Splitter<A>& s, R&& input);

// The elements matched by the delimiter at the start of a forward range and the rest after
// them, or nothing. The tests run in order and stop at the first rejection.
template <class A, std::ranges::forward_range R>
[[nodiscard]] auto matchDelim(const Delimiter<A>& d, R&& input);
// The elements before the first occurrence of the delimiter and, when there is one, its
// elements and the rest after them; the elements before are gathered into a vector.
template <class A, std::ranges::forward_range R>
[[nodiscard]] auto breakDelim(const Delimiter<A>& d, R&& input);

// The raw cut: a lazy range of chunks, each gathered when it is reached (a `Text` holds the
// elements up to the next delimiter).
template <class A, std::ranges::input_range R>
[[nodiscard]] auto splitInternal(const Delimiter<A>& d, R&& input);

// The post-processing steps, each over any input range of chunks, each a lazy range that looks
// at most one chunk ahead; `postProcess` runs the six in order.
template <class A, std::ranges::input_range R>
[[nodiscard]] auto postProcess(const Splitter<A>& s, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto doCondense(CondensePolicy p, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto insertBlanks(CondensePolicy p, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto insertBlanksPrime(CondensePolicy p, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto doDrop(DelimPolicy p, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto doMerge(DelimPolicy p, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto mergeLeft(R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto mergeRight(R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto dropInitial(EndPolicy p, R&& chunks);
template <std::ranges::input_range R>
[[nodiscard]] auto dropFinal(EndPolicy p, R&& chunks);

// ---- Builders and setters ------------------------------------------------------------------------

// `defaultSplitter` with a delimiter of one test: the element equals one of xs.
template <std::ranges::input_range R>
[[nodiscard]] auto oneOf(R&& xs);
// `defaultSplitter` with one equality test per element of the sub-list (none when it is empty).
template <std::ranges::input_range R>
[[nodiscard]] auto onSublist(R&& sub);
// `defaultSplitter` with the one test p.
template <class A, class P>
[[nodiscard]] Splitter<A> whenElt(P p);

template <class A>
[[nodiscard]] Splitter<A> dropDelims(Splitter<A> s) {
  s.delimPolicy = Drop;
  return s;
}
template <class A>
[[nodiscard]] Splitter<A> keepDelimsL(Splitter<A> s) {
  s.delimPolicy = KeepLeft;
  return s;
}
template <class A>
[[nodiscard]] Splitter<A> keepDelimsR(Splitter<A> s) {
  s.delimPolicy = KeepRight;
  return s;
}
template <class A>
[[nodiscard]] Splitter<A> condense(Splitter<A> s) {
  s.condensePolicy = Condense;
  return s;
}
template <class A>
[[nodiscard]] Splitter<A> dropInnerBlanks(Splitter<A> s) {
  s.condensePolicy = DropBlankFields;
  return s;
}
template <class A>
[[nodiscard]] Splitter<A> dropInitBlank(Splitter<A> s) {
  s.initBlankPolicy = DropBlank;
  return s;
}
template <class A>
[[nodiscard]] Splitter<A> dropFinalBlank(Splitter<A> s) {
  s.finalBlankPolicy = DropBlank;
  return s;
}
// `condense`, `dropInitBlank` and `dropFinalBlank` together.
template <class A>
[[nodiscard]] Splitter<A> dropBlanks(Splitter<A> s) {
  s.condensePolicy = Condense;
  s.initBlankPolicy = DropBlank;
  s.finalBlankPolicy = DropBlank;
  return s;
}

// `onSublist` or `oneOf` with `KeepLeft` and a dropped initial blank (`startsWith...`), or with
// `KeepRight` and a dropped final blank (`endsWith...`).
template <std::ranges::input_range R>
[[nodiscard]] auto startsWith(R&& sub);
template <std::ranges::input_range R>
[[nodiscard]] auto startsWithOneOf(R&& xs);
template <std::ranges::input_range R>
[[nodiscard]] auto endsWith(R&& sub);
template <std::ranges::input_range R>
[[nodiscard]] auto endsWithOneOf(R&& xs);

// A splitter over B whose tests apply s's tests to f of the element; the policies are s's.
template <class B, class A, class F>
[[nodiscard]] Splitter<B> mapSplitter(F f, const Splitter<A>& s);

// ---- Ready-made splitters ----------------------------------------------------------------------

// Each gives the fields of the input as `split` with its description does. `splitOn`, `sepBy`,
// `unintercalate` and `endBy` given only the sub-list build its tests once and give a function
// of the input that reuses them.
template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto splitOn(S&& sub, R&& input);
template <std::ranges::input_range S>
[[nodiscard]] auto splitOn(S&& sub);
template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto splitOneOf(S&& xs, R&& input);
template <class P, std::ranges::input_range R>
[[nodiscard]] auto splitWhen(P p, R&& input);
template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto endBy(S&& sub, R&& input);
template <std::ranges::input_range S>
[[nodiscard]] auto endBy(S&& sub);
template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto endByOneOf(S&& xs, R&& input);
template <class P, std::ranges::input_range R>
[[nodiscard]] auto linesBy(P p, R&& input);
template <class P, std::ranges::input_range R>
[[nodiscard]] auto wordsBy(P p, R&& input);

template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto sepBy(S&& sub, R&& input) {
  return splitOn(std::forward<S>(sub), std::forward<R>(input));
}
template <std::ranges::input_range S>
[[nodiscard]] auto sepBy(S&& sub) {
  return splitOn(std::forward<S>(sub));
}
template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto unintercalate(S&& sub, R&& input) {
  return splitOn(std::forward<S>(sub), std::forward<R>(input));
}
template <std::ranges::input_range S>
[[nodiscard]] auto unintercalate(S&& sub) {
  return splitOn(std::forward<S>(sub));
}
template <std::ranges::input_range S, std::ranges::input_range R>
[[nodiscard]] auto sepByOneOf(S&& xs, R&& input) {
  return splitOneOf(std::forward<S>(xs), std::forward<R>(input));
}

// ---- Counting splitters ------------------------------------------------------------------------
// Lazy ranges of pieces, each a contiguous run of the input with the lifetimes of the fields
// above (over a contiguous input a piece gives `view()`). A piece is found when first looked at,
// moving over its elements without reading them, except over a single-pass input, where it
// streams.

// Pieces of n elements, the last holding the one to n that remain; none for an empty input. For
// n <= 0, a non-empty input gives empty pieces without end.
template <std::ranges::input_range R>
[[nodiscard]] auto chunksOf(Int n, R&& input);
template <std::ranges::input_range R>
[[nodiscard]] auto chunk(Int n, R&& input) {
  return chunksOf(n, std::forward<R>(input));
}
template <std::ranges::input_range R>
[[nodiscard]] auto splitEvery(Int n, R&& input) {
  return chunksOf(n, std::forward<R>(input));
}
// Pieces of the given lengths (any range of integral counts, `platform::Integer` too, read one
// per piece as pieces are reached; a count of 0 or less gives an empty piece), until the counts or
// the input run out (`splitPlaces`), or one piece per count, empty once the input is exhausted
// (`splitPlacesBlanks`).
template <std::ranges::input_range C, std::ranges::input_range R>
[[nodiscard]] auto splitPlaces(C&& counts, R&& input);
template <std::ranges::input_range C, std::ranges::input_range R>
[[nodiscard]] auto splitPlacesBlanks(C&& counts, R&& input);
// The pieces of repeated cutting of a forward input: f takes the rest, a
// `std::ranges::subrange` of the input, and gives the pair (piece, rest), the rest a subrange of
// the same input; an empty rest ends the pieces. f decides what a piece is.
template <class F, std::ranges::forward_range R>
[[nodiscard]] auto chop(F f, R&& input);
// The windows of exactly n elements that start every m elements (a piece of a forward input; a
// `std::vector` of the elements over a single-pass input). n = 0 gives an empty window per start,
// n < 0 and a window size beyond the input none. Failure: when the input is not empty and m is
// not positive, looking at the windows raises ErrorCall "divvy: step must be positive".
template <std::ranges::input_range R>
[[nodiscard]] auto divvy(Int n, Int m, R&& input);

// g(cons, nil) with the list's prepend (an element in front of a `std::vector<A>`) and the empty
// vector.
template <class A, class G>
[[nodiscard]] std::vector<A> build(G&& g) {
  auto cons = [](A x, std::vector<A> xs) {
    xs.insert(xs.begin(), std::move(x));
    return xs;
  };
  return std::forward<G>(g)(cons, std::vector<A>{});
}

}  // namespace data_list_split_internals

// ---- Display ---------------------------------------------------------------------------------------

namespace platform {

// "Drop", "Keep", "KeepLeft", "KeepRight"; "Condense", "DropBlankFields", "KeepBlankFields";
// "DropBlank", "KeepBlank": the name at every precedence.
template <>
struct Show<data_list_split_internals::DelimPolicy> {
  static void showsPrec(int d, data_list_split_internals::DelimPolicy p, String& out);
};
template <>
struct Show<data_list_split_internals::CondensePolicy> {
  static void showsPrec(int d, data_list_split_internals::CondensePolicy p, String& out);
};
template <>
struct Show<data_list_split_internals::EndPolicy> {
  static void showsPrec(int d, data_list_split_internals::EndPolicy p, String& out);
};

// "Delim " or "Text " and the elements in their list form ("Text \"ab\"" for characters), in
// parentheses at precedence 11 and above.
template <IsShow A>
struct Show<data_list_split_internals::Chunk<A>> {
  static void showsPrec(int d, const data_list_split_internals::Chunk<A>& c, String& out) {
    showParen(d >= 11, out, [&] {
      out += c.isDelim() ? U"Delim " : U"Text ";
      showList<A>(c.elements(), out);
    });
  }
};

}  // namespace platform
}  // namespace foundry

#include "Data/List/Split/detail/chunks.hpp"
#include "Data/List/Split/detail/counting.hpp"
#include "Data/List/Split/detail/engine.hpp"
