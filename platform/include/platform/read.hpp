// platform/read.hpp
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
// Parsing runs in loops: a list of any length and any depth of parentheses take constant stack.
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
#include <vector>

#include <platform/base.hpp>
#include <platform/exception.hpp>
#include <platform/monad.hpp>
#include <platform/show.hpp>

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

// A parser at a precedence: run(d, input, out) appends to out every parse of a prefix of input
// in a context of precedence d (0 to 11; 11 is function application's argument position).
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
  explicit ReadPrec(F body) : body_(std::make_shared<const Body>(std::move(body))) {}

  void run(int d, std::u32string_view input, Results& out) const { (*body_)(d, input, out); }
  [[nodiscard]] Results operator()(int d, std::u32string_view input) const {
    Results out;
    run(d, input, out);
    return out;
  }

 private:
  using Body = std::function<void(int, std::u32string_view, Results&)>;
  std::shared_ptr<const Body> body_;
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

// Runs the parsers one after another at precedence d from each state, collecting tuples.
template <class Acc, class Out, class A, class... Ps>
void sequenceStep(int d, std::vector<std::pair<Acc, std::u32string_view>>& states, Out& out,
                  const ReadPrec<A>& p, const Ps&... ps) {
  using Next = decltype(std::tuple_cat(std::declval<Acc>(), std::declval<std::tuple<A>>()));
  std::vector<std::pair<Next, std::u32string_view>> next;
  ReadResults<A> found;
  for (auto& [acc, rest] : states) {
    found.clear();
    p.run(d, rest, found);
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i + 1 == found.size()) {
        next.emplace_back(std::tuple_cat(std::move(acc), std::tuple<A>(std::move(found[i].first))),
                          found[i].second);
      } else {
        next.emplace_back(std::tuple_cat(acc, std::tuple<A>(found[i].first)), found[i].second);
      }
    }
  }
  if constexpr (sizeof...(Ps) == 0) {
    for (auto& [t, rest] : next) out.emplace_back(std::move(t), rest);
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

template <class T>
ReadPrec<T> buildReadPrec() {
  if constexpr (requires { { Read<T>::readPrec() } -> std::convertible_to<ReadPrec<T>>; }) {
    return Read<T>::readPrec();
  } else {
    static_assert(requires(std::u32string_view s) { Read<T>::readsPrec(0, s); },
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
    return ReadPrec<B>([g = std::decay_t<F>(std::forward<F>(f)), p](
                           int d, std::u32string_view in, ReadResults<B>& out) {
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
    return ReadPrec<B>([p, q](int d, std::u32string_view in, ReadResults<B>& out) {
      ReadResults<A> found;
      p.run(d, in, found);
      for (auto& [a, rest] : found) q.run(d, rest, out);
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
    return ReadPrec<B>([p, k = std::decay_t<F>(std::forward<F>(k))](
                           int d, std::u32string_view in, ReadResults<B>& out) {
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
  return ReadPrec<A>([p, ps...](int d, std::u32string_view in, ReadResults<A>& out) {
    p.run(d, in, out);
    (ps.run(d, in, out), ...);
  });
}

template <class A>
ReadPrec<A> prec(int n, const ReadPrec<A>& p) {
  return ReadPrec<A>([n, p](int d, std::u32string_view in, ReadResults<A>& out) {
    if (d <= n) p.run(n, in, out);
  });
}

template <class A>
ReadPrec<A> step(const ReadPrec<A>& p) {
  return ReadPrec<A>(
      [p](int d, std::u32string_view in, ReadResults<A>& out) { p.run(d + 1, in, out); });
}

template <class A>
ReadPrec<A> reset(const ReadPrec<A>& p) {
  return ReadPrec<A>([p](int, std::u32string_view in, ReadResults<A>& out) { p.run(0, in, out); });
}

template <class A>
ReadPrec<A> paren(const ReadPrec<A>& p) {
  return ReadPrec<A>([p](int, std::u32string_view in, ReadResults<A>& out) {
    std::optional<std::u32string_view> open = detail::expectPunc(U'(', in);
    if (!open) return;
    ReadResults<A> found;
    p.run(0, *open, found);
    for (auto& [a, rest] : found) {
      if (auto close = detail::expectPunc(U')', rest)) out.emplace_back(std::move(a), *close);
    }
  });
}

template <class A>
ReadPrec<A> parens(const ReadPrec<A>& p) {
  // The form under k opening parentheses is tried for k = 0, 1, ... in one loop, each followed by
  // k closing ones, so the depth of the nesting costs no stack.
  return ReadPrec<A>([p](int d, std::u32string_view in, ReadResults<A>& out) {
    p.run(d, in, out);
    ReadResults<A> found;
    std::u32string_view pos = in;
    for (std::size_t k = 1;; ++k) {
      std::optional<std::u32string_view> open = detail::expectPunc(U'(', pos);
      if (!open) break;
      pos = *open;
      found.clear();
      p.run(0, pos, found);
      for (auto& [a, rest] : found) {
        std::optional<std::u32string_view> r = rest;
        for (std::size_t i = 0; i < k && r; ++i) r = detail::expectPunc(U')', *r);
        if (r) out.emplace_back(std::move(a), *r);
      }
    }
  });
}

template <class A>
ReadPrec<std::vector<A>> list(const ReadPrec<A>& p) {
  // Every partial list is a state (elements so far, position after them); each round reads one
  // more element from every state. Lists of any length run in this loop.
  using V = std::vector<A>;
  return parens(ReadPrec<V>([p](int, std::u32string_view in, ReadResults<V>& out) {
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
  }));
}

template <class T, class F>
ReadPrec<T> readNumber(F convert) {
  return parens(ReadPrec<T>([convert](int d, std::u32string_view in, ReadResults<T>& out) {
    auto first = detail::lexOne(in);
    if (!first) return;
    if (first->first.kind == Lexeme::Kind::Symbol && first->first.text == U"-") {
      if (d > 6) return;
      auto second = detail::lexOne(first->second);
      if (!second) return;
      if (std::optional<T> v = convert(second->first, true))
        out.emplace_back(std::move(*v), second->second);
      return;
    }
    if (std::optional<T> v = convert(first->first, false))
      out.emplace_back(std::move(*v), first->second);
  }));
}

template <class T, class... Fields, class F>
ReadPrec<T> readConstructor(std::u32string_view name, F make) {
  Lexeme tag = Lexeme::ident(String(name));
  if constexpr (sizeof...(Fields) == 0) {
    return ReadPrec<T>([tag, make](int, std::u32string_view in, ReadResults<T>& out) {
      if (auto r = detail::expectLexeme(tag, in)) out.emplace_back(make(), *r);
    });
  } else {
    auto fields = detail::sequenceP(step(readPrec<Fields>())...);
    return prec(10, ReadPrec<T>([tag, make, fields](int d, std::u32string_view in,
                                                     ReadResults<T>& out) {
      std::optional<std::u32string_view> r = detail::expectLexeme(tag, in);
      if (!r) return;
      ReadResults<std::tuple<Fields...>> found;
      fields.run(d, *r, found);
      for (auto& [t, rest] : found) out.emplace_back(std::apply(make, std::move(t)), rest);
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
  return prec(11, ReadPrec<T>([tag, make, fields](int d, std::u32string_view in,
                                                   ReadResults<T>& out) {
    std::optional<std::u32string_view> r = detail::expectLexeme(tag, in);
    if (r) r = detail::expectPunc(U'{', *r);
    if (!r) return;
    ReadResults<std::tuple<Fields...>> found;
    fields.run(d, *r, found);
    for (auto& [t, rest] : found) {
      if (auto close = detail::expectPunc(U'}', rest)) {
        out.emplace_back(std::apply(make, std::move(t)), *close);
      }
    }
  }));
}

template <IsRead T>
ReadPrec<T> readPrec() {
  // A stand-in that reaches the real parser only when run, so that building a reader never
  // builds the readers it refers to (which may be itself).
  static const ReadPrec<T> stub([](int d, std::u32string_view in, ReadResults<T>& out) {
    detail::cachedReadPrec<T>().run(d, in, out);
  });
  return stub;
}

template <IsRead T>
ReadPrec<std::vector<T>> readListPrec() {
  static const ReadPrec<std::vector<T>> stub(
      [](int d, std::u32string_view in, ReadResults<std::vector<T>>& out) {
        detail::cachedReadListPrec<T>().run(d, in, out);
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
