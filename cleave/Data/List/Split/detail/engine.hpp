// The split engine: the raw cut and the six post-processing steps fused into one machine that
// walks the input once and hands out fields as runs of it. Not to be included directly; include
// "Data/List/Split/Internals.hpp".
//
// The post-processed chunks are read as items: a text (raw, of one element after a delimiter
// with no tests, or a blank one placed by the blank rules) or a delimiter (one match, or a run
// of adjacent matches under `Condense`). Every field is one item or two merged ones, so it is a
// contiguous run of the input. A field is walked by `Walk`: a leading delimiter, a text, a
// trailing delimiter, each part only as far as the search has got; the engine (`Engine`,
// `produce`) decides from the policies and one look at the position after the previous field
// what the next field is made of, and `finishField` takes the walk's last state over.
//
// Each test is applied once to each position: what a look found (a delimiter and its length,
// or none) is kept until the position is passed, by the walk and by the engine, and a test that
// raises leaves the state at the position it was testing, so that the step, tried again, tests
// it again and goes on from there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/List/Split/detail/input.hpp"

namespace foundry::data_list_split_internals {

template <class A>
bool ElementTest<A>::operator()(const A& x) const {
  switch (v_.index()) {
    case 0:
      if constexpr (std::equality_comparable<A>) return std::get<0>(v_) == x;
      return false;
    case 1:
      if constexpr (std::equality_comparable<A>) {
        for (const A& y : std::get<1>(v_))
          if (y == x) return true;
      }
      return false;
    default:
      return std::get<2>(v_)(x);
  }
}

template <class A>
bool Delimiter<A>::comparesOnly() const noexcept {
  for (const ElementTest<A>& t : *tests_)
    if (!t.comparesOnly()) return false;
  return true;
}

template <class A>
Splitter<A> defaultSplitter() {
  return Splitter<A>{
      Delimiter<A>(std::vector<ElementTest<A>>{ElementTest<A>([](const A&) { return false; })}),
      Keep, KeepBlankFields, KeepBlank, KeepBlank};
}

namespace detail {

// ---- Walking one field ------------------------------------------------------------------------

enum class Phase : std::uint8_t { Lead, AfterLead, Text, Single, AfterText, Trail, Done };
// What follows a finished field: a text's end (a delimiter or the end of the input), a
// delimiter's end, or the end of the fields.
enum class Next : std::uint8_t { AfterText, AfterDelim, End };

struct Walk {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  Phase phase = Phase::Done;
  bool leadThenText = false;  // KeepLeft: the text after the leading delimiter joins the field
  bool trail = false;         // KeepRight: the delimiter after the text joins the field
  bool ready = false;         // the element at the position is known to belong to the field
  bool hasPending = false;    // a delimiter of `pending` elements starts at the position
  bool clear = false;         // the tests found no delimiter at the position
  Next next = Next::End;
  std::size_t left = 0;  // delimiter elements still to walk (Lead, Trail), or 1 (Single)
  std::size_t pending = 0;
  std::size_t walked = 0;         // elements of the field walked past
  std::size_t textAt = kNone;     // where the text after a leading delimiter starts, once found
  std::size_t trailAt = kNone;    // where the trailing delimiter starts, once found
  friend bool operator==(const Walk&, const Walk&) = default;
};

// The policies as the machine reads them.
struct Rules {
  DelimPolicy dp;
  CondensePolicy cp;
  EndPolicy ib, fb;
  bool zero;  // the delimiter has no tests
  bool run() const noexcept { return cp == Condense; }
};

template <class A>
[[nodiscard]] Rules rulesOf(const Splitter<A>& s) {
  return Rules{s.delimPolicy, s.condensePolicy, s.initBlankPolicy, s.finalBlankPolicy,
               s.delimiter.tests().empty()};
}

inline bool finish(Walk& w, Next next) {
  w.phase = Phase::Done;
  w.next = next;
  return false;
}

// One look at the element at the cursor inside a text: true when it belongs to the text (the
// walk is then `ready`), false when the text ends there (the walk is then `AfterText`).
template <class C>
bool textGoesOn(Walk& w, C& c) {
  if (c.atEnd()) {
    w.hasPending = false;
  } else if (std::optional<std::size_t> m = c.match()) {
    w.hasPending = true;
    w.pending = *m;
  } else {
    return w.ready = true;
  }
  w.phase = Phase::AfterText;
  return false;
}

template <class C>
bool resolveRest(Walk& w, C& c, const Rules& r);

// Whether the element at the cursor belongs to the field; runs the tests it takes to know.
// Idempotent until `advance`. The step inside a text, the one every element of a long field
// takes, and the end of a text that takes no delimiter, are small enough to stand in the
// reader's loop.
template <class C>
inline bool resolve(Walk& w, C& c, const Rules& r) {
  if (w.ready) return true;
  if (w.phase == Phase::Text) {
    if (textGoesOn(w, c)) return true;
    if (!w.trail) return finish(w, w.hasPending ? Next::AfterText : Next::End);
  }
  return resolveRest(w, c, r);
}

template <class C>
bool resolveRest(Walk& w, C& c, const Rules& r) {
  for (;;) {
    switch (w.phase) {
      case Phase::Lead:
      case Phase::Trail:
        if (w.left > 0) return w.ready = true;
        if (r.run() && !w.clear) {
          std::optional<std::size_t> m = c.match();
          if (m && *m > 0) {
            w.left = *m;
            continue;
          }
          w.clear = !m;  // the run ends here, and no delimiter starts here either
        }
        if (w.phase == Phase::Trail) return finish(w, Next::AfterDelim);
        w.phase = Phase::AfterLead;
        continue;
      case Phase::AfterLead:
        if (!w.leadThenText) return finish(w, Next::AfterDelim);
        if (r.zero) {
          w.phase = Phase::Single;
          w.left = 1;
          w.textAt = w.walked;
          continue;
        }
        if (c.atEnd()) return finish(w, Next::End);
        if (!w.clear) {
          if (std::optional<std::size_t> m = c.match()) {
            // Another delimiter: under KeepBlankFields the blank between the two joined this one.
            w.hasPending = true;
            w.pending = *m;
            return finish(w, r.cp == KeepBlankFields ? Next::AfterText : Next::AfterDelim);
          }
        }
        w.phase = Phase::Text;
        w.textAt = w.walked;
        return w.ready = true;
      case Phase::Text:
        if (textGoesOn(w, c)) return true;
        continue;
      case Phase::Single:
        if (w.left > 0) return w.ready = true;
        // A delimiter of no elements stands before every element.
        w.hasPending = !c.atEnd();
        w.pending = 0;
        w.phase = Phase::AfterText;
        continue;
      case Phase::AfterText:
        if (!w.hasPending) return finish(w, Next::End);
        if (!w.trail) return finish(w, Next::AfterText);
        w.left = w.pending;
        w.hasPending = false;
        w.phase = Phase::Trail;
        w.trailAt = w.walked;
        continue;
      case Phase::Done:
        return false;
    }
  }
}

// Moves past the element that `resolve` accepted.
template <class C>
void advance(Walk& w, C& c) {
  c.advance();
  if (w.phase != Phase::Text) --w.left;
  w.ready = false;
  w.clear = false;
  ++w.walked;
}

// Walks the rest of the field without handing its elements out; a text part is passed over by
// the cursor's search. A test that raises leaves the walk at the element it was testing.
template <class C>
void skip(Walk& w, C& c, const Rules& r) {
  while (resolve(w, c, r)) {
    if (w.phase == Phase::Text) {
      advance(w, c);
      std::optional<std::size_t> m = c.scanText(w.walked);
      w.hasPending = m.has_value();
      w.pending = m.value_or(0);
      w.phase = Phase::AfterText;
    } else {
      advance(w, c);
    }
  }
}

// Readies a walk standing at an element that a walk of the same field further on has passed
// (`front`): the element belongs to the field, and where the parts of the field start is what
// that walk found, so no test runs. k: the number of the delimiter's tests.
inline void replay(Walk& w, const Walk& front, std::size_t k) {
  if (w.ready) return;
  switch (w.phase) {
    case Phase::Lead:
    case Phase::AfterLead:
      if (w.left > 0) break;
      if (w.walked == front.textAt) {
        w.phase = k == 0 ? Phase::Single : Phase::Text;  // Single: one element after no tests
        w.left = k == 0 ? 1 : 0;
      } else {
        w.left = k;  // another delimiter of the run
      }
      break;
    case Phase::Text:
      if (w.walked == front.trailAt) {
        w.phase = Phase::Trail;
        w.left = k;
      }
      break;
    case Phase::Trail:
      if (w.left == 0) w.left = k;  // another delimiter of the run
      break;
    default:
      break;
  }
  w.ready = true;
}

// ---- Choosing the fields -----------------------------------------------------------------------

// Where the engine stands: at the start, after a text, after a delimiter, passing over a
// field that is not handed out (its walk is the one given to `produce`), or at the end.
enum class After : std::uint8_t { Start, Text, Delim, Pass, End };

struct Engine {
  After after = After::Start;
  bool first = true;
  bool hasPending = false;  // a delimiter of `pending` elements starts at the position
  bool clear = false;       // the tests found no delimiter at the position
  std::size_t pending = 0;
  friend bool operator==(const Engine&, const Engine&) = default;
};

// (What the walk found at the position after the field goes with it: a delimiter starting there,
// or none.)
inline void finishField(Engine& e, const Walk& w) {
  e.after = w.next == Next::AfterText    ? After::Text
            : w.next == Next::AfterDelim ? After::Delim
                                         : After::End;
  e.hasPending = w.next != Next::End && w.hasPending;
  e.pending = w.pending;
  e.clear = w.next == Next::AfterDelim && w.clear;
}

// Sets w to the walk of the next field, the cursor at its first element, and returns true; or
// returns false when there are no more fields. Delimiters that `Drop` removes and blanks that the
// end policies remove are passed over.
template <class C>
bool produce(Engine& e, Walk& w, C& c, const Rules& r) {
  for (;;) {
    bool blank = false, last = false, single = false, delim = false;
    std::size_t dlen = 0;
    switch (e.after) {
      case After::End:
        return false;
      case After::Pass:
        skip(w, c, r);
        finishField(e, w);
        continue;
      case After::Start:
        if (c.atEnd()) {
          blank = last = true;
        } else if (std::optional<std::size_t> m = c.match()) {
          blank = true;  // the input starts with a delimiter
          dlen = *m;
        }
        break;
      case After::Text:
        if (e.hasPending) {
          dlen = e.pending;
        } else if (c.atEnd()) {
          e.after = After::End;
          return false;
        } else {
          dlen = c.match().value_or(0);
        }
        delim = true;
        break;
      case After::Delim:
        if (r.zero) {
          single = true;
        } else if (e.hasPending) {
          dlen = e.pending;
          (r.cp == KeepBlankFields ? blank : delim) = true;
        } else if (c.atEnd()) {
          blank = last = true;
        } else if (e.clear) {
          // A text: the walk before found no delimiter here.
        } else if (std::optional<std::size_t> m = c.match()) {
          dlen = *m;
          (r.cp == KeepBlankFields ? blank : delim) = true;
        }
        break;
    }
    e.hasPending = false;
    e.clear = false;
    w = Walk{};
    bool wasFirst = std::exchange(e.first, false);
    if (blank) {
      if (r.dp == KeepRight && !last) {
        // The blank takes the delimiter after it: a field of the delimiter's elements.
        w.phase = Phase::Trail;
        w.left = dlen;
        if (dlen == 0 && wasFirst && r.ib == DropBlank) {
          e.after = After::Pass;
          continue;
        }
        return true;
      }
      w.phase = Phase::Done;
      w.next = last ? Next::End : Next::AfterText;
      w.hasPending = !last;
      w.pending = dlen;
      if ((wasFirst && r.ib == DropBlank) || (last && r.fb == DropBlank)) {
        finishField(e, w);
        continue;
      }
      return true;
    }
    if (delim) {
      w.phase = Phase::Lead;
      w.left = dlen;
      w.leadThenText = r.dp == KeepLeft;
      if (r.dp == Drop) {
        e.first = wasFirst;
        e.after = After::Pass;
        continue;
      }
      return true;
    }
    w.phase = single ? Phase::Single : Phase::Text;
    w.left = single ? 1 : 0;
    w.ready = !single;  // the position was found to be neither the end nor a delimiter
    w.trail = r.dp == KeepRight;
    return true;
  }
}

// ---- Cursors ------------------------------------------------------------------------------------

// A position in a forward input. The delimiter's tests are run as they are, or, when the split
// knows more of them, called directly: the one predicate of type P that `whenElt` was given (P not
// void; `pred` is that very object, inside its test), or the sub-list of an all-equality delimiter
// compared with (`values`, when not null), as the tests would.
template <class A, class It, class S, class P = void>
struct ForwardCursor {
  using Pred = std::conditional_t<std::is_void_v<P>, bool, P>;
  It it;
  S end;
  const std::vector<ElementTest<A>>* tests;
  const A* values = nullptr;
  const Pred* pred = nullptr;

