#include <platform/core/read.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include <platform/core/chars.hpp>
#include <platform/core/exception.hpp>

namespace platform {

bool isSpace(Char c) noexcept {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

using View = std::u32string_view;

bool isDigit(Char c) { return c >= U'0' && c <= U'9'; }
bool isLetter(Char c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isIdStart(Char c) { return isLetter(c) || c == U'_'; }
bool isIdChar(Char c) { return isLetter(c) || isDigit(c) || c == U'_' || c == U'\''; }
// The ASCII characters of a set, as a bit per code point.
struct AsciiSet {
  std::uint64_t bits[2] = {};
  constexpr explicit AsciiSet(std::string_view chars) {
    for (char ch : chars) bits[ch >> 6] |= std::uint64_t{1} << (ch & 63);
  }
  [[nodiscard]] constexpr bool has(Char c) const {
    return c < 0x80 && ((bits[c >> 6] >> (c & 63)) & 1);
  }
};
constexpr AsciiSet kSymbolChars("!@#$%&*+./<=>?\\^|:-~");
constexpr AsciiSet kPuncChars(",;()[]{}`");
bool isSymbolChar(Char c) { return kSymbolChars.has(c); }
bool isPuncChar(Char c) { return kPuncChars.has(c); }

// The value of c as a digit of the base, or -1.
int digitValue(Char c, int base) {
  int v = -1;
  if (c >= U'0' && c <= U'9')
    v = static_cast<int>(c - U'0');
  else if (c >= U'a' && c <= U'f')
    v = static_cast<int>(c - U'a') + 10;
  else if (c >= U'A' && c <= U'F')
    v = static_cast<int>(c - U'A') + 10;
  return v >= 0 && v < base ? v : -1;
}

constexpr View kReservedOps[] = {U"..", U"::", U"=", U"\\", U"|", U"<-", U"->", U"@", U"~", U"=>"};

struct AsciiName {
  View name;
  Char code;
};
constexpr AsciiName kAsciiNames[] = {
    {U"NUL", 0},  {U"SOH", 1},  {U"STX", 2},  {U"ETX", 3},  {U"EOT", 4},  {U"ENQ", 5},
    {U"ACK", 6},  {U"BEL", 7},  {U"BS", 8},   {U"HT", 9},   {U"LF", 10},  {U"VT", 11},
    {U"FF", 12},  {U"CR", 13},  {U"SO", 14},  {U"SI", 15},  {U"DLE", 16}, {U"DC1", 17},
    {U"DC2", 18}, {U"DC3", 19}, {U"DC4", 20}, {U"NAK", 21}, {U"SYN", 22}, {U"ETB", 23},
    {U"CAN", 24}, {U"EM", 25},  {U"SUB", 26}, {U"ESC", 27}, {U"FS", 28},  {U"GS", 29},
    {U"RS", 30},  {U"US", 31},  {U"SP", 32},  {U"DEL", 127}};

// The escapes of one character after the backslash, and the characters they stand for.
constexpr std::pair<Char, Char> kSingleEscapes[] = {
    {U'a', 7}, {U'b', 8},  {U'f', 12},     {U'n', 10},   {U'r', 13},
    {U't', 9}, {U'v', 11}, {U'\\', U'\\'}, {U'"', U'"'}, {U'\'', U'\''}};

constexpr Char kMaxChar = 0x10FFFF;

// The digits of the base from s[i] on, as a code point; nothing when there is none or the value
// is beyond the last code point.
std::optional<std::pair<Char, std::size_t>> numericEscape(View s, std::size_t i, int base) {
  std::size_t j = i;
  std::uint64_t v = 0;
  bool tooBig = false;
  for (int dv; j < s.size() && (dv = digitValue(s[j], base)) >= 0; ++j) {
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(dv);
    if (v > kMaxChar) {
      tooBig = true;
      v = kMaxChar + 1;  // keeps the product small while the digits run on
    }
  }
  if (j == i || tooBig) return std::nullopt;
  return std::pair{static_cast<Char>(v), j};
}

// The escape whose text starts at s[i] (just after the backslash): the character and the index
// after the escape.
std::optional<std::pair<Char, std::size_t>> lexEscape(View s, std::size_t i) {
  if (i >= s.size()) return std::nullopt;
  Char c = s[i];
  for (const auto& [letter, code] : kSingleEscapes) {
    if (c == letter) return std::pair{code, i + 1};
  }
  if (c == U'^') {
    if (i + 1 < s.size() && s[i + 1] >= U'@' && s[i + 1] <= U'_') {
      return std::pair{static_cast<Char>(s[i + 1] - U'@'), i + 2};
    }
    return std::nullopt;
  }
  if (isDigit(c)) return numericEscape(s, i, 10);
  if (c == U'o') return numericEscape(s, i + 1, 8);
  if (c == U'x') return numericEscape(s, i + 1, 16);
  // The longest name that matches: "\SOH" is SOH, not SO followed by H.
  const AsciiName* best = nullptr;
  for (const AsciiName& a : kAsciiNames) {
    if (s.substr(i, a.name.size()) == a.name && (!best || a.name.size() > best->name.size())) {
      best = &a;
    }
  }
  if (best) return std::pair{best->code, i + best->name.size()};
  return std::nullopt;
}

using Lexed = std::optional<std::pair<Lexeme, View>>;

Lexed lexCharLiteral(View s) {
  // s[0] is the opening quote.
  if (s.size() < 3) return std::nullopt;
  Char c;
  std::size_t j;
  if (s[1] == U'\\') {
    auto e = lexEscape(s, 2);
    if (!e) return std::nullopt;
    c = e->first;
    j = e->second;
  } else if (s[1] == U'\'') {
    return std::nullopt;
  } else {
    c = s[1];
    j = 2;
  }
  if (j >= s.size() || s[j] != U'\'') return std::nullopt;
  return std::pair{Lexeme::character(c), s.substr(j + 1)};
}

Lexed lexStringLiteral(View s) {
  // s[0] is the opening double quote.
  String text;
  std::size_t i = 1;
  while (i < s.size()) {
    Char c = s[i];
    if (c == U'"') return std::pair{Lexeme::string(std::move(text)), s.substr(i + 1)};
    if (c != U'\\') {
      text += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return std::nullopt;
    Char next = s[i + 1];
    if (next == U'&') {  // the empty escape
      i += 2;
    } else if (isSpace(next)) {  // a gap: white space between two backslashes
      std::size_t j = i + 1;
      while (j < s.size() && isSpace(s[j])) ++j;
      if (j >= s.size() || s[j] != U'\\') return std::nullopt;
      i = j + 1;
    } else {
      auto e = lexEscape(s, i + 1);
      if (!e) return std::nullopt;
      text += e->first;
      i = e->second;
    }
  }
  return std::nullopt;
}

std::string asciiDigits(View s) { return std::string(s.begin(), s.end()); }

Lexed lexNumber(View s) {
  auto run = [&](std::size_t from, int base) {
    std::size_t j = from;
    while (j < s.size() && digitValue(s[j], base) >= 0) ++j;
    return j;
  };
  LexNumber n;
  if (s[0] == U'0' && s.size() > 2) {
    int base = 0;
    if ((s[1] == U'x' || s[1] == U'X') && digitValue(s[2], 16) >= 0) base = 16;
    if ((s[1] == U'o' || s[1] == U'O') && digitValue(s[2], 8) >= 0) base = 8;
    if (base) {
      std::size_t end = run(2, base);
      n.base = base;
      n.digits = asciiDigits(s.substr(2, end - 2));
      return std::pair{Lexeme::number(std::move(n)), s.substr(end)};
    }
  }
  std::size_t end = run(0, 10);
  n.digits = asciiDigits(s.substr(0, end));
  if (end + 1 < s.size() && s[end] == U'.' && isDigit(s[end + 1])) {
    std::size_t fracEnd = run(end + 1, 10);
    n.fraction = asciiDigits(s.substr(end + 1, fracEnd - end - 1));
    end = fracEnd;
  }
  if (end < s.size() && (s[end] == U'e' || s[end] == U'E')) {
    std::size_t k = end + 1;
    bool negative = false;
    if (k < s.size() && (s[k] == U'+' || s[k] == U'-')) negative = s[k++] == U'-';
    if (k < s.size() && isDigit(s[k])) {
      constexpr Int kLimit = Int{1} << 60;
      Int e = 0;
      for (; k < s.size() && isDigit(s[k]); ++k) {
        e = e >= kLimit / 10 ? kLimit : std::min(kLimit, e * 10 + Int(s[k] - U'0'));
      }
      n.exponent = negative ? -e : e;
      end = k;
    }
  }
  return std::pair{Lexeme::number(std::move(n)), s.substr(end)};
}

template <class F>
F fromChars(const std::string& text, std::chars_format fmt, bool positiveOverflow) {
  F v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, fmt);
  if (r.ec == std::errc::result_out_of_range) {
    return positiveOverflow ? std::numeric_limits<F>::infinity() : F{0};
  }
  return v;
}

// Hexadecimal digits of the same value as the octal digits.
std::string octalToHex(const std::string& octal) {
  std::string bits;
  bits.reserve(octal.size() * 3 + 3);
  for (char c : octal) {
    int v = c - '0';
    bits += (v & 4) ? '1' : '0';
    bits += (v & 2) ? '1' : '0';
    bits += (v & 1) ? '1' : '0';
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  hex.reserve(bits.size() / 4);
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
            (bits[i + 3] - '0');
    hex += "0123456789abcdef"[v];
  }
  return hex;
}

// The nearest F to the number (correctly rounded); an infinity or a zero beyond F's range.
template <class F>
F toFloating(const LexNumber& n) {
  if (n.base == 16) return fromChars<F>(n.digits, std::chars_format::hex, true);
  if (n.base == 8) return fromChars<F>(octalToHex(n.digits), std::chars_format::hex, true);
  std::string all = n.digits + n.fraction.value_or("");
  std::size_t lz = all.find_first_not_of('0');
  if (lz == std::string::npos) return F{0};
  // The value is 0.<significant digits> times 10 to the power `point`.
  Int point = static_cast<Int>(n.digits.size()) - static_cast<Int>(lz) + n.exponent.value_or(0);
  if (point > 400) return std::numeric_limits<F>::infinity();
  if (point < -400) return F{0};
  std::string text = "0.";
  text.append(all, lz, std::string::npos);
  text += 'e';
  text += std::to_string(point);
  return fromChars<F>(text, std::chars_format::general, point > 0);
}

template <class F>
std::optional<F> convertFloating(const Lexeme& l, bool negative) {
  F v;
  if (l.kind == Lexeme::Kind::Number) {
    v = toFloating<F>(l.num);
  } else if (l.kind == Lexeme::Kind::Ident && l.text == U"Infinity") {
    v = std::numeric_limits<F>::infinity();
  } else if (l.kind == Lexeme::Kind::Ident && l.text == U"NaN") {
    v = std::numeric_limits<F>::quiet_NaN();
  } else {
    return std::nullopt;
  }
  return negative ? -v : v;
}

}  // namespace

namespace detail {

View skipSpaces(View s) {
  std::size_t i = 0;
  // A printable ASCII character is never white space: most lexemes start with one.
  while (i < s.size() && !(s[i] > U' ' && s[i] < 0x80) && isSpace(s[i])) ++i;
  return s.substr(i);
}

std::optional<std::pair<Lexeme, View>> lexOne(View input) {
  View s = skipSpaces(input);
  if (s.empty()) return std::pair{Lexeme::eof(), s};
  Char c = s[0];
  if (isPuncChar(c)) return std::pair{Lexeme::punc(String(1, c)), s.substr(1)};
  if (c == U'\'') return lexCharLiteral(s);
  if (c == U'"') return lexStringLiteral(s);
  if (isDigit(c)) return lexNumber(s);
  if (isIdStart(c)) {
    std::size_t j = 1;
    while (j < s.size() && isIdChar(s[j])) ++j;
    return std::pair{Lexeme::ident(String(s.substr(0, j))), s.substr(j)};
  }
  if (isSymbolChar(c)) {
    std::size_t j = 1;
    while (j < s.size() && isSymbolChar(s[j])) ++j;
    View sym = s.substr(0, j);
    for (View r : kReservedOps) {
      if (sym == r) return std::pair{Lexeme::punc(String(sym)), s.substr(j)};
    }
    return std::pair{Lexeme::symbol(String(sym)), s.substr(j)};
  }
  return std::nullopt;
}

std::optional<View> expectPunc(Char c, View s) {
  View t = skipSpaces(s);
  if (t.empty() || t[0] != c) return std::nullopt;
  return t.substr(1);
}

std::optional<View> expectLexeme(const Lexeme& l, View s) {
  if (l.kind == Lexeme::Kind::Punc && l.text.size() == 1 && isPuncChar(l.text[0])) {
    return expectPunc(l.text[0], s);
  }
  if (l.kind == Lexeme::Kind::Ident && !l.text.empty() && isIdStart(l.text[0]) &&
      std::all_of(l.text.begin(), l.text.end(), isIdChar)) {
    // An identifier is the longest run of identifier characters: l's text and no more.
    View t = skipSpaces(s);
    std::size_t n = l.text.size();
    if (t.substr(0, n) != l.text || (t.size() > n && isIdChar(t[n]))) return std::nullopt;
    return t.substr(n);
  }
  auto got = lexOne(s);
  if (!got || !(got->first == l)) return std::nullopt;
  return got->second;
}

std::optional<Word64> numberMagnitude(const LexNumber& n) {
  if (n.fraction || n.exponent) return std::nullopt;
  Word64 v = 0;
  for (char c : n.digits) {
    int dv = digitValue(static_cast<Char>(c), n.base);
    if (__builtin_mul_overflow(v, static_cast<Word64>(n.base), &v) ||
        __builtin_add_overflow(v, static_cast<Word64>(dv), &v)) {
      return std::nullopt;
    }
  }
  return v;
}

double numberToDouble(const LexNumber& n, bool negative) {
  double v = toFloating<double>(n);
  return negative ? -v : v;
}

float numberToFloat(const LexNumber& n, bool negative) {
  float v = toFloating<float>(n);
  return negative ? -v : v;
}

String readFailure(std::size_t complete) {
  return complete == 0 ? U"Prelude.read: no parse" : U"Prelude.read: ambiguous parse";
}

void readFailed(std::size_t complete) { throw ErrorCall(readFailure(complete)); }

// ---- The untyped parsers ----------------------------------------------------------------------

namespace {

// This thread's parse lists kept for reuse (constant-initialised, so a use pays only the check
// that its destructor is registered).
[[gnu::tls_model("initial-exec")]] constinit thread_local std::vector<Parses> scratchLists;

// Parse lists for the extent of one run, reused: taken from this thread's free lists and given
// back cleared, so that the parsers a parse runs at every position allocate no lists of their
// own once the first have grown.
class ScratchParses {
 public:
  ScratchParses() {
    std::vector<Parses>& free = freeLists();
    if (!free.empty()) {
      list_ = std::move(free.back());
      free.pop_back();
    }
  }
  ~ScratchParses() {
    list_.clear();
    std::vector<Parses>& free = freeLists();
    if (free.size() < kKept && list_.capacity() <= kKeptCapacity) free.push_back(std::move(list_));
  }
  ScratchParses(const ScratchParses&) = delete;
  ScratchParses& operator=(const ScratchParses&) = delete;
  Parses& operator*() noexcept { return list_; }
  Parses* operator->() noexcept { return &list_; }

 private:
  static constexpr std::size_t kKept = 64, kKeptCapacity = 1024;
  static std::vector<Parses>& freeLists() { return scratchLists; }
  Parses list_;
};

class FailParser : public ParserNode {
 public:
  void run(int, View, Parses&) const override {}
};

class ChoiceParser : public ParserNode {
 public:
  explicit ChoiceParser(std::vector<Parser> ps) : ps_(std::move(ps)) {}
  void run(int d, View in, Parses& out) const override {
    for (const Parser& p : ps_) p->run(d, in, out);
  }

 private:
  std::vector<Parser> ps_;
};

// p at a precedence of its own: n when the context allows it (prec), the context's plus one
// (step), or 0 (reset).
class PrecParser : public ParserNode {
 public:
  enum class Mode { AtMost, Up, Zero };
  PrecParser(Mode mode, int n, Parser p) : mode_(mode), n_(n), p_(std::move(p)) {}
  void run(int d, View in, Parses& out) const override {
    switch (mode_) {
      case Mode::AtMost:
        if (d <= n_) p_->run(n_, in, out);
        return;
      case Mode::Up:
        p_->run(d + 1, in, out);
        return;
      case Mode::Zero:
        p_->run(0, in, out);
        return;
    }
  }

 private:
  Mode mode_;
  int n_;
  Parser p_;
};

class ParenParser : public ParserNode {
 public:
  explicit ParenParser(Parser p) : p_(std::move(p)) {}
  void run(int, View in, Parses& out) const override {
    std::optional<View> open = expectPunc(U'(', in);
    if (!open) return;
    ScratchParses found;
    p_->run(0, *open, *found);
    for (auto& [v, rest] : *found) {
      if (auto close = expectPunc(U')', rest)) out.emplace_back(std::move(v), *close);
    }
  }

 private:
  Parser p_;
};

class ThenParser : public ParserNode {
 public:
  ThenParser(bool keepFirst, Parser p, Parser q)
      : keepFirst_(keepFirst), p_(std::move(p)), q_(std::move(q)) {}
  void run(int d, View in, Parses& out) const override {
    ScratchParses found;
    p_->run(d, in, *found);
    if (!keepFirst_) {
      for (auto& [v, rest] : *found) q_->run(d, rest, out);
      return;
    }
    ScratchParses after;
    for (auto& [v, rest] : *found) {
      after->clear();
      q_->run(d, rest, *after);
      for (auto& [w, rest2] : *after) out.emplace_back(v, rest2);
    }
  }

 private:
  bool keepFirst_;
  Parser p_;
  Parser q_;
};

class ValueParser : public ParserNode {
 public:
  explicit ValueParser(ParsedValue v) : v_(std::move(v)) {}
  void run(int, View in, Parses& out) const override { out.emplace_back(v_, in); }

 private:
  ParsedValue v_;
};

// A lexeme with no value, which a parse either meets or not.
class MatchParser : public ParserNode {
 public:
  // The text after the lexeme at the start of in, when it is there.
  [[nodiscard]] virtual std::optional<View> match(View in) const = 0;
  void run(int, View in, Parses& out) const override {
    if (auto r = match(in)) out.emplace_back(ParsedValue(), *r);
  }
};

class PuncParser : public MatchParser {
 public:
  explicit PuncParser(Char c) : c_(c) {}
  std::optional<View> match(View in) const override { return expectPunc(c_, in); }

 private:
  Char c_;
};

class LexemeParser : public MatchParser {
 public:
  explicit LexemeParser(Lexeme l) : l_(std::move(l)) {}
  std::optional<View> match(View in) const override { return expectLexeme(l_, in); }

 private:
  Lexeme l_;
};

// q after a lexeme: `then` of a `MatchParser` and q, without the list of the lexeme's parses.
class PrefixedParser : public ParserNode {
 public:
  PrefixedParser(Ref<MatchParser> prefix, Parser q)
      : prefix_(std::move(prefix)), q_(std::move(q)) {}
  void run(int d, View in, Parses& out) const override {
    if (auto r = prefix_->match(in)) q_->run(d, *r, out);
  }

 private:
  Ref<MatchParser> prefix_;
  Parser q_;
};

// The fields run one after another, depth first: each parse of a field goes on with the next
// field from where it ends. The depth is the number of fields. A sequence's values go to make
// moved when no later sequence shares them (the last parse of every field), else copied.
class FieldsParser : public ParserNode {
 public:
  FieldsParser(std::vector<Parser> fields, Ref<ValueMaker> make, Char close)
      : fields_(std::move(fields)), make_(std::move(make)), close_(close) {}
  void run(int d, View in, Parses& out) const override {
    std::size_t n = fields_.size();
    ParsedValue few[kFew];
    std::vector<ParsedValue> many(n > kFew ? n : 0);
    descend(0, d, in, n > kFew ? many.data() : few, true, out);
  }

 private:
  static constexpr std::size_t kFew = 8;

  void descend(std::size_t i, int d, View pos, ParsedValue* values, bool last, Parses& out) const {
    if (i == fields_.size()) {
      complete(values, pos, last, out);
      return;
    }
    ScratchParses found;
    fields_[i]->run(d, pos, *found);
    for (std::size_t j = 0; j < found->size(); ++j) {
      values[i] = std::move((*found)[j].first);
      descend(i + 1, d, (*found)[j].second, values, last && j + 1 == found->size(), out);
    }
  }

  void complete(ParsedValue* values, View pos, bool last, Parses& out) const {
    View rest = pos;
    if (close_ != 0) {
      std::optional<View> r = expectPunc(close_, pos);
      if (!r) return;
      rest = *r;
    }
    std::size_t n = fields_.size();
    if (last) {
      out.emplace_back(make_->make(values, n), rest);
      return;
    }
    std::vector<ParsedValue> copies(values, values + n);
    out.emplace_back(make_->make(copies.data(), n), rest);
  }

  std::vector<Parser> fields_;
  Ref<ValueMaker> make_;
  Char close_;
};

class RecordFieldParser : public ParserNode {
 public:
  RecordFieldParser(bool afterComma, Lexeme label, Parser value)
      : afterComma_(afterComma), label_(std::move(label)), value_(std::move(value)) {}
  void run(int, View in, Parses& out) const override {
    std::optional<View> r = in;
    if (afterComma_) r = expectPunc(U',', *r);
    if (r) r = expectLexeme(label_, *r);
    if (r) r = expectLexeme(Lexeme::punc(U"="), *r);
    if (r) value_->run(0, *r, out);
  }

 private:
  bool afterComma_;
  Lexeme label_;
  Parser value_;
};

// Every partial list is a state (elements so far, position after them); each round reads one
// more element from every state. Lists of any length run in this loop.
class ListBodyParser : public ParserNode {
 public:
  ListBodyParser(Parser elem, Ref<ValueMaker> make)
      : elem_(std::move(elem)), make_(std::move(make)) {}
  void run(int, View in, Parses& out) const override {
    std::optional<View> open = expectPunc(U'[', in);
    if (!open) return;
    if (auto close = expectPunc(U']', *open)) out.emplace_back(make_->make(nullptr, 0), *close);
    using State = std::pair<std::vector<ParsedValue>, View>;
    std::vector<State> states, next;
    states.emplace_back(std::vector<ParsedValue>{}, *open);
    Parses found;
    while (!states.empty()) {
      next.clear();
      bool grewInPlace = false;
      for (auto& [acc, pos] : states) {
        found.clear();
        elem_->run(0, pos, found);
        if (states.size() == 1 && found.size() == 1) {
          // One partial list with one next element, followed by a comma: it grows in place.
          if (std::optional<View> comma = expectPunc(U',', found[0].second)) {
            acc.push_back(std::move(found[0].first));
            pos = *comma;
            grewInPlace = true;
            break;
          }
        }
        for (std::size_t i = 0; i < found.size(); ++i) {
          View after = found[i].second;
          std::optional<View> close = expectPunc(U']', after);
          std::optional<View> comma = close ? std::nullopt : expectPunc(U',', after);
          if (!close && !comma) continue;
          std::vector<ParsedValue> grown = i + 1 == found.size() ? std::move(acc) : acc;
          grown.push_back(std::move(found[i].first));
          if (close) {
            out.emplace_back(make_->make(grown.data(), grown.size()), *close);
          } else {
            next.emplace_back(std::move(grown), *comma);
          }
        }
      }
      if (!grewInPlace) std::swap(states, next);
    }
  }

 private:
  Parser elem_;
  Ref<ValueMaker> make_;
};

// The digits of a plain decimal whole number at the start of s (no base prefix, fraction or
// exponent after it: what the lexer would read as such a number and nothing else): its length
// (0 when s does not start with one) and its value, when that fits 64 bits.
std::size_t plainDecimal(View s, std::optional<Word64>& value) {
  if (s.empty() || !isDigit(s[0])) return 0;
  if (s[0] == U'0' && s.size() > 2 && (s[1] == U'x' || s[1] == U'X' || s[1] == U'o' || s[1] == U'O'))
    return 0;
  std::size_t j = 0;
  Word64 v = 0;
  bool fits = true;
  for (; j < s.size() && isDigit(s[j]); ++j) {
    fits = fits && !__builtin_mul_overflow(v, Word64{10}, &v) &&
           !__builtin_add_overflow(v, static_cast<Word64>(s[j] - U'0'), &v);
  }
  if (j < s.size() && (s[j] == U'.' || s[j] == U'e' || s[j] == U'E')) return 0;
  value = fits ? std::optional<Word64>(v) : std::nullopt;
  return j;
}

class NumberParser : public ParserNode {
 public:
  explicit NumberParser(Ref<LexemeReader> reader) : reader_(std::move(reader)) {}
  void run(int d, View in, Parses& out) const override {
    View t = skipSpaces(in);
    if (!t.empty() && t[0] == U'-' && (t.size() == 1 || !isSymbolChar(t[1]))) {
      // The symbol "-" alone: a negative number follows.
      if (d > 6) return;
      readAt(t.substr(1), true, out);
      return;
    }
    readAt(t, false, out);
  }

 private:
  void readAt(View s, bool negative, Parses& out) const {
    ParsedValue v;
    if (reader_->readsWholeNumbers) {
      View t = skipSpaces(s);
      // Such a reader reads number lexemes only, and a number starts with a digit.
      if (t.empty() || !isDigit(t[0])) return;
      std::optional<Word64> m;
      if (std::size_t n = plainDecimal(t, m)) {
        if (reader_->readWhole(m, negative, v)) out.emplace_back(std::move(v), t.substr(n));
        return;
      }
    }
    auto lexed = lexOne(s);
    if (lexed && reader_->read(lexed->first, negative, v)) out.emplace_back(std::move(v), lexed->second);
  }

 public:

 private:
  Ref<LexemeReader> reader_;
};

class DeferredParser : public ParserNode {
 public:
  explicit DeferredParser(const Parser& (*get)()) : get_(get) {}
  void run(int d, View in, Parses& out) const override { get_()->run(d, in, out); }

 private:
  const Parser& (*get_)();
};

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

void MaxTree::push(std::size_t key) {
  if (size_ == cap_) {
    std::size_t cap = cap_ == 0 ? 16 : cap_ * 2;
    std::vector<std::size_t> tree(2 * cap, 0);
    std::copy(tree_.begin() + static_cast<std::ptrdiff_t>(cap_), tree_.end(),
              tree.begin() + static_cast<std::ptrdiff_t>(cap));
    for (std::size_t i = cap; i-- > 1;) tree[i] = std::max(tree[2 * i], tree[2 * i + 1]);
    tree_ = std::move(tree);
    cap_ = cap;
  }
  std::size_t i = cap_ + size_++;
  tree_[i] = key;
  for (i /= 2; i >= 1; i /= 2) tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
}

void MaxTree::collect(std::size_t limit, std::size_t threshold,
                      std::vector<std::size_t>& out) const {
  if (cap_ != 0) visit(1, 0, cap_, limit, threshold, out);
}

void MaxTree::visit(std::size_t node, std::size_t lo, std::size_t hi, std::size_t limit,
                    std::size_t threshold, std::vector<std::size_t>& out) const {
  // Empty leaves hold 0, below every threshold. The depth is log2 of the capacity.
  if (lo >= limit || tree_[node] < threshold) return;
  if (hi - lo == 1) {
    out.push_back(lo);
    return;
  }
  std::size_t mid = lo + (hi - lo) / 2;
  visit(2 * node, lo, mid, limit, threshold, out);
  visit(2 * node + 1, mid, hi, limit, threshold, out);
}

// The parses of one `parens`'s p after each parenthesis of one run, from the innermost out.
struct ParenTable {
  struct Entry {
    std::size_t depth;  // the run index of the position where p started
    ParsedValue value;
    View rest;
    CloseSpan closes;
  };
  explicit ParenTable(Parser n) : node(std::move(n)) {}
  Parser node;                             // keeps the parser, whose address names the table, alive
  std::size_t computed = 0;                // run indices below this are done
  bool busy = false;                       // p is running for a new index
  std::vector<std::size_t> groupStart{0};  // groupStart[t]: the first entry of index t
  std::vector<Entry> entries;
  MaxTree reach;  // per entry: its index plus its closing parentheses
};

// A run with the tables of the `parens` that have run in it. A run sees the few `parens` of the
// readers nested at it.
struct RunRecord : PuncRun {
  std::vector<std::unique_ptr<ParenTable>> tables;

  ParenTable& tableOf(const ParserNode& node) {
    for (auto& t : tables) {
      if (t->node.get() == &node) return *t;
    }
    return *tables.emplace_back(std::make_unique<ParenTable>(Parser::share(&node)));
  }
};

// The memo of one parse; the sessions made on this thread form a stack.
class ParenSession {
 public:
  ParenSession(const Char* e, ParenSession* p) : end(e), prev(p) {}
  const Char* const end;     // the end of the views it covers
  ParenSession* const prev;  // the session it was made within

  View view(const Char* at) const { return View(at, static_cast<std::size_t>(end - at)); }

  // The run of c that x (just after a c) belongs to, and x's index: the number of c that follow.
  // Each position is scanned once per parse: a walk stops at the first position already known.
  std::pair<RunRecord*, std::size_t> chain(Char c, const Char* x) {
    auto& known = c == U'(' ? opens_ : closes_;
    if (RunRecord* r = containing(known, x)) {
      if (auto i = indexIn(*r, x)) return {r, *i};
    }
    path_.clear();
    const Char* cur = x;
    RunRecord* run = nullptr;
    for (;;) {
      path_.push_back(cur);
      std::optional<View> next = expectPunc(c, view(cur));
      if (!next) {
        runs_.push_back(std::make_unique<RunRecord>());
        run = runs_.back().get();
        known.emplace(cur, run);
        break;
      }
      cur = next->data();
      if ((run = containing(known, cur))) {
        // The walk met the first position of a run seen before: it extends that run.
        PLATFORM_ASSERT(cur == run->pos.back());
        break;
      }
    }
    run->pos.reserve(run->pos.size() + path_.size());
    for (std::size_t i = path_.size(); i-- > 0;) run->pos.push_back(path_[i]);
    return {run, run->pos.size() - 1};
  }

  // x's run and index, when x is a position of the run of "(" whose readers are running.
  std::optional<std::pair<RunRecord*, std::size_t>> findActive(const Char* x) const {
    if (active_.empty()) return std::nullopt;
    RunRecord* r = active_.back();
    if (auto i = indexIn(*r, x)) return std::pair<RunRecord*, std::size_t>{r, *i};
    return std::nullopt;
  }
  void activate(RunRecord* run) { active_.push_back(run); }
  void deactivate() { active_.pop_back(); }

 private:
  // Runs by their last position; a run covers the addresses from its first position to that.
  using Runs = std::map<const Char*, RunRecord*>;

  static RunRecord* containing(const Runs& runs, const Char* x) {
    auto it = runs.lower_bound(x);
    if (it == runs.end() || x < it->second->pos.back()) return nullptr;
    return it->second;
  }
  static std::optional<std::size_t> indexIn(const PuncRun& r, const Char* x) {
    // The positions fall as the index grows.
    auto it = std::lower_bound(r.pos.begin(), r.pos.end(), x, std::greater<>());
    if (it == r.pos.end() || *it != x) return std::nullopt;
    return static_cast<std::size_t>(it - r.pos.begin());
  }

  Runs opens_, closes_;
  std::vector<std::unique_ptr<RunRecord>> runs_;
  std::vector<RunRecord*> active_;
  std::vector<const Char*> path_;
};

[[gnu::tls_model("initial-exec")]] constinit thread_local ParenSession* currentParenSession = nullptr;

// The memo for in's end, for the extent of a `parens` call: the current one when it covers in;
// otherwise made on first use, and then current until the scope ends.
class ParenScope {
 public:
  explicit ParenScope(View in) : end_(in.data() + in.size()) {}
  ~ParenScope() {
    if (own_) currentParenSession = own_->prev;
  }
  ParenScope(const ParenScope&) = delete;
  ParenScope& operator=(const ParenScope&) = delete;
  [[nodiscard]] bool hasSession() const { return shared() != nullptr; }
  [[nodiscard]] ParenSession& session() {
    if (ParenSession* s = shared()) return *s;
    own_ = std::make_unique<ParenSession>(end_, currentParenSession);
    currentParenSession = own_.get();
    return *own_;
  }

 private:
  [[nodiscard]] ParenSession* shared() const {
    ParenSession* s = currentParenSession;
    return s && s->end == end_ ? s : nullptr;
  }
  const Char* end_;
  std::unique_ptr<ParenSession> own_;
};

// The number of "(" at the start of s (white space may stand before each), at most limit.
std::size_t countOpens(View s, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t i = 0; n < limit; ++i, ++n) {
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i == s.size() || s[i] != U'(') break;
  }
  return n;
}

// Makes a run of "(" active for the scope's extent: the readers inside it are running.
class ActiveRun {
 public:
  ActiveRun(ParenSession& s, RunRecord* run) : session_(s) { s.activate(run); }
  ~ActiveRun() { session_.deactivate(); }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  ParenSession& session_;
};

// The closing parentheses right after rest.
CloseSpan closesAfter(ParenSession& s, View rest) {
  std::optional<View> first = expectPunc(U')', rest);
  if (!first) return {};
  if (rest.data() + rest.size() != s.end) {  // a view the memo does not cover
    std::size_t n = 0;
    for (std::optional<View> r = first; r; r = expectPunc(U')', *r)) ++n;
    return {nullptr, n};
  }
  auto [run, index] = s.chain(U')', first->data());
  return {run, index + 1};
}

// Runs of fewer parentheses than this (after the first) take no memo: they are tried depth by
// depth, which bounds that work per run by kShortRun to the power of the readers' nesting.
constexpr std::size_t kShortRun = 4;

// "(" p ")" for every number k >= 1 of parentheses from x1 (just after the first "(") on, the
// depths tried one by one.
void parensByDepth(const ParserNode& p, View x1, Parses& out) {
  ScratchParses found;
  View pos = x1;
  for (std::size_t k = 1;; ++k) {
    found->clear();
    p.run(0, pos, *found);
    for (auto& [v, rest] : *found) {
      std::optional<View> r = rest;
      for (std::size_t i = 0; i < k && r; ++i) r = expectPunc(U')', *r);
      if (r) out.emplace_back(std::move(v), *r);
    }
    std::optional<View> open = expectPunc(U'(', pos);
    if (!open) break;
    pos = *open;
  }
}

// Runs p after the parentheses of the run with indices computed..q, innermost first, and keeps
// the parses; false when the table is being filled already further out (p then asks for its own
// parses at or outside its own position, and gets them without the memo).
bool fillTable(ParenTable& tab, const ParserNode& p, ParenSession& s, const PuncRun* run,
               std::size_t q) {
  if (q < tab.computed) return true;
  if (tab.busy) return false;
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(tab.busy);
  Parses found;
  for (std::size_t t = tab.computed; t <= q; ++t) {
    found.clear();
    p.run(0, s.view(run->pos[t]), found);
    for (auto& [v, rest] : found) {
      CloseSpan c = closesAfter(s, rest);
      tab.reach.push(t + c.count);
      tab.entries.push_back({t, std::move(v), rest, c});
    }
    tab.groupStart.push_back(tab.entries.size());
    tab.computed = t + 1;
  }
  return true;
}

// The parses of the table after q + 1 parentheses from run index q + 1 (just before the "(" at
// index q), each with its q - t + 1 closing parentheses; the shallowest depth comes first.
void answerFromTable(const ParenTable& tab, ParenSession& s, std::size_t q, Parses& out) {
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
        out.emplace_back(e.value, s.view(e.closes.after(k)));
      } else {
        std::optional<View> r = e.rest;
        for (std::size_t c = 0; c < k && r; ++c) r = expectPunc(U')', *r);
        out.emplace_back(e.value, *r);
      }
    }
    j = i;
  }
}

