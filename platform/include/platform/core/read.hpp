// platform/core/read.hpp
//
// Parsing of text forms, the partner of show.hpp. `Read<T>` is the interface: a type gives
// `readPrec()`, a parser at a precedence (`ReadPrec<T>`) that yields every parse of a prefix of
// its input with the rest. Parsers are built from the lexer (`lexP`, `expectP`), the precedence
// rules (`prec`, `step`, `reset`, `parens`) and the readers of other types (`readPrec<U>()`);
// `readConstructor` and `readRecord` read the forms "Name a b" and "Name {f = a, g = b}". The
// front doors are `readsPrec`, `reads`, `read`, `readMaybe` and `readEither`.
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::read<Int>(U" (-5) ");                                   // -5
//   platform::reads<Int>(U"12 rest");                                 // {{12, U" rest"}}
//   platform::read<std::vector<std::pair<Int, bool>>>(U"[(1,True)]"); // {{1, true}}
//   platform::readMaybe<platform::Maybe<Int>>(U"Just (-2)");          // Just (Just -2)
//   platform::readEither<Int>(U"x");                    // Left "Prelude.read: no parse"
//
// A constructor form, read at precedence 10 inside optional parentheses as `Show` writes it:
//
//   struct Box { platform::Int n; };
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
// Parsing runs in loops: a list of any length, any depth of parentheses, and readers nested to any
// depth through constructor and record forms, lists, tuples and `Maybe` ("Node Leaf 1 (Node Leaf
// 1 (...))", whatever other alternatives the type's choice holds) take constant stack, and the
// time that parentheses add grows linearly with their number. Constructor forms of one name that
// share their first fields ("C x" beside "C x y") read those fields once. Where a parse tries
// alternatives over the same text (an infix constructor beside a prefix one), the readers of
// types nested in them keep their parses at each position and precedence while the
// alternatives run, so that nesting such alternatives does not double the work per level. A
// reader that nests through `fmap`, `bind` or a body of its own nests calls on the growing stack
// (core/stack.hpp), so it reads the same text alike on every thread; past the thread's bound of
// stack segments the whole read has no parse (`read` raises "Prelude.read: no parse"), whatever
// a destructor reads as it unwinds, and the thread reads on as before. The combinators
// build a graph of untyped parser nodes (compiled once, in the platform's library) whose values
// are shared boxes; a typed `ReadPrec<A>` is a handle on such a graph, so that a reader costs its
// user little more than its own constructors' code to compile.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <exception>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/core/stack.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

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
  // The enumerators are the lexeme's constructors, named as the types `Char` and `String` are:
  // GCC's -Wshadow takes them for a shadowing of those, though a scoped enumerator is always
  // written `Kind::Char`.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  enum class Kind { Char, String, Punc, Ident, Symbol, Number, EOF_ };
#pragma GCC diagnostic pop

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
class ParserNode;
using Parser = Ref<ParserNode>;
struct ReadPrecAccess;
}  // namespace detail

// A parser at a precedence: run(d, input, out) appends to out every parse of a prefix of input
// in a context of precedence d (0 to 11; 11 is function application's argument position). The
// parses must depend on d and the input only: a parse shares them (`parens`, and the readers of
// types once it tries alternatives), so a reader may run fewer times than the text is tried. A
// run inside a reader's body over the same input is part of the parse that runs the body.
// Copies share the parser; running is const and may happen on several threads at once.
template <class A>
class ReadPrec {
 public:
  using value_type = A;
  using Results = ReadResults<A>;

