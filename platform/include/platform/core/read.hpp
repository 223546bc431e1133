// platform/core/read.hpp
//
// Parsing of text forms, the partner of show.hpp. `Read<T>` is the interface: a type gives
// `readPrec()`, a parser at a precedence (`ReadPrec<T>`) that yields every parse of a prefix of
// its input with the rest. Parsers are built from the lexer (`lexP`, `expectP`), the precedence
// rules (`prec`, `step`, `reset`, `parens`) and the readers of other types (`readPrec<U>()`);
// `readConstructor` and `readRecord` read the forms "Name a b" and "Name {f = a, g = b}". The
// front doors are `readsPrec`, `reads`, `read`, `readMaybe` and `readEither`.
//
//   using platform::Int;
//   platform::read<Int>(U" (-5) ");                                   // -5
//   platform::reads<Int>(U"12 rest");                                 // {{12, U" rest"}}
//   platform::read<std::vector<std::pair<Int, bool>>>(U"[(1,True)]"); // {{1, true}}
//   platform::readMaybe<platform::Maybe<Int>>(U"Just (-2)");          // Just (Just -2)
//   platform::readEither<Int>(U"x");                    // Left "Prelude.read: no parse"
//
// A constructor form, read at precedence 10 inside optional parentheses as `Show` writes it:
//
//   template <> struct platform::Read<Box> {
//     static platform::ReadPrec<Box> readPrec() {
//       return platform::parens(
//           platform::readConstructor<Box, Int>(U"Box", [](Int n) { return Box{n}; }));
//     }
//   };
//   platform::read<Box>(U"(Box 3)");                                  // Box{3}
//
// The lexer follows the display forms of show.hpp: identifiers, punctuation, operator symbols,
// numbers (decimal with fraction and exponent, 0x hexadecimal, 0o octal), and character and string
// literals with every escape that `showCharLiteral` and `showStringLiteral` write and the rest of
// the standard set. White space may stand before every lexeme. Letters and symbols are ASCII.
//
// Parsing runs in loops: a list of any length and any depth of parentheses take constant stack,
// and the time that parentheses add grows linearly with their number.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>

namespace platform {

// ---- Lexemes ----------------------------------------------------------------------------------

// The digits of a number lexeme, exactly as written.
struct LexNumber {
  int base = 10;                        // 8, 10 or 16
  std::string digits;                   // the whole part's digits, most significant first
  std::optional<std::string> fraction;  // the digits after ".", decimal numbers only
  std::optional<Int> exponent;          // the exponent after "e", decimal numbers only; an
                                        // exponent beyond +-2^60 is held as +-2^60
  friend bool operator==(const LexNumber&, const LexNumber&) = default;
};

// One lexeme: a character literal, a string literal, punctuation (",;()[]{}`" and the reserved
// operators ".." "::" "=" "\\" "|" "<-" "->" "@" "~" "=>"), an identifier, an operator symbol,
// a number, or the end of the input.
struct Lexeme {
  enum class Kind { Char, String, Punc, Ident, Symbol, Number, EOF_ };

  Kind kind = Kind::EOF_;
  String text;    // the literal's characters (one for a character literal), or the lexeme's text
  LexNumber num;  // a number's digits

  static Lexeme character(Char c) { return {Kind::Char, String(1, c), {}}; }
  static Lexeme string(String s) { return {Kind::String, std::move(s), {}}; }
  static Lexeme punc(String s) { return {Kind::Punc, std::move(s), {}}; }
  static Lexeme ident(String s) { return {Kind::Ident, std::move(s), {}}; }
  static Lexeme symbol(String s) { return {Kind::Symbol, std::move(s), {}}; }
  static Lexeme number(LexNumber n) { return {Kind::Number, {}, std::move(n)}; }
  static Lexeme eof() { return {}; }

  friend bool operator==(const Lexeme&, const Lexeme&) = default;
};

// "Ident \"array\"", "Punc \"(\"", "Char 'a'", "Number 1.5e3", "EOF".
template <>
struct Show<Lexeme> {
  static void showsPrec(int d, const Lexeme& l, String& out);
};

// ---- Parsers ----------------------------------------------------------------------------------

// The parses of a prefix of the input: each value with the input that follows it (a view into
// the input, valid as long as the input is).
template <class A>
using ReadResults = std::vector<std::pair<A, std::u32string_view>>;

namespace detail {
template <class A>
struct HeldResults;
struct HeldAccess;
}  // namespace detail

// A parser at a precedence: run(d, input, out) appends to out every parse of a prefix of input
// in a context of precedence d (0 to 11; 11 is function application's argument position). The
// parses must depend on d and the input only: `parens` shares them within a parse. Copies share
// the parser; running is const and may happen on several threads at once.
template <class A>
class ReadPrec {
 public:
  using value_type = A;
  using Results = ReadResults<A>;

  // The parser whose work is body(d, input, out).
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ReadPrec> &&
             std::is_invocable_v<const F&, int, std::u32string_view, Results&>)
  explicit ReadPrec(F body) : body_(std::make_shared<const Body>(std::move(body))) {}

  void run(int d, std::u32string_view input, Results& out) const { (*body_)(d, input, out); }
  [[nodiscard]] Results operator()(int d, std::u32string_view input) const {
    Results out;
    run(d, input, out);
    return out;
  }

 private:
  friend struct detail::HeldAccess;
  using Body = std::function<void(int, std::u32string_view, Results&)>;
  using HeldBody = std::function<void(int, std::u32string_view, detail::HeldResults<A>&)>;
  std::shared_ptr<const Body> body_;
  std::shared_ptr<const HeldBody> held_;  // the same work, values possibly shared (may be null)
};

// `ReadPrec` is a monad with choice: `platform::fmap`, `pure<ReadPrecK>`, `bind`, `then`,
// `thenLeft`, `alt` (every parse of either), `empty` and `fail` (no parse) work on it.
struct ReadPrecK {
  template <class A>
  using of = ReadPrec<A>;
};