  [[nodiscard]] bool atEnd() const { return it == end; }
  [[nodiscard]] std::optional<std::size_t> match() const {
    if constexpr (!std::is_void_v<P>) {
      if (pred != nullptr) {
        if (it == end) return std::nullopt;
        const A& x = *it;
        if (!static_cast<bool>(std::invoke(*pred, x))) return std::nullopt;
        return std::size_t{1};
      }
    }
    It p = it;
    if constexpr (std::equality_comparable<A>) {
      if (values != nullptr) {
        std::size_t k = tests->size();
        for (std::size_t i = 0; i < k; ++i) {
          if (p == end) return std::nullopt;
          const A& x = *p;
          if (!(values[i] == x)) return std::nullopt;
          ++p;
        }
        return k;
      }
    }
    std::size_t k = tests->size();
    for (std::size_t i = 0; i < k; ++i, ++p) {
      if (p == end) return reject();
      if (i < accepted) continue;
      if (!(*tests)[i](*p)) return reject();
      accepted = i + 1;
    }
    accepted = 0;
    return k;
  }
  void advance() {
    ++it;
    accepted = 0;
  }
  // Moves to the first position where the input ends or the delimiter occurs, counting the
  // elements passed in n.
  std::optional<std::size_t> scanText(std::size_t& n) {
    for (; it != end; ++it, ++n)
      if (std::optional<std::size_t> m = match()) return m;
    return std::nullopt;
  }

