// The raw cut and the post-processing steps over lists of chunks, each a lazy list that looks
// at most one chunk ahead. `split` does not use them (its engine fuses the steps); they are the
// engine's definition, step by step. Not to be included directly; include
// "Data/List/Split/Internals.hpp".
#pragma once

#include <cstddef>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/list.hpp>

#include "Data/List/Split/detail/input.hpp"

namespace foundry::data_list_split_internals {

namespace detail {

// The primary template stays undefined, so a list whose values are not `Chunk`s fails to compile
// in the steps below.
template <class C>
struct ChunkElement;
template <class A>
struct ChunkElement<Chunk<A>> {
  using type = A;
};
template <class R>
using chunk_element_t =
    typename ChunkElement<std::remove_cv_t<std::ranges::range_value_t<view_of_t<R>>>>::type;

// The chunks of a list, one at a time, with room to hand one back.
template <class A, class V>
class Pull {
 public:
  explicit Pull(V base) : base_(std::move(base)) {}
  std::optional<Chunk<A>> next() {
    // The handed-back chunk comes before the rest of the list. `std::exchange` also empties the
    // slot; a plain move would leave the optional engaged and the slot would be served again.
    if (held_) return std::exchange(held_, std::nullopt);
    // The iterator is taken at the first read, not in the constructor: the object is moved into
    // its step after construction, and an iterator into `base_` need not survive that.
    if (!it_) it_.emplace(std::ranges::begin(base_));
    if (*it_ == std::ranges::end(base_)) return std::nullopt;
    // The chunk is copied out before the increment, since a single-pass list may give up the
    // element once it moves on.
    Chunk<A> c = **it_;
    ++*it_;
    return c;
  }
  // There is one slot, so a second hand-back would overwrite the first. The steps keep to this by
  // handing back only a chunk that `next` has just given them.
  void pushBack(Chunk<A> c) { held_.emplace(std::move(c)); }

 private:
  V base_;
  std::optional<std::ranges::iterator_t<V>> it_;
  std::optional<Chunk<A>> held_;
};

template <class A>
std::vector<A> joined(const Chunk<A>& a, const Chunk<A>& b) {
  std::vector<A> xs = a.elements();
  xs.insert(xs.end(), b.elements().begin(), b.elements().end());
  return xs;
}

template <class A>
bool isBlankText(const std::optional<Chunk<A>>& c) {
  // A missing chunk and a delimiter of no elements both count as not blank.
  return c && c->isText() && c->elements().empty();
}

// Cuts "a,,b" on "," into Text "a", Delim ",", Delim ",", Text "b"; no blanks appear yet. A
// delimiter of no elements cuts "ab" into Delim "", Text "a", Delim "", Text "b".
template <class A, class V>
struct RawCut {
  Reader<V> in;
  Delimiter<A> d;
  bool afterEmptyDelim = false;
  // The length of a match that ended the last text, kept for the next call so that the tests do
  // not run twice at one position.
  std::optional<std::size_t> pending;