// No parse.
template <class A>
[[nodiscard]] ReadPrec<A> pfail();
// Every parse of every alternative, in order.
template <class A, class... Ps>
[[nodiscard]] ReadPrec<A> choice(const ReadPrec<A>& p, const Ps&... ps);

// The next lexeme, after white space; `Lexeme::eof()` at the end of the input. Text that is no
// lexeme (an unknown character, an unclosed literal, a bad escape) has no parse.
[[nodiscard]] ReadPrec<Lexeme> lexP();
// The next lexeme, which must equal l ("arrays" is not the identifier "array").
[[nodiscard]] ReadPrec<Unit> expectP(const Lexeme& l);

// p, when the context's precedence is at most n; p then runs at n.
template <class A>
[[nodiscard]] ReadPrec<A> prec(int n, const ReadPrec<A>& p);
// p one precedence level up (an argument position).
template <class A>
[[nodiscard]] ReadPrec<A> step(const ReadPrec<A>& p);
// p at precedence 0 (inside brackets).
template <class A>
[[nodiscard]] ReadPrec<A> reset(const ReadPrec<A>& p);
// "(" p at precedence 0 ")".
template <class A>
[[nodiscard]] ReadPrec<A> paren(const ReadPrec<A>& p);
// p bare, or inside any number of parentheses (inside them at precedence 0).
template <class A>
[[nodiscard]] ReadPrec<A> parens(const ReadPrec<A>& p);
// The list form "[a,b,c]" ("[]" when empty), each element read by p at precedence 0, inside
// optional parentheses.
template <class A>
[[nodiscard]] ReadPrec<std::vector<A>> list(const ReadPrec<A>& p);

// A number in the standard form: a lexeme that convert(lexeme, negative) turns into a value,
// after a "-" when negative (allowed at precedence 6 or below, and inside parentheses);
// convert returns std::optional<T>, empty when the lexeme does not fit T.
template <class T, class F>
[[nodiscard]] ReadPrec<T> readNumber(F convert);

// The constructor form "Name f1 f2 ...": the identifier, then each field read at precedence 11,
// at precedence 10; make(f1, f2, ...) builds the value. Without fields, the bare name at any
// precedence. Wrap the type's alternatives in `parens`, as `showParen` wraps its display.
template <class T, class... Fields, class F>
[[nodiscard]] ReadPrec<T> readConstructor(std::u32string_view name, F make);
// The record form "Name {l1 = f1, l2 = f2}", at precedence 11, each field at precedence 0.
template <class T, class... Fields, class F>
[[nodiscard]] ReadPrec<T> readRecord(
    std::u32string_view name, const std::array<std::u32string_view, sizeof...(Fields)>& labels,
    F make);

// ---- The interface ----------------------------------------------------------------------------

// The parse interface; specialise with `static ReadPrec<T> readPrec()` (or with
// `static std::vector<std::pair<T, String>> readsPrec(int d, std::u32string_view s)`), and
// optionally `static ReadPrec<std::vector<T>> readListPrec()` (the default is `list`).
template <class T>
struct Read;

template <class T>
concept IsRead = requires { sizeof(Read<T>); };

// T's parser. Readers are built once, on first use, so recursive types may name their own
// reader inside readPrec().
template <IsRead T>
[[nodiscard]] ReadPrec<T> readPrec();
// The parser of lists of T.
template <IsRead T>
[[nodiscard]] ReadPrec<std::vector<T>> readListPrec();

// Runs p at precedence d over s: every parse with the rest of s.
template <class A>
[[nodiscard]] std::vector<std::pair<A, String>> readPrec_to_S(const ReadPrec<A>& p, int d,
                                                              std::u32string_view s);
template <IsRead T>
[[nodiscard]] std::vector<std::pair<T, String>> readsPrec(int d, std::u32string_view s);
template <IsRead T>
[[nodiscard]] std::vector<std::pair<std::vector<T>, String>> readList(std::u32string_view s);
// readsPrec at precedence 0.
template <IsRead T>
[[nodiscard]] std::vector<std::pair<T, String>> reads(std::u32string_view s);
// The one parse of the whole of s (white space may follow it); Left "Prelude.read: no parse"
// or Left "Prelude.read: ambiguous parse" otherwise.
template <IsRead T>
[[nodiscard]] Either<String, T> readEither(std::u32string_view s);
template <IsRead T>
[[nodiscard]] Maybe<T> readMaybe(std::u32string_view s);
// Failure: ErrorCall with readEither's text.
template <IsRead T>
[[nodiscard]] T read(std::u32string_view s);

// ---- Implementations for the platform's own types ---------------------------------------------
// Integers of every width read in decimal, 0x hexadecimal or 0o octal, and only when the value
// fits the type ("256" is no Word8, "-1" no Word). Floating-point numbers also read whole and
// hexadecimal numbers, "Infinity" and "NaN"; a literal beyond the range reads as an infinity or
// a zero. Strings read as a string literal or as a list of characters.

template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
           !std::is_same_v<T, wchar_t>)
struct Read<T> {
  static ReadPrec<T> readPrec();
};

template <>
struct Read<bool> {
  static ReadPrec<bool> readPrec();
};
template <>
struct Read<Ordering> {
  static ReadPrec<Ordering> readPrec();
};
template <>
struct Read<Unit> {
  static ReadPrec<Unit> readPrec();
};
template <>
struct Read<Char> {
  static ReadPrec<Char> readPrec();
  static ReadPrec<std::vector<Char>> readListPrec();
};
template <>
struct Read<String> {
  static ReadPrec<String> readPrec();
};
template <>
struct Read<double> {
  static ReadPrec<double> readPrec();
};
template <>
struct Read<float> {
  static ReadPrec<float> readPrec();
};

template <IsRead T>
struct Read<std::vector<T>> {
  static ReadPrec<std::vector<T>> readPrec() { return platform::readListPrec<T>(); }
};

template <IsRead T>
struct Read<std::optional<T>> {
  static ReadPrec<std::optional<T>> readPrec();
};

template <IsRead L, IsRead R>
struct Read<Either<L, R>> {
  static ReadPrec<Either<L, R>> readPrec();
};