// p bare, then p after one "(" with one ")" after it, after two with two, and so on, in a loop
// (depth costs no stack) whose work a parse shares between the calls (see ParenTable).
class ParensParser : public ParserNode {
 public:
  explicit ParensParser(Parser p) : p_(std::move(p)) {}
  void run(int d, View in, Parses& out) const override;

 private:
  Parser p_;
};

void ParensParser::run(int d, View in, Parses& out) const {
  ParenScope scope(in);
  const ParserNode& p = *p_;
  // Inside a run that is known (this is a reader nested in parentheses that an enclosing reader
  // took), p itself comes from the table too, which fills it from the innermost parenthesis out:
  // no reader then descends through the run by calling the next.
  if (d == 0 && scope.hasSession()) {
    ParenSession& s = scope.session();
    if (auto at = s.findActive(in.data())) {
      auto [run, t] = *at;
      ParenTable& tab = run->tableOf(*this);
      if (fillTable(tab, p, s, run, t)) {
        for (std::size_t i = tab.groupStart[t]; i < tab.groupStart[t + 1]; ++i) {
          out.emplace_back(tab.entries[i].value, tab.entries[i].rest);
        }
        if (t > 0) answerFromTable(tab, s, t - 1, out);
      } else {
        p.run(0, in, out);
        if (auto x1 = expectPunc(U'(', in)) parensByDepth(p, *x1, out);
      }
      return;
    }
  }
  std::optional<View> x1 = expectPunc(U'(', in);
  // A few parentheses are tried one by one: the work per run stays bounded (each level of a
  // reader's nesting tries at most kShortRun depths) and costs no memo.
  if (!x1 || countOpens(*x1, kShortRun) < kShortRun) {
    p.run(d, in, out);
    if (x1) parensByDepth(p, *x1, out);
    return;
  }
  // The run is recorded before p runs, so that the readers inside p find it.
  ParenSession& s = scope.session();
  auto [run, q] = s.chain(U'(', x1->data());
  ActiveRun active(s, run);
  p.run(d, in, out);
  ParenTable& tab = run->tableOf(*this);
  if (fillTable(tab, p, s, run, q)) {
    answerFromTable(tab, s, q, out);
  } else {
    parensByDepth(p, *x1, out);
  }
}

}  // namespace