  // The parser whose work is body(d, input, out).
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ReadPrec> &&
             std::is_invocable_v<const F&, int, std::u32string_view, Results&>)
  explicit ReadPrec(F body);

  void run(int d, std::u32string_view input, Results& out) const;
  [[nodiscard]] Results operator()(int d, std::u32string_view input) const {
    Results out;
    run(d, input, out);
    return out;
  }

 private:
  friend struct detail::ReadPrecAccess;
  explicit ReadPrec(detail::Parser p) noexcept : parser_(std::move(p)) {}
  detail::Parser parser_;  // a graph of untyped nodes whose values are A's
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
// reader inside readPrec(); they are never destroyed, so they may be used during static
// destruction too.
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
//
// The combinators are untyped: a parser is a graph of counted nodes (`ParserNode`, defined in
// read.cpp but for the few typed ones below), and a parse's value is a `ParsedValue`, a shared
// box of some type (or the value itself, when it is small and trivially copyable). Only the
// typed edges (reading one type from a lexeme, building a value from its fields, applying a
// function) are templates, each one small class.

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
// The value of a whole number (no fraction, no exponent) that fits 64 bits.
[[nodiscard]] std::optional<Word64> numberMagnitude(const LexNumber& n);
[[nodiscard]] double numberToDouble(const LexNumber& n, bool negative);
[[nodiscard]] float numberToFloat(const LexNumber& n, bool negative);
// The text of a read that found `complete` whole parses (none, or more than one), and the
// ErrorCall with that text.
[[nodiscard]] String readFailure(std::size_t complete);
[[noreturn]] void readFailed(std::size_t complete);