template <IsRead A, IsRead B>
struct Read<std::pair<A, B>> {
  static ReadPrec<std::pair<A, B>> readPrec();
};

template <IsRead... Ts>
struct Read<std::tuple<Ts...>> {
  static ReadPrec<std::tuple<Ts...>> readPrec();
};

// =============================================================================================
// Implementation.

namespace detail {

// s after its leading white space.
[[nodiscard]] std::u32string_view skipSpaces(std::u32string_view s);
// The lexeme at the start of s (after white space) and the text after it; nothing when s does
// not start with a lexeme.
[[nodiscard]] std::optional<std::pair<Lexeme, std::u32string_view>> lexOne(std::u32string_view s);
// The text after the lexeme l at the start of s, when it is there.
[[nodiscard]] std::optional<std::u32string_view> expectLexeme(const Lexeme& l,
                                                              std::u32string_view s);
// The same for a one-character punctuation lexeme.
[[nodiscard]] std::optional<std::u32string_view> expectPunc(Char c, std::u32string_view s);
// The list form "[a,b,c]" without the parentheses that `list` allows around it.
template <class A>
[[nodiscard]] ReadPrec<std::vector<A>> listBody(const ReadPrec<A>& p);
// The value of a whole number (no fraction, no exponent) that fits 64 bits.
[[nodiscard]] std::optional<Word64> numberMagnitude(const LexNumber& n);
[[nodiscard]] double numberToDouble(const LexNumber& n, bool negative);
[[nodiscard]] float numberToFloat(const LexNumber& n, bool negative);

template <class T>
std::optional<T> convertIntegral(const Lexeme& l, bool negative) {
  if (l.kind != Lexeme::Kind::Number) return std::nullopt;
  std::optional<Word64> m = numberMagnitude(l.num);
  if (!m) return std::nullopt;
  using U = std::make_unsigned_t<T>;
  constexpr auto maxT = static_cast<Word64>(std::numeric_limits<T>::max());
  if (!negative) {
    if (*m > maxT) return std::nullopt;
    return static_cast<T>(*m);
  }
  if constexpr (std::is_signed_v<T>) {
    if (*m > maxT + 1) return std::nullopt;
    return static_cast<T>(static_cast<U>(U{0} - static_cast<U>(*m)));
  } else {
    if (*m != 0) return std::nullopt;
    return T{0};
  }
}

// ---- Shared values ----------------------------------------------------------------------------
// The parses that `parens` keeps for a parse (see ParenTable) are handed to the platform's own
// combinators shared, not copied: a field whose sequence then fails (a pair's first field in all
// but one of the depths tried) costs no copy of its value. A value is copied once, when a whole
// sequence has parsed. Parsers without this path give their values by value.

template <class A>
using Held = std::variant<A, std::shared_ptr<const A>>;

template <class A>
struct HeldResults {
  std::vector<std::pair<Held<A>, std::u32string_view>> items;
  ReadResults<A> scratch;  // for parsers that only give values
};

struct HeldAccess {
  // A parser whose two paths are body (giving values) and held.
  template <class A, class F, class G>
  static ReadPrec<A> make(F body, G held) {
    ReadPrec<A> p(std::move(body));
    p.held_ = std::make_shared<const typename ReadPrec<A>::HeldBody>(std::move(held));
    return p;
  }
  template <class A>
  static void run(const ReadPrec<A>& p, int d, std::u32string_view in, HeldResults<A>& out) {
    if (p.held_) {
      (*p.held_)(d, in, out);
      return;
    }
    out.scratch.clear();
    p.run(d, in, out.scratch);
    for (auto& [a, rest] : out.scratch) {
      out.items.emplace_back(std::piecewise_construct,
                             std::forward_as_tuple(std::in_place_index<0>, std::move(a)),
                             std::forward_as_tuple(rest));
    }
  }
};

// A parser with both paths from one body taking either kind of results.
template <class A, class F>
ReadPrec<A> bothPaths(F body) {
  return HeldAccess::make<A>(body, body);
}

template <class A>
std::vector<std::pair<A, std::u32string_view>>& items(ReadResults<A>& r) {
  return r;
}
template <class A>
std::vector<std::pair<Held<A>, std::u32string_view>>& items(HeldResults<A>& r) {
  return r.items;
}
template <class A>
void runInto(const ReadPrec<A>& p, int d, std::u32string_view in, ReadResults<A>& out) {
  p.run(d, in, out);
}
template <class A>
void runInto(const ReadPrec<A>& p, int d, std::u32string_view in, HeldResults<A>& out) {
  HeldAccess::run(p, d, in, out);
}
template <class A>
void putShared(ReadResults<A>& out, const std::shared_ptr<const A>& v, std::u32string_view rest) {
  out.emplace_back(*v, rest);
}
template <class A>
void putShared(HeldResults<A>& out, const std::shared_ptr<const A>& v, std::u32string_view rest) {
  out.items.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::in_place_index<1>, v),
                         std::forward_as_tuple(rest));
}

template <class A, class V>
void put(ReadResults<A>& out, V&& v, std::u32string_view rest) {
  out.emplace_back(std::forward<V>(v), rest);
}
template <class A, class V>
void put(HeldResults<A>& out, V&& v, std::u32string_view rest) {
  out.items.emplace_back(std::piecewise_construct,
                         std::forward_as_tuple(std::in_place_index<0>, std::forward<V>(v)),
                         std::forward_as_tuple(rest));
}

template <class A>
A take(Held<A>&& h) {
  if (h.index() == 0) return std::move(std::get<0>(h));
  return *std::get<1>(h);
}
template <class A>
A take(A&& a) {
  return std::move(a);
}

// Values that copy as cheaply as a shared pointer travel as values.
template <class A>
using Slot = std::conditional_t<std::is_trivially_copyable_v<A>, A, Held<A>>;
template <class A>
using SlotResults =
    std::conditional_t<std::is_trivially_copyable_v<A>, ReadResults<A>, HeldResults<A>>;

