/*
 * Turns integers, characters, strings and floating-point values into text appended to the caller's
 * string, and converts between UTF-8 bytes and code points. The append functions leave what the
 * output already holds, so a caller can build a larger text piece by piece. Both literal functions
 * deal with their own quote mark and pass every other character to one escaping helper, and both
 * floating-point functions share one template. Line output goes through the UTF-8 encoder.
 */
#include <platform/core/show.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace foundry::platform {

void showString(std::string_view s, String& out) { out += fromUtf8(s); }

void showDecimalUnsigned(unsigned long long n, String& out) {
  char buf[24];
  // A 64-bit value takes at most 20 characters, sign included, so the conversion always fits the
  // buffer.
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

void showDecimal(long long n, String& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

namespace {

// Indexed by character code 0 to 31, so the order is fixed: code 10 finds "n" and is shown as \n.
constexpr const char32_t* kAsciiNames[] = {
    U"NUL", U"SOH", U"STX", U"ETX", U"EOT", U"ENQ", U"ACK", U"a",   U"b",   U"t",   U"n",
    U"v",   U"f",   U"r",   U"SO",  U"SI",  U"DLE", U"DC1", U"DC2", U"DC3", U"DC4", U"NAK",
    U"SYN", U"ETB", U"CAN", U"EM",  U"SUB", U"ESC", U"FS",  U"GS",  U"RS",  U"US"};

// Appends the escaped form of one character; `next` is the character that follows it in the
// same literal (or 0 at the end), so that an escape that would absorb it is closed with "\&".
void showLitChar(Char c, Char next, bool hasNext, String& out) {
  if (c > 0x7F) {
    out += U'\\';
    showDecimalUnsigned(c, out);
    // U+00E9 before '1' gives \233\&1; without the separator it would read as the single escape
    // \2331.
    if (hasNext && next >= U'0' && next <= U'9') out += U"\\&";
  } else if (c == 0x7F) {
    out += U"\\DEL";
  } else if (c == U'\\') {
    out += U"\\\\";
  } else if (c >= U' ') {
    out += c;
  } else {
    out += U'\\';
    out += kAsciiNames[c];
    // Code 14 followed by 'H' would otherwise read as \SOH, which is code 1.
    if (c == 0x0E && hasNext && next == U'H') out += U"\\&";
  }
}

}  // namespace

void showCharLiteral(Char c, String& out) {
  out += U'\'';
  if (c == U'\'') {
    out += U"\\'";
  } else {
    showLitChar(c, 0, false, out);
  }
  out += U'\'';
}

void showStringLiteral(std::u32string_view s, String& out) {
  out += U'"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    Char c = s[i];
    // Handled here and not in showLitChar, because a double quote stays bare in a character
    // literal, as a single quote does in a string.
    if (c == U'"') {
      out += U"\\\"";
    } else {
      bool hasNext = i + 1 < s.size();
      showLitChar(c, hasNext ? s[i + 1] : 0, hasNext, out);
    }
  }
  out += U'"';
}

namespace {

// Shortest digits ds and exponent e with |x| = 0.ds * 10^e, laid out in the fixed form for
// 0 <= e <= 7 and in the exponent form otherwise.
template <class F>
void showRealFloat(int d, F x, String& out) {
  if (std::isnan(x)) {
    out += U"NaN";
    return;
  }
  // The sign bit, unlike a comparison with zero, also catches negative zero, which is shown as
  // -0.0.
  bool negative = std::signbit(x);
  showParen(d > 6 && negative, out, [&] {
    if (negative) out += U'-';
    F a = std::fabs(x);
    if (std::isinf(a)) {
      out += U"Infinity";
      return;
    }
    std::string digits;
    int e = 0;
    if (a == 0) {
      digits = "0";
      e = 0;
    } else {
      char buf[64];
      // With no precision given, this yields the fewest digits that read back as the same F, so a
      // float is not shown with a double's digits. 125 comes out as 1.25e+02, giving digits "125"
      // and e = 3.
      auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
      std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
      auto epos = sci.find('e');
      for (char ch : sci.substr(0, epos))
        if (ch != '.') digits += ch;
      int exp10 = 0;
      // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
      std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+'), sci.data() + sci.size(),
                      exp10);
      e = exp10 + 1;
    }
    std::string s;
    // 0.1 has e = 0 and stays fixed, while 0.01 has e = -1 and becomes 1.0e-2; 10000000 has e = 8
    // and becomes 1.0e7.
    if (e < 0 || e > 7) {
      s += digits[0];
      s += '.';
      s += digits.size() == 1 ? std::string("0") : digits.substr(1);
      s += 'e';
      s += std::to_string(digits == "0" ? 0 : e - 1);
    } else if (e == 0) {
      s = "0." + digits;
    } else {
      // Digits "12" with e = 4 are padded to 1200 and get the fraction "0"; "12345" with e = 3
      // splits into 123.45.
      std::string intPart = digits.substr(0, std::min<std::size_t>(digits.size(), e));
      while (intPart.size() < static_cast<std::size_t>(e)) intPart += '0';
      std::string frac = digits.size() > static_cast<std::size_t>(e) ? digits.substr(e) : "0";
      s = intPart + "." + frac;
    }
    out.append(s.begin(), s.end());
  });
}

}  // namespace

void showDouble(int d, double x, String& out) { showRealFloat(d, x, out); }
void showFloat(int d, float x, String& out) { showRealFloat(d, x, out); }

std::string utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

String fromUtf8(std::string_view s) {
  String out;
  out.reserve(s.size());
  std::size_t i = 0;
  // The bounds test comes first, so a sequence cut off at the end of the input is never read past
  // it.
  auto cont = [&](std::size_t k) {
    return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
  };
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c;
    std::size_t len;
    if (b < 0x80) {
      c = b, len = 1;
    } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
      c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F), len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
      c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F), len = 3;
      // An overlong form becomes one U+FFFD for all three bytes, since len stays 3.
      if (c < 0x800) c = 0xFFFD;
    } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
          (s[i + 3] & 0x3F);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    } else {
      // Advancing a single byte lets decoding resume at the next valid lead: a truncated E2 82
      // gives two U+FFFD.
      c = 0xFFFD, len = 1;
    }
    out += c;
    i += len;
  }
  return out;
}

void putStrLn(std::u32string_view s) {
  std::string bytes = utf8(s);
  bytes += '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace foundry::platform