  // The tests of the delimiter that accepted the elements from the position on, before one
  // raised: the match tried again goes on from the next test.
  mutable std::size_t accepted = 0;

 private:
  std::optional<std::size_t> reject() const {
    accepted = 0;
    return std::nullopt;
  }
};

// Plain values compared with == (no side effects), searched with memchr or std::find.
template <class A>
inline constexpr bool plainValue =
    std::is_arithmetic_v<A> || std::is_enum_v<A> || std::is_pointer_v<A>;

// A position in a contiguous input searched by a delimiter of equality and membership tests.
// When every test is an equality test, `values` holds the sub-list and matching compares with it
// directly; the search for a text's end looks for the sub-list's first value (memchr for bytes).
template <class A>
struct PlainCursor {
  const A* it;
  const A* end;
  const std::vector<ElementTest<A>>* tests;
  const A* values;  // the sub-list of an all-equality delimiter, or null
  std::size_t k;    // the number of tests

  [[nodiscard]] bool atEnd() const { return it == end; }
  [[nodiscard]] std::optional<std::size_t> match() const {
    if (static_cast<std::size_t>(end - it) < k) return std::nullopt;
    if (values) {
      for (std::size_t i = 0; i < k; ++i)
        if (!(values[i] == it[i])) return std::nullopt;
      return k;
    }
    for (std::size_t i = 0; i < k; ++i)
      if (!(*tests)[i](it[i])) return std::nullopt;
    return k;
  }
  void advance() { ++it; }
  // Moves to the next occurrence (of k elements) and tells whether there is one; at the end of
  // the input when there is none. (A plain bool: an optional returned from the hot loop of the
  // direct search costs a store-forwarding stall per field.)
  bool seek() {
    if (values && k > 0) {
      for (;;) {
        it = findValue(it, end, values[0]);
        if (it == end) return false;
        if (k == 1 || match()) return true;
        ++it;
      }
    }
    for (; it != end; ++it)
      if (match()) return true;
    return false;
  }
  std::optional<std::size_t> scanText(std::size_t& n) {
    const A* from = it;
    bool found = seek();
    n += static_cast<std::size_t>(it - from);
    if (found) return k;
    return std::nullopt;
  }
  static const A* findValue(const A* p, const A* e, A v) {
    if constexpr (sizeof(A) == 1 && std::is_integral_v<A>) {
      if (p == e) return e;  // an empty view may have no data pointer
      const void* hit =
          std::memchr(p, static_cast<unsigned char>(v), static_cast<std::size_t>(e - p));
      return hit ? static_cast<const A*>(hit) : e;
    } else {
      return std::find(p, e, v);
    }
  }
};

// The position of a single-pass input: the front of its reader.
template <class A, class V>
struct ReaderCursor {
  Reader<V>* reader;
  const std::vector<ElementTest<A>>* tests;

  [[nodiscard]] bool atEnd() const { return reader->atEnd(); }
  // (The tests that accepted the elements from the front on before one raised are the reader's
  // `accepted`: the match tried again goes on from the next test.)
  [[nodiscard]] std::optional<std::size_t> match() const {
    std::size_t k = tests->size();
    for (std::size_t i = 0; i < k; ++i) {
      if (!reader->fill(i)) return reject();
      if (i < reader->accepted) continue;
      if (!(*tests)[i](reader->at(i))) return reject();
      reader->accepted = i + 1;
    }
    reader->accepted = 0;
    return k;
  }
  void advance() {
    (void)reader->fill(0);
    reader->pop();
  }
  std::optional<std::size_t> scanText(std::size_t& n) {
    while (!atEnd()) {
      if (std::optional<std::size_t> m = match()) return m;
      reader->pop();
      ++n;
    }
    return std::nullopt;
  }

 private:
  std::optional<std::size_t> reject() const {
    reader->accepted = 0;
    return std::nullopt;
  }
};

// ---- Splits over forward input ----------------------------------------------------------------

// The furthest any walk of field number `index` has got: the cursor and the walk there. The
// elements before it are known to belong to the field, so a walk of the field that stands behind
// it runs no test (`replay`); one that stands at it goes on with it, moving it on; and moving the
// split past the field starts from it. Walks of earlier fields run their own tests.
template <class Cursor>
struct Frontier {
  std::size_t index = static_cast<std::size_t>(-1);
  Cursor c{};
  Walk w{};
  // Sets it at the start of field number i, unless it has reached field i or a later one.
  void start(std::size_t i, const Cursor& at, const Walk& walk) {
    if (index + 1 > i) return;  // (index starts at -1, before every field)
    index = i;
    c = at;
    w = walk;
  }
};

// A field of a forward input: walked from its start by a copy of the walk, through the
// frontier of its split while that is the field's.
template <class A, class V, class P = void>
class ForwardField : public std::ranges::view_interface<ForwardField<A, V, P>> {
  using It = std::ranges::iterator_t<V>;
  using S = std::ranges::sentinel_t<V>;
  using Cursor = ForwardCursor<A, It, S, P>;
  using Front = Frontier<Cursor>;