// Runs the parsers one after another at precedence d from each state, collecting tuples; the
// values stay as the parsers hand them out until the last parser has run.
template <class Acc, class Out, class A, class... Ps>
void sequenceStep(int d, std::vector<std::pair<Acc, std::u32string_view>>& states, Out& out,
                  const ReadPrec<A>& p, const Ps&... ps) {
  using Next = decltype(std::tuple_cat(std::declval<Acc>(), std::declval<std::tuple<Slot<A>>>()));
  std::vector<std::pair<Next, std::u32string_view>> next;
  SlotResults<A> found;
  for (auto& [acc, rest] : states) {
    items(found).clear();
    runInto(p, d, rest, found);
    auto& got = items(found);
    // The state's values go to its last successor, copies to the others; each successor is
    // built in place.
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
      next.emplace_back(
          std::piecewise_construct,
          std::tuple_cat(
              std::apply([](const auto&... v) { return std::forward_as_tuple(v...); }, acc),
              std::forward_as_tuple(std::as_const(got[i].first))),
          std::forward_as_tuple(got[i].second));
    }
    if (!got.empty()) {
      next.emplace_back(
          std::piecewise_construct,
          std::tuple_cat(
              std::apply([](auto&... v) { return std::forward_as_tuple(std::move(v)...); }, acc),
              std::forward_as_tuple(std::move(got.back().first))),
          std::forward_as_tuple(got.back().second));
    }
  }
  if constexpr (sizeof...(Ps) == 0) {
    using Tuple = typename Out::value_type::first_type;
    for (auto& [t, rest] : next) {
      out.emplace_back(
          [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Tuple(take<std::tuple_element_t<I, Tuple>>(std::get<I>(std::move(t)))...);
          }(std::make_index_sequence<std::tuple_size_v<Tuple>>{}),
          rest);
    }
  } else {
    if (!next.empty()) sequenceStep(d, next, out, ps...);
  }
}

template <class... As>
ReadPrec<std::tuple<As...>> sequenceP(ReadPrec<As>... ps) {
  return ReadPrec<std::tuple<As...>>(
      [ps...](int d, std::u32string_view in, ReadResults<std::tuple<As...>>& out) {
        if constexpr (sizeof...(As) == 0) {
          out.emplace_back(std::tuple<>(), in);
        } else {
          std::vector<std::pair<std::tuple<>, std::u32string_view>> start{{std::tuple<>(), in}};
          sequenceStep(d, start, out, ps...);
        }
      });
}

// One record field: ("," when not the first) label "=" value at precedence 0.
template <class A>
ReadPrec<A> readField(bool afterComma, std::u32string_view label) {
  Lexeme name = Lexeme::ident(String(label));
  ReadPrec<A> value = readPrec<A>();
  return ReadPrec<A>([afterComma, name, value](int, std::u32string_view in, ReadResults<A>& out) {
    std::optional<std::u32string_view> r = in;
    if (afterComma) r = expectPunc(U',', *r);
    if (r) r = expectLexeme(name, *r);
    if (r) r = expectLexeme(Lexeme::punc(U"="), *r);
    if (r) value.run(0, *r, out);
  });
}

// ---- Shared work of `parens` ------------------------------------------------------------------
// Inside a run of m opening parentheses, `parens(p)` tries p after each of them. Readers nest
// (a pair's `parens` reads its first field with the field type's `parens`), and each level would
// try its p afresh after every remaining parenthesis of the run: m^2 work, m^D for readers nested
// D deep. Within one parse, each `parens` therefore runs its p once after each parenthesis of a
// run of kShortRun or more, innermost first, keeps the parses in a table, and answers every later
// call from it. A reader called at precedence 0 at a position inside such a run takes its own
// parses from the table as well, so no reader descends through the run by calling the next one:
// the stack stays flat. The memo belongs to the outermost `parens` call on this thread that needs
// it, and covers the views with that call's end (a reader that parses text of its own gets a memo
// of its own).

// The positions just after the members of a run of one punctuation character, indexed by how
// many more of them follow (white space may stand between them).
struct PuncRun {
  std::vector<const Char*> pos;
};

// The closing parentheses right after a parse.
struct CloseSpan {
  const PuncRun* run = nullptr;  // null when the parse ends outside the memo's input
  std::size_t count = 0;
  // The position after the k-th of them, 1 <= k <= count.
  [[nodiscard]] const Char* after(std::size_t k) const { return run->pos[count - k]; }
};

// Keys appended one by one; finds those at or above a threshold.
class MaxTree {
 public:
  void push(std::size_t key);
  // The indices below limit whose key is at least threshold (threshold > 0), ascending.
  void collect(std::size_t limit, std::size_t threshold, std::vector<std::size_t>& out) const;

 private:
  void visit(std::size_t node, std::size_t lo, std::size_t hi, std::size_t limit,
             std::size_t threshold, std::vector<std::size_t>& out) const;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
  std::vector<std::size_t> tree_;  // tree_[1] is the root, the leaves start at tree_[cap_]
};

struct ParenTableBase {
  virtual ~ParenTableBase() = default;
};

// The memo of one parse; the sessions made on this thread form a stack.
struct SessionLink {
  const Char* end;  // the end of the views it covers
  SessionLink* prev;
};
class ParenSession;
inline thread_local SessionLink* currentParenSession = nullptr;
[[nodiscard]] SessionLink* makeSession(const Char* end, SessionLink* prev);
void destroySession(SessionLink* s);
[[nodiscard]] ParenSession& sessionOf(SessionLink* s);

// The memo for in's end, for the extent of a `parens` call: the current one when it covers in;
// otherwise made on first use, and then current until the scope ends.
class ParenScope {
 public:
  explicit ParenScope(std::u32string_view in) : end_(in.data() + in.size()) {}
  ~ParenScope() {
    if (own_) {
      currentParenSession = own_->prev;
      destroySession(own_);
    }
  }
  ParenScope(const ParenScope&) = delete;
  ParenScope& operator=(const ParenScope&) = delete;
  [[nodiscard]] bool hasSession() const { return shared() != nullptr; }
  [[nodiscard]] ParenSession& session() {
    if (SessionLink* s = shared()) return sessionOf(s);
    own_ = makeSession(end_, currentParenSession);
    currentParenSession = own_;
    return sessionOf(own_);
  }