Parser failParser() {
  static const Parser p = makeCounted<FailParser>();
  return p;
}
Parser choiceParser(std::vector<Parser> alternatives) {
  return makeCounted<ChoiceParser>(std::move(alternatives));
}
Parser precParser(int n, Parser p) {
  return makeCounted<PrecParser>(PrecParser::Mode::AtMost, n, std::move(p));
}
Parser stepParser(Parser p) {
  return makeCounted<PrecParser>(PrecParser::Mode::Up, 0, std::move(p));
}
Parser resetParser(Parser p) {
  return makeCounted<PrecParser>(PrecParser::Mode::Zero, 0, std::move(p));
}
Parser parenParser(Parser p) { return makeCounted<ParenParser>(std::move(p)); }
Parser parensParser(Parser p) { return makeCounted<ParensParser>(std::move(p)); }
Parser thenParser(Parser p, Parser q) {
  if (const auto* m = dynamic_cast<const MatchParser*>(p.get())) {
    return makeCounted<PrefixedParser>(Ref<MatchParser>::share(m), std::move(q));
  }
  return makeCounted<ThenParser>(false, std::move(p), std::move(q));
}
Parser thenLeftParser(Parser p, Parser q) {
  return makeCounted<ThenParser>(true, std::move(p), std::move(q));
}
Parser valueParser(ParsedValue v) { return makeCounted<ValueParser>(std::move(v)); }
Parser puncParser(Char c) { return makeCounted<PuncParser>(c); }
Parser lexemeParser(Lexeme l) { return makeCounted<LexemeParser>(std::move(l)); }
Parser fieldsParser(std::vector<Parser> fields, Ref<ValueMaker> make, Char close) {
  return makeCounted<FieldsParser>(std::move(fields), std::move(make), close);
}
Parser recordFieldParser(bool afterComma, std::u32string_view label, Parser value) {
  return makeCounted<RecordFieldParser>(afterComma, Lexeme::ident(String(label)), std::move(value));
}
Parser listBodyParser(Parser elem, Ref<ValueMaker> make) {
  return makeCounted<ListBodyParser>(std::move(elem), std::move(make));
}
Parser numberParser(Ref<LexemeReader> reader) {
  return makeCounted<NumberParser>(std::move(reader));
}
Parser deferredParser(const Parser& (*get)()) { return makeCounted<DeferredParser>(get); }

