// platform/core/show.hpp
//
// Display forms. `Show<T>` is the interface: `showsPrec(d, x, out)` appends the text of x to out,
// parenthesised when the surrounding precedence d calls for it; `show(x)` is the text alone and
// `showList` the form of a list (the bracketed, comma-separated list, or a string literal for
// characters).
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::show(Int{-5});                         // U"-5"
//   platform::show(std::pair{Int{1}, Int{-2}});      // U"(1,-2)"
//   platform::show(platform::Just(Int{-2}));         // U"Just (-2)"
//   platform::show(platform::String(U"a\n"));        // U"\"a\\n\""
//   platform::utf8(U"caf\u00e9");                    // "caf\xc3\xa9"
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

namespace foundry::platform {

// The display interface; specialise with `static void showsPrec(int d, const T&, String& out)`,
// and optionally `show` and `showList`.
template <class T>
struct Show;

template <class T>
concept IsShow = requires { sizeof(Show<T>); };

template <IsShow T>
void showsPrec(int d, const T& x, String& out) {
  Show<T>::showsPrec(d, x, out);
}

template <IsShow T>
[[nodiscard]] String show(const T& x) {
  if constexpr (requires {
                  { Show<T>::show(x) } -> std::convertible_to<String>;
                }) {
    return Show<T>::show(x);
  } else {
    String out;
    Show<T>::showsPrec(0, x, out);
    return out;
  }
}

// Appends the standard list form: "[" the elements at precedence 0 separated by "," "]".
template <class T, class Range>
void defaultShowList(const Range& xs, String& out) {
  out += U'[';
  bool first = true;
  for (const auto& x : xs) {
    if (!first) out += U',';
    first = false;
    showsPrec(0, static_cast<const T&>(x), out);
  }
  out += U']';
}

template <IsShow T, class Range>
void showList(const Range& xs, String& out) {
  if constexpr (requires { Show<T>::showList(xs, out); }) {
    Show<T>::showList(xs, out);
  } else {
    defaultShowList<T>(xs, out);
  }
}

// Runs body, which appends to out, with "(" before and ")" after it when `paren` holds.
template <class F>
void showParen(bool paren, String& out, F&& body) {
  if (paren) out += U'(';
  body();
  if (paren) out += U')';
}

// Appends a UTF-8 or ASCII text as characters.
void showString(std::string_view s, String& out);
inline void showString(std::u32string_view s, String& out) { out.append(s); }

// Appends the decimal text of an integer: digits, with a leading "-" when negative.
void showDecimal(long long n, String& out);
void showDecimalUnsigned(unsigned long long n, String& out);
// Appends the character-literal form ('a', '\n', '\'') and the string-literal form ("a\"b").
void showCharLiteral(Char c, String& out);
void showStringLiteral(std::u32string_view s, String& out);
// Appends the standard text of a floating-point number ("1.0", "1.0e-2", "Infinity", "NaN").
void showDouble(int d, double x, String& out);
void showFloat(int d, float x, String& out);

// The UTF-8 bytes of a character string (surrogates and other lone code points are encoded as
// their three-byte form) and back, for printing and for the C library.
[[nodiscard]] std::string utf8(std::u32string_view s);
[[nodiscard]] String fromUtf8(std::string_view s);

// Writes the text, in UTF-8, to standard output with a line feed.
void putStrLn(std::u32string_view s);

// ---------------------------------------------------------------------------------------------
// Implementations for the platform's own types.

template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
           !std::is_same_v<T, wchar_t>)
struct Show<T> {
  static void showsPrec(int d, T x, String& out) {
    if constexpr (std::is_signed_v<T>) {
      showParen(d > 6 && x < 0, out, [&] { showDecimal(static_cast<long long>(x), out); });
    } else {
      showDecimalUnsigned(static_cast<unsigned long long>(x), out);
    }
  }
};

template <>
struct Show<bool> {
  static void showsPrec(int, bool b, String& out) { out += b ? U"True" : U"False"; }
};

template <>
struct Show<Char> {
  static void showsPrec(int, Char c, String& out) { showCharLiteral(c, out); }
  template <class Range>
  static void showList(const Range& xs, String& out) {
    String s(std::begin(xs), std::end(xs));
    showStringLiteral(s, out);
  }
};

template <>
struct Show<String> {
  static void showsPrec(int, const String& s, String& out) { showStringLiteral(s, out); }
};

template <>
struct Show<double> {
  static void showsPrec(int d, double x, String& out) { showDouble(d, x, out); }
};
template <>
struct Show<float> {
  static void showsPrec(int d, float x, String& out) { showFloat(d, x, out); }
};

template <>
struct Show<Unit> {
  static void showsPrec(int, Unit, String& out) { out += U"()"; }
};

template <>
struct Show<Ordering> {
  static void showsPrec(int, Ordering o, String& out) {
    out += o == Ordering::LT ? U"LT" : o == Ordering::EQ ? U"EQ" : U"GT";
  }
};

template <IsShow T>
struct Show<std::vector<T>> {
  static void showsPrec(int, const std::vector<T>& xs, String& out) { showList<T>(xs, out); }
};

template <IsShow A, IsShow B>
struct Show<std::pair<A, B>> {
  static void showsPrec(int, const std::pair<A, B>& p, String& out) {
    out += U'(';
    platform::showsPrec(0, p.first, out);
    out += U',';
    platform::showsPrec(0, p.second, out);
    out += U')';
  }
};

template <IsShow... Ts>
struct Show<std::tuple<Ts...>> {
  static void showsPrec(int, const std::tuple<Ts...>& t, String& out) {
    out += U'(';
    std::apply(
        [&](const auto&... xs) {
          bool first = true;
          ((out += first ? U"" : U",", first = false, platform::showsPrec(0, xs, out)), ...);
        },
        t);
    out += U')';
  }
};

template <IsShow T>
struct Show<std::optional<T>> {
  static void showsPrec(int d, const std::optional<T>& m, String& out) {
    if (!m) {
      out += U"Nothing";
      return;
    }
    showParen(d > 10, out, [&] {
      out += U"Just ";
      platform::showsPrec(11, *m, out);
    });
  }
};

template <IsShow L, IsShow R>
struct Show<Either<L, R>> {
  static void showsPrec(int d, const Either<L, R>& e, String& out) {
    showParen(d > 10, out, [&] {
      if (e.isLeft()) {
        out += U"Left ";
        platform::showsPrec(11, e.fromLeft(), out);
      } else {
        out += U"Right ";
        platform::showsPrec(11, e.fromRight(), out);
      }
    });
  }
};

}  // namespace foundry::platform