 private:
  [[nodiscard]] SessionLink* shared() const {
    SessionLink* s = currentParenSession;
    return s && s->end == end_ ? s : nullptr;
  }
  const Char* end_;
  SessionLink* own_ = nullptr;
};

// The number of "(" at the start of s (white space may stand before each), at most limit.
[[nodiscard]] std::size_t countOpens(std::u32string_view s, std::size_t limit);
// The end of the memo's input.
[[nodiscard]] const Char* sessionEnd(const ParenSession& s);
// The run of "(" that x belongs to (x just after a "(" and before another), and x's index in it.
[[nodiscard]] std::pair<PuncRun*, std::size_t> openRun(ParenSession& s, const Char* x);
// The run and index of x, when x is a position of the innermost active run.
[[nodiscard]] std::optional<std::pair<PuncRun*, std::size_t>> findOpen(ParenSession& s,
                                                                       const Char* x);
// Makes a run of "(" active for the scope's extent: the readers inside it are running.
class ActiveRun {
 public:
  ActiveRun(ParenSession& s, PuncRun* run);
  ~ActiveRun();
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  ParenSession& session_;
};
// The closing parentheses right after rest.
[[nodiscard]] CloseSpan closesAfter(ParenSession& s, std::u32string_view rest);
// The table of one `parens` for one run.
[[nodiscard]] std::unique_ptr<ParenTableBase>& parenTable(const void* node, PuncRun* run);

template <class A>
struct ParensNode {
  ReadPrec<A> p;
};

// The parses of p after each parenthesis of one run, from the innermost out.
template <class A>
struct ParenTable final : ParenTableBase {
  struct Entry {
    std::size_t depth;  // the run index of the position where p started
    std::shared_ptr<const A> value;
    std::u32string_view rest;
    CloseSpan closes;
  };
  explicit ParenTable(std::shared_ptr<const void> n) : node(std::move(n)) {}
  std::shared_ptr<const void> node;        // keeps the parser, whose address names the table, alive
  std::size_t computed = 0;                // run indices below this are done
  bool busy = false;                       // p is running for a new index
  std::vector<std::size_t> groupStart{0};  // groupStart[t]: the first entry of index t
  std::vector<Entry> entries;
  MaxTree reach;  // per entry: its index plus its closing parentheses
};

// Runs of fewer parentheses than this (after the first) take no memo: they are tried depth by
// depth, which bounds that work per run by kShortRun to the power of the readers' nesting.
inline constexpr std::size_t kShortRun = 4;

// "(" p ")" for every number k >= 1 of parentheses from x1 (just after the first "(") on, the
// depths tried one by one.
template <class A, class Out>
void parensByDepth(const ReadPrec<A>& p, std::u32string_view x1, Out& out) {
  Out found;
  std::u32string_view pos = x1;
  for (std::size_t k = 1;; ++k) {
    items(found).clear();
    runInto(p, 0, pos, found);
    for (auto& [a, rest] : items(found)) {
      std::optional<std::u32string_view> r = rest;
      for (std::size_t i = 0; i < k && r; ++i) r = expectPunc(U')', *r);
      if (r) items(out).emplace_back(std::move(a), *r);
    }
    std::optional<std::u32string_view> open = expectPunc(U'(', pos);
    if (!open) break;
    pos = *open;
  }
}

// Runs p after the parentheses of the run with indices computed..q, innermost first, and keeps
// the parses; false when the table is being filled already further out (p then asks for its own
// parses at or outside its own position, and gets them without the memo).
template <class A>
bool fillTable(ParenTable<A>& tab, const ReadPrec<A>& p, ParenSession& s, const PuncRun* run,
               std::size_t q) {
  if (q < tab.computed) return true;
  if (tab.busy) return false;
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(tab.busy);
  const Char* end = sessionEnd(s);
  HeldResults<A> found;
  for (std::size_t t = tab.computed; t <= q; ++t) {
    found.items.clear();
    const Char* at = run->pos[t];
    HeldAccess::run(p, 0, std::u32string_view(at, static_cast<std::size_t>(end - at)), found);
    for (auto& [h, rest] : found.items) {
      std::shared_ptr<const A> v = h.index() == 0
                                       ? std::make_shared<const A>(std::move(std::get<0>(h)))
                                       : std::move(std::get<1>(h));
      CloseSpan c = closesAfter(s, rest);
      tab.reach.push(t + c.count);
      tab.entries.push_back({t, std::move(v), rest, c});
    }
    tab.groupStart.push_back(tab.entries.size());
    tab.computed = t + 1;
  }
  return true;
}

template <class A>
ParenTable<A>& tableOf(const std::shared_ptr<const ParensNode<A>>& node, PuncRun* run) {
  std::unique_ptr<ParenTableBase>& slot = parenTable(node.get(), run);
  if (!slot) slot = std::make_unique<ParenTable<A>>(node);
  return static_cast<ParenTable<A>&>(*slot);
}

// The parses of the table after q + 1 parentheses from run index q + 1 (just before the "(" at
// index q), each with its q - t + 1 closing parentheses; the shallowest depth comes first.
template <class A, class Out>
void answerFromTable(const ParenTable<A>& tab, ParenSession& s, std::size_t q, Out& out) {
  const Char* end = sessionEnd(s);
  std::vector<std::size_t> hits;
  tab.reach.collect(tab.groupStart[q + 1], q + 1, hits);
  for (std::size_t j = hits.size(); j > 0;) {
    std::size_t i = j - 1;
    std::size_t t = tab.entries[hits[i]].depth;
    while (i > 0 && tab.entries[hits[i - 1]].depth == t) --i;
    for (std::size_t h = i; h < j; ++h) {
      const auto& e = tab.entries[hits[h]];
      std::size_t k = q - t + 1;
      if (e.closes.run) {
        const Char* at = e.closes.after(k);
        putShared(out, e.value, std::u32string_view(at, static_cast<std::size_t>(end - at)));
      } else {
        std::optional<std::u32string_view> r = e.rest;
        for (std::size_t c = 0; c < k && r; ++c) r = expectPunc(U')', *r);
        putShared(out, e.value, *r);
      }
    }
    j = i;
  }
}