Parser tupleParser(std::vector<Parser> fields, Ref<ValueMaker> make) {
  for (std::size_t i = 1; i < fields.size(); ++i) {
    fields[i] = thenParser(puncParser(U','), std::move(fields[i]));
  }
  return parensParser(resetParser(
      thenParser(puncParser(U'('), fieldsParser(std::move(fields), std::move(make), U')'))));
}

WholeParse parseWhole(const Parser& p, View s) {
  Parses found;
  p->run(0, s, found);
  WholeParse w;
  for (auto& [v, rest] : found) {
    if (!skipSpaces(rest).empty()) continue;
    if (++w.complete == 1) w.first = std::move(v);
  }
  return w;
}

}  // namespace detail

void Show<Lexeme>::showsPrec(int d, const Lexeme& l, String& out) {
  using K = Lexeme::Kind;
  if (l.kind == K::EOF_) {
    out += U"EOF";
    return;
  }
  // By kind, in the order of `Lexeme::Kind`.
  static constexpr std::u32string_view kNames[] = {U"Char ",  U"String ", U"Punc ",
                                                   U"Ident ", U"Symbol ", U"Number "};
  showParen(d > 10, out, [&] {
    out += kNames[static_cast<std::size_t>(l.kind)];
    if (l.kind == K::Char) {
      showCharLiteral(l.text.empty() ? Char{0} : l.text[0], out);
    } else if (l.kind == K::Number) {
      if (l.num.base == 16) out += U"0x";
      if (l.num.base == 8) out += U"0o";
      showString(l.num.digits, out);
      if (l.num.fraction) {
        out += U'.';
        showString(*l.num.fraction, out);
      }
      if (l.num.exponent) {
        out += U'e';
        showDecimal(*l.num.exponent, out);
      }
    } else {
      showStringLiteral(l.text, out);
    }
  });
}