 public:
  class iterator {
   public:
    using value_type = std::ranges::range_value_t<V>;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    iterator() = default;
    iterator(Cursor c, Walk w, const Rules* r, Front* front, std::size_t index)
        : c_(std::move(c)), w_(w), r_(r), front_(front), index_(index) {}
    decltype(auto) operator*() const {
      (void)here();
      return *c_.it;
    }
    iterator& operator++() {
      if (!here()) return *this;
      if (atFront()) {
        detail::advance(front_->w, front_->c);
        c_ = front_->c;
        w_ = front_->w;
      } else {
        detail::advance(w_, c_);
      }
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return !i.here(); }
    friend bool operator==(const iterator& a, const iterator& b) {
      (void)a.here();
      (void)b.here();
      return a.c_.it == b.c_.it;
    }
    // The position the walk has reached.
    [[nodiscard]] const It& position() const { return c_.it; }

   private:
    [[nodiscard]] bool atFront() const {
      return front_->index == index_ && w_.walked == front_->w.walked;
    }
    // Whether the element at the position belongs to the field: known behind the frontier,
    // found by moving the frontier at it, found by the field's own walk elsewhere.
    bool here() const {
      if (front_->index == index_) {
        if (w_.walked < front_->w.walked) {
          replay(w_, front_->w, c_.tests->size());
          return true;
        }
        bool in = resolve(front_->w, front_->c, *r_);
        c_ = front_->c;
        w_ = front_->w;
        return in;
      }
      return resolve(w_, c_, *r_);
    }
    mutable Cursor c_{};
    mutable Walk w_{};
    const Rules* r_ = nullptr;
    Front* front_ = nullptr;
    std::size_t index_ = 0;
  };

  ForwardField() = default;
  ForwardField(Cursor start, Walk w, const Rules* r, Front* front, std::size_t index)
      : start_(std::move(start)), w_(w), r_(r), front_(front), index_(index) {}
  [[nodiscard]] iterator begin() const { return iterator(start_, w_, r_, front_, index_); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }
  // The same kind of field (the same walk from its start) at the cursor's position, field number
  // index of the same split.
  void moveTo(const Cursor& c, std::size_t index) {
    start_.it = c.it;
    index_ = index;
  }

  // The run as a view of a contiguous input; walks the field to find its end, from the frontier
  // while it is the field's (as the split's step does), so that no test runs twice.
  [[nodiscard]] auto view() const
    requires std::contiguous_iterator<It>
  {
    using T = std::remove_cv_t<std::iter_value_t<It>>;
    It end;
    if (front_->index == index_) {
      skip(front_->w, front_->c, *r_);
      end = front_->c.it;
    } else {
      Cursor c = start_;
      Walk w = w_;
      skip(w, c, *r_);
      end = c.it;
    }
    std::size_t n = static_cast<std::size_t>(std::ranges::distance(start_.it, end));
    return typename ContiguousField<T>::view_type(std::to_address(start_.it), n);
  }

 private:
  Cursor start_{};
  Walk w_{};
  const Rules* r_ = nullptr;
  Front* front_ = nullptr;
  std::size_t index_ = 0;
};

// The split of a forward input. Fields are found when first looked at; with `Eager` (a
// contiguous input searched by comparisons only) a field's end is found at the same time and
// the field is a `ContiguousField`.
// P: the type of the one predicate of a delimiter made by `whenElt` (see `ForwardCursor`), or
// void.
template <class A, class V, bool Eager, class P = void>
class ForwardSplit : public std::ranges::view_interface<ForwardSplit<A, V, Eager, P>> {
  using It = std::ranges::iterator_t<V>;
  using S = std::ranges::sentinel_t<V>;
  using T = std::remove_cv_t<std::ranges::range_value_t<V>>;
  using Cursor = std::conditional_t<Eager, PlainCursor<A>, ForwardCursor<A, It, S, P>>;
  using Field = std::conditional_t<Eager, ContiguousField<T>, ForwardField<A, V, P>>;

 public:
  ForwardSplit(Splitter<A> s, V base)
      : s_(std::move(s)), rules_(rulesOf(s_)), base_(std::move(base)) {
    if constexpr (std::is_void_v<P>) {
      for (const ElementTest<A>& t : s_.delimiter.tests()) {
        const A* v = t.equalValue();
        if (!v) {
          values_.clear();
          break;
        }
        values_.push_back(*v);
      }
    } else {
      // (None when the test holds no P: P was itself a function object of the test's type.)
      const auto& tests = s_.delimiter.tests();
      pred_ = tests.size() == 1 ? tests[0].template predicate<P>() : nullptr;
    }
    plainDrop_ = rules_.dp == Drop && rules_.cp == KeepBlankFields && !rules_.zero;
  }

  class iterator : public LookingIterator<iterator, Field> {
   public:
    iterator() = default;
    explicit iterator(ForwardSplit* p) : p_(p), c_(p->startCursor()) {}

    // The protocol of `LookingIterator`.
    void step() {
      if constexpr (!Eager) {
        Frontier<Cursor>& f = p_->front_;
        if (f.index == this->index_) {
          // From the furthest walk of the field, moving it: a failing test leaves it at the
          // element tested, and the split at the field.
          skip(f.w, f.c, p_->rules_);
          c_ = f.c;
          finishField(e_, f.w);
        } else {
          // (A later field has the frontier: the field is walked again, on a copy, so that a
          // failing test leaves the split at the field.)
          Walk w = w_;
          Cursor c = c_;
          skip(w, c, p_->rules_);
          c_.it = std::move(c.it);
          finishField(e_, w);
        }
      }
    }
    void look() {
      if (p_->plainDrop_) {
        if constexpr (Eager) {
          return lookPlainDrop();
        } else {
          return lookTextsOnly();
        }
      }
      if (!produce(e_, w_, c_, p_->rules_)) {
        this->done_ = true;
        return;
      }
      if constexpr (Eager) {
        const T* b = c_.it;
        skip(w_, c_, p_->rules_);
        finishField(e_, w_);
        this->value_ = Field(b, c_.it);
      } else {
        this->value_ = Field(c_, w_, &p_->rules_, &p_->front_, this->index_);
        p_->front_.start(this->index_, c_, w_);
      }
    }