template <class A, class Out>
void runParens(const std::shared_ptr<const ParensNode<A>>& node, int d, std::u32string_view in,
               Out& out) {
  ParenScope scope(in);
  const ReadPrec<A>& p = node->p;
  // Inside a run that is known (this is a reader nested in parentheses that an enclosing reader
  // took), p itself comes from the table too, which fills it from the innermost parenthesis out:
  // no reader then descends through the run by calling the next.
  if (d == 0 && scope.hasSession()) {
    ParenSession& s = scope.session();
    if (auto at = findOpen(s, in.data())) {
      auto [run, t] = *at;
      ParenTable<A>& tab = tableOf(node, run);
      if (fillTable(tab, p, s, run, t)) {
        for (std::size_t i = tab.groupStart[t]; i < tab.groupStart[t + 1]; ++i) {
          putShared(out, tab.entries[i].value, tab.entries[i].rest);
        }
        if (t > 0) answerFromTable(tab, s, t - 1, out);
      } else {
        runInto(p, 0, in, out);
        if (auto x1 = expectPunc(U'(', in)) parensByDepth(p, *x1, out);
      }
      return;
    }
  }
  std::optional<std::u32string_view> x1 = expectPunc(U'(', in);
  // A few parentheses are tried one by one: the work per run stays bounded (each level of a
  // reader's nesting tries at most kShortRun depths) and costs no memo.
  if (!x1 || countOpens(*x1, kShortRun) < kShortRun) {
    runInto(p, d, in, out);
    if (x1) parensByDepth(p, *x1, out);
    return;
  }
  // The run is recorded before p runs, so that the readers inside p find it.
  ParenSession& s = scope.session();
  auto [run, q] = openRun(s, x1->data());
  ActiveRun active(s, run);
  runInto(p, d, in, out);
  ParenTable<A>& tab = tableOf(node, run);
  if (fillTable(tab, p, s, run, q)) {
    answerFromTable(tab, s, q, out);
  } else {
    parensByDepth(p, *x1, out);
  }
}

template <class T>
ReadPrec<T> buildReadPrec() {
  if constexpr (requires {
                  { Read<T>::readPrec() } -> std::convertible_to<ReadPrec<T>>;
                }) {
    return Read<T>::readPrec();
  } else {
    static_assert(
        requires(std::u32string_view s) { Read<T>::readsPrec(0, s); },
        "Read<T> must give readPrec() or readsPrec(d, s)");
    return ReadPrec<T>([](int d, std::u32string_view in, ReadResults<T>& out) {
      for (auto& [x, rest] : Read<T>::readsPrec(d, in)) {
        // The rest of a parse is a suffix of its input.
        if (rest.size() <= in.size())
          out.emplace_back(std::move(x), in.substr(in.size() - rest.size()));
      }
    });
  }
}

template <class T>
const ReadPrec<T>& cachedReadPrec() {
  static const ReadPrec<T> p = buildReadPrec<T>();
  return p;
}

template <class T>
const ReadPrec<std::vector<T>>& cachedReadListPrec() {
  static const ReadPrec<std::vector<T>> p = [] {
    if constexpr (requires {
                    { Read<T>::readListPrec() } -> std::convertible_to<ReadPrec<std::vector<T>>>;
                  }) {
      return Read<T>::readListPrec();
    } else {
      return list(readPrec<T>());
    }
  }();
  return p;
}

}  // namespace detail

template <class A>
struct KindOf<ReadPrec<A>> {
  using type = ReadPrecK;
  using value = A;
};

template <>
struct Functor<ReadPrecK> {
  template <class F, class A>
  static auto fmap(F&& f, const ReadPrec<A>& p) {
    using B = ResultOf<F, A>;
    return ReadPrec<B>([g = std::decay_t<F>(std::forward<F>(f)), p](int d, std::u32string_view in,
                                                                    ReadResults<B>& out) {
      ReadResults<A> found;
      p.run(d, in, found);
      for (auto& [a, rest] : found) out.emplace_back(g(a), rest);
    });
  }
};

template <>
struct Applicative<ReadPrecK> {
  template <class A>
  static ReadPrec<std::decay_t<A>> pure(A&& a) {
    using V = std::decay_t<A>;
    return ReadPrec<V>(
        [v = V(std::forward<A>(a))](int, std::u32string_view in, ReadResults<V>& out) {
          out.emplace_back(v, in);
        });
  }
  template <class A, class B>
  static ReadPrec<B> then(const ReadPrec<A>& p, const ReadPrec<B>& q) {
    return detail::bothPaths<B>([p, q](int d, std::u32string_view in, auto& out) {
      ReadResults<A> found;
      p.run(d, in, found);
      for (auto& [a, rest] : found) detail::runInto(q, d, rest, out);
    });
  }
  template <class A, class B>
  static ReadPrec<A> thenLeft(const ReadPrec<A>& p, const ReadPrec<B>& q) {
    return ReadPrec<A>([p, q](int d, std::u32string_view in, ReadResults<A>& out) {
      ReadResults<A> found;
      p.run(d, in, found);
      ReadResults<B> after;
      for (auto& [a, rest] : found) {
        after.clear();
        q.run(d, rest, after);
        for (auto& [b, rest2] : after) out.emplace_back(a, rest2);
      }
    });
  }
};

template <>
struct Monad<ReadPrecK> {
  template <class A, class F>
  static auto bind(const ReadPrec<A>& p, F&& k) {
    using Q = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = typename Q::value_type;
    return ReadPrec<B>([p, k = std::decay_t<F>(std::forward<F>(k))](int d, std::u32string_view in,
                                                                    ReadResults<B>& out) {
      ReadResults<A> found;
      p.run(d, in, found);
      for (auto& [a, rest] : found) k(a).run(d, rest, out);
    });
  }
};