  std::optional<std::size_t> match() {
    const std::vector<ElementTest<A>>& tests = d.tests();
    for (std::size_t i = 0; i < tests.size(); ++i)
      if (!in.fill(i) || !tests[i](in.at(i))) return std::nullopt;
    return tests.size();
  }
  std::optional<Chunk<A>> operator()() {
    if (afterEmptyDelim) {
      // After a delimiter of no elements: a text of the single next element.
      afterEmptyDelim = false;
      std::vector<A> one{in.at(0)};
      in.pop();
      return Chunk<A>::Text(std::move(one));
    }
    if (in.atEnd()) return std::nullopt;
    std::optional<std::size_t> m = pending ? pending : match();
    pending.reset();
    std::vector<A> xs;
    if (m) {
      // Set only when an element is known to follow and none was popped, which is why the next
      // call may take `in.at(0)` without asking for the end. Without the flag the empty delimiter
      // would match here forever.
      if (*m == 0) afterEmptyDelim = true;
      for (std::size_t i = 0; i < *m; ++i) {
        xs.push_back(in.at(0));
        in.pop();
      }
      return Chunk<A>::Delim(std::move(xs));
    }
    for (;;) {
      // The first element joins the text untested, because the match at its position has just
      // failed. A text made here therefore holds at least one element.
      xs.push_back(in.at(0));
      in.pop();
      if (in.atEnd()) break;
      if ((pending = match())) break;
    }
    return Chunk<A>::Text(std::move(xs));
  }
};

// Joins a run of delimiters into one: Delim ",", Delim " ", Text "b" becomes Delim ", ", Text "b".
// The text that ends the run is handed back for the next call.
template <class A, class V>
struct Condenser {
  Pull<A, V> in;
  bool on;
  std::optional<Chunk<A>> operator()() {
    std::optional<Chunk<A>> c = in.next();
    if (!on || !c || c->isText()) return c;
    std::vector<A> xs = c->elements();
    while (std::optional<Chunk<A>> d = in.next()) {
      if (d->isText()) {
        in.pushBack(std::move(*d));
        break;
      }
      xs.insert(xs.end(), d->elements().begin(), d->elements().end());
    }
    return Chunk<A>::Delim(std::move(xs));
  }
};

// The front of `insertBlanks`: a blank text for an empty list and before a leading delimiter.
template <class A, class V>
struct BlankFront {
  Pull<A, V> in;
  bool started = false;
  bool ended = false;
  std::optional<Chunk<A>> operator()() {
    if (ended) return std::nullopt;
    if (started) return in.next();
    started = true;
    std::optional<Chunk<A>> c = in.next();
    // Remembers that the list is exhausted, so that after the single blank text the list is not
    // read again.
    if (!c) ended = true;
    if (c && c->isText()) return c;
    if (c) in.pushBack(std::move(*c));
    return Chunk<A>::Text({});
  }
};

// Puts blanks between adjacent delimiters and after a last one: Delim, Delim gives Delim, Text "",
// Delim, Text "". It adds nothing in front, which is left to `BlankFront`.
template <class A, class V>
struct BlankInserter {
  Pull<A, V> in;
  CondensePolicy p;
  bool blankNext = false;
  bool endAfterBlank = false;
  std::optional<Chunk<A>> operator()() {
    if (blankNext) {
      blankNext = false;
      return Chunk<A>::Text({});
    }
    if (endAfterBlank) return std::nullopt;
    std::optional<Chunk<A>> c = in.next();
    if (!c || c->isText()) return c;
    std::optional<Chunk<A>> d = in.next();
    if (!d) {
      // The blank after a final delimiter comes under every policy; `DropBlankFields` holds back
      // only the blanks between delimiters.
      blankNext = endAfterBlank = true;
    } else {
      blankNext = d->isDelim() && p != DropBlankFields;
      in.pushBack(std::move(*d));
    }
    return c;
  }
};

// The loop is needed because two delimiters can still be adjacent here, as after
// `DropBlankFields`.
template <class A, class V>
struct Dropper {
  Pull<A, V> in;
  bool on;
  std::optional<Chunk<A>> operator()() {
    std::optional<Chunk<A>> c = in.next();
    while (on && c && c->isDelim()) c = in.next();
    return c;
  }
};

template <class A, class V>
struct Merger {
  Pull<A, V> in;
  DelimPolicy p;  // KeepLeft and KeepRight merge, the others pass the chunks on
  std::optional<Chunk<A>> operator()() {
    std::optional<Chunk<A>> c = in.next();
    if (!c || (p != KeepLeft && p != KeepRight)) return c;
    bool left = p == KeepLeft;
    // `KeepLeft` pairs a delimiter with the text after it, `KeepRight` a text with the delimiter
    // after it. For Text "a", Delim ",", Text "b" that gives "a" ",b" or "a," "b". A chunk that
    // cannot open such a pair passes on.
    if (c->isDelim() != left) return c;
    std::optional<Chunk<A>> d = in.next();
    if (d && d->isDelim() != left) return Chunk<A>::Text(joined(*c, *d));
    if (d) in.pushBack(std::move(*d));
    return c;
  }
};

template <class A, class V>
struct InitialDropper {
  Pull<A, V> in;
  bool on;
  bool started = false;
  std::optional<Chunk<A>> operator()() {
    std::optional<Chunk<A>> c = in.next();
    // The exchange stands first so that the first call is used up whatever `on` says; a later
    // blank is never dropped.
    if (!std::exchange(started, true) && on && isBlankText(c)) c = in.next();
    return c;
  }
};

// A blank is the last one only if nothing follows, hence the look ahead. Of the texts "a", "", ""
// just the final blank goes.
template <class A, class V>
struct FinalDropper {
  Pull<A, V> in;
  bool on;
  std::optional<Chunk<A>> operator()() {
    std::optional<Chunk<A>> c = in.next();
    if (!on || !isBlankText(c)) return c;
    std::optional<Chunk<A>> d = in.next();
    if (!d) return std::nullopt;
    in.pushBack(std::move(*d));
    return c;
  }
};

template <template <class, class> class Step, class R, class... Args>
auto chunkStep(R&& chunks, Args... args) {
  using A = chunk_element_t<R>;
  using V = view_of_t<R>;
  // The arguments fill the members that follow `in`, in declaration order, and the remaining flags
  // keep their initializers. A new member in a step must not come between them.
  return platform::unfold<Chunk<A>>(
      Step<A, V>{Pull<A, V>(asView(std::forward<R>(chunks))), args...});
}

}  // namespace detail

template <class A, std::ranges::input_range R>
auto splitInternal(const Delimiter<A>& d, R&& input) {
  using V = detail::view_of_t<R>;
  return platform::unfold<Chunk<A>>(
      detail::RawCut<A, V>{detail::Reader<V>(detail::asView(std::forward<R>(input))), d});
}

template <std::ranges::input_range R>
auto doCondense(CondensePolicy p, R&& chunks) {
  return detail::chunkStep<detail::Condenser>(std::forward<R>(chunks), p == Condense);
}
template <std::ranges::input_range R>
auto insertBlanksPrime(CondensePolicy p, R&& chunks) {
  return detail::chunkStep<detail::BlankInserter>(std::forward<R>(chunks), p);
}
template <std::ranges::input_range R>
auto insertBlanks(CondensePolicy p, R&& chunks) {
  // The front runs first, so an empty list reaches the inserter as one blank text and yields one
  // blank field.
  return insertBlanksPrime(p, detail::chunkStep<detail::BlankFront>(std::forward<R>(chunks)));
}
template <std::ranges::input_range R>
auto doDrop(DelimPolicy p, R&& chunks) {
  return detail::chunkStep<detail::Dropper>(std::forward<R>(chunks), p == Drop);
}
template <std::ranges::input_range R>
auto doMerge(DelimPolicy p, R&& chunks) {
  return detail::chunkStep<detail::Merger>(std::forward<R>(chunks), p);
}
template <std::ranges::input_range R>
auto mergeLeft(R&& chunks) {
  return detail::chunkStep<detail::Merger>(std::forward<R>(chunks), KeepLeft);
}
template <std::ranges::input_range R>
auto mergeRight(R&& chunks) {
  return detail::chunkStep<detail::Merger>(std::forward<R>(chunks), KeepRight);
}
template <std::ranges::input_range R>
auto dropInitial(EndPolicy p, R&& chunks) {
  return detail::chunkStep<detail::InitialDropper>(std::forward<R>(chunks), p == DropBlank);
}
template <std::ranges::input_range R>
auto dropFinal(EndPolicy p, R&& chunks) {
  return detail::chunkStep<detail::FinalDropper>(std::forward<R>(chunks), p == DropBlank);
}

template <class A, std::ranges::input_range R>
auto postProcess(const Splitter<A>& s, R&& chunks) {
  // Read from the inside out. Condensing precedes the blanks, so a joined run gets none inside it;
  // dropping follows them, since the delimiters mark where blanks belong. Merging precedes the end
  // policies: ",a" under `KeepRight` becomes "," "a", whose first field is no longer blank and
  // stays under `DropBlank`.
  return dropFinal(
      s.finalBlankPolicy,
      dropInitial(
          s.initBlankPolicy,
          doMerge(s.delimPolicy,
                  doDrop(s.delimPolicy,
                         insertBlanks(s.condensePolicy,
                                      doCondense(s.condensePolicy, std::forward<R>(chunks)))))));
}

}  // namespace foundry::data_list_split_internals