   private:
    // `Drop` with `KeepBlankFields` over forward input: `produce` for fields that are all texts
    // up to the next delimiter (blank where two delimiters meet, or at either end), the
    // delimiter after each passed over, and a blank first or last field dropped by the end
    // policies.
    void lookTextsOnly() {
      const Rules& r = p_->rules_;
      for (;;) {
        if (e_.after == After::End) {
          this->done_ = true;
          return;
        }
        if (e_.after == After::Text) {
          if (!e_.hasPending) {  // the text ended with the input
            e_.after = After::End;
            continue;
          }
          for (std::size_t i = 0; i < e_.pending; ++i) c_.advance();
          e_.hasPending = false;
          e_.after = After::Delim;
        }
        bool wasFirst = e_.first;  // (cleared once the tests below have passed)
        // (The walk of a text is made whole, from a constant.)
        static constexpr Walk kText{Phase::Text, false, false, true};
        w_ = Walk{};
        if (c_.atEnd()) {
          e_.first = false;
          w_.next = Next::End;
          if ((wasFirst && r.ib == DropBlank) || r.fb == DropBlank) {
            finishField(e_, w_);
            continue;
          }
        } else if (std::optional<std::size_t> m = c_.match()) {
          e_.first = false;
          w_.next = Next::AfterText;
          w_.hasPending = true;
          w_.pending = *m;
          if (wasFirst && r.ib == DropBlank) {
            finishField(e_, w_);
            continue;
          }
        } else {
          e_.first = false;
          w_ = kText;  // ready: the position was found to be neither the end nor a delimiter
          // A text after a text: only the position changes (the walk, rewritten part by part
          // and then copied whole with the field, would cost a stall per field).
          if (textHeld_) {
            this->value_.moveTo(c_, this->index_);
          } else {
            this->value_ = Field(c_, kText, &p_->rules_, &p_->front_, this->index_);
            textHeld_ = true;
          }
          p_->front_.start(this->index_, c_, kText);
          return;
        }
        this->value_ = Field(c_, w_, &p_->rules_, &p_->front_, this->index_);
        p_->front_.start(this->index_, c_, w_);
        textHeld_ = false;
        return;
      }
    }
    // `Drop` with `KeepBlankFields`: every field is the text up to the next delimiter, and only
    // the end policies remove a blank first or last field.
    void lookPlainDrop() {
      const Rules& r = p_->rules_;
      for (;;) {
        if (e_.after == After::End) {
          this->done_ = true;
          return;
        }
        const T* b = c_.it;
        bool m = c_.seek();
        const T* e = c_.it;
        bool last = !m;
        if (m) {
          c_.it += c_.k;
        } else {
          e_.after = After::End;
        }
        bool first = std::exchange(e_.first, false);
        if (b == e && ((first && r.ib == DropBlank) || (last && r.fb == DropBlank))) continue;
        this->value_ = Field(b, e);
        return;
      }
    }
    ForwardSplit* p_ = nullptr;
    Cursor c_{};
    Engine e_{};
    Walk w_{};
    bool textHeld_ = false;  // `value_` is a text field of this split (`lookTextsOnly`)
  };

  [[nodiscard]] iterator begin() { return iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  Cursor startCursor() {
    const auto* tests = &s_.delimiter.tests();
    if constexpr (Eager) {
      const T* b = std::ranges::data(base_);
      return Cursor{b, b + std::ranges::size(base_), tests,
                    values_.empty() ? nullptr : values_.data(), tests->size()};
    } else {
      return Cursor{std::ranges::begin(base_), std::ranges::end(base_), tests,
                    values_.empty() ? nullptr : values_.data(), pred_};
    }
  }
  using Pred = std::conditional_t<std::is_void_v<P>, bool, P>;
  Splitter<A> s_;
  Rules rules_;
  V base_;
  Frontier<Cursor> front_;  // unused when Eager
  std::vector<A> values_;   // the sub-list of an all-equality delimiter
  const Pred* pred_ = nullptr;  // the predicate inside the delimiter's one test (P not void)
  bool plainDrop_ = false;  // `Drop` and `KeepBlankFields`: fields are texts only
};

// ---- Splits of forward input into texts -------------------------------------------------------

// The split of a forward input by one test made from a predicate of type P under `Drop` and
// `KeepBlankFields` (`splitWhen`, `linesBy`): every field is the text up to the next element the
// test accepts, which is passed over, and only the end policies remove a blank first or last
// field. A field is its start and what the test said there; walking it is moving a position and
// testing each element once, with no walk of the general machine. The split keeps how far the
// walks of the field it stands at have got (`Front`), so no walk tests an element again.
template <class A, class V, class P>
class TextSplit : public std::ranges::view_interface<TextSplit<A, V, P>> {
  using It = std::ranges::iterator_t<V>;
  using S = std::ranges::sentinel_t<V>;

 public:
  TextSplit(Splitter<A> s, V base)
      : s_(std::move(s)), rules_(rulesOf(s_)), base_(std::move(base)) {
    test_ = &s_.delimiter.tests()[0];
    pred_ = test_->template predicate<P>();  // null when P is itself a function of the test's type
  }

  // What stands at a position of a field: not tested yet, an element of the text, the delimiter
  // that ends it, or the end of the input.
  enum class At : std::uint8_t { Unknown, Text, Delim, InputEnd };

 private:
  // How far the walks of field number `index` have got. Positions are counted from the start of
  // the input: the field starts at `from`, the elements up to `next` are the text's, and `next`
  // is the next one to test, until the text's end is found (`next` is then kNone) at `end`, at
  // `endIt`, with `endAt`. (A position is in one field only: a walk of another field never
  // stands at `next`.)
  struct Front {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t index = kNone;
    std::size_t from = kNone;
    std::size_t next = kNone;
    std::size_t end = kNone;
    It endIt{};
    At endAt = At::Unknown;
    // Sets it at the start of field number i, at position g, which starts with `at`, unless it
    // has reached field i or a later one. (A blank field's iterators know their end from the
    // field, and the split does not walk it: its end position is enough.)
    void start(std::size_t i, std::size_t g, At at) {
      if (index + 1 > i) return;  // (index starts at -1, before every field)
      index = i;
      from = g;
      if (at == At::Text) {
        next = g + 1;
        end = kNone;
      } else {
        next = kNone;
        end = g;
        endAt = at;
      }
    }
    void found(std::size_t g, const It& it, At at) {
      next = kNone;
      end = g;
      endIt = it;
      endAt = at;
    }
    // What the walks have found at position g: an element of the text, the end, or nothing.
    [[nodiscard]] At known(std::size_t g) const {
      if (g < from) return At::Unknown;
      if (g < (next != kNone ? next : end)) return At::Text;
      return g == end ? endAt : At::Unknown;
    }
  };