// The integer of magnitude m (nothing: beyond 64 bits), negated when negative, if T holds it.
template <class T>
std::optional<T> integralFromMagnitude(std::optional<Word64> m, bool negative) {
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

template <class T>
std::optional<T> convertIntegral(const Lexeme& l, bool negative) {
  if (l.kind != Lexeme::Kind::Number) return std::nullopt;
  return integralFromMagnitude<T>(numberMagnitude(l.num), negative);
}

// ---- Parsed values ----------------------------------------------------------------------------

// A parsed value of the type its parser reads: shared by every parse that holds it (the memo of
// `parens` hands one value to many sequences), and copied out only when a whole value is built.
// A small value that copies as bytes lives inline; any other in a counted box.
class ParsedValue {
 public:
  ParsedValue() noexcept = default;
  // The inline bytes copy as one block; an empty value drops nothing.
  ParsedValue(const ParsedValue& o) noexcept : box_(o.box_) {
    if (box_) box_->retain();
    copyBytes(o);
  }
  ParsedValue(ParsedValue&& o) noexcept : box_(std::exchange(o.box_, nullptr)) { copyBytes(o); }
  ParsedValue& operator=(const ParsedValue& o) noexcept {
    if (o.box_) o.box_->retain();
    if (box_) drop(box_);
    box_ = o.box_;
    copyBytes(o);
    return *this;
  }
  [[gnu::always_inline]] ParsedValue& operator=(ParsedValue&& o) noexcept {
    if (this != &o) {
      if (box_) drop(box_);
      box_ = std::exchange(o.box_, nullptr);
      copyBytes(o);
    }
    return *this;
  }
  ~ParsedValue() {
    if (box_) drop(box_);
  }

  // Values that copy as bytes and need no destruction (a number, a pair of them) live inline.
  template <class A>
  static constexpr bool kInline =
      std::is_trivially_copy_constructible_v<A> && std::is_trivially_destructible_v<A> &&
      sizeof(A) <= 16 && alignof(A) <= alignof(Word64);

  template <class A, class V>
  static ParsedValue of(V&& v) {
    ParsedValue p;
    if constexpr (kInline<A>) {
      ::new (static_cast<void*>(p.bytes_)) A(std::forward<V>(v));
    } else {
      p.box_ = makeCounted<Box<A>>(std::forward<V>(v)).leak();
    }
    return p;
  }
  // Becomes the value of an integer type of at most 8 bytes whose bits are the low ones of v.
  void setLowBytes(Word64 v) noexcept {
    static_assert(std::endian::native == std::endian::little, "the low bytes come first");
    if (box_) drop(std::exchange(box_, nullptr));
    std::memcpy(bytes_, &v, sizeof v);
  }
  // The value, which must be an A.
  template <class A>
  [[nodiscard]] const A& as() const noexcept {
    if constexpr (kInline<A>) {
      return *std::launder(reinterpret_cast<const A*>(bytes_));
    } else {
      return static_cast<const Box<A>*>(box_)->value;
    }
  }
  // The value, moved out when no other parse holds it, else copied.
  template <class A>
  [[nodiscard]] A take() {
    if constexpr (!kInline<A>) {
      if (box_->unique())
        return std::move(const_cast<Box<A>*>(static_cast<const Box<A>*>(box_))->value);
    }
    return as<A>();
  }

 private:
  template <class A>
  struct Box : Counted {
    template <class V>
    explicit Box(V&& v) : value(std::forward<V>(v)) {}
    A value;
  };
  void copyBytes(const ParsedValue& o) noexcept { std::memcpy(bytes_, o.bytes_, sizeof bytes_); }
  // Drops a reference to a box (out of line: the common value has none).
  static void drop(const Counted* box) noexcept;
  const Counted* box_ = nullptr;  // holds one reference, when not null
  alignas(Word64) unsigned char bytes_[16] = {};
};

using Parse = std::pair<ParsedValue, std::u32string_view>;
using Parses = std::vector<Parse>;

// The kinds of lexeme a parser may start with, as bits: a parser fails on input whose next
// lexeme is of a kind it lacks.
enum : unsigned {
  kLexOpen = 1,     // "("
  kLexPunc = 2,     // any other punctuation
  kLexIdent = 4,
  kLexSymbol = 8,
  kLexNumber = 16,
  kLexChar = 32,
  kLexString = 64,
  kLexEOF = 128,
  kLexAny = 255,
};

// How many parses a parser's runOne found: none, one (handed back alone), or any number
// (appended to the list).
enum class Got : unsigned char { None, One, Many };

// A parser: run(d, in, out) appends every parse of a prefix of in at precedence d.
class ParserNode : public Counted {
 public:
  virtual void run(int d, std::u32string_view in, Parses& out) const = 0;
  // The same parses, the commonest case without a list: None, One (the parse in one), or Many
  // (the parses appended to many, any number of them).
  virtual Got runOne(int d, std::u32string_view in, Parse& one, Parses& many) const;
  // The kinds of lexeme this parser may start with (computed once; kLexAny when unknown).
  [[nodiscard]] unsigned firstLexemes() const;
  // True for `parens(p)` with a p that never starts with "(": after m "(" its only parses are
  // p's after all of them, each followed by m ")".
  [[nodiscard]] virtual bool absorbsParens() const { return false; }
  // True for the platform's nodes that run as steps of the reading loop (read.cpp), which keeps
  // their pending work on a stack of its own, so that readers nest without nesting calls: those
  // that may reach a reader nested in itself (computed once).
  [[nodiscard]] bool runsAsSteps() const {
    signed char s = steps_.load(std::memory_order_relaxed);
    return s < 0 ? computeStepsOnce() : s != 0;
  }
  // True for a node that may itself run readers again over text its call has read, which opens
  // a branch (BranchScope) for its call: a choice of alternatives that may all read the input,
  // `parens` the general way, a body. True too for a `bind`, because the readers its function
  // makes are not known ahead; it opens a branch only where its parser gives several parses, as
  // the nodes that go on from several parses of a child do (the fields of a form, a list,
  // `then`, whose mayBranch is false: a child gives several only below a node whose mayBranch is
  // true). The default is true: a node that does not say may do anything.
  [[nodiscard]] virtual bool mayBranch() const { return true; }
  // Appends the nodes this one may run (a deferred reader: its target).
  virtual void children(std::vector<const ParserNode*>& /*out*/) const {}

 protected:
  [[nodiscard]] virtual unsigned computeFirst() const { return kLexAny; }
  [[nodiscard]] virtual bool computeSteps() const { return false; }

 private:
  bool computeStepsOnce() const;
  static constexpr unsigned kFirstUnknown = ~0u;
  mutable std::atomic<unsigned> first_{kFirstUnknown};
  mutable std::atomic<signed char> steps_{-1};
};

// Builds a value from the values of its fields (n of them, which it may move out of).
class ValueMaker : public Counted {
 public:
  virtual ParsedValue make(ParsedValue* fields, std::size_t n) const = 0;
};

// Reads a value from a number lexeme; false when the lexeme is no value of the type.
class LexemeReader : public Counted {
 public:
  virtual bool read(const Lexeme& l, bool negative, ParsedValue& out) const = 0;
  // A reader that sets readsWholeNumbers reads number lexemes only, and a plain decimal whole
  // number lexeme from its value alone (nothing when it does not fit 64 bits) by readWhole, as
  // read would.
  virtual bool readWhole(std::optional<Word64> /*magnitude*/, bool /*negative*/, ParsedValue& /*out*/) const {
    return false;
  }
  bool readsWholeNumbers = false;
  // The kinds of lexeme read accepts (kLex... bits).
  unsigned lexemes = kLexAny;
  // For an integer type of at most 8 bytes read by readWhole: its size and range (from
  // -wholeMinMagnitude to wholeMax); a whole number in the range is its low bytes.
  std::size_t wholeBytes = 0;
  Word64 wholeMax = 0, wholeMinMagnitude = 0;
};

// The untyped combinators (read.cpp). Each takes and gives parsers as the typed ones do.
[[nodiscard]] Parser failParser();
[[nodiscard]] Parser choiceParser(std::vector<Parser> alternatives);
[[nodiscard]] Parser precParser(int n, Parser p);
[[nodiscard]] Parser stepParser(Parser p);
[[nodiscard]] Parser resetParser(Parser p);
[[nodiscard]] Parser parenParser(Parser p);
[[nodiscard]] Parser parensParser(Parser p);
// p's parses, each followed by q's from where it ends: q's values (then) or p's (thenLeft).
[[nodiscard]] Parser thenParser(Parser p, Parser q);
[[nodiscard]] Parser thenLeftParser(Parser p, Parser q);
// The value v, consuming nothing.
[[nodiscard]] Parser valueParser(ParsedValue v);
// The punctuation character c, with no value.
[[nodiscard]] Parser puncParser(Char c);
// The lexeme l, with no value; an identifier or symbol whole.
[[nodiscard]] Parser lexemeParser(Lexeme l);
// The fields read one after another at the context's precedence, then (when `close` is not 0)
// the punctuation `close`; each complete sequence gives make(fields).
[[nodiscard]] Parser fieldsParser(std::vector<Parser> fields, Ref<ValueMaker> make, Char close);
// A record field: ("," when not the first) label "=" value at precedence 0.
[[nodiscard]] Parser recordFieldParser(bool afterComma, std::u32string_view label, Parser value);
// "[e1,e2,...]" with each element read by elem at precedence 0; make builds the list.
[[nodiscard]] Parser listBodyParser(Parser elem, Ref<ValueMaker> make);
// A number lexeme (after "-" when negative, allowed at precedence 6 or below) read by `reader`.
[[nodiscard]] Parser numberParser(Ref<LexemeReader> reader);
// The parser that get() gives, asked for only when run (so that building a reader never
// builds the readers it names, which may be itself).
[[nodiscard]] Parser deferredParser(const Parser& (*get)());
// A branch of the parse that covers in: while one is open, the readers of types nested in it
// keep their parses (read.cpp), so that alternatives over the same text read each of them once.
// `open(in, true)` starts alternatives at in (a node that opens one for its call, as mayBranch
// says); when no branch is open there, it forgets what earlier branches kept, which no later
// parse reaches again. `open(in, false)` goes on from several parses of a child just read, and
// keeps what the branches within that child kept. The branch closes with the scope.
class BranchScope {
 public:
  BranchScope() noexcept = default;
  BranchScope(const BranchScope&) = delete;
  BranchScope& operator=(const BranchScope&) = delete;
  ~BranchScope() {
    if (memo_) close(memo_);
  }
  // Opens the branch (once; a second call does nothing).
  void open(std::u32string_view in, bool fresh) {
    if (!memo_) memo_ = openBranch(in, fresh);
  }

 private:
  static void* openBranch(std::u32string_view in, bool fresh) noexcept;
  static void close(void* memo) noexcept;
  void* memo_ = nullptr;  // the memo whose branch this is
};

struct ReadPrecAccess {
  template <class A>
  static ReadPrec<A> make(Parser p) noexcept {
    return ReadPrec<A>(std::move(p));
  }
  template <class A>
  static const Parser& parser(const ReadPrec<A>& p) noexcept {
    return p.parser_;
  }
};
template <class A>
const Parser& parserOf(const ReadPrec<A>& p) noexcept {
  return ReadPrecAccess::parser(p);
}
template <class A>
ReadPrec<A> typed(Parser p) noexcept {
  return ReadPrecAccess::make<A>(std::move(p));
}

// Looks at an exception leaving a segment of the growing stack that a read's entry moved to: the
// read running keeps its own overflow, so that it still knows it when a destructor on the way has
// read and met an overflow of its own (read.cpp). Call it inside the handler.
void noteReadSegmentFailure(const std::exception& e) noexcept;

// f(), as growStack's slow path gives it, the exception that leaves the segment looked at first
// (out of line, so that what it keeps for the switch takes no room in its caller's frame).
template <class F>
[[gnu::noinline]] auto readOnSegment(F&& f) -> decltype(std::forward<F>(f)()) {
  try {
    return platform::detail::growStackSlow(std::forward<F>(f));
  } catch (const std::exception& e) {
    noteReadSegmentFailure(e);
    throw;
  }
}

// f(), on a fresh segment when less than the red zone is left: growStack for the entries of a
// read.
template <class F>
[[gnu::always_inline]] inline decltype(auto) readGrowStack(F&& f) {
  if (stackHasRoom()) [[likely]]
    return std::forward<F>(f)();
  return readOnSegment(std::forward<F>(f));
}

// The typed nodes. A reader may nest through them as calls (a body that runs its own parser on
// the rest, a `bind`'s function that makes the reader it belongs to): each such entry runs on
// the growing stack.

template <class A, class F>
class BodyParser : public ParserNode {
 public:
  explicit BodyParser(F body) : body_(std::move(body)) {}
  void run(int d, std::u32string_view in, Parses& out) const override {
    readGrowStack([&] {
      // A body may read its text more than once.
      BranchScope branch;
      branch.open(in, true);
      ReadResults<A> found;
      body_(d, in, found);
      for (auto& [a, rest] : found) out.emplace_back(ParsedValue::of<A>(std::move(a)), rest);
    });
  }

 private:
  F body_;
};

template <class A, class B, class F>
class FmapParser : public ParserNode {
 public:
  FmapParser(Parser p, F f) : p_(std::move(p)), f_(std::move(f)) {}
  void run(int d, std::u32string_view in, Parses& out) const override {
    Parse one;
    if (runOne(d, in, one, out) == Got::One) out.push_back(std::move(one));
  }
  Got runOne(int d, std::u32string_view in, Parse& one, Parses& many) const override {
    std::size_t base = many.size();
    Got got = p_->runOne(d, in, one, many);
    if (got == Got::One) {
      one.first = ParsedValue::of<B>(f_(one.first.template as<A>()));
    } else if (got == Got::Many) {
      for (std::size_t i = base; i < many.size(); ++i)
        many[i].first = ParsedValue::of<B>(f_(many[i].first.template as<A>()));
    }
    return got;
  }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(p_.get()); }

 protected:
  unsigned computeFirst() const override { return p_->firstLexemes(); }

 private:
  Parser p_;
  F f_;
};