ReadPrec<Lexeme> lexP() {
  return ReadPrec<Lexeme>([](int, View in, ReadResults<Lexeme>& out) {
    if (auto l = detail::lexOne(in)) out.push_back(std::move(*l));
  });
}

ReadPrec<Unit> expectP(const Lexeme& l) { return detail::typed<Unit>(detail::lexemeParser(l)); }

ReadPrec<bool> Read<bool>::readPrec() {
  return parens(choice(readConstructor<bool>(U"False", [] { return false; }),
                       readConstructor<bool>(U"True", [] { return true; })));
}

ReadPrec<Ordering> Read<Ordering>::readPrec() {
  return parens(choice(readConstructor<Ordering>(U"LT", [] { return Ordering::LT; }),
                       readConstructor<Ordering>(U"EQ", [] { return Ordering::EQ; }),
                       readConstructor<Ordering>(U"GT", [] { return Ordering::GT; })));
}

ReadPrec<Unit> Read<Unit>::readPrec() { return parens(paren(pure<ReadPrecK>(unit))); }

namespace {

// The lexemes of one kind, their values made from the lexeme by make.
template <class T, class Make>
class LexemeOfKind : public detail::ParserNode {
 public:
  LexemeOfKind(Lexeme::Kind kind, Make make) : kind_(kind), make_(make) {}
  void run(int, View in, detail::Parses& out) const override {
    auto l = detail::lexOne(in);
    if (l && l->first.kind == kind_) {
      out.emplace_back(detail::ParsedValue::of<T>(make_(std::move(l->first.text))), l->second);
    }
  }