template <>
struct MonadFail<ReadPrecK> {
  template <class A>
  static ReadPrec<A> fail(const String&) {
    return pfail<A>();
  }
};

template <>
struct Alternative<ReadPrecK> {
  template <class A>
  static ReadPrec<A> empty() {
    return pfail<A>();
  }
  template <class A>
  static ReadPrec<A> alt(const ReadPrec<A>& p, const ReadPrec<A>& q) {
    return choice(p, q);
  }
};

template <class A>
ReadPrec<A> pfail() {
  return ReadPrec<A>([](int, std::u32string_view, ReadResults<A>&) {});
}

template <class A, class... Ps>
ReadPrec<A> choice(const ReadPrec<A>& p, const Ps&... ps) {
  static_assert((std::is_same_v<Ps, ReadPrec<A>> && ...), "choice takes parsers of one type");
  return detail::bothPaths<A>([p, ps...](int d, std::u32string_view in, auto& out) {
    detail::runInto(p, d, in, out);
    (detail::runInto(ps, d, in, out), ...);
  });
}

template <class A>
ReadPrec<A> prec(int n, const ReadPrec<A>& p) {
  return detail::bothPaths<A>([n, p](int d, std::u32string_view in, auto& out) {
    if (d <= n) detail::runInto(p, n, in, out);
  });
}

template <class A>
ReadPrec<A> step(const ReadPrec<A>& p) {
  return detail::bothPaths<A>(
      [p](int d, std::u32string_view in, auto& out) { detail::runInto(p, d + 1, in, out); });
}

template <class A>
ReadPrec<A> reset(const ReadPrec<A>& p) {
  return detail::bothPaths<A>(
      [p](int, std::u32string_view in, auto& out) { detail::runInto(p, 0, in, out); });
}

template <class A>
ReadPrec<A> paren(const ReadPrec<A>& p) {
  return detail::bothPaths<A>([p](int, std::u32string_view in, auto& out) {
    std::optional<std::u32string_view> open = detail::expectPunc(U'(', in);
    if (!open) return;
    std::remove_reference_t<decltype(out)> found;
    detail::runInto(p, 0, *open, found);
    for (auto& [a, rest] : detail::items(found)) {
      if (auto close = detail::expectPunc(U')', rest)) {
        detail::items(out).emplace_back(std::move(a), *close);
      }
    }
  });
}

template <class A>
ReadPrec<A> parens(const ReadPrec<A>& p) {
  // p bare, then p after one "(" with one ")" after it, after two with two, and so on, in a loop
  // (depth costs no stack) whose work a parse shares between the calls (see ParenTable).
  auto node = std::make_shared<const detail::ParensNode<A>>(detail::ParensNode<A>{p});
  return detail::bothPaths<A>(
      [node](int d, std::u32string_view in, auto& out) { detail::runParens(node, d, in, out); });
}

template <class A>
ReadPrec<std::vector<A>> list(const ReadPrec<A>& p) {
  return parens(detail::listBody(p));
}

template <class A>
ReadPrec<std::vector<A>> detail::listBody(const ReadPrec<A>& p) {
  // Every partial list is a state (elements so far, position after them); each round reads one
  // more element from every state. Lists of any length run in this loop.
  using V = std::vector<A>;
  return ReadPrec<V>([p](int, std::u32string_view in, ReadResults<V>& out) {
    std::optional<std::u32string_view> open = detail::expectPunc(U'[', in);
    if (!open) return;
    if (auto close = detail::expectPunc(U']', *open)) out.emplace_back(V{}, *close);
    std::vector<std::pair<V, std::u32string_view>> states, next;
    states.emplace_back(V{}, *open);
    ReadResults<A> found;
    while (!states.empty()) {
      next.clear();
      for (auto& [acc, pos] : states) {
        found.clear();
        p.run(0, pos, found);
        for (std::size_t i = 0; i < found.size(); ++i) {
          std::u32string_view after = found[i].second;
          std::optional<std::u32string_view> close = detail::expectPunc(U']', after);
          std::optional<std::u32string_view> comma =
              close ? std::nullopt : detail::expectPunc(U',', after);
          if (!close && !comma) continue;
          V grown = i + 1 == found.size() ? std::move(acc) : acc;
          grown.push_back(std::move(found[i].first));
          if (close) {
            out.emplace_back(std::move(grown), *close);
          } else {
            next.emplace_back(std::move(grown), *comma);
          }
        }
      }
      std::swap(states, next);
    }
  });
}

template <class T, class F>
ReadPrec<T> readNumber(F convert) {
  return parens(detail::bothPaths<T>([convert](int d, std::u32string_view in, auto& out) {
    auto first = detail::lexOne(in);
    if (!first) return;
    if (first->first.kind == Lexeme::Kind::Symbol && first->first.text == U"-") {
      if (d > 6) return;
      auto second = detail::lexOne(first->second);
      if (!second) return;
      if (std::optional<T> v = convert(second->first, true))
        detail::put(out, std::move(*v), second->second);
      return;
    }
    if (std::optional<T> v = convert(first->first, false))
      detail::put(out, std::move(*v), first->second);
  }));
}

template <class T, class... Fields, class F>
ReadPrec<T> readConstructor(std::u32string_view name, F make) {
  Lexeme tag = Lexeme::ident(String(name));
  if constexpr (sizeof...(Fields) == 0) {
    return detail::bothPaths<T>([tag, make](int, std::u32string_view in, auto& out) {
      if (auto r = detail::expectLexeme(tag, in)) detail::put(out, make(), *r);
    });
  } else {
    auto fields = detail::sequenceP(step(readPrec<Fields>())...);
    return prec(10,
                detail::bothPaths<T>([tag, make, fields](int d, std::u32string_view in, auto& out) {
                  std::optional<std::u32string_view> r = detail::expectLexeme(tag, in);
                  if (!r) return;
                  ReadResults<std::tuple<Fields...>> found;
                  fields.run(d, *r, found);
                  for (auto& [t, rest] : found)
                    detail::put(out, std::apply(make, std::move(t)), rest);
                }));
  }
}