// Its mayBranch is the default, true: the readers its function makes are not known ahead, so a
// walk of the graph stops here and needs no children.
template <class A, class F>
class BindParser : public ParserNode {
 public:
  BindParser(Parser p, F k) : p_(std::move(p)), k_(std::move(k)) {}
  void run(int d, std::u32string_view in, Parses& out) const override {
    Parse one;
    if (runOne(d, in, one, out) == Got::One) out.push_back(std::move(one));
  }
  Got runOne(int d, std::u32string_view in, Parse& one, Parses& many) const override {
    std::size_t base = many.size();
    Got got = p_->runOne(d, in, one, many);
    if (got == Got::None) return got;
    // The function may make a reader that nests this one again.
    if (got == Got::One) {
      ParsedValue v = std::move(one.first);
      std::u32string_view rest = one.second;
      return readGrowStack(
          [&] { return parserOf(k_(v.template as<A>()))->runOne(d, rest, one, many); });
    }
    Parses found(std::make_move_iterator(many.begin() + static_cast<std::ptrdiff_t>(base)),
                 std::make_move_iterator(many.end()));
    many.resize(base);
    // The function's readers go on from each parse.
    BranchScope branch;
    branch.open(in, false);
    readGrowStack([&] {
      for (auto& [v, rest] : found) parserOf(k_(v.template as<A>()))->run(d, rest, many);
    });
    return Got::Many;
  }