 private:
  Lexeme::Kind kind_;
  Make make_;
};
template <class T, class Make>
detail::Parser lexemeOfKind(Lexeme::Kind kind, Make make) {
  return makeCounted<LexemeOfKind<T, Make>>(kind, make);
}

// The list form of characters, made as an S.
template <class S>
class MakeCharacters : public detail::ValueMaker {
 public:
  detail::ParsedValue make(detail::ParsedValue* v, std::size_t n) const override {
    S out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(v[i].as<Char>());
    return detail::ParsedValue::of<S>(std::move(out));
  }
};

// A character string's two forms: the literal and the list of characters. They share one
// `parens`: at most one of them reads after any number of parentheses (one needs '"', the other
// '['), so this is the choice of the two parenthesised forms, with one memo for both.
template <class S>
detail::Parser charactersParser() {
  return detail::parensParser(detail::choiceParser(
      {lexemeOfKind<S>(Lexeme::Kind::String, [](String s) { return S(s.begin(), s.end()); }),
       detail::listBodyParser(detail::parserOf(platform::readPrec<Char>()),
                              makeCounted<MakeCharacters<S>>())}));
}

}  // namespace

ReadPrec<Char> Read<Char>::readPrec() {
  return detail::typed<Char>(detail::parensParser(
      lexemeOfKind<Char>(Lexeme::Kind::Char, [](const String& s) { return s[0]; })));
}

ReadPrec<std::vector<Char>> Read<Char>::readListPrec() {
  return detail::typed<std::vector<Char>>(charactersParser<std::vector<Char>>());
}

ReadPrec<String> Read<String>::readPrec() {
  return detail::typed<String>(charactersParser<String>());
}

ReadPrec<double> Read<double>::readPrec() { return readNumber<double>(&convertFloating<double>); }

ReadPrec<float> Read<float>::readPrec() { return readNumber<float>(&convertFloating<float>); }

}  // namespace platform