 public:
  class Field : public std::ranges::view_interface<Field> {
   public:
    class iterator {
     public:
      using value_type = std::ranges::range_value_t<V>;
      using difference_type = std::ptrdiff_t;
      using iterator_concept = std::forward_iterator_tag;
      using iterator_category = std::input_iterator_tag;
      iterator() = default;
      iterator(It it, S end, At at, TextSplit* p, std::size_t g)
          : it_(std::move(it)), end_(std::move(end)), p_(p), pred_(p->pred_), g_(g), at_(at) {}
      decltype(auto) operator*() const {
        (void)inText();
        return *it_;
      }
      iterator& operator++() {
        (void)inText();
        ++it_;
        ++g_;
        at_ = At::Unknown;
        return *this;
      }
      iterator operator++(int) {
        iterator t = *this;
        ++*this;
        return t;
      }
      friend bool operator==(const iterator& i, std::default_sentinel_t) { return !i.inText(); }
      friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }
      // The position the walk has reached.
      [[nodiscard]] const It& position() const { return it_; }

     private:
      // What stands at the position: tested when it is the next one to test in the field the
      // split stands at (and kept), known when the walks of that field have passed it, tested
      // in a field the split has left; a failure leaves it untested.
      bool inText() const {
        if (at_ == At::Unknown) {
          Front& f = p_->front_;
          if (g_ == f.next) {
            At at = classify();
            if (at == At::Text) {
              f.next = g_ + 1;
            } else {
              f.found(g_, it_, at);
            }
            at_ = at;
          } else {
            At at = f.known(g_);
            at_ = at != At::Unknown ? at : classify();
          }
        }
        return at_ == At::Text;
      }
      // (The predicate is the iterator's own copy of the split's pointer: the compiler need
      // not read it again after each element.)
      At classify() const { return classifyWith(pred_, *p_->test_, it_, end_); }
      It it_{};
      [[no_unique_address]] S end_{};
      TextSplit* p_ = nullptr;
      const P* pred_ = nullptr;
      std::size_t g_ = 0;  // the position, counted from the start of the input
      mutable At at_ = At::Unknown;
    };

    Field() = default;
    Field(It start, S end, At at, TextSplit* p, std::size_t g)
        : start_(std::move(start)), end_(std::move(end)), p_(p), g_(g), at_(at) {}
    [[nodiscard]] iterator begin() const { return iterator(start_, end_, at_, p_, g_); }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }

    // The run as a view of a contiguous input; walks the field to find its end.
    [[nodiscard]] auto view() const
      requires std::contiguous_iterator<It>
    {
      using T = std::remove_cv_t<std::iter_value_t<It>>;
      iterator i = begin();
      while (i != std::default_sentinel) ++i;
      std::size_t n = static_cast<std::size_t>(std::ranges::distance(start_, i.position()));
      return typename ContiguousField<T>::view_type(std::to_address(start_), n);
    }

   private:
    It start_{};
    [[no_unique_address]] S end_{};
    TextSplit* p_ = nullptr;
    std::size_t g_ = 0;
    At at_ = At::Unknown;
  };

  class iterator : public LookingIterator<iterator, Field> {
   public:
    iterator() = default;
    explicit iterator(TextSplit* p)
        : p_(p), it_(std::ranges::begin(p->base_)), end_(std::ranges::end(p->base_)) {}

    // The protocol of `LookingIterator`.
    void look() {
      const Rules& r = p_->rules_;
      for (;;) {
        if (last_) {
          this->done_ = true;
          return;
        }
        bool dropBlank = first_ && r.ib == DropBlank;
        if (it_ == end_) {  // a blank field at the end of the input, the last one
          last_ = true;
          first_ = false;
          if (dropBlank || r.fb == DropBlank) continue;
          at_ = At::InputEnd;
        } else if (p_->isDelim(it_)) {  // a blank field before a delimiter
          first_ = false;
          if (dropBlank) {
            ++it_;
            ++g_;
            continue;
          }
          at_ = At::Delim;
        } else {
          first_ = false;
          at_ = At::Text;
        }
        this->value_ = Field(it_, end_, at_, p_, g_);
        p_->front_.start(this->index_, g_, at_);
        return;
      }
    }
    void step() {
      if (at_ == At::InputEnd) return;
      if (at_ == At::Text) {
        Front& f = p_->front_;
        if (f.index == this->index_) {
          // From as far as the walks of the field have got, moving it on: a failing test
          // leaves it before the element tested, and the split at the field.
          if (f.next != Front::kNone) {
            It it = it_;
            std::ranges::advance(it, static_cast<std::ranges::range_difference_t<V>>(f.next - g_));
            for (;;) {
              At at = p_->classify(it, end_);
              if (at != At::Text) {
                f.found(f.next, it, at);
                break;
              }
              ++it;
              ++f.next;
            }
          }
          it_ = f.endIt;
          g_ = f.end;
          at_ = f.endAt;
        } else {
          // (A later field has the front: the field is walked again, on a copy, so that a
          // failing test leaves the split at the field.)
          It it = it_;
          std::size_t g = g_;
          do {
            ++it;
            ++g;
          } while (it != end_ && !p_->isDelim(it));
          at_ = it == end_ ? At::InputEnd : At::Delim;
          it_ = std::move(it);
          g_ = g;
        }
        if (at_ == At::InputEnd) {  // the text ended with the input: no field follows
          last_ = true;
          return;
        }
      }
      ++it_;  // past the delimiter
      ++g_;
    }

   private:
    TextSplit* p_ = nullptr;
    It it_{};  // the start of the field looked at, or of the next one
    [[no_unique_address]] S end_{};
    std::size_t g_ = 0;    // its position, counted from the start of the input
    At at_ = At::Unknown;  // what the field looked at starts with
    bool first_ = true;
    bool last_ = false;  // no field follows
  };

  [[nodiscard]] iterator begin() { return iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  // Whether the element at it is a delimiter: by the predicate when there is one, else by the test.
  [[nodiscard]] static bool isDelimWith(const P* pred, const ElementTest<A>& test, const It& it) {
    const A& x = *it;
    return pred != nullptr ? static_cast<bool>(std::invoke(*pred, x)) : test(x);
  }
  [[nodiscard]] static At classifyWith(const P* pred, const ElementTest<A>& test, const It& it,
                                       const S& end) {
    if (it == end) return At::InputEnd;
    return isDelimWith(pred, test, it) ? At::Delim : At::Text;
  }
  [[nodiscard]] bool isDelim(const It& it) const { return isDelimWith(pred_, *test_, it); }
  [[nodiscard]] At classify(const It& it, const S& end) const {
    return classifyWith(pred_, *test_, it, end);
  }
  Splitter<A> s_;
  Rules rules_;
  V base_;
  Front front_;
  const ElementTest<A>* test_ = nullptr;
  const P* pred_ = nullptr;  // the predicate inside the test
};

// ---- Splits over single-pass input ------------------------------------------------------------

// The split of a single-pass input: the split holds the reader and the walk of the current
// field, which the field's iterator drives. The reader keeps an element until the walk has
// passed it, so a test of it that raised runs again when the step is tried again.
template <class A, class V>
class InputSplit : public std::ranges::view_interface<InputSplit<A, V>> {
  using Cursor = ReaderCursor<A, V>;
  using T = std::ranges::range_value_t<V>;