 protected:
  unsigned computeFirst() const override { return p_->firstLexemes(); }

 private:
  Parser p_;
  F k_;
};

template <class T, class F>
class NumberReader : public LexemeReader {
 public:
  explicit NumberReader(F convert) : convert_(std::move(convert)) {}
  bool read(const Lexeme& l, bool negative, ParsedValue& out) const override {
    std::optional<T> v = convert_(l, negative);
    if (!v) return false;
    out = ParsedValue::of<T>(std::move(*v));
    return true;
  }

 private:
  F convert_;
};

// The platform's reader of integers of type T (convertIntegral), whole numbers read from their value.
template <class T>
class IntegralReader : public LexemeReader {
 public:
  IntegralReader() {
    readsWholeNumbers = true;
    lexemes = kLexNumber;
    if constexpr (sizeof(T) <= sizeof(Word64)) {
      wholeBytes = sizeof(T);
      wholeMax = static_cast<Word64>(std::numeric_limits<T>::max());
      wholeMinMagnitude = std::is_signed_v<T> ? wholeMax + 1 : 0;
    }
  }
  bool read(const Lexeme& l, bool negative, ParsedValue& out) const override {
    return put(convertIntegral<T>(l, negative), out);
  }
  bool readWhole(std::optional<Word64> m, bool negative, ParsedValue& out) const override {
    return put(integralFromMagnitude<T>(m, negative), out);
  }

