#include <platform/core/read.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

namespace platform {

namespace {

using View = std::u32string_view;

bool isSpace(Char c) {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool isDigit(Char c) { return c >= U'0' && c <= U'9'; }
bool isLetter(Char c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isIdStart(Char c) { return isLetter(c) || c == U'_'; }
bool isIdChar(Char c) { return isLetter(c) || isDigit(c) || c == U'_' || c == U'\''; }
bool isSymbolChar(Char c) {
  return c < 0x80 && View(U"!@#$%&*+./<=>?\\^|:-~").find(c) != View::npos;
}
bool isPuncChar(Char c) { return c < 0x80 && View(U",;()[]{}`").find(c) != View::npos; }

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
  switch (c) {
    case U'a':
      return std::pair{Char{7}, i + 1};
    case U'b':
      return std::pair{Char{8}, i + 1};
    case U'f':
      return std::pair{Char{12}, i + 1};
    case U'n':
      return std::pair{Char{10}, i + 1};
    case U'r':
      return std::pair{Char{13}, i + 1};
    case U't':
      return std::pair{Char{9}, i + 1};
    case U'v':
      return std::pair{Char{11}, i + 1};
    case U'\\':
      return std::pair{Char{U'\\'}, i + 1};
    case U'"':
      return std::pair{Char{U'"'}, i + 1};
    case U'\'':
      return std::pair{Char{U'\''}, i + 1};
    default:
      break;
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

// A parser that yields the text of a string-literal lexeme, converted by make.
template <class S, class Make>
ReadPrec<S> stringLiteral(Make make) {
  return detail::bothPaths<S>([make](int, View in, auto& out) {
    auto l = detail::lexOne(in);
    if (l && l->first.kind == Lexeme::Kind::String)
      detail::put(out, make(std::move(l->first.text)), l->second);
  });
}

}  // namespace

namespace detail {

View skipSpaces(View s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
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

// ---- Shared work of parens --------------------------------------------------------------------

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

namespace {

// A run with the tables of the `parens` that have run in it.
struct RunRecord : PuncRun {
  std::vector<std::pair<const void*, std::unique_ptr<ParenTableBase>>> tables;
};

}  // namespace

class ParenSession : public SessionLink {
 public:
  ParenSession(const Char* end, SessionLink* prev) : SessionLink{end, prev} {}

  View view(const Char* at) const { return View(at, static_cast<std::size_t>(end - at)); }

  // The run of c that x (just after a c) belongs to, and x's index: the number of c that follow.
  // Each position is scanned once per parse: a walk stops at the first position already known.
  std::pair<PuncRun*, std::size_t> chain(Char c, const Char* x) {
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
  std::optional<std::pair<PuncRun*, std::size_t>> findActive(const Char* x) const {
    if (active_.empty()) return std::nullopt;
    PuncRun* r = active_.back();
    if (auto i = indexIn(*r, x)) return std::pair<PuncRun*, std::size_t>{r, *i};
    return std::nullopt;
  }
  void activate(PuncRun* run) { active_.push_back(run); }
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
  std::vector<PuncRun*> active_;
  std::vector<const Char*> path_;
};

SessionLink* makeSession(const Char* end, SessionLink* prev) { return new ParenSession(end, prev); }

void destroySession(SessionLink* s) { delete static_cast<ParenSession*>(s); }

ParenSession& sessionOf(SessionLink* s) { return *static_cast<ParenSession*>(s); }

std::size_t countOpens(View s, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t i = 0; n < limit; ++i, ++n) {
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i == s.size() || s[i] != U'(') break;
  }
  return n;
}

const Char* sessionEnd(const ParenSession& s) { return s.end; }

std::pair<PuncRun*, std::size_t> openRun(ParenSession& s, const Char* x) {
  return s.chain(U'(', x);
}

std::optional<std::pair<PuncRun*, std::size_t>> findOpen(ParenSession& s, const Char* x) {
  return s.findActive(x);
}

ActiveRun::ActiveRun(ParenSession& s, PuncRun* run) : session_(s) { s.activate(run); }

ActiveRun::~ActiveRun() { session_.deactivate(); }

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

std::unique_ptr<ParenTableBase>& parenTable(const void* node, PuncRun* run) {
  // A run sees the few `parens` of the readers nested at it.
  auto& tables = static_cast<RunRecord*>(run)->tables;
  for (auto& [n, table] : tables) {
    if (n == node) return table;
  }
  return tables.emplace_back(node, nullptr).second;
}
}  // namespace detail

void Show<Lexeme>::showsPrec(int d, const Lexeme& l, String& out) {
  using K = Lexeme::Kind;
  if (l.kind == K::EOF_) {
    out += U"EOF";
    return;
  }
  showParen(d > 10, out, [&] {
    switch (l.kind) {
      case K::Char:
        out += U"Char ";
        showCharLiteral(l.text.empty() ? Char{0} : l.text[0], out);
        break;
      case K::String:
        out += U"String ";
        showStringLiteral(l.text, out);
        break;
      case K::Punc:
        out += U"Punc ";
        showStringLiteral(l.text, out);
        break;
      case K::Ident:
        out += U"Ident ";
        showStringLiteral(l.text, out);
        break;
      case K::Symbol:
        out += U"Symbol ";
        showStringLiteral(l.text, out);
        break;
      case K::Number:
        out += U"Number ";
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
        break;
      case K::EOF_:
        break;
    }
  });
}

ReadPrec<Lexeme> lexP() {
  return ReadPrec<Lexeme>([](int, View in, ReadResults<Lexeme>& out) {
    if (auto l = detail::lexOne(in)) out.push_back(std::move(*l));
  });
}

ReadPrec<Unit> expectP(const Lexeme& l) {
  return ReadPrec<Unit>([l](int, View in, ReadResults<Unit>& out) {
    if (auto r = detail::expectLexeme(l, in)) out.emplace_back(unit, *r);
  });
}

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

ReadPrec<Char> Read<Char>::readPrec() {
  return parens(detail::bothPaths<Char>([](int, View in, auto& out) {
    auto l = detail::lexOne(in);
    if (l && l->first.kind == Lexeme::Kind::Char) detail::put(out, l->first.text[0], l->second);
  }));
}

// The literal and the list form share one `parens`: at most one of them reads after any number
// of parentheses (one needs '"', the other '['), so this is the choice of the two parenthesised
// forms, with one memo for both.
ReadPrec<std::vector<Char>> Read<Char>::readListPrec() {
  return parens(choice(stringLiteral<std::vector<Char>>(
                           [](const String& s) { return std::vector<Char>(s.begin(), s.end()); }),
                       detail::listBody(platform::readPrec<Char>())));
}

ReadPrec<String> Read<String>::readPrec() {
  return parens(choice(
      stringLiteral<String>([](String s) { return s; }),
      platform::fmap([](const std::vector<Char>& cs) { return String(cs.begin(), cs.end()); },
                     detail::listBody(platform::readPrec<Char>()))));
}

ReadPrec<double> Read<double>::readPrec() { return readNumber<double>(&convertFloating<double>); }

ReadPrec<float> Read<float>::readPrec() { return readNumber<float>(&convertFloating<float>); }

}  // namespace platform