 public:
  InputSplit(Splitter<A> s, V base)
      : s_(std::move(s)), rules_(rulesOf(s_)), reader_(std::move(base)) {}

  // A field: valid until the split moves on; then it is empty.
  class Field : public std::ranges::view_interface<Field> {
   public:
    class iterator {
     public:
      using value_type = T;
      using difference_type = std::ptrdiff_t;
      using iterator_concept = std::input_iterator_tag;
      iterator() = default;
      iterator(InputSplit* p, std::size_t index) : p_(p), index_(index) {}
      const T& operator*() const {
        (void)p_->resolveField();
        return p_->reader_.at(0);
      }
      iterator& operator++() {
        if (p_->resolveField()) {
          Cursor c = p_->cursor();
          detail::advance(p_->w_, c);
        }
        return *this;
      }
      void operator++(int) { ++*this; }
      friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.atEnd(); }

     private:
      bool atEnd() const { return p_->index_ != index_ || !p_->resolveField(); }
      InputSplit* p_ = nullptr;
      std::size_t index_ = 0;
    };
    Field() = default;
    Field(InputSplit* p, std::size_t index) : p_(p), index_(index) {}
    [[nodiscard]] iterator begin() const { return iterator(p_, index_); }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }

   private:
    InputSplit* p_ = nullptr;
    std::size_t index_ = 0;
  };

  class iterator {
   public:
    using value_type = Field;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(InputSplit* p) : p_(p) {}
    Field operator*() const {
      p_->look();
      return Field(p_, p_->index_);
    }
    iterator& operator++() {
      p_->look();
      if (!p_->done_) {
        Cursor c = p_->cursor();
        skip(p_->w_, c, p_->rules_);
        finishField(p_->e_, p_->w_);
      }
      p_->looked_ = false;
      ++p_->index_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.atEnd(); }

   private:
    bool atEnd() const {
      p_->look();
      return p_->done_;
    }
    InputSplit* p_ = nullptr;
  };

  [[nodiscard]] iterator begin() { return iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  Cursor cursor() { return Cursor{&reader_, &s_.delimiter.tests()}; }
  // (A failing test leaves the field unlooked, the engine and the walk where the test ran.)
  void look() {
    if (looked_) return;
    Cursor c = cursor();
    if (!produce(e_, w_, c, rules_)) done_ = true;
    looked_ = true;
  }
  bool resolveField() {
    look();
    if (done_) return false;
    Cursor c = cursor();
    return resolve(w_, c, rules_);
  }
  Splitter<A> s_;
  Rules rules_;
  Reader<V> reader_;
  Engine e_;
  Walk w_;
  bool looked_ = false;
  bool done_ = false;
  std::size_t index_ = 0;
};

template <class A, class R>
concept InputOf = std::same_as<std::remove_cv_t<std::ranges::range_value_t<view_of_t<R>>>, A>;

// The split of the input; `Plain` says that the delimiter is known to compare only, so that a
// contiguous input is searched eagerly; P (not void) that it is one test made from a predicate of
// type P, which a forward input's cursor calls directly; `Texts` (with P) that the policies are
// moreover `Drop` and `KeepBlankFields`, so that a forward input's fields are texts only.
template <bool Plain, class A, class R, class P = void, bool Texts = false>
auto makeSplit(Splitter<A> s, R&& input) {
  using V = view_of_t<R>;
  if constexpr (!std::ranges::forward_range<V>) {
    return InputSplit<A, V>(std::move(s), asView(std::forward<R>(input)));
  } else if constexpr (Texts && !std::is_void_v<P>) {
    return TextSplit<A, V, P>(std::move(s), asView(std::forward<R>(input)));
  } else if constexpr (Plain && plainValue<A> && std::ranges::contiguous_range<V> &&
                       std::ranges::sized_range<V>) {
    return ForwardSplit<A, V, true>(std::move(s), asView(std::forward<R>(input)));
  } else {
    return ForwardSplit<A, V, false, P>(std::move(s), asView(std::forward<R>(input)));
  }
}

template <class R>
using element_t = std::remove_cv_t<std::ranges::range_value_t<view_of_t<R>>>;

// A ready-made splitter given its description once: applied to inputs, it reuses the tests.
template <class A>
class BoundSplitter {
 public:
  explicit BoundSplitter(Splitter<A> s) : s_(std::move(s)) {}
  template <std::ranges::input_range R>
    requires InputOf<A, R>
  [[nodiscard]] auto operator()(R&& input) const {
    return makeSplit<true>(s_, std::forward<R>(input));
  }
  [[nodiscard]] const Splitter<A>& splitter() const noexcept { return s_; }

 private:
  Splitter<A> s_;
};

template <class A>
Splitter<A> withPolicies(Splitter<A> s, DelimPolicy dp, CondensePolicy cp, EndPolicy ib,
                         EndPolicy fb) {
  s.delimPolicy = dp;
  s.condensePolicy = cp;
  s.initBlankPolicy = ib;
  s.finalBlankPolicy = fb;
  return s;
}

}  // namespace detail

// ---- The public operations ----------------------------------------------------------------------

template <class A, std::ranges::input_range R>
auto split(const Splitter<A>& s, R&& input) {
  static_assert(detail::InputOf<A, R>, "the input's elements are not the splitter's");
  return detail::makeSplit<false>(s, std::forward<R>(input));
}

template <class A, std::ranges::forward_range R>
auto matchDelim(const Delimiter<A>& d, R&& input) {
  auto v = detail::asView(std::forward<R>(input));
  auto it = std::ranges::begin(v);
  auto end = std::ranges::end(v);
  using Rest = std::ranges::subrange<decltype(it), decltype(end)>;
  std::vector<A> matched;
  for (const ElementTest<A>& t : d.tests()) {
    if (it == end || !t(*it)) return std::optional<std::pair<std::vector<A>, Rest>>();
    matched.push_back(*it);
    ++it;
  }
  return std::optional<std::pair<std::vector<A>, Rest>>(std::in_place, std::move(matched),
                                                        Rest(std::move(it), std::move(end)));
}