 private:
  static bool put(std::optional<T> v, ParsedValue& out) {
    if (!v) return false;
    out = ParsedValue::of<T>(*v);
    return true;
  }
};

// make applied to the fields, each taken as its type.
template <class T, class F, class... Fields>
class MakeFromFields : public ValueMaker {
 public:
  explicit MakeFromFields(F make) : make_(std::move(make)) {}
  ParsedValue make(ParsedValue* v, std::size_t) const override {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ParsedValue::of<T>(make_(v[I].template take<Fields>()...));
    }(std::index_sequence_for<Fields...>{});
  }

 private:
  F make_;
};
template <class T, class... Fields, class F>
Ref<ValueMaker> makerOf(F make) {
  return makeCounted<MakeFromFields<T, F, Fields...>>(std::move(make));
}

// The list of the elements, each taken as an A.
template <class A>
class MakeList : public ValueMaker {
 public:
  ParsedValue make(ParsedValue* v, std::size_t n) const override {
    std::vector<A> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(v[i].template take<A>());
    return ParsedValue::of<std::vector<A>>(std::move(out));
  }
};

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

// T's parser, built on first use and never destroyed, so that readers stay usable while other
// statics are destroyed (a destructor may read).
template <class T>
const Parser& cachedReadPrec() {
  static const Parser* const p = new Parser(parserOf(buildReadPrec<T>()));
  return *p;
}

template <class T>
const Parser& cachedReadListPrec() {
  static const Parser* const p = new Parser([] {
    if constexpr (requires {
                    { Read<T>::readListPrec() } -> std::convertible_to<ReadPrec<std::vector<T>>>;
                  }) {
      return parserOf(ReadPrec<std::vector<T>>(Read<T>::readListPrec()));
    } else {
      return parserOf(list(readPrec<T>()));
    }
  }());
  return *p;
}

// Runs p at precedence d over in, appending its parses to out, as one parse of in (read.cpp:
// the memo of its deferred readers lasts for the parse) unless a parse of the same input is
// running on this thread, which this run is then part of.
void runParser(const Parser& p, int d, std::u32string_view in, Parses& out);
// Runs p over s at precedence 0, as one parse, and gives the values of the parses that read all
// of s (white space may follow): none, one, or the first of several (ambiguous).
struct WholeParse {
  std::size_t complete = 0;
  ParsedValue first;
};
[[nodiscard]] WholeParse parseWhole(const Parser& p, std::u32string_view s);

}  // namespace detail