template <class T, class... Fields, class F>
ReadPrec<T> readRecord(std::u32string_view name,
                       const std::array<std::u32string_view, sizeof...(Fields)>& labels, F make) {
  static_assert(sizeof...(Fields) > 0, "a record has at least one field");
  Lexeme tag = Lexeme::ident(String(name));
  auto fields = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return detail::sequenceP(detail::readField<Fields>(I > 0, labels[I])...);
  }(std::index_sequence_for<Fields...>{});
  return prec(11,
              detail::bothPaths<T>([tag, make, fields](int d, std::u32string_view in, auto& out) {
                std::optional<std::u32string_view> r = detail::expectLexeme(tag, in);
                if (r) r = detail::expectPunc(U'{', *r);
                if (!r) return;
                ReadResults<std::tuple<Fields...>> found;
                fields.run(d, *r, found);
                for (auto& [t, rest] : found) {
                  if (auto close = detail::expectPunc(U'}', rest)) {
                    detail::put(out, std::apply(make, std::move(t)), *close);
                  }
                }
              }));
}

template <IsRead T>
ReadPrec<T> readPrec() {
  // A stand-in that reaches the real parser only when run, so that building a reader never
  // builds the readers it refers to (which may be itself).
  static const ReadPrec<T> stub =
      detail::bothPaths<T>([](int d, std::u32string_view in, auto& out) {
        detail::runInto(detail::cachedReadPrec<T>(), d, in, out);
      });
  return stub;
}

template <IsRead T>
ReadPrec<std::vector<T>> readListPrec() {
  static const ReadPrec<std::vector<T>> stub =
      detail::bothPaths<std::vector<T>>([](int d, std::u32string_view in, auto& out) {
        detail::runInto(detail::cachedReadListPrec<T>(), d, in, out);
      });
  return stub;
}

template <class A>
std::vector<std::pair<A, String>> readPrec_to_S(const ReadPrec<A>& p, int d,
                                                std::u32string_view s) {
  ReadResults<A> found;
  p.run(d, s, found);
  std::vector<std::pair<A, String>> out;
  out.reserve(found.size());
  for (auto& [a, rest] : found) out.emplace_back(std::move(a), String(rest));
  return out;
}

template <IsRead T>
std::vector<std::pair<T, String>> readsPrec(int d, std::u32string_view s) {
  if constexpr (requires { Read<T>::readsPrec(d, s); }) {
    return Read<T>::readsPrec(d, s);
  } else {
    return readPrec_to_S(readPrec<T>(), d, s);
  }
}

template <IsRead T>
std::vector<std::pair<std::vector<T>, String>> readList(std::u32string_view s) {
  return readPrec_to_S(readListPrec<T>(), 0, s);
}

template <IsRead T>
std::vector<std::pair<T, String>> reads(std::u32string_view s) {
  return readsPrec<T>(0, s);
}

template <IsRead T>
Either<String, T> readEither(std::u32string_view s) {
  ReadResults<T> found;
  readPrec<T>().run(0, s, found);
  std::optional<T> only;
  std::size_t complete = 0;
  for (auto& [x, rest] : found) {
    if (!detail::skipSpaces(rest).empty()) continue;
    if (++complete == 1) only.emplace(std::move(x));
  }
  if (complete == 0) return Left(String(U"Prelude.read: no parse"));
  if (complete > 1) return Left(String(U"Prelude.read: ambiguous parse"));
  return Right(std::move(*only));
}

template <IsRead T>
Maybe<T> readMaybe(std::u32string_view s) {
  Either<String, T> e = readEither<T>(s);
  if (e.isLeft()) return std::nullopt;
  return std::move(e.fromRight());
}

template <IsRead T>
T read(std::u32string_view s) {
  Either<String, T> e = readEither<T>(s);
  if (e.isLeft()) throw ErrorCall(e.fromLeft());
  return std::move(e.fromRight());
}

template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
           !std::is_same_v<T, wchar_t>)
ReadPrec<T> Read<T>::readPrec() {
  return readNumber<T>(&detail::convertIntegral<T>);
}

template <IsRead T>
ReadPrec<std::optional<T>> Read<std::optional<T>>::readPrec() {
  using M = std::optional<T>;
  return parens(choice(readConstructor<M>(U"Nothing", [] { return M(); }),
                       readConstructor<M, T>(U"Just", [](T x) { return M(std::move(x)); })));
}

template <IsRead L, IsRead R>
ReadPrec<Either<L, R>> Read<Either<L, R>>::readPrec() {
  using E = Either<L, R>;
  return parens(
      choice(readConstructor<E, L>(U"Left", [](L x) { return E::left(std::move(x)); }),
             readConstructor<E, R>(U"Right", [](R x) { return E::right(std::move(x)); })));
}

template <IsRead A, IsRead B>
ReadPrec<std::pair<A, B>> Read<std::pair<A, B>>::readPrec() {
  using P = std::pair<A, B>;
  auto both = detail::sequenceP(platform::readPrec<A>(), platform::then(expectP(Lexeme::punc(U",")),
                                                                        platform::readPrec<B>()));
  return parens(paren(ReadPrec<P>([both](int d, std::u32string_view in, ReadResults<P>& out) {
    ReadResults<std::tuple<A, B>> found;
    both.run(d, in, found);
    for (auto& [t, rest] : found) {
      out.emplace_back(P(std::get<0>(std::move(t)), std::get<1>(std::move(t))), rest);
    }
  })));
}

template <IsRead... Ts>
ReadPrec<std::tuple<Ts...>> Read<std::tuple<Ts...>>::readPrec() {
  auto comma = expectP(Lexeme::punc(U","));
  auto all = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return detail::sequenceP(
        (I == 0 ? platform::readPrec<Ts>() : platform::then(comma, platform::readPrec<Ts>()))...);
  }(std::index_sequence_for<Ts...>{});
  return parens(paren(all));
}

}  // namespace platform