template <class A, std::ranges::forward_range R>
auto breakDelim(const Delimiter<A>& d, R&& input) {
  auto v = detail::asView(std::forward<R>(input));
  auto it = std::ranges::begin(v);
  auto end = std::ranges::end(v);
  using Rest = std::ranges::subrange<decltype(it), decltype(end)>;
  std::vector<A> before;
  for (;;) {
    if (auto m = matchDelim(d, Rest(it, end))) {
      return std::pair<std::vector<A>, std::optional<std::pair<std::vector<A>, Rest>>>(
          std::move(before), std::move(m));
    }
    if (it == end) {
      return std::pair<std::vector<A>, std::optional<std::pair<std::vector<A>, Rest>>>(
          std::move(before), std::nullopt);
    }
    before.push_back(*it);
    ++it;
  }
}

template <std::ranges::input_range R>
auto oneOf(R&& xs) {
  auto elems = detail::elementsOf(std::forward<R>(xs));
  using A = typename decltype(elems)::value_type;
  Splitter<A> s = defaultSplitter<A>();
  s.delimiter =
      Delimiter<A>(std::vector<ElementTest<A>>{ElementTest<A>::memberOf(std::move(elems))});
  return s;
}

template <std::ranges::input_range R>
auto onSublist(R&& sub) {
  auto elems = detail::elementsOf(std::forward<R>(sub));
  using A = typename decltype(elems)::value_type;
  std::vector<ElementTest<A>> tests;
  tests.reserve(elems.size());
  for (A& x : elems) tests.push_back(ElementTest<A>::equalTo(std::move(x)));
  Splitter<A> s = defaultSplitter<A>();
  s.delimiter = Delimiter<A>(std::move(tests));
  return s;
}

template <class A, class P>
Splitter<A> whenElt(P p) {
  Splitter<A> s = defaultSplitter<A>();
  s.delimiter = Delimiter<A>(std::vector<ElementTest<A>>{ElementTest<A>(std::move(p))});
  return s;
}

template <std::ranges::input_range R>
auto startsWith(R&& sub) {
  return detail::withPolicies(onSublist(std::forward<R>(sub)), KeepLeft, KeepBlankFields, DropBlank,
                              KeepBlank);
}
template <std::ranges::input_range R>
auto startsWithOneOf(R&& xs) {
  return detail::withPolicies(oneOf(std::forward<R>(xs)), KeepLeft, KeepBlankFields, DropBlank,
                              KeepBlank);
}
template <std::ranges::input_range R>
auto endsWith(R&& sub) {
  return detail::withPolicies(onSublist(std::forward<R>(sub)), KeepRight, KeepBlankFields,
                              KeepBlank, DropBlank);
}
template <std::ranges::input_range R>
auto endsWithOneOf(R&& xs) {
  return detail::withPolicies(oneOf(std::forward<R>(xs)), KeepRight, KeepBlankFields, KeepBlank,
                              DropBlank);
}

template <class B, class A, class F>
Splitter<B> mapSplitter(F f, const Splitter<A>& s) {
  std::vector<ElementTest<B>> tests;
  auto shared = std::make_shared<F>(std::move(f));
  for (const ElementTest<A>& t : s.delimiter.tests())
    tests.push_back(ElementTest<B>([t, shared](const B& x) { return t((*shared)(x)); }));
  return Splitter<B>{Delimiter<B>(std::move(tests)), s.delimPolicy, s.condensePolicy,
                     s.initBlankPolicy, s.finalBlankPolicy};
}

template <std::ranges::input_range S>
auto splitOn(S&& sub) {
  auto s = detail::withPolicies(onSublist(std::forward<S>(sub)), Drop, KeepBlankFields, KeepBlank,
                                KeepBlank);
  return detail::BoundSplitter<typename decltype(s)::element_type>(std::move(s));
}
template <std::ranges::input_range S, std::ranges::input_range R>
auto splitOn(S&& sub, R&& input) {
  return splitOn(std::forward<S>(sub))(std::forward<R>(input));
}
template <std::ranges::input_range S>
auto endBy(S&& sub) {
  auto s = detail::withPolicies(onSublist(std::forward<S>(sub)), Drop, KeepBlankFields, KeepBlank,
                                DropBlank);
  return detail::BoundSplitter<typename decltype(s)::element_type>(std::move(s));
}
template <std::ranges::input_range S, std::ranges::input_range R>
auto endBy(S&& sub, R&& input) {
  return endBy(std::forward<S>(sub))(std::forward<R>(input));
}
template <std::ranges::input_range S, std::ranges::input_range R>
auto splitOneOf(S&& xs, R&& input) {
  auto s =
      detail::withPolicies(oneOf(std::forward<S>(xs)), Drop, KeepBlankFields, KeepBlank, KeepBlank);
  return detail::makeSplit<true>(std::move(s), std::forward<R>(input));
}
template <std::ranges::input_range S, std::ranges::input_range R>
auto endByOneOf(S&& xs, R&& input) {
  auto s =
      detail::withPolicies(oneOf(std::forward<S>(xs)), Drop, KeepBlankFields, KeepBlank, DropBlank);
  return detail::makeSplit<true>(std::move(s), std::forward<R>(input));
}
template <class P, std::ranges::input_range R>
auto splitWhen(P p, R&& input) {
  using A = detail::element_t<R>;
  return detail::makeSplit<false, A, R, std::decay_t<P>, true>(
      detail::withPolicies(whenElt<A>(std::move(p)), Drop, KeepBlankFields, KeepBlank, KeepBlank),
      std::forward<R>(input));
}
template <class P, std::ranges::input_range R>
auto linesBy(P p, R&& input) {
  using A = detail::element_t<R>;
  return detail::makeSplit<false, A, R, std::decay_t<P>, true>(
      detail::withPolicies(whenElt<A>(std::move(p)), Drop, KeepBlankFields, KeepBlank, DropBlank),
      std::forward<R>(input));
}
template <class P, std::ranges::input_range R>
auto wordsBy(P p, R&& input) {
  using A = detail::element_t<R>;
  return detail::makeSplit<false, A, R, std::decay_t<P>>(
      detail::withPolicies(whenElt<A>(std::move(p)), Drop, Condense, DropBlank, DropBlank),
      std::forward<R>(input));
}

}  // namespace foundry::data_list_split_internals