template <class A>
template <class F>
  requires(!std::is_same_v<std::decay_t<F>, ReadPrec<A>> &&
           std::is_invocable_v<const F&, int, std::u32string_view, ReadResults<A>&>)
ReadPrec<A>::ReadPrec(F body) : parser_(makeCounted<detail::BodyParser<A, F>>(std::move(body))) {}

template <class A>
void ReadPrec<A>::run(int d, std::u32string_view input, Results& out) const {
  detail::Parses found;
  detail::runParser(parser_, d, input, found);
  out.reserve(out.size() + found.size());
  for (auto& [v, rest] : found) out.emplace_back(v.template take<A>(), rest);
}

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
    using G = std::decay_t<F>;
    return detail::typed<B>(
        makeCounted<detail::FmapParser<A, B, G>>(detail::parserOf(p), G(std::forward<F>(f))));
  }
};

template <>
struct Applicative<ReadPrecK> {
  template <class A>
  static ReadPrec<std::decay_t<A>> pure(A&& a) {
    using V = std::decay_t<A>;
    return detail::typed<V>(detail::valueParser(detail::ParsedValue::of<V>(std::forward<A>(a))));
  }
  template <class A, class B>
  static ReadPrec<B> then(const ReadPrec<A>& p, const ReadPrec<B>& q) {
    return detail::typed<B>(detail::thenParser(detail::parserOf(p), detail::parserOf(q)));
  }
  template <class A, class B>
  static ReadPrec<A> thenLeft(const ReadPrec<A>& p, const ReadPrec<B>& q) {
    return detail::typed<A>(detail::thenLeftParser(detail::parserOf(p), detail::parserOf(q)));
  }
};

template <>
struct Monad<ReadPrecK> {
  template <class A, class F>
  static auto bind(const ReadPrec<A>& p, F&& k) {
    using Q = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = typename Q::value_type;
    using K = std::decay_t<F>;
    return detail::typed<B>(
        makeCounted<detail::BindParser<A, K>>(detail::parserOf(p), K(std::forward<F>(k))));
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
  return detail::typed<A>(detail::failParser());
}

template <class A, class... Ps>
ReadPrec<A> choice(const ReadPrec<A>& p, const Ps&... ps) {
  static_assert((std::is_same_v<Ps, ReadPrec<A>> && ...), "choice takes parsers of one type");
  return detail::typed<A>(detail::choiceParser({detail::parserOf(p), detail::parserOf(ps)...}));
}

template <class A>
ReadPrec<A> prec(int n, const ReadPrec<A>& p) {
  return detail::typed<A>(detail::precParser(n, detail::parserOf(p)));
}

template <class A>
ReadPrec<A> step(const ReadPrec<A>& p) {
  return detail::typed<A>(detail::stepParser(detail::parserOf(p)));
}

template <class A>
ReadPrec<A> reset(const ReadPrec<A>& p) {
  return detail::typed<A>(detail::resetParser(detail::parserOf(p)));
}

template <class A>
ReadPrec<A> paren(const ReadPrec<A>& p) {
  return detail::typed<A>(detail::parenParser(detail::parserOf(p)));
}

template <class A>
ReadPrec<A> parens(const ReadPrec<A>& p) {
  return detail::typed<A>(detail::parensParser(detail::parserOf(p)));
}

template <class A>
ReadPrec<std::vector<A>> list(const ReadPrec<A>& p) {
  return detail::typed<std::vector<A>>(detail::parensParser(
      detail::listBodyParser(detail::parserOf(p), makeCounted<detail::MakeList<A>>())));
}

template <class T, class F>
ReadPrec<T> readNumber(F convert) {
  return detail::typed<T>(detail::parensParser(
      detail::numberParser(makeCounted<detail::NumberReader<T, F>>(std::move(convert)))));
}

template <class T, class... Fields, class F>
ReadPrec<T> readConstructor(std::u32string_view name, F make) {
  detail::Parser tag = detail::lexemeParser(Lexeme::ident(String(name)));
  detail::Parser fields =
      detail::fieldsParser({detail::stepParser(detail::parserOf(readPrec<Fields>()))...},
                           detail::makerOf<T, Fields...>(std::move(make)), 0);
  detail::Parser form = detail::thenParser(std::move(tag), std::move(fields));
  if constexpr (sizeof...(Fields) == 0) {
    return detail::typed<T>(std::move(form));
  } else {
    return detail::typed<T>(detail::precParser(10, std::move(form)));
  }
}

template <class T, class... Fields, class F>
ReadPrec<T> readRecord(std::u32string_view name,
                       const std::array<std::u32string_view, sizeof...(Fields)>& labels, F make) {
  static_assert(sizeof...(Fields) > 0, "a record has at least one field");
  std::vector<detail::Parser> fields = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::vector<detail::Parser>{
        detail::recordFieldParser(I > 0, labels[I], detail::parserOf(readPrec<Fields>()))...};
  }(std::index_sequence_for<Fields...>{});
  detail::Parser body = detail::thenParser(
      detail::puncParser(U'{'),
      detail::fieldsParser(std::move(fields), detail::makerOf<T, Fields...>(std::move(make)),
                           U'}'));
  return detail::typed<T>(detail::precParser(
      11, detail::thenParser(detail::lexemeParser(Lexeme::ident(String(name))), std::move(body))));
}

// The stubs are never destroyed either (see cachedReadPrec).
template <IsRead T>
ReadPrec<T> readPrec() {
  static const ReadPrec<T>* const stub =
      new ReadPrec<T>(detail::typed<T>(detail::deferredParser(&detail::cachedReadPrec<T>)));
  return *stub;
}

template <IsRead T>
ReadPrec<std::vector<T>> readListPrec() {
  static const ReadPrec<std::vector<T>>* const stub = new ReadPrec<std::vector<T>>(
      detail::typed<std::vector<T>>(detail::deferredParser(&detail::cachedReadListPrec<T>)));
  return *stub;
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
  detail::WholeParse w = detail::parseWhole(detail::parserOf(readPrec<T>()), s);
  if (w.complete != 1) return Left(detail::readFailure(w.complete));
  return Right(w.first.template take<T>());
}

template <IsRead T>
Maybe<T> readMaybe(std::u32string_view s) {
  detail::WholeParse w = detail::parseWhole(detail::parserOf(readPrec<T>()), s);
  if (w.complete != 1) return std::nullopt;
  return w.first.template take<T>();
}

template <IsRead T>
T read(std::u32string_view s) {
  detail::WholeParse w = detail::parseWhole(detail::parserOf(readPrec<T>()), s);
  if (w.complete != 1) detail::readFailed(w.complete);
  return w.first.template take<T>();
}

template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
           !std::is_same_v<T, wchar_t>)
ReadPrec<T> Read<T>::readPrec() {
  return detail::typed<T>(detail::parensParser(detail::numberParser(makeCounted<detail::IntegralReader<T>>())));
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

namespace detail {
// "(" f1 "," f2 "," ... ")" with each field at precedence 0; make builds the value.
[[nodiscard]] Parser tupleParser(std::vector<Parser> fields, Ref<ValueMaker> make);
}  // namespace detail

template <IsRead A, IsRead B>
ReadPrec<std::pair<A, B>> Read<std::pair<A, B>>::readPrec() {
  using P = std::pair<A, B>;
  return detail::typed<P>(detail::tupleParser(
      {detail::parserOf(platform::readPrec<A>()), detail::parserOf(platform::readPrec<B>())},
      detail::makerOf<P, A, B>([](A a, B b) { return P(std::move(a), std::move(b)); })));
}

template <IsRead... Ts>
ReadPrec<std::tuple<Ts...>> Read<std::tuple<Ts...>>::readPrec() {
  using T = std::tuple<Ts...>;
  return detail::typed<T>(
      detail::tupleParser({detail::parserOf(platform::readPrec<Ts>())...},
                          detail::makerOf<T, Ts...>([](Ts... xs) { return T(std::move(xs)...); })));
}

}  // namespace foundry::platform
