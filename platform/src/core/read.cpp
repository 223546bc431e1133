#include <platform/core/read.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <platform/core/chars.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/stack.hpp>

namespace foundry::platform {

bool isSpace(Char c) noexcept {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

using View = std::u32string_view;

// Sorts v by less keeping the order of equal elements, through std::sort of their positions:
// libstdc++ 12's std::stable_sort calls the library's own deprecated get_temporary_buffer, which
// clang reports in this unit.
template <class T, class Less>
void stableSort(std::vector<T>& v, Less less) {
  std::vector<std::size_t> order(v.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return less(v[i], v[j]) || (!less(v[j], v[i]) && i < j);
  });
  std::vector<T> sorted;
  sorted.reserve(v.size());
  for (std::size_t i : order) sorted.push_back(std::move(v[i]));
  v = std::move(sorted);
}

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

// s without its first n characters (n <= s.size()).
inline View dropFront(View s, std::size_t n) { return View(s.data() + n, s.size() - n); }

// s after its leading white space (the parsers' own copy, inline).
[[gnu::always_inline]] inline View skipWhite(View s) {
  const Char* p = s.data();
  const Char* const end = p + s.size();
  // A printable ASCII character is never white space: most lexemes start with one.
  while (p < end && !(*p > U' ' && *p < 0x80) && isSpace(*p)) ++p;
  return View(p, static_cast<std::size_t>(end - p));
}

// The text after the punctuation character c at the start of s (after white space).
[[gnu::always_inline]] inline std::optional<View> takePunc(Char c, View s) {
  View t = skipWhite(s);
  if (t.empty() || t[0] != c) return std::nullopt;
  return dropFront(t, 1);
}

// The text after the identifier name (a run of identifier characters) at the start of s: the
// whole identifier there must be name ("arrays" is not "array").
inline std::optional<View> takeIdent(const String& name, View s) {
  View t = skipWhite(s);
  std::size_t n = name.size();
  if (t.size() < n || std::char_traits<Char>::compare(t.data(), name.data(), n) != 0 ||
      (t.size() > n && isIdChar(t[n])))
    return std::nullopt;
  return dropFront(t, n);
}

}  // namespace

namespace detail {

View skipSpaces(View s) { return skipWhite(s); }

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

std::optional<View> expectPunc(Char c, View s) { return takePunc(c, s); }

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

void ParsedValue::drop(const Counted* box) noexcept { box->release(); }

namespace {
// The parses that a runOne appended to many from base on, as its result: the one parse alone
// when there is one.
Got settle(Parses& many, std::size_t base, Parse& one) {
  std::size_t n = many.size() - base;
  if (n == 0) return Got::None;
  if (n > 1) return Got::Many;
  one = std::move(many.back());
  many.pop_back();
  return Got::One;
}
}  // namespace

Got ParserNode::runOne(int d, View in, Parse& one, Parses& many) const {
  std::size_t base = many.size();
  run(d, in, many);
  return settle(many, base, one);
}

bool ParserNode::computeStepsOnce() const {
  bool steps = computeSteps();
  steps_.store(steps ? 1 : 0, std::memory_order_relaxed);
  return steps;
}

unsigned ParserNode::firstLexemes() const {
  unsigned f = first_.load(std::memory_order_relaxed);
  if (f == kFirstUnknown) {
    f = computeFirst();
    first_.store(f, std::memory_order_relaxed);
  }
  return f;
}

// ---- The untyped parsers ----------------------------------------------------------------------

namespace {

// The parses of many from base on, moved out into found.
void moveTail(Parses& many, std::size_t base, Parses& found) {
  found.assign(std::make_move_iterator(many.begin() + static_cast<std::ptrdiff_t>(base)),
               std::make_move_iterator(many.end()));
  many.resize(base);
}

// The kinds of lexeme that a punctuation character or a lexeme is.
unsigned lexemeKindOf(Char punc) { return punc == U'(' ? kLexOpen : kLexPunc; }
unsigned lexemeKindOf(const Lexeme& l) {
  switch (l.kind) {
    case Lexeme::Kind::Char: return kLexChar;
    case Lexeme::Kind::String: return kLexString;
    case Lexeme::Kind::Punc: return l.text == U"(" ? kLexOpen : kLexPunc;
    case Lexeme::Kind::Ident: return kLexIdent;
    case Lexeme::Kind::Symbol: return kLexSymbol;
    case Lexeme::Kind::Number: return kLexNumber;
    case Lexeme::Kind::EOF_: return kLexEOF;
  }
  return kLexAny;
}

// A parser whose work is runOne; run hands its one parse to the list.
class OneParser : public ParserNode {
 public:
  void run(int d, View in, Parses& out) const final {
    Parse one;
    if (runOne(d, in, one, out) == Got::One) out.push_back(std::move(one));
  }
};

// ---- The reading loop ------------------------------------------------------------------------
// Readers nest as deeply as their input: a constructor form's field is a reader of its own, which
// may be the same one again ("Node Leaf 1 (Node Leaf 1 (...))"). The nodes that such nestings run
// through (choices, precedences, constructor and record forms, lists, tuples, parentheses,
// deferred readers) do their work as steps of one loop: a step gives the node's parses, hands on
// to another node in its place, or calls another node and leaves what it does with that node's
// parses in a frame on the loop's own stack. A nesting then costs frames on the heap, not calls.
// Other nodes (lexemes, numbers, the typed nodes of the header) run as calls within the step
// that calls them; a reader reached again through one of them enters a loop of its own, on the
// growing stack, as a `bind`'s function and a body do (read.hpp).

class StepNode;

// A call of a step node whose parses are still to be dealt with.
struct Frame {
  const StepNode* node;
  int d;
  unsigned char got;  // a choice: what its alternatives found so far (a Got)
  bool branch;        // the node opened a branch of the parse (BranchScope), which it closes
  std::size_t i;      // the next field or element, the alternative running, or a count of "("
  std::size_t base;   // the size of the parse list when the call running began
  std::size_t at;     // the node's first slot on the value stack
  std::size_t k;      // a tuple: its run's count of "(", then the ")" left to close after it; a
                      // deferred reader: 1 when it was called there before (a mark)
  View pos;           // a choice: its input
  View rest;          // a choice: the rest of its one parse so far
};

// A thread's working state of the readers: the loop's frames and the values they hold (fields
// read so far, a choice's one parse), parse lists kept for reuse, the deferred readers whose
// first lexemes or steps are being computed, and the reads running (a read inside another, of
// the same text or of one of its own, is part of it).
struct ReadState {
  std::vector<Frame> frames;
  std::vector<ParsedValue> values;
  std::vector<Parses> freeLists;  // at most ScratchParses::kKept
  std::vector<const ParserNode*> firstInProgress;
  std::vector<const ParserNode*> stepsInProgress;
  std::size_t reads = 0;
};
// This thread's, made on first use and destroyed when the thread ends; a plain pointer, so a use
// pays no check that a destructor is registered.
[[gnu::tls_model("initial-exec")]] constinit thread_local ReadState* readState = nullptr;
// Set once the thread's end has destroyed it.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool readStateEnded = false;

// This thread's state for the extent of a use. Code that runs after the thread's end has
// destroyed the state (a thread-local's destructor, or on the main thread a static's) reads too:
// the outermost use then makes a state for its own extent.
class ThreadState {
 public:
  ThreadState() : state_(readState) {
    if (!state_) [[unlikely]]
      state_ = make();
  }
  ~ThreadState() {
    if (own_) [[unlikely]]
      drop();
  }
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;
  ReadState* operator->() const noexcept { return state_; }
  ReadState& operator*() const noexcept { return *state_; }

 private:
  [[gnu::noinline]] ReadState* make() {
    if (!readStateEnded) {
      struct Owner {
        ~Owner() {
          delete readState;
          readState = nullptr;
          readStateEnded = true;
        }
      };
      static thread_local Owner owner;
      static_cast<void>(owner);
    } else {
      own_ = true;
    }
    readState = new ReadState;
    return readState;
  }
  [[gnu::noinline]] static void drop() noexcept {
    delete readState;
    readState = nullptr;
  }
  ReadState* state_;
  bool own_ = false;
};

// Parse lists for the extent of one run, reused: taken from this thread's free lists and given
// back cleared, so that the parsers a parse runs at every position allocate no lists of their
// own once the first have grown.
class ScratchParses {
 public:
  ScratchParses() {
    std::vector<Parses>& free = state_->freeLists;
    if (!free.empty()) {
      list_ = std::move(free.back());
      free.pop_back();
    }
  }
  ~ScratchParses() {
    list_.clear();
    std::vector<Parses>& free = state_->freeLists;
    if (free.size() < kKept && list_.capacity() <= kKeptCapacity) free.push_back(std::move(list_));
  }
  ScratchParses(const ScratchParses&) = delete;
  ScratchParses& operator=(const ScratchParses&) = delete;
  Parses& operator*() noexcept { return list_; }
  Parses* operator->() noexcept { return &list_; }

 private:
  static constexpr std::size_t kKept = 64, kKeptCapacity = 1024;
  ThreadState state_;
  Parses list_;
};

// The branches of this thread's current parse that are open, as BranchScope counts them.
std::size_t openBranches();
// Closes the branches opened since there were `open` (a loop left by an exception).
void closeBranchesTo(std::size_t open) noexcept;

// One run of the loop: the parses go to one and many as runOne's do.
class Steps {
  ThreadState state_;  // first: the stacks below are its

 public:
  Steps(Parse& o, Parses& m)
      : one(o),
        many(m),
        values(state_->values),
        frames_(state_->frames),
        frameFloor_(frames_.size()),
        valueFloor_(values.size()),
        branchFloor_(openBranches()) {}
  ~Steps() {
    // Left by an exception (a reader's or a maker's, also after its frame was popped): what
    // stands above the floors is this run's, and so are the branches its frames opened.
    if (values.size() > valueFloor_) values.resize(valueFloor_);
    if (frames_.size() > frameFloor_)
      frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(frameFloor_), frames_.end());
    closeBranchesTo(branchFloor_);
  }
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;

  // The next step runs node n at precedence d over in, in the place of the current node (the
  // last thing a step does). A few steps run as calls from the step before, each from a call
  // site of its own, which the processor predicts better than the loop's one; then the loop
  // takes over again.
  [[gnu::always_inline]] void call(const ParserNode& n, int d, View in);
  // The current node's parses are got (in one or appended to many).
  void give(Got got) {
    next_ = nullptr;
    got_ = got;
  }
  // A frame for the current node, which then calls another.
  Frame& push(const StepNode& node, int d) {
    return frames_.emplace_back(Frame{&node, d, 0, false, 0, 0, values.size(), 0, {}, {}});
  }
  // The frame of the node that resumes.
  Frame& top() { return frames_.back(); }
  // The values from at on, moved off the value stack.
  std::vector<ParsedValue> takeValues(std::size_t at) {
    auto from = values.begin() + static_cast<std::ptrdiff_t>(at);
    std::vector<ParsedValue> out(std::make_move_iterator(from),
                                 std::make_move_iterator(values.end()));
    values.resize(at);
    return out;
  }
  void pop() { frames_.pop_back(); }
  Got run();

  Parse& one;
  Parses& many;
  std::vector<ParsedValue>& values;  // the values the frames hold

 private:
  std::vector<Frame>& frames_;
  const ParserNode* next_ = nullptr;
  int d_ = 0;
  View in_;
  Got got_ = Got::None;
  std::size_t frameFloor_;
  std::size_t valueFloor_;
  std::size_t branchFloor_;
  int hops_ = 0;  // steps now running as calls of steps
  static constexpr int kHops = 12;
};

// A node that runs as steps when it may reach a reader nested in itself (computeSteps, from the
// nodes it calls), and as a call otherwise: its runOne does the work itself, or hands it to
// runSteps. As a step, enter starts the work (s.call or s.give, after pushing a frame if it is to
// see the parses of the node it calls), and resume goes on with its frame, the last one, when
// that node's parses are got.
class StepNode : public ParserNode {
 public:
  void run(int d, View in, Parses& out) const override {
    Parse one;
    if (runOne(d, in, one, out) == Got::One) out.push_back(std::move(one));
  }
  virtual void enter(Steps& s, int d, View in) const = 0;
  virtual void resume(Steps&, Got) const { FOUNDRY_UNREACHABLE("a step node without frames"); }

 protected:
  // The node's parses by a loop of its own (out of line: the runOne that calls it is the
  // plain call of the nodes that do not run as steps).
  [[gnu::noinline]] Got runSteps(int d, View in, Parse& one, Parses& many) const {
    // Reached through a node that runs as a call: such a nesting nests calls, on the growing stack.
    return readGrowStack([&] {
      Steps s(one, many);
      enter(s, d, in);
      return s.run();
    });
  }
};

[[gnu::always_inline]] inline void Steps::call(const ParserNode& n, int d, View in) {
  if (hops_ < kHops) {
    ++hops_;
    if (n.runsAsSteps()) {
      static_cast<const StepNode&>(n).enter(*this, d, in);
    } else {
      give(n.runOne(d, in, one, many));
    }
    --hops_;
    return;
  }
  next_ = &n;
  d_ = d;
  in_ = in;
}

Got Steps::run() {
  for (;;) {
    while (next_) {
      const ParserNode* n = next_;
      if (n->runsAsSteps()) {
        static_cast<const StepNode*>(n)->enter(*this, d_, in_);
      } else {
        give(n->runOne(d_, in_, one, many));
      }
    }
    if (frames_.size() == frameFloor_) return got_;
    frames_.back().node->resume(*this, got_);
  }
}

// ---- The memo of deferred readers ------------------------------------------------------------
// A parse that tries alternatives runs readers again where it has read already: a choice's
// second alternative over the same input, `parens`'s p after a "(" once it has run bare, the
// rest of a form once for each of several parses of a field. A reader nested in such
// alternatives on every level (a constructor with an optional field, an infix constructor beside
// a prefix one) would read its inner text again for every alternative of every level: work that
// doubles per level. So while such alternatives run (a branch of the parse, BranchScope), the
// deferred readers (the readers of types) called in them keep their parses at each position and
// precedence in a memo, and a call there again, in the branch or after it, takes them from it.
//
// Where a branch opens is known from the graph: the nodes whose mayBranch is true open one from
// their call's start (a choice whose alternatives may all read the input, `parens` the general
// way, a body), but a `bind`, whose mayBranch is true because its function's readers are not
// known ahead; a node that goes on from several parses of a child (a form's next field, a list's
// next element, `then`'s second parser, a `bind`'s function) opens one when the child has given
// several. A reader keeps parses only when a node it may run may branch (`keeps`, from the
// graph): readers of numbers, of constructors told apart by their names, of tuples and lists of
// such never test the memo. A call outside every branch keeps nothing: only a branch runs
// readers again over its text. When the last branch closes, what it kept stays; a branch that
// opens later where nothing is open, at a position past every parse kept, has the memo forget
// them, since a parse reads on from its start and never reaches them again: a list of such
// alternatives keeps one element's parses at a time.
//
// The memo belongs to one parse on one thread: the outermost read of an input (`runParser`,
// `parseWhole`) makes it, a read inside it of the same input shares it, and a read of text of its
// own (a reader that parses a copy) gets one of its own. A failure leaves it as it was: parses
// are kept when a call completes. Within a budget of kKeptPerPosition entries and parses per
// position of the input and precedence kept it keeps every call's parses; past it, a call leaves
// only a mark, and its parses are kept when it is called there again: each call of a reader
// runs at most twice, so that alternatives nested in each other take no more work than without
// a budget, however many parses each level holds, and what the memo keeps past the budget is
// no more than the parses of calls made twice (a reader that gives a parse for every position
// after its own, each asked for once, keeps as little as the budget lets it).
class ReadMemo {
 public:
  static constexpr std::size_t kKeptPerPosition = 2;
  ReadMemo(View in, ReadMemo* prev, ReadMemo* prevArmed)
      : end(in.data() + in.size()), prev(prev), prevArmed(prevArmed), length_(in.size()) {}
  ReadMemo(const ReadMemo&) = delete;
  ReadMemo& operator=(const ReadMemo&) = delete;

  const Char* const end;      // the end of the views it covers
  ReadMemo* const prev;       // the parse it was made within, and its memo when that kept parses
  ReadMemo* const prevArmed;  // (both current again when this parse ends)
  std::size_t branches = 0;   // open: the memo keeps parses while there are any

  [[nodiscard]] bool covers(View in) const { return in.data() + in.size() == end; }

  struct Entry {
    const ParserNode* node = nullptr;  // null: an empty slot
    const Char* at;
    int d;
    std::uint32_t count;  // kMark: a call past the budget, whose parses are not kept
    std::size_t first;    // the parses are parses_[first, first + count)
    [[nodiscard]] bool marked() const noexcept { return count == kMark; }
  };
  static constexpr std::uint32_t kMark = UINT32_MAX;
  // The entry for node at `at` and d (its parses, or a mark), or null. (Out of line, as keep:
  // their callers nest as deeply as the readers do, so their frames stay small.)
  [[nodiscard, gnu::noinline]] const Entry* find(const ParserNode* node, const Char* at,
                                                 int d) const {
    if (slots_.empty()) return nullptr;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(node, at, d) & mask;; i = (i + 1) & mask) {
      const Entry& e = slots_[i];
      if (e.node == nullptr) return nullptr;
      if (e.node == node && e.at == at && e.d == d) return &e;
    }
  }
  // The entry's parses (not a mark's), as a runOne gives them.
  [[gnu::noinline]] Got give(const Entry& e, Parse& one, Parses& many) const {
    if (e.count == 0) return Got::None;
    if (e.count == 1) {
      one = parses_[e.first];
      return Got::One;
    }
    auto from = parses_.begin() + static_cast<std::ptrdiff_t>(e.first);
    many.insert(many.end(), from, from + e.count);
    return Got::Many;
  }
  // Keeps the parses that node's call at `at` and d gave (got: in one, or in many from base on),
  // or past the budget a mark; again: the call found a mark, whose place the parses take.
  [[gnu::noinline]] void keep(const ParserNode* node, const Char* at, int d, Got got,
                              const Parse& one, const Parses& many, std::size_t base, bool again) {
    std::size_t count = got == Got::One ? 1 : got == Got::Many ? many.size() - base : 0;
    if (count >= kMark) return;
    unsigned precedences = precedences_ | (1u << std::min(d < 0 ? 0 : d, 31));
    std::size_t limit =
        kKeptPerPosition * (length_ + 1) * static_cast<std::size_t>(std::popcount(precedences));
    Entry* mark = again ? slotOf(node, at, d) : nullptr;
    if (mark && !mark->marked()) return;  // kept by a call inside this one
    bool within = kept_ + 1 + count <= limit;
    if (!mark && 2 * (placed_.size() + 1) > slots_.size()) grow();
    precedences_ = precedences;
    last_ = std::max(last_, reinterpret_cast<std::uintptr_t>(at));
    if (!mark && !within) {
      place({node, at, d, kMark, 0});
      return;
    }
    std::size_t first = parses_.size();
    if (got == Got::One) {
      parses_.push_back(one);
    } else if (got == Got::Many) {
      parses_.insert(parses_.end(), many.begin() + static_cast<std::ptrdiff_t>(base), many.end());
    }
    kept_ += 1 + count;
    if (mark) {
      mark->count = static_cast<std::uint32_t>(count);
      mark->first = first;
    } else {
      place({node, at, d, static_cast<std::uint32_t>(count), first});
    }
  }
  // Forgets every entry when all stand before `at` (in time of their number, however large the
  // table has grown).
  void forgetBefore(const Char* at) noexcept {
    if (placed_.empty() || last_ >= reinterpret_cast<std::uintptr_t>(at)) return;
    for (std::size_t i : placed_) slots_[i] = Entry{};
    placed_.clear();
    parses_.clear();
    kept_ = 0;
    last_ = 0;
  }
  [[nodiscard]] bool empty() const noexcept { return placed_.empty(); }

 private:
  static std::size_t hash(const ParserNode* node, const Char* at, int d) {
    auto h =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9e3779b97f4a7c15ULL;
    h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at)) * 0xc2b2ae3d27d4eb4fULL;
    h ^= static_cast<std::uint64_t>(d) * 0x165667b19e3779f9ULL;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  void grow() {
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Entry{});
    placed_.clear();
    for (const Entry& e : old) {
      if (e.node) place(e);
    }
  }
  Entry* slotOf(const ParserNode* node, const Char* at, int d) {
    return const_cast<Entry*>(find(node, at, d));
  }
  void place(const Entry& e) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = hash(e.node, e.at, e.d) & mask;
    while (slots_[i].node) i = (i + 1) & mask;
    slots_[i] = e;
    placed_.push_back(i);
  }
  std::size_t length_;        // of the parse's input
  std::vector<Entry> slots_;  // open addressing, a power of two in size, at most half full
  std::vector<std::size_t> placed_;  // the slots in use
  std::vector<Parse> parses_;
  std::size_t kept_ = 0;      // entries with their parses, and the parses: what the budget counts
  std::uintptr_t last_ = 0;   // the last position kept
  unsigned precedences_ = 0;  // a bit per precedence kept (31 for all above 30)
};

// This thread's current parse, and its memo while a branch of it is open or it holds parses
// (else null): one test of the latter is all a reader that keeps parses pays where none is.
[[gnu::tls_model("initial-exec")]] constinit thread_local ReadMemo* currentMemo = nullptr;
[[gnu::tls_model("initial-exec")]] constinit thread_local ReadMemo* armedMemo = nullptr;

// The memo that keeps parses for in, if there is one.
[[gnu::always_inline]] inline ReadMemo* memoFor(View in) {
  ReadMemo* m = armedMemo;
  if (m && m->covers(in)) [[unlikely]]
    return m;
  return nullptr;
}

// Opens a branch of in's parse (see BranchScope); the memo, or null when in's parse is none
// running on this thread.
ReadMemo* openBranchOf(View in, bool fresh) noexcept {
  ReadMemo* m = currentMemo;
  if (!m || !m->covers(in)) return nullptr;
  if (m->branches++ == 0) {
    if (fresh) m->forgetBefore(in.data());
    armedMemo = m;
  }
  return m;
}
void closeBranchOf(ReadMemo* m) noexcept {
  if (--m->branches == 0 && m->empty() && armedMemo == m) armedMemo = nullptr;
}

std::size_t openBranches() {
  ReadMemo* m = currentMemo;
  return m ? m->branches : 0;
}

void closeBranchesTo(std::size_t open) noexcept {
  ReadMemo* m = currentMemo;
  if (m && m->branches > open) {
    m->branches = open + 1;
    closeBranchOf(m);
  }
}

// A branch opened by a step node, closed when its frame is done (or by the loop, when an
// exception leaves it).
void openFrameBranch(Frame& f, View in, bool fresh) {
  f.branch = openBranchOf(in, fresh) != nullptr;
}
void closeFrameBranch(const Frame& f) {
  if (f.branch) closeBranchOf(currentMemo);
}

}  // namespace

void* BranchScope::openBranch(View in, bool fresh) noexcept { return openBranchOf(in, fresh); }
void BranchScope::close(void* memo) noexcept { closeBranchOf(static_cast<ReadMemo*>(memo)); }

namespace {

// The memo of one parse for the extent of a read, unless a parse of the same input is running
// on this thread already (then this read is part of it).
class ParseScope {
 public:
  explicit ParseScope(View in) {
    ReadMemo* m = currentMemo;
    if (m && m->covers(in)) return;
    memo_.emplace(in, m, armedMemo);
    currentMemo = &*memo_;
    armedMemo = nullptr;
  }
  ~ParseScope() {
    if (memo_) {
      currentMemo = memo_->prev;
      armedMemo = memo_->prevArmed;
    }
  }
  ParseScope(const ParseScope&) = delete;
  ParseScope& operator=(const ParseScope&) = delete;

 private:
  std::optional<ReadMemo> memo_;
};

// True when a node that p may run (through every node and deferred reader after it) may branch.
bool reachesBranch(const ParserNode& p) {
  std::vector<const ParserNode*> todo{&p}, next;
  std::unordered_set<const ParserNode*> seen{&p};
  while (!todo.empty()) {
    const ParserNode* n = todo.back();
    todo.pop_back();
    if (n->mayBranch()) return true;
    next.clear();
    n->children(next);
    for (const ParserNode* c : next) {
      if (seen.insert(c).second) todo.push_back(c);
    }
  }
  return false;
}

// Marks a node as being computed by this thread for the scope's extent (a reader that names
// itself meets its own computation).
class InProgress {
 public:
  InProgress(std::vector<const ParserNode*>& busy, const ParserNode* n) : busy_(busy) {
    busy_.push_back(n);
  }
  ~InProgress() { busy_.pop_back(); }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

 private:
  std::vector<const ParserNode*>& busy_;
};

// A reader named by its type, built on first use. A recursive reader reached through a node of
// the header's (fmap, bind, a body), whose graph the platform cannot see, nests as calls, on the
// growing stack. A reader that may branch (`keeps`) keeps its parses while its parse's memo does
// (the last of a chain of deferred readers keeps them; the others only forward).
class DeferredParser : public StepNode {
 public:
  explicit DeferredParser(const Parser& (*get)()) : get_(get) {}
  void run(int d, View in, Parses& out) const override {
    if (!stackHasRoom()) [[unlikely]]
      return readOnSegment([&] { runHere(d, in, out); });
    runHere(d, in, out);
  }
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    // The target is the call's last act, a jump: a reader nesting through calls pays one frame
    // a level (the memo is found again in runOneKept, for the same reason).
    if (!stackHasRoom()) [[unlikely]]
      return runOneGrown(d, in, one, many);
    std::uintptr_t t = resolved_.load(std::memory_order_acquire);
    if (!t) [[unlikely]]
      return runOneFirst(d, in, one, many);
    if ((t & kKeeps) && memoFor(in)) [[unlikely]]
      return runOneKept(d, in, one, many);
    return node(t).runOne(d, in, one, many);
  }
  void enter(Steps& s, int d, View in) const override {
    std::uintptr_t t = resolved();
    if (t & kKeeps) {
      if (ReadMemo* m = memoFor(in)) [[unlikely]]
        return enterKept(*m, s, d, in);
    }
    s.call(node(t), d, in);
  }
  // Keeps the parses of a call that entered the memo's way.
  void resume(Steps& s, Got got) const override {
    const Frame& f = s.top();
    ReadMemo* m = memoFor(f.pos);
    if (m && m->branches) m->keep(this, f.pos.data(), f.d, got, s.one, s.many, f.base, f.k != 0);
    s.pop();
    s.give(got);
  }
  bool absorbsParens() const override { return target().absorbsParens(); }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(&target()); }
  // True when it keeps its parses in a memo (a node its target may run, the target included,
  // may branch, and the target is no deferred reader).
  [[nodiscard]] bool keeps() const { return (resolved() & kKeeps) != 0; }

 protected:
  // A reader that names itself meets its own computation (this thread's), whose answer is then
  // "any" (a larger set is always safe).
  unsigned computeFirst() const override {
    ThreadState st;
    std::vector<const ParserNode*>& busy = st->firstInProgress;
    if (std::find(busy.begin(), busy.end(), this) != busy.end()) return kLexAny;
    InProgress mark(busy, this);
    return target().firstLexemes();
  }
  // A reader that meets itself nests.
  bool computeSteps() const override {
    ThreadState st;
    std::vector<const ParserNode*>& busy = st->stepsInProgress;
    if (std::find(busy.begin(), busy.end(), this) != busy.end()) return true;
    InProgress mark(busy, this);
    return target().runsAsSteps();
  }

 private:
  static constexpr std::uintptr_t kKeeps = 1;
  static const ParserNode& node(std::uintptr_t t) {
    return *reinterpret_cast<const ParserNode*>(t & ~kKeeps);
  }
  // The parser, which lives as long as the program once made.
  const ParserNode& target() const {
    const ParserNode* t = target_.load(std::memory_order_acquire);
    if (!t) {
      t = get_().get();
      target_.store(t, std::memory_order_release);
    }
    return *t;
  }
  // The target, with kKeeps when this reader keeps its parses (found once, on the first run).
  std::uintptr_t resolved() const {
    std::uintptr_t t = resolved_.load(std::memory_order_acquire);
    if (t) [[likely]]
      return t;
    return resolve();
  }
  [[gnu::noinline]] std::uintptr_t resolve() const {
    const ParserNode& t = target();
    bool keeps = !dynamic_cast<const DeferredParser*>(&t) && reachesBranch(t);
    std::uintptr_t r = reinterpret_cast<std::uintptr_t>(&t) | (keeps ? kKeeps : 0);
    resolved_.store(r, std::memory_order_release);
    return r;
  }
  [[gnu::always_inline]] void runHere(int d, View in, Parses& out) const {
    std::uintptr_t t = resolved();
    if ((t & kKeeps) && memoFor(in)) [[unlikely]]
      return runKept(d, in, out);
    node(t).run(d, in, out);
  }
  [[gnu::noinline]] Got runOneGrown(int d, View in, Parse& one, Parses& many) const {
    return readOnSegment([&] { return runOne(d, in, one, many); });
  }
  [[gnu::noinline]] Got runOneFirst(int d, View in, Parse& one, Parses& many) const {
    resolve();
    return runOne(d, in, one, many);
  }
  [[gnu::noinline]] Got runOneKept(int d, View in, Parse& one, Parses& many) const {
    ReadMemo& m = *armedMemo;
    const ReadMemo::Entry* e = m.find(this, in.data(), d);
    if (e && !e->marked()) return m.give(*e, one, many);
    bool again = e != nullptr;
    std::size_t base = many.size();
    Got got = target().runOne(d, in, one, many);
    if (m.branches) m.keep(this, in.data(), d, got, one, many, base, again);
    return got;
  }
  void runKept(int d, View in, Parses& out) const {
    Parse one;
    if (runOneKept(d, in, one, out) == Got::One) out.push_back(std::move(one));
  }
  [[gnu::noinline]] void enterKept(ReadMemo& m, Steps& s, int d, View in) const {
    const ReadMemo::Entry* e = m.find(this, in.data(), d);
    if (e && !e->marked()) return s.give(m.give(*e, s.one, s.many));
    Frame& f = s.push(*this, d);
    f.base = s.many.size();
    f.pos = in;
    f.k = e != nullptr;  // called again past the budget: its parses are kept this time
    s.call(target(), d, in);
  }
  const Parser& (*get_)();
  mutable std::atomic<const ParserNode*> target_{nullptr};
  mutable std::atomic<std::uintptr_t> resolved_{0};

 public:
  // The parser this one forwards to.
  [[nodiscard]] const ParserNode& forwardsTo() const { return target(); }
};

// A parser held by another, called through the deferred parsers in front of it only once
// (they forward and nothing else): the first run looks through them.
class Child {
 public:
  explicit Child(Parser p) : p_(std::move(p)) {}
  // Moved only while the graph is built, before any read runs it.
  Child(Child&& o) noexcept : p_(std::move(o.p_)), r_(o.r_.load(std::memory_order_relaxed)) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child& operator=(Child&&) = delete;
  ~Child() = default;
  const ParserNode* operator->() const {
    const ParserNode* r = r_.load(std::memory_order_acquire);
    if (r) [[likely]]
      return r;
    return resolve();
  }
  // What runs: the parser looked through to.
  [[gnu::always_inline]] const ParserNode& at() const { return *operator->(); }
  // The parser as given.
  [[nodiscard]] const ParserNode* given() const { return p_.get(); }

 private:
  // Through the deferred parsers whose targets run as steps (the loop runs them on its own
  // stack); any other target stays behind its deferred parser, which runs it on the growing
  // stack, and so does a target whose parses the deferred parser keeps.
  [[gnu::noinline]] const ParserNode* resolve() const {
    const ParserNode* r = p_.get();
    while (const auto* d = dynamic_cast<const DeferredParser*>(r)) {
      const ParserNode& t = d->forwardsTo();
      if (!t.runsAsSteps() || d->keeps()) break;
      r = &t;
    }
    r_.store(r, std::memory_order_release);
    return r;
  }
  Parser p_;  // keeps what r_ names alive: the deferred parsers' targets live for the program
  mutable std::atomic<const ParserNode*> r_{nullptr};
};

class FailParser : public OneParser {
 public:
  Got runOne(int, View, Parse&, Parses&) const override { return Got::None; }
  bool mayBranch() const override { return false; }

 protected:
  unsigned computeFirst() const override { return 0; }
};

// The identifier that a parser's parses all start with, when it is known (the name of a
// constructor form), else null.
const String* leadingIdent(const ParserNode& p);
// What follows the identifier in a parser that is the identifier then it, else null; limit
// becomes the precedence a `prec` around the two sets (-1: none).
const ParserNode* afterIdent(const ParserNode& p, int& limit);

// The identifier at the start of s (after white space), empty when there is none.
[[gnu::always_inline]] inline View identAt(View s) {
  View t = skipWhite(s);
  std::size_t j = 0;
  if (!t.empty() && isIdStart(t[0])) {
    for (j = 1; j < t.size() && isIdChar(t[j]);) ++j;
  }
  return View(t.data(), j);
}

// The parses so far of alternatives run one after another (got; the one parse, when there is
// one, in saved and rest) with those of the next (more), which ran when the list had `at` parses.
Got combineParses(Got got, Got more, ParsedValue& saved, View& rest, std::size_t at, Parse& one,
                  Parses& many) {
  if (got == Got::None) {
    if (more == Got::One) {
      saved = std::move(one.first);
      rest = one.second;
    }
    return more;
  }
  if (more == Got::None) return got;
  // One parse so far, not in the list: it goes first when more follow.
  if (got == Got::One)
    many.insert(many.begin() + static_cast<std::ptrdiff_t>(at), Parse(std::move(saved), rest));
  if (more == Got::One) many.push_back(std::move(one));
  return Got::Many;
}

// The alternatives with the constructor forms that share their name and first fields, where
// nothing else may run between them, made one alternative each (a SharedFieldsParser, below).
std::vector<Parser> sharePrefixes(std::vector<Parser> alternatives);

// The alternatives in order; one that starts with an identifier other than the input's (a
// constructor of another name) is skipped without running. Constructor forms of one name that
// share their first fields ("C x" beside "C x y") read those once, as one alternative.
class ChoiceParser : public StepNode {
 public:
  explicit ChoiceParser(std::vector<Parser> ps) : ps_(sharePrefixes(std::move(ps))) {
    for (const Parser& p : ps_) {
      names_.push_back(leadingIdent(*p));
      int limit = -1;
      afterName_.push_back(names_.back() ? afterIdent(*p, limit) : nullptr);
      limits_.push_back(limit);
      named_ = named_ || names_.back() != nullptr;
    }
  }
  void enter(Steps& s, int d, View in) const override {
    View ident = named_ ? identAt(in) : View();
    std::size_t i = next(0, ident);
    if (i == ps_.size()) return s.give(Got::None);
    if (next(i + 1, ident) < ps_.size()) {
      // More than one alternative to run: the frame gathers their parses.
      Frame& f = s.push(*this, d);
      s.values.emplace_back();
      f.got = static_cast<unsigned char>(Got::None);
      f.pos = in;
      f.base = s.many.size();
      f.i = i;
      if (ChoiceParser::mayBranch()) openFrameBranch(f, in, true);
    }
    start(s, i, d, in, ident, true);
  }
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    View ident = named_ ? identAt(in) : View();
    std::size_t i = next(0, ident);
    if (i == ps_.size()) return Got::None;
    std::size_t j = next(i + 1, ident);
    // One alternative to run: its parses are the choice's.
    if (j == ps_.size()) return runAlternative(i, d, in, ident, true, one, many);
    Got got = Got::None;
    ParsedValue saved;
    View savedRest;
    // More than one to run: a branch holds them all, as enter's frame does.
    BranchScope branch;
    if (ChoiceParser::mayBranch()) branch.open(in, true);
    for (;;) {
      bool first = got == Got::None;
      // The last alternative to run, with nothing found before it: its parses are the choice's.
      if (first && j == ps_.size()) return runAlternative(i, d, in, ident, true, one, many);
      std::size_t at = many.size();
      Got more = runAlternative(i, d, in, ident, first, one, many);
      got = combineParses(got, more, saved, savedRest, at, one, many);
      if (j == ps_.size()) break;
      i = j;
      j = next(i + 1, ident);
    }
    if (got == Got::One) one = Parse(std::move(saved), savedRest);
    return got;
  }
  void resume(Steps& s, Got more) const override {
    Frame& f = s.top();
    ParsedValue& saved = s.values[f.at];
    Got got = combineParses(static_cast<Got>(f.got), more, saved, f.rest, f.base, s.one, s.many);
    View ident = named_ ? identAt(f.pos) : View();
    std::size_t i = next(f.i + 1, ident);
    if (i == ps_.size()) {
      if (got == Got::One) s.one = Parse(std::move(saved), f.rest);
      closeFrameBranch(f);
      s.values.pop_back();
      s.pop();
      return s.give(got);
    }
    f.got = static_cast<unsigned char>(got);
    f.i = i;
    f.base = s.many.size();
    start(s, i, f.d, f.pos, ident, got == Got::None);
  }
  [[nodiscard]] const std::vector<Parser>& alternatives() const { return ps_; }
  // Two alternatives may both read the input: they may both run (not constructors of two names)
  // and start with a lexeme of the same kind.
  bool mayBranch() const override {
    // Every thread works out the same byte from what never changes; nothing is handed over
    // with it, so it needs no order.
    signed char b = branches_.load(std::memory_order_relaxed);
    if (b < 0) [[unlikely]] {
      b = 0;
      for (std::size_t i = 0; i < ps_.size() && !b; ++i) {
        for (std::size_t j = i + 1; j < ps_.size() && !b; ++j) {
          bool named = names_[i] && names_[j] && *names_[i] != *names_[j];
          if (!named && (ps_[i]->firstLexemes() & ps_[j]->firstLexemes()) != 0) b = 1;
        }
      }
      branches_.store(b, std::memory_order_relaxed);
    }
    return b != 0;
  }
  void children(std::vector<const ParserNode*>& out) const override {
    for (const Parser& p : ps_) out.push_back(p.get());
  }

 protected:
  unsigned computeFirst() const override {
    unsigned f = 0;
    for (const Parser& p : ps_) f |= p->firstLexemes();
    return f;
  }

 private:
  bool computeSteps() const override {
    return std::any_of(ps_.begin(), ps_.end(), [](const Parser& p) { return p->runsAsSteps(); });
  }
  // Alternative i as a call; when no parse is found yet (first) and its name is read, what
  // follows the name.
  Got runAlternative(std::size_t i, int d, View in, View ident, bool first, Parse& one,
                     Parses& many) const {
    if (first && afterName_[i]) {
      if (limits_[i] >= 0) {
        if (d > limits_[i]) return Got::None;
        d = limits_[i];
      }
      return afterName_[i]->runOne(d, after(ident, in), one, many);
    }
    return ps_[i]->runOne(d, in, one, many);
  }
  // The text after the identifier ident at the start of in.
  static View after(View ident, View in) {
    const Char* a = ident.data() + ident.size();
    return View(a, static_cast<std::size_t>(in.data() + in.size() - a));
  }
  // The first alternative from i on that may read input starting with the identifier ident.
  std::size_t next(std::size_t i, View ident) const {
    while (i < ps_.size() && names_[i] && View(*names_[i]) != ident) ++i;
    return i;
  }
  // Runs alternative i; when no parse is found yet and its name is read, what follows it (at
  // the precedence of the alternative's `prec`, if it has one).
  void start(Steps& s, std::size_t i, int d, View in, View ident, bool first) const {
    if (first && afterName_[i]) {
      if (limits_[i] >= 0) {
        if (d > limits_[i]) return s.give(Got::None);
        d = limits_[i];
      }
      return s.call(*afterName_[i], d, after(ident, in));
    }
    s.call(*ps_[i], d, in);
  }

  std::vector<Parser> ps_;
  std::vector<const String*> names_;  // per alternative: its leading identifier, if known
  std::vector<const ParserNode*> afterName_;  // and what follows it, when that is the rest
  std::vector<int> limits_;  // the precedence of a `prec` around the two, or -1
  bool named_ = false;
  mutable std::atomic<signed char> branches_{-1};  // mayBranch(), once known
};

// p at a precedence of its own: n when the context allows it (prec), the context's plus one
// (step), or 0 (reset).
class PrecParser : public StepNode {
 public:
  enum class Mode { AtMost, Up, Zero };
  PrecParser(Mode mode, int n, Parser p) : mode_(mode), n_(n), p_(std::move(p)), target_(p_) {}
  // It only hands on to p: a call of its own costs a bounded frame.
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    int at = precedence(d);
    if (at < 0) return Got::None;
    return p_->runOne(at, in, one, many);
  }
  void enter(Steps& s, int d, View in) const override {
    int at = precedence(d);
    if (at < 0) return s.give(Got::None);
    s.call(target_.at(), at, in);
  }

  [[nodiscard]] const ParserNode& inner() const { return *p_; }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(p_.get()); }
  // n, for `prec(n, p)`; -1 for the others.
  [[nodiscard]] int atMost() const { return mode_ == Mode::AtMost ? n_ : -1; }
  [[nodiscard]] bool isStep() const { return mode_ == Mode::Up; }

 protected:
  unsigned computeFirst() const override { return p_->firstLexemes(); }
  bool computeSteps() const override { return p_->runsAsSteps(); }

 private:
  // The precedence p runs at in a context of d, or -1 when it does not run.
  int precedence(int d) const {
    switch (mode_) {
      case Mode::AtMost: return d > n_ ? -1 : n_;
      case Mode::Up: return d + 1;
      case Mode::Zero: return 0;
    }
    return -1;
  }
  Mode mode_;
  int n_;
  Parser p_;
  Child target_;  // p, looked through on the first step
};

class ParenParser : public StepNode {
 public:
  explicit ParenParser(Parser p) : p_(std::move(p)) {}
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    std::optional<View> open = takePunc(U'(', in);
    if (!open) return Got::None;
    std::size_t base = many.size();
    return closed(p_->runOne(0, *open, one, many), base, one, many);
  }
  void enter(Steps& s, int d, View in) const override {
    std::optional<View> open = takePunc(U'(', in);
    if (!open) return s.give(Got::None);
    s.push(*this, d).base = s.many.size();
    s.call(*p_, 0, *open);
  }
  void resume(Steps& s, Got got) const override {
    std::size_t base = s.top().base;
    s.pop();
    s.give(closed(got, base, s.one, s.many));
  }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(p_.get()); }

 protected:
  unsigned computeFirst() const override { return kLexOpen; }
  bool computeSteps() const override { return p_->runsAsSteps(); }

 private:
  // The parses of p that a ")" follows, after it.
  static Got closed(Got got, std::size_t base, Parse& one, Parses& many) {
    if (got == Got::One) {
      std::optional<View> close = takePunc(U')', one.second);
      if (!close) return Got::None;
      one.second = *close;
    } else if (got == Got::Many) {
      std::size_t w = base;
      for (std::size_t i = base; i < many.size(); ++i) {
        if (auto close = takePunc(U')', many[i].second)) {
          many[w].first = std::move(many[i].first);
          many[w++].second = *close;
        }
      }
      many.resize(w);
    }
    return got;
  }

  Parser p_;
};

class ThenParser : public OneParser {
 public:
  ThenParser(bool keepFirst, Parser p, Parser q)
      : keepFirst_(keepFirst), p_(std::move(p)), q_(std::move(q)) {}
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    std::size_t base = many.size();
    Got got = p_->runOne(d, in, one, many);
    if (got == Got::None) return got;
    if (got == Got::One) {
      View rest = one.second;
      if (!keepFirst_) return q_->runOne(d, rest, one, many);
      ParsedValue v = std::move(one.first);
      Got after = q_->runOne(d, rest, one, many);
      if (after == Got::One) {
        one.first = std::move(v);
      } else if (after == Got::Many) {
        for (std::size_t i = base; i < many.size(); ++i) many[i].first = v;
      }
      return after;
    }
    ScratchParses found;
    moveTail(many, base, *found);
    // q goes on from each of p's parses.
    BranchScope branch;
    branch.open(in, false);
    if (!keepFirst_) {
      for (auto& [v, rest] : *found) q_->run(d, rest, many);
      return Got::Many;
    }
    ScratchParses after;
    for (auto& [v, rest] : *found) {
      after->clear();
      q_->run(d, rest, *after);
      for (auto& [w, rest2] : *after) many.emplace_back(v, rest2);
    }
    return Got::Many;
  }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override {
    out.push_back(p_.get());
    out.push_back(q_.get());
  }

 protected:
  unsigned computeFirst() const override { return p_->firstLexemes(); }

 private:
  bool keepFirst_;
  Parser p_;
  Parser q_;
};

class ValueParser : public OneParser {
 public:
  explicit ValueParser(ParsedValue v) : v_(std::move(v)) {}
  Got runOne(int, View in, Parse& one, Parses&) const override {
    one.first = v_;
    one.second = in;
    return Got::One;
  }
  bool mayBranch() const override { return false; }

 private:
  ParsedValue v_;
};

// A lexeme with no value, which a parse either meets or not.
class MatchParser : public OneParser {
 public:
  // The text after the lexeme at the start of in, when it is there.
  [[nodiscard]] virtual std::optional<View> match(View in) const = 0;
  Got runOne(int, View in, Parse& one, Parses&) const override {
    std::optional<View> r = match(in);
    if (!r) return Got::None;
    one.first = ParsedValue();
    one.second = *r;
    return Got::One;
  }
  bool mayBranch() const override { return false; }
};

class PuncParser : public MatchParser {
 public:
  explicit PuncParser(Char c) : c_(c) {}
  std::optional<View> match(View in) const override { return takePunc(c_, in); }
  [[nodiscard]] Char punc() const { return c_; }

 protected:
  unsigned computeFirst() const override { return lexemeKindOf(c_); }

 private:
  Char c_;
};

class LexemeParser : public MatchParser {
 public:
  explicit LexemeParser(Lexeme l)
      : l_(std::move(l)),
        plainIdent_(l_.kind == Lexeme::Kind::Ident && !l_.text.empty() && isIdStart(l_.text[0]) &&
                    std::all_of(l_.text.begin(), l_.text.end(), isIdChar)) {}
  // The identifier, when this lexeme is one.
  [[nodiscard]] const String* ident() const { return plainIdent_ ? &l_.text : nullptr; }
  std::optional<View> match(View in) const override {
    return plainIdent_ ? takeIdent(l_.text, in) : expectLexeme(l_, in);
  }

 protected:
  unsigned computeFirst() const override { return lexemeKindOf(l_); }

 private:
  Lexeme l_;
  bool plainIdent_;
};

// q after a lexeme: `then` of a `MatchParser` and q, without the list of the lexeme's parses.
class PrefixedParser : public StepNode {
 public:
  PrefixedParser(Ref<MatchParser> prefix, Parser q)
      : prefix_(std::move(prefix)), q_(std::move(q)) {
    if (const auto* p = dynamic_cast<const PuncParser*>(prefix_.get())) punc_ = p->punc();
    if (const auto* l = dynamic_cast<const LexemeParser*>(prefix_.get())) ident_ = l->ident();
  }
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    std::optional<View> r = match(in);
    if (!r) return Got::None;
    return q_->runOne(d, *r, one, many);
  }
  void enter(Steps& s, int d, View in) const override {
    std::optional<View> r = match(in);
    if (!r) return s.give(Got::None);
    s.call(*q_, d, *r);
  }
  [[nodiscard]] const MatchParser& prefix() const { return *prefix_; }
  [[nodiscard]] const String* prefixIdent() const { return ident_; }
  [[nodiscard]] const ParserNode& then() const { return *q_; }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(q_.get()); }

 protected:
  unsigned computeFirst() const override { return prefix_->firstLexemes(); }
  bool computeSteps() const override { return q_->runsAsSteps(); }

 private:
  std::optional<View> match(View in) const {
    return punc_ ? takePunc(punc_, in) : ident_ ? takeIdent(*ident_, in) : prefix_->match(in);
  }
  Ref<MatchParser> prefix_;
  Parser q_;
  Char punc_ = 0;                 // the prefix's punctuation character, when it is one
  const String* ident_ = nullptr;  // the prefix's identifier, when it is one
};

const ParserNode* afterIdent(const ParserNode& p, int& limit) {
  const ParserNode* form = &p;
  if (const auto* prec = dynamic_cast<const PrecParser*>(&p)) {
    if (prec->atMost() < 0) return nullptr;
    form = &prec->inner();
  }
  if (const auto* pre = dynamic_cast<const PrefixedParser*>(form)) {
    if (pre->prefixIdent()) {
      limit = form == &p ? -1 : dynamic_cast<const PrecParser&>(p).atMost();
      return &pre->then();
    }
  }
  return nullptr;
}

const String* leadingIdent(const ParserNode& p) {
  if (const auto* prec = dynamic_cast<const PrecParser*>(&p)) return leadingIdent(prec->inner());
  if (const auto* pre = dynamic_cast<const PrefixedParser*>(&p)) {
    if (const auto* l = dynamic_cast<const LexemeParser*>(&pre->prefix())) return l->ident();
  }
  return nullptr;
}

// The fields run one after another, depth first: each parse of a field goes on with the next
// field from where it ends. While every field has one parse the values stay in one array; the
// first field with several goes on depth first, one level per further field. A sequence's
// values go to make moved when no later sequence shares them (the last parse of every field),
// else copied.
// Hands the values [0, n) of `from` on to `to`: moved when `take` (their last user), else copied.
void handOn(ParsedValue* to, ParsedValue* from, std::size_t n, bool take) {
  for (std::size_t k = 0; k < n; ++k) {
    if (take) {
      to[k] = std::move(from[k]);
    } else {
      to[k] = from[k];
    }
  }
}

class FieldsParser : public StepNode {
 public:
  static constexpr std::size_t kFew = 4;
  FieldsParser(std::vector<Parser> fields, Ref<ValueMaker> make, Char close)
      : fields_(std::move(fields)), make_(std::move(make)), close_(close) {
    for (const Parser& f : fields_) {
      const auto* prec = dynamic_cast<const PrecParser*>(f.get());
      bool up = prec && prec->isStep();
      targets_.emplace_back(up ? Parser::share(&prec->inner()) : f);
      ups_.push_back(up ? 1 : 0);
    }
  }
  // Room for the values of n fields, inline when they are few.
  class Values {
   public:
    explicit Values(std::size_t n) {
      if (n > kFew) {
        more_.resize(n);
        data_ = more_.data();
      }
    }
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ParsedValue* data() noexcept { return data_; }

   private:
    ParsedValue few_[kFew];
    std::vector<ParsedValue> more_;
    ParsedValue* data_ = few_;
  };
  // The fields one after another, each parse of a field going on with the next, depth first.
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    Values values(fields_.size());
    return runFrom(0, d, in, values.data(), one, many);
  }
  // The same from field i on, from pos, values[0, i) read (values has room for every field).
  Got runFrom(std::size_t i, int d, View pos, ParsedValue* values, Parse& one,
              Parses& many) const {
    std::size_t n = fields_.size();
    for (; i < n; ++i) {
      std::size_t base = many.size();
      Got got = runField(i, d, pos, one, many);
      if (got == Got::None) return got;
      if (got == Got::Many) {
        ScratchParses found;
        moveTail(many, base, *found);
        return continueFrom(i, d, *found, values, many);
      }
      values[i] = std::move(one.first);
      pos = one.second;
    }
    return finish(values, pos, one);
  }
  // As steps, the fields' values wait on the value stack, each field run as the frame's call.
  void enter(Steps& s, int d, View in) const override {
    std::size_t n = fields_.size();
    if (n == 0) return s.give(finish(nullptr, in, s.one));
    Frame& f = s.push(*this, d);
    f.base = s.many.size();
    s.values.resize(f.at + n);
    callField(s, 0, d, in);
  }
  // The same from field i on, from pos, the values of fields [0, i) on the value stack from
  // `from` on: copied, or moved when take.
  void enterFrom(Steps& s, std::size_t i, int d, View pos, std::size_t from, bool take) const {
    std::size_t n = fields_.size();
    if (i == n) {
      if (take) return s.give(finish(s.values.data() + from, pos, s.one));
      Values copies(n);
      std::copy_n(s.values.begin() + static_cast<std::ptrdiff_t>(from), n, copies.data());
      return s.give(finish(copies.data(), pos, s.one));
    }
    Frame& f = s.push(*this, d);
    f.base = s.many.size();
    f.i = i;
    std::size_t at = f.at;
    s.values.resize(at + n);
    handOn(s.values.data() + at, s.values.data() + from, i, take);
    callField(s, i, d, pos);
  }
  void resume(Steps& s, Got got) const override {
    Frame& f = s.top();
    std::size_t n = fields_.size();
    if (got == Got::One) {
      s.values[f.at + f.i] = std::move(s.one.first);
      if (++f.i < n) {
        f.base = s.many.size();
        return callField(s, f.i, f.d, s.one.second);
      }
    }
    // Done with the frame. Its values leave the stack before readers run as calls (they use
    // the stacks too).
    std::size_t i = f.i, base = f.base, at = f.at;
    int d = f.d;
    s.pop();
    if (got == Got::None) {
      s.values.resize(at);
      return s.give(got);
    }
    if (got == Got::Many) {
      std::vector<ParsedValue> values = s.takeValues(at);
      ScratchParses found;
      moveTail(s.many, base, *found);
      return s.give(continueFrom(i, d, *found, values.data(), s.many));
    }
    // The maker takes every value out before it builds (and so before any code of the
    // reader's type runs), so they may stay where they are.
    Got made = finish(s.values.data() + at, s.one.second, s.one);
    s.values.resize(at);
    s.give(made);
  }
  // The sequences that go on from each of the parses found for field i (values[0..i) read).
  Got continueFrom(std::size_t i, int d, Parses& found, ParsedValue* values, Parses& many) const {
    // The fields after i go on from each parse (a branch, when there are several; every later
    // field's several parses stand in it). A function run over a field's parses may have kept
    // none of them.
    BranchScope branch;
    if (i + 1 < fields_.size() && found.size() > 1) branch.open(found.front().second, false);
    for (std::size_t j = 0; j < found.size(); ++j) {
      values[i] = std::move(found[j].first);
      descend(i + 1, d, found[j].second, values, j + 1 == found.size(), many);
    }
    return Got::Many;
  }
  [[nodiscard]] std::size_t size() const { return fields_.size(); }
  [[nodiscard]] const ValueMaker& maker() const { return *make_; }
  // True when a punctuation character closes the form (a record's "}").
  [[nodiscard]] bool closes() const { return close_ != 0; }
  // The number of first fields this form and o read alike (the same reader, at the same
  // precedence).
  [[nodiscard]] std::size_t sharedWith(const FieldsParser& o) const {
    std::size_t i = 0;
    while (i < fields_.size() && i < o.fields_.size() && ups_[i] == o.ups_[i] &&
           targets_[i].given() == o.targets_[i].given())
      ++i;
    return i;
  }
  // Field i, from pos, as a call.
  Got runField(std::size_t i, int d, View pos, Parse& one, Parses& many) const {
    return targets_[i].at().runOne(d + ups_[i], pos, one, many);
  }
  // Field i as a step: a field in argument position (`step` of a reader) is its reader one
  // precedence up, looked through the reader's deferral on the first run.
  void callField(Steps& s, std::size_t i, int d, View pos) const {
    s.call(targets_[i].at(), d + ups_[i], pos);
  }
  [[nodiscard]] const ParserNode& field(std::size_t i) const { return *fields_[i]; }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override {
    for (const Parser& f : fields_) out.push_back(f.get());
  }

 protected:
  unsigned computeFirst() const override {
    if (!fields_.empty()) return fields_[0]->firstLexemes();
    return close_ != 0 ? lexemeKindOf(close_) : kLexAny;
  }
  bool computeSteps() const override {
    return std::any_of(fields_.begin(), fields_.end(),
                       [](const Parser& f) { return f->runsAsSteps(); });
  }

 private:
  // The value of a complete sequence that ends at pos, then the closing punctuation.
  Got finish(ParsedValue* values, View pos, Parse& one) const {
    View rest = pos;
    if (close_ != 0) {
      std::optional<View> r = takePunc(close_, pos);
      if (!r) return Got::None;
      rest = *r;
    }
    one.first = make_->make(values, fields_.size());
    one.second = rest;
    return Got::One;
  }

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
      std::optional<View> r = takePunc(close_, pos);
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
  std::vector<Child> targets_;           // per field: what runs as its step
  std::vector<unsigned char> ups_;       // and 1 when it runs one precedence up
  Ref<ValueMaker> make_;
  Char close_;
};

// Constructor forms of one name that share their first `shared` fields, which a choice would
// run one after another ("C x" beside "C x y"): the shared fields are read once, and each form
// goes on from them, in order, with its own fields and maker. Its parses are the choice's: every
// form's in turn, each in the order of the shared fields' parses. So the form's fields are not
// read again by each alternative, and the choice needs no branch for them; a branch opens where
// the forms' own fields may read the same text (two of them start with lexemes of a kind), and
// where a shared field gives several parses, from which each form reads its fields again.
class SharedFieldsParser : public StepNode {
 public:
  SharedFieldsParser(std::size_t shared, std::vector<Ref<FieldsParser>> forms)
      : shared_(shared), forms_(std::move(forms)) {}
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    FieldsParser::Values values(shared_);
    View pos = in;
    for (std::size_t i = 0; i < shared_; ++i) {
      std::size_t base = many.size();
      Got got = forms_[0]->runField(i, d, pos, one, many);
      if (got == Got::None) return got;
      if (got == Got::Many) {
        ScratchParses found;
        moveTail(many, base, *found);
        fromSeveral(i, d, *found, values.data(), many);
        return settle(many, base, one);
      }
      values.data()[i] = std::move(one.first);
      pos = one.second;
    }
    BranchScope branch;
    if (restsOverlap()) branch.open(pos, true);
    Got got = Got::None;
    ParsedValue saved;
    View savedRest;
    for (std::size_t j = 0; j < forms_.size(); ++j) {
      const FieldsParser& form = *forms_[j];
      FieldsParser::Values own(form.size());
      bool last = j + 1 == forms_.size();
      handOn(own.data(), values.data(), shared_, last);
      std::size_t at = many.size();
      Got more = form.runFrom(shared_, d, pos, own.data(), one, many);
      got = combineParses(got, more, saved, savedRest, at, one, many);
    }
    if (got == Got::One) one = Parse(std::move(saved), savedRest);
    return got;
  }
  // As steps: a frame whose values are the one parse so far, then the shared fields'; each
  // shared field is the frame's call, then each form's own fields.
  void enter(Steps& s, int d, View in) const override {
    Frame& f = s.push(*this, d);
    f.base = s.many.size();
    s.values.resize(f.at + 1 + shared_);
    forms_[0]->callField(s, 0, d, in);
  }
  void resume(Steps& s, Got got) const override {
    Frame& f = s.top();
    if (f.i < shared_) {
      // A shared field's parses.
      if (got == Got::One) {
        s.values[f.at + 1 + f.i] = std::move(s.one.first);
        View pos = s.one.second;
        if (++f.i < shared_) {
          f.base = s.many.size();
          return forms_[0]->callField(s, f.i, f.d, pos);
        }
        f.pos = pos;
        f.got = static_cast<unsigned char>(Got::None);
        if (restsOverlap()) openFrameBranch(f, pos, true);
        return startForm(s, 0);
      }
      std::size_t i = f.i, base = f.base, at = f.at;
      int d = f.d;
      s.pop();
      if (got == Got::None) {
        s.values.resize(at);
        return s.give(got);
      }
      std::vector<ParsedValue> values = s.takeValues(at);
      ScratchParses found;
      moveTail(s.many, base, *found);
      fromSeveral(i, d, *found, values.data() + 1, s.many);
      return s.give(settle(s.many, base, s.one));
    }
    // Form f.k's parses.
    Got sofar = combineParses(static_cast<Got>(f.got), got, s.values[f.at], f.rest, f.base,
                              s.one, s.many);
    if (f.k + 1 < forms_.size()) {
      f.got = static_cast<unsigned char>(sofar);
      f.base = s.many.size();
      return startForm(s, f.k + 1);
    }
    if (sofar == Got::One) s.one = Parse(std::move(s.values[f.at]), f.rest);
    std::size_t at = f.at;
    closeFrameBranch(f);
    s.pop();
    s.values.resize(at);
    s.give(sofar);
  }
  // It may read the text after the shared fields once for each form.
  bool mayBranch() const override { return restsOverlap(); }
  void children(std::vector<const ParserNode*>& out) const override {
    for (const Ref<FieldsParser>& f : forms_) out.push_back(f.get());
  }

 protected:
  unsigned computeFirst() const override { return forms_[0]->firstLexemes(); }
  bool computeSteps() const override {
    return std::any_of(forms_.begin(), forms_.end(),
                       [](const Ref<FieldsParser>& f) { return f->runsAsSteps(); });
  }

 private:
  // Form j goes on from the shared fields (the frame's values), as steps.
  void startForm(Steps& s, std::size_t j) const {
    Frame& f = s.top();
    f.k = j;
    forms_[j]->enterFrom(s, shared_, f.d, f.pos, f.at + 1, j + 1 == forms_.size());
  }
  // Every form's parses from the several parses found of shared field i (values[0, i) read),
  // appended to many; a branch holds them, as each form reads its later fields again.
  void fromSeveral(std::size_t i, int d, Parses& found, ParsedValue* values, Parses& many) const {
    BranchScope branch;
    if (!found.empty()) branch.open(found.front().second, false);
    for (std::size_t j = 0; j < forms_.size(); ++j) {
      const FieldsParser& form = *forms_[j];
      bool last = j + 1 == forms_.size();
      FieldsParser::Values own(form.size());
      handOn(own.data(), values, i, last);
      ScratchParses copies;
      if (!last) *copies = found;
      Got got = form.continueFrom(i, d, last ? found : *copies, own.data(), many);
      static_cast<void>(got);
    }
  }
  // Two forms whose own fields may both read the text after the shared ones.
  bool restsOverlap() const {
    // Every thread works out the same byte from what never changes; nothing is handed over
    // with it, so it needs no order.
    signed char b = overlap_.load(std::memory_order_relaxed);
    if (b < 0) [[unlikely]] {
      b = 0;
      for (std::size_t i = 0; i < forms_.size() && !b; ++i) {
        if (forms_[i]->size() == shared_) continue;
        for (std::size_t j = i + 1; j < forms_.size() && !b; ++j) {
          if (forms_[j]->size() == shared_) continue;
          if (forms_[i]->field(shared_).firstLexemes() & forms_[j]->field(shared_).firstLexemes())
            b = 1;
        }
      }
      overlap_.store(b, std::memory_order_relaxed);
    }
    return b != 0;
  }

  std::size_t shared_;
  std::vector<Ref<FieldsParser>> forms_;
  mutable std::atomic<signed char> overlap_{-1};  // restsOverlap(), once known
};

std::vector<Parser> sharePrefixes(std::vector<Parser> alternatives) {
  // A constructor form with fields: its name, its `prec`, its identifier and its fields.
  struct Form {
    const String* name = nullptr;
    int limit = -1;
    const PrefixedParser* named = nullptr;
    const FieldsParser* fields = nullptr;
  };
  auto formOf = [](const Parser& p) {
    Form f;
    const ParserNode* node = p.get();
    if (const auto* prec = dynamic_cast<const PrecParser*>(node)) {
      if (prec->atMost() < 0) return Form{};
      f.limit = prec->atMost();
      node = &prec->inner();
    }
    f.named = dynamic_cast<const PrefixedParser*>(node);
    if (!f.named || !f.named->prefixIdent()) return Form{};
    f.fields = dynamic_cast<const FieldsParser*>(&f.named->then());
    if (!f.fields || f.fields->closes() || f.fields->size() == 0) return Form{};
    f.name = f.named->prefixIdent();
    return f;
  };
  std::vector<Parser> out;
  std::vector<bool> taken(alternatives.size(), false);
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    if (taken[i]) continue;
    Form first = formOf(alternatives[i]);
    std::vector<std::size_t> members{i};
    std::size_t shared = first.fields ? first.fields->size() : 0;
    for (std::size_t j = i + 1; first.name && j < alternatives.size(); ++j) {
      if (taken[j]) continue;
      const String* name = leadingIdent(*alternatives[j]);
      // An alternative that may read any identifier runs between: the order stays.
      if (!name) break;
      // One of another name never runs where these do.
      if (*name != *first.name) continue;
      Form f = formOf(alternatives[j]);
      std::size_t n = f.fields ? first.fields->sharedWith(*f.fields) : 0;
      if (n == 0 || f.limit != first.limit) break;
      shared = std::min(shared, n);
      members.push_back(j);
    }
    if (members.size() == 1) {
      out.push_back(std::move(alternatives[i]));
      continue;
    }
    std::vector<Ref<FieldsParser>> forms;
    for (std::size_t j : members) {
      taken[j] = true;
      forms.push_back(Ref<FieldsParser>::share(formOf(alternatives[j]).fields));
    }
    Parser group = makeCounted<PrefixedParser>(Ref<MatchParser>::share(&first.named->prefix()),
                                               makeCounted<SharedFieldsParser>(shared, std::move(forms)));
    if (first.limit >= 0) group = precParser(first.limit, std::move(group));
    out.push_back(std::move(group));
  }
  return out;
}

class RecordFieldParser : public StepNode {
 public:
  RecordFieldParser(bool afterComma, Lexeme label, Parser value)
      : afterComma_(afterComma), label_(std::move(label)), value_(std::move(value)) {}
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    std::optional<View> r = match(in);
    if (!r) return Got::None;
    return value_->runOne(0, *r, one, many);
  }
  void enter(Steps& s, int, View in) const override {
    std::optional<View> r = match(in);
    if (!r) return s.give(Got::None);
    s.call(*value_, 0, *r);
  }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(value_.get()); }

 protected:
  unsigned computeFirst() const override { return afterComma_ ? kLexPunc : kLexIdent; }
  bool computeSteps() const override { return value_->runsAsSteps(); }

 private:
  // The text after the label's "=".
  std::optional<View> match(View in) const {
    std::optional<View> r = in;
    if (afterComma_) r = takePunc(U',', *r);
    if (r) r = expectLexeme(label_, *r);
    if (r) r = expectLexeme(Lexeme::punc(U"="), *r);
    return r;
  }
  bool afterComma_;
  Lexeme label_;
  Parser value_;
};

// Every partial list is a state (elements so far, position after them); each round reads one
// more element from every state. Lists of any length run in this loop. While there is one
// partial list and each element has one parse, the list is a frame whose elements wait on the
// value stack, each read as the frame's call.
class ListBodyParser : public StepNode {
 public:
  ListBodyParser(Parser elem, Ref<ValueMaker> make)
      : elem_(std::move(elem)), make_(std::move(make)) {}
  Got runOne(int d, View in, Parse& one, Parses& out) const override {
    if (runsAsSteps()) return runSteps(d, in, one, out);
    std::optional<View> open = takePunc(U'[', in);
    if (!open) return Got::None;
    std::size_t base = out.size();
    if (auto close = takePunc(U']', *open)) out.emplace_back(make_->make(nullptr, 0), *close);
    std::vector<State> states;
    states.emplace_back(std::vector<ParsedValue>{}, *open);
    BranchScope branch;
    rounds(std::move(states), out, branch);
    return settle(out, base, one);
  }
  void enter(Steps& s, int d, View in) const override {
    std::optional<View> open = takePunc(U'[', in);
    if (!open) return s.give(Got::None);
    std::size_t base = s.many.size();
    if (auto close = takePunc(U']', *open)) s.many.emplace_back(make_->make(nullptr, 0), *close);
    Frame& f = s.push(*this, d);
    f.base = base;
    f.i = s.many.size();
    s.call(elem_.at(), 0, *open);
  }
  void resume(Steps& s, Got got) const override {
    Frame& f = s.top();
    std::size_t base = f.base, at = f.at, from = f.i;
    if (got == Got::One) {
      if (std::optional<View> comma = takePunc(U',', s.one.second)) {
        s.values.push_back(std::move(s.one.first));
        return s.call(elem_.at(), 0, *comma);
      }
      if (std::optional<View> close = takePunc(U']', s.one.second)) {
        // The list is complete (as the maker builds, it takes the values out first).
        s.pop();
        s.values.push_back(std::move(s.one.first));
        std::size_t count = s.values.size() - at;
        s.many.emplace_back(make_->make(s.values.data() + at, count), *close);
        s.values.resize(at);
        return s.give(settle(s.many, base, s.one));
      }
    }
    s.pop();
    std::vector<ParsedValue> acc = s.takeValues(at);
    Parses found;
    if (got == Got::One) found.push_back(std::move(s.one));
    if (got == Got::Many) moveTail(s.many, from, found);
    std::vector<State> next;
    BranchScope branch;
    extend(acc, found, next, s.many, branch);
    rounds(std::move(next), s.many, branch);
    s.give(settle(s.many, base, s.one));
  }
  bool mayBranch() const override { return false; }
  void children(std::vector<const ParserNode*>& out) const override {
    out.push_back(elem_.given());
  }

 protected:
  unsigned computeFirst() const override { return kLexPunc; }
  bool computeSteps() const override { return elem_->runsAsSteps(); }

 private:
  using State = std::pair<std::vector<ParsedValue>, View>;

  // The lists that go on from the partial list acc with each of the elements found: those a
  // "]" follows are complete (to out), those a "," follows partial (to next). Where more than
  // one is left and the list reads on, the rest of the list is a branch.
  void extend(std::vector<ParsedValue>& acc, Parses& found, std::vector<State>& next, Parses& out,
              BranchScope& branch) const {
    std::size_t left = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
      View after = found[i].second;
      std::optional<View> close = takePunc(U']', after);
      std::optional<View> comma = close ? std::nullopt : takePunc(U',', after);
      if (!close && !comma) continue;
      ++left;
      std::vector<ParsedValue> grown = i + 1 == found.size() ? std::move(acc) : acc;
      grown.push_back(std::move(found[i].first));
      if (close) {
        out.emplace_back(make_->make(grown.data(), grown.size()), *close);
      } else {
        next.emplace_back(std::move(grown), *comma);
      }
    }
    if (left > 1 && !next.empty()) branch.open(next.back().second, false);
  }

  // The rounds from the partial lists states on, until none is left (its element loop all
  // inline).
  [[gnu::flatten]] void rounds(std::vector<State> states, Parses& out, BranchScope& branch) const {
    std::vector<State> next;
    Parses found;
    while (!states.empty()) {
      next.clear();
      bool grewInPlace = false;
      for (auto& [acc, pos] : states) {
        found.clear();
        Parse elem;
        Got got = elem_.at().runOne(0, pos, elem, found);
        if (got == Got::None) continue;
        if (got == Got::One) {
          if (states.size() == 1) {
            // One partial list with one next element, followed by a comma: it grows in place.
            if (std::optional<View> comma = takePunc(U',', elem.second)) {
              acc.push_back(std::move(elem.first));
              pos = *comma;
              grewInPlace = true;
              break;
            }
          }
          found.push_back(std::move(elem));
        }
        extend(acc, found, next, out, branch);
      }
      if (!grewInPlace) std::swap(states, next);
    }
  }

  Child elem_;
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

class NumberParser : public OneParser {
 public:
  explicit NumberParser(Ref<LexemeReader> reader) : reader_(std::move(reader)) {}
  bool mayBranch() const override { return false; }
  Got runOne(int d, View in, Parse& one, Parses&) const override {
    View t = skipWhite(in);
    if (!t.empty() && t[0] == U'-' && (t.size() == 1 || !isSymbolChar(t[1]))) {
      // The symbol "-" alone: a negative number follows.
      if (d > 6) return Got::None;
      return readAt(dropFront(t, 1), true, one);
    }
    return readAt(t, false, one);
  }

 protected:
  // The symbol "-", or what the reader reads.
  unsigned computeFirst() const override {
    return reader_->lexemes == kLexAny ? kLexAny : kLexSymbol | reader_->lexemes;
  }

 private:
  Got readAt(View s, bool negative, Parse& one) const {
    ParsedValue v;
    if (reader_->readsWholeNumbers) {
      View t = skipWhite(s);
      // Such a reader reads number lexemes only, and a number starts with a digit.
      if (t.empty() || !isDigit(t[0])) return Got::None;
      std::optional<Word64> m;
      if (std::size_t n = plainDecimal(t, m)) {
        if (reader_->wholeBytes != 0) {
          // In the type's range: the number's two's complement bits, as readWhole would make.
          if (!m || *m > (negative ? reader_->wholeMinMagnitude : reader_->wholeMax))
            return Got::None;
          one.first.setLowBytes(negative ? Word64{0} - *m : *m);
          one.second = dropFront(t, n);
          return Got::One;
        }
        if (!reader_->readWhole(m, negative, v)) return Got::None;
        one.first = std::move(v);
        one.second = dropFront(t, n);
        return Got::One;
      }
    }
    auto lexed = lexOne(s);
    if (!lexed || !reader_->read(lexed->first, negative, v)) return Got::None;
    one.first = std::move(v);
    one.second = lexed->second;
    return Got::One;
  }

  Ref<LexemeReader> reader_;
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

// The parses of a reader that takes a whole run at once (a `parens` whose p never starts with
// "(", or a tuple whose first field is one), after the run: made on the reader's first call in
// the run, shared by the calls after each of its parentheses.
struct RunMemo {
  struct Entry {
    std::size_t lead;  // a tuple form's: the ")" that closed its first field's parentheses
    ParsedValue value;
    View rest;
    CloseSpan closes;
  };
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
  };
  explicit RunMemo(Parser n) : node(std::move(n)) {}
  Parser node;  // keeps the parser, whose address names the memo, alive
  bool done = false;
  bool busy = false;  // being made: a call inside its making works without it
  std::vector<Entry> entries;
};

// A run with the tables of the `parens` that have run in it. A run sees the few `parens` of the
// readers nested at it.
struct RunRecord : PuncRun {
  std::vector<std::unique_ptr<ParenTable>> tables;
  std::vector<std::unique_ptr<RunMemo>> memos;

  ParenTable& tableOf(const ParserNode& node) {
    for (auto& t : tables) {
      if (t->node.get() == &node) return *t;
    }
    return *tables.emplace_back(std::make_unique<ParenTable>(Parser::share(&node)));
  }
  RunMemo& memoOf(const ParserNode& node) {
    for (auto& t : memos) {
      if (t->node.get() == &node) return *t;
    }
    return *memos.emplace_back(std::make_unique<RunMemo>(Parser::share(&node)));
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
      std::optional<View> next = takePunc(c, view(cur));
      if (!next) {
        runs_.push_back(std::make_unique<RunRecord>());
        run = runs_.back().get();
        known.emplace(cur, run);
        break;
      }
      cur = next->data();
      if ((run = containing(known, cur))) {
        // The walk met the first position of a run seen before: it extends that run.
        FOUNDRY_ASSERT(cur == run->pos.back());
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
  std::optional<View> first = takePunc(U')', rest);
  if (!first) return {};
  if (rest.data() + rest.size() != s.end) {  // a view the memo does not cover
    std::size_t n = 0;
    for (std::optional<View> r = first; r; r = takePunc(U')', *r)) ++n;
    return {nullptr, n};
  }
  auto [run, index] = s.chain(U')', first->data());
  return {run, index + 1};
}

// Runs of fewer parentheses than this (after the first) take no memo: they are tried depth by
// depth, which bounds that work per run by kShortRun to the power of the readers' nesting.
constexpr std::size_t kShortRun = 4;

// "(" p ")" for every number k >= 1 of parentheses from x1 (just after the first "(") on, the
// depths tried one by one; the innermost (after the whole run) only when innermost is true.
void parensByDepth(const ParserNode& p, View x1, Parses& out, bool innermost = true) {
  ScratchParses found;
  View pos = x1;
  for (std::size_t k = 1;; ++k) {
    std::optional<View> open = takePunc(U'(', pos);
    if (!open && !innermost) break;
    found->clear();
    p.run(0, pos, *found);
    for (auto& [v, rest] : *found) {
      std::optional<View> r = rest;
      for (std::size_t i = 0; i < k && r; ++i) r = takePunc(U')', *r);
      if (r) out.emplace_back(std::move(v), *r);
    }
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
// index q), each with its q - t + 1 closing parentheses; the shallowest depth comes first, the
// innermost (t = 0, after the whole run) last, and only when innermost is true.
void answerFromTable(const ParenTable& tab, ParenSession& s, std::size_t q, Parses& out,
                     bool innermost = true) {
  std::vector<std::size_t> hits;
  tab.reach.collect(tab.groupStart[q + 1], q + 1, hits);
  for (std::size_t j = hits.size(); j > 0;) {
    std::size_t i = j - 1;
    std::size_t t = tab.entries[hits[i]].depth;
    while (i > 0 && tab.entries[hits[i - 1]].depth == t) --i;
    if (t == 0 && !innermost) break;
    for (std::size_t h = i; h < j; ++h) {
      const auto& e = tab.entries[hits[h]];
      std::size_t k = q - t + 1;
      if (e.closes.run) {
        out.emplace_back(e.value, s.view(e.closes.after(k)));
      } else {
        std::optional<View> r = e.rest;
        for (std::size_t c = 0; c < k && r; ++c) r = takePunc(U')', *r);
        out.emplace_back(e.value, *r);
      }
    }
    j = i;
  }
}

// p bare, then p after one "(" with one ")" after it, after two with two, and so on, in a loop
// (depth costs no stack) whose work a parse shares between the calls (see ParenTable). A p that
// never starts with "(" fails after all but the last "(" of a run: it runs once, after the run.
// So does a choice, as steps, whose alternatives that never start with "(" reach the loop: its
// other alternatives run after each "(" of the run but the last, as the general way runs them,
// and then the whole choice runs once, after the run (the parses of the general way, in order).
class ParensParser : public StepNode {
 public:
  explicit ParensParser(Parser p) : p_(std::move(p)) {}
  ~ParensParser() override {
    const ParserNode* open = open_.load(std::memory_order_relaxed);
    if (open && open != this) open->release();
  }
  ParensParser(const ParensParser&) = delete;
  ParensParser& operator=(const ParensParser&) = delete;
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    if (ParensParser::absorbsParens()) return runAbsorbing(d, in, one, many);
    std::size_t base = many.size();
    runGeneral(*p_, d, in, many, true);
    return settle(many, base, one);
  }
  void enter(Steps& s, int d, View in) const override;
  void resume(Steps& s, Got got) const override;
  bool absorbsParens() const override { return (p_->firstLexemes() & kLexOpen) == 0; }
  // The general way (and the split) runs p after each "(" of a run.
  bool mayBranch() const override { return !ParensParser::absorbsParens(); }
  void children(std::vector<const ParserNode*>& out) const override { out.push_back(p_.get()); }

 protected:
  unsigned computeFirst() const override { return kLexOpen | p_->firstLexemes(); }
  bool computeSteps() const override { return p_->runsAsSteps(); }

 private:
  [[gnu::always_inline]] Got runAbsorbing(int d, View in, Parse& one, Parses& many) const;
  // enter for a split choice: the alternatives in open first, then the whole choice.
  [[gnu::noinline]] void enterSplit(Steps& s, int d, View in, const ParserNode& open) const;
  // p's parses after every depth of parentheses but, when innermost is false, the deepest.
  void runGeneral(const ParserNode& p, int d, View in, Parses& out, bool innermost) const;
  // The choice of p's alternatives that may start with "(", when p is a choice that the split
  // serves (some alternative never starts with "(" and runs as steps), else null.
  const ParserNode* openAlternatives() const {
    const ParserNode* open = open_.load(std::memory_order_acquire);
    if (!open) [[unlikely]]
      open = findOpenAlternatives();
    return open == this ? nullptr : open;
  }
  const ParserNode* findOpenAlternatives() const;
  Parser p_;
  // openAlternatives(), once known: this when there is none; a choice that this node owns.
  mutable std::atomic<const ParserNode*> open_{nullptr};
};

const ParserNode* ParensParser::findOpenAlternatives() const {
  const ParserNode* found = this;
  Parser made;
  if (const auto* c = dynamic_cast<const ChoiceParser*>(p_.get())) {
    std::vector<Parser> open;
    bool loops = false;
    for (const Parser& a : c->alternatives()) {
      if (a->firstLexemes() & kLexOpen) {
        open.push_back(a);
      } else {
        loops = loops || a->runsAsSteps();
      }
    }
    if (loops && !open.empty()) {
      made = choiceParser(std::move(open));
      found = made.get();
    }
  }
  const ParserNode* known = nullptr;
  if (!open_.compare_exchange_strong(known, found, std::memory_order_acq_rel)) return known;
  if (made) (void)made.leak();
  return found;
}

// The number of c at the start of s (white space may stand before each), at most limit; s is
// left after the last of them.
std::size_t skipLongRun(Char c, View& s, std::size_t limit);
[[gnu::always_inline]] inline std::size_t skipRun(
    Char c, View& s, std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  // Most often the next character is printable and no c.
  if (limit == 0 || (!s.empty() && s[0] != c && s[0] > U' ' && s[0] < 0x80)) return 0;
  return skipLongRun(c, s, limit);
}
// A long run of parentheses spends nearly all its time in this loop: aligned, so that its speed
// does not move with the code laid out before it (by a fifth, from one build to the next).
[[gnu::aligned(64)]] std::size_t skipLongRun(Char c, View& s, std::size_t limit) {
  const Char* p = s.data();
  const Char* const end = p + s.size();
  const Char* after = p;
  std::size_t n = 0;
  while (n < limit) {
    const Char* q = after;
    while (q < end && !(*q > U' ' && *q < 0x80) && isSpace(*q)) ++q;
    if (q == end || *q != c) break;
    after = q + 1;
    ++n;
  }
  s = View(after, static_cast<std::size_t>(end - after));
  return n;
}

// The text after k ")" at the start of rest, when there are that many.
std::optional<View> skipCloses(View rest, std::size_t k) {
  if (skipRun(U')', rest, k) < k) return std::nullopt;
  return rest;
}

// The text after the first k of the closing parentheses c that follow rest (k <= c.count).
View afterCloses(const ParenSession& s, const CloseSpan& c, View rest, std::size_t k) {
  if (k == 0) return rest;
  if (c.run) return s.view(c.after(k));
  skipRun(U')', rest, k);
  return rest;
}

// The memo of this thread's parse that covers in, if there is one.
ParenSession* sessionOf(View in) {
  ParenSession* s = currentParenSession;
  return s && s->end == in.data() + in.size() ? s : nullptr;
}

// Keeps the parses of many from base on that are followed by k ")", each after them.
void keepClosed(Parses& many, std::size_t base, std::size_t k) {
  std::size_t w = base;
  for (std::size_t i = base; i < many.size(); ++i) {
    if (auto r = skipCloses(many[i].second, k)) {
      if (w != i) many[w].first = std::move(many[i].first);
      many[w++].second = *r;
    }
  }
  many.resize(w);
}

// A parse whose run of parentheses closes with k ")" after it.
Got closeWith(Got got, std::size_t k, std::size_t base, Parse& one, Parses& many) {
  if (k == 0 || got == Got::None) return got;
  if (got == Got::One) {
    std::optional<View> r = skipCloses(one.second, k);
    if (!r) return Got::None;
    one.second = *r;
    return got;
  }
  keepClosed(many, base, k);
  return got;
}

[[gnu::always_inline]] inline Got ParensParser::runAbsorbing(int d, View in, Parse& one,
                                                           Parses& many) const {
  std::optional<View> x1 = takePunc(U'(', in);
  if (!x1) return p_->runOne(d, in, one, many);
  ParenSession* s = sessionOf(in);
  RunRecord* run = nullptr;
  std::size_t m = 1;
  View inner = *x1;
  if (s) {
    // Readers around this one try it after each parenthesis of the run: p runs once per run.
    auto [r, q] = s->chain(U'(', x1->data());
    run = r;
    m = q + 1;
    inner = s->view(run->pos[0]);
  } else {
    m += skipRun(U'(', inner);
  }
  RunMemo* memo = run ? &run->memoOf(*this) : nullptr;
  if (!memo || memo->busy) {
    std::size_t base = many.size();
    return closeWith(p_->runOne(0, inner, one, many), m, base, one, many);
  }
  if (!memo->done) {
    RunMemo::Busy busy(memo->busy);
    Parses found;
    p_->run(0, inner, found);
    // Made apart and kept once complete, so that a failure on the way leaves the memo as it was.
    std::vector<RunMemo::Entry> entries;
    for (auto& [v, rest] : found) entries.push_back({0, std::move(v), rest, closesAfter(*s, rest)});
    memo->entries = std::move(entries);
    memo->done = true;
  }
  std::size_t base = many.size();
  for (const RunMemo::Entry& e : memo->entries) {
    if (e.closes.count >= m) many.emplace_back(e.value, afterCloses(*s, e.closes, e.rest, m));
  }
  return settle(many, base, one);
}

void ParensParser::enter(Steps& s, int d, View in) const {
  if (!ParensParser::absorbsParens()) {
    if (const ParserNode* open = openAlternatives()) return enterSplit(s, d, in, *open);
    std::size_t base = s.many.size();
    runGeneral(*p_, d, in, s.many, true);
    return s.give(settle(s.many, base, s.one));
  }
  std::optional<View> x1 = takePunc(U'(', in);
  if (!x1) return s.call(*p_, d, in);
  if (sessionOf(in)) return s.give(runAbsorbing(d, in, s.one, s.many));
  // p once, after the whole run, in a frame that closes the run after it.
  View inner = *x1;
  Frame& f = s.push(*this, d);
  f.i = 1 + skipRun(U'(', inner);
  f.base = s.many.size();
  s.call(*p_, 0, inner);
}

// The parses found before a frame's (from `from` to base in many), then the frame's (got):
// every parse at its depth of parentheses, the shallowest first.
Got afterEarlier(Got got, std::size_t from, std::size_t base, Parse& one, Parses& many) {
  if (from == base) return got;
  if (got == Got::One) many.push_back(std::move(one));
  return settle(many, from, one);
}

void ParensParser::enterSplit(Steps& s, int d, View in, const ParserNode& open) const {
  std::optional<View> x1 = takePunc(U'(', in);
  if (!x1) return s.call(*p_, d, in);
  // The alternatives that may start with "(", at every depth of the run but the last; then the
  // whole choice after the run, as above: a branch, which the frame holds till it is done.
  BranchScope branch;
  branch.open(in, true);
  std::size_t from = s.many.size();
  runGeneral(open, d, in, s.many, false);
  std::size_t base = s.many.size();
  if (sessionOf(in))
    return s.give(afterEarlier(runAbsorbing(d, in, s.one, s.many), from, base, s.one, s.many));
  View inner = *x1;
  Frame& f = s.push(*this, d);
  f.i = 1 + skipRun(U'(', inner);
  f.base = base;
  f.k = base - from;  // the parses found before, just below base
  openFrameBranch(f, in, false);
  s.call(*p_, 0, inner);
}

void ParensParser::resume(Steps& s, Got got) const {
  const Frame& f = s.top();
  std::size_t m = f.i, base = f.base, earlier = f.k;
  closeFrameBranch(f);
  s.pop();
  got = closeWith(got, m, base, s.one, s.many);
  if (earlier != 0) got = afterEarlier(got, base - earlier, base, s.one, s.many);
  s.give(got);
}

void ParensParser::runGeneral(const ParserNode& p, int d, View in, Parses& out,
                              bool innermost) const {
  ParenScope scope(in);
  // p after every "(" of a run reads the text of p after the "(" before.
  BranchScope branch;
  // Inside a run that is known (this is a reader nested in parentheses that an enclosing reader
  // took), p itself comes from the table too, which fills it from the innermost parenthesis out:
  // no reader then descends through the run by calling the next.
  if (d == 0 && scope.hasSession()) {
    ParenSession& s = scope.session();
    if (auto at = s.findActive(in.data())) {
      // p runs after several parentheses of the run (or came from the table, which did).
      branch.open(in, true);
      auto [run, t] = *at;
      // t "(" follow in: at t = 0, p at in is the innermost depth.
      if (t == 0 && !innermost) return;
      ParenTable& tab = run->tableOf(*this);
      if (fillTable(tab, p, s, run, t)) {
        for (std::size_t i = tab.groupStart[t]; i < tab.groupStart[t + 1]; ++i) {
          out.emplace_back(tab.entries[i].value, tab.entries[i].rest);
        }
        if (t > 0) answerFromTable(tab, s, t - 1, out, innermost);
      } else {
        p.run(0, in, out);
        if (auto x1 = takePunc(U'(', in)) parensByDepth(p, *x1, out, innermost);
      }
      return;
    }
  }
  std::optional<View> x1 = takePunc(U'(', in);
  if (!x1 && !innermost) return;
  if (x1) branch.open(in, true);
  // A few parentheses are tried one by one: the work per run stays bounded (each level of a
  // reader's nesting tries at most kShortRun depths) and costs no memo.
  if (!x1 || countOpens(*x1, kShortRun) < kShortRun) {
    p.run(d, in, out);
    if (x1) parensByDepth(p, *x1, out, innermost);
    return;
  }
  // The run is recorded before p runs, so that the readers inside p find it.
  ParenSession& s = scope.session();
  auto [run, q] = s.chain(U'(', x1->data());
  ActiveRun active(s, run);
  p.run(d, in, out);
  ParenTable& tab = run->tableOf(*this);
  if (fillTable(tab, p, s, run, q)) {
    answerFromTable(tab, s, q, out, innermost);
  } else {
    parensByDepth(p, *x1, out, innermost);
  }
}

// "(" f1 "," f2 ... ")" inside any number of parentheses, when f1 absorbs parentheses (a reader
// that ends in `parens` of something that never starts with "("). After a run of m "(", the
// form's own "(" is one of them and f1 takes those after it: f1 runs once, after the run, and the
// ")" right after its parse are all its own (the "," must follow), which fixes the depth of the
// form. Other tuples take the general way: `parens` of the form.
class TupleParser : public StepNode {
 public:
  TupleParser(std::vector<Parser> fields, Ref<FieldsParser> form, Parser general)
      : first_(fields[0]), form_(std::move(form)), general_(std::move(general)) {
    for (Parser& f : fields) fields_.emplace_back(std::move(f));
  }
  Got runOne(int d, View in, Parse& one, Parses& many) const override {
    if (runsAsSteps()) return runSteps(d, in, one, many);
    if (!absorbs()) return general_->runOne(d, in, one, many);
    std::optional<View> x1 = takePunc(U'(', in);
    if (!x1) return Got::None;
    if (ParenSession* s = sessionOf(in)) return inSession(*s, *x1, one, many);
    View inner = *x1;
    std::size_t m = 1 + skipRun(U'(', inner);
    return direct(inner, m, one, many);
  }
  // As steps, outside a memo, the form is a frame whose fields wait on the value stack, each
  // read as the frame's call while it has one parse.
  void enter(Steps& s, int d, View in) const override {
    if (!absorbs()) return s.call(*general_, d, in);
    std::optional<View> x1 = takePunc(U'(', in);
    if (!x1) return s.give(Got::None);
    if (ParenSession* session = sessionOf(in))
      return s.give(inSession(*session, *x1, s.one, s.many));
    View inner = *x1;
    Frame& f = s.push(*this, d);
    f.k = 1 + skipRun(U'(', inner);
    f.base = s.many.size();
    s.values.resize(f.at + fields_.size());
    s.call(fields_[0].at(), 0, inner);
  }
  void resume(Steps& s, Got got) const override {
    Frame& f = s.top();
    std::size_t n = fields_.size();
    if (got == Got::One) {
      View after = s.one.second;
      if (f.i == 0) {
        // The ")" right after the first field close its own parentheses.
        std::size_t c = skipRun(U')', after);
        if (c > f.k - 1) got = Got::None;
        f.k -= 1 + c;
      }
      if (got == Got::One) {
        s.values[f.at + f.i] = std::move(s.one.first);
        if (++f.i < n) {
          if (std::optional<View> r = takePunc(U',', after))
            return s.call(fields_[f.i].at(), 0, *r);
          got = Got::None;
        } else if (std::optional<View> close = takePunc(U')', after)) {
          // As the form's make, which takes the values out before it builds.
          s.one.first = form_->maker().make(s.values.data() + f.at, n);
          s.one.second = *close;
        } else {
          got = Got::None;
        }
      }
    }
    std::size_t i = f.i, k = f.k, base = f.base, at = f.at;
    s.pop();
    if (got != Got::Many) {
      s.values.resize(at);
      return s.give(closeWith(got, k, base, s.one, s.many));
    }
    std::vector<ParsedValue> values = s.takeValues(at);
    if (i == 0) return s.give(firstMany(k, values.data(), base, s.one, s.many));
    ScratchParses found;
    moveTail(s.many, base, *found);
    s.give(closeWith(form_->continueFrom(i, 0, *found, values.data(), s.many), k, base, s.one,
                     s.many));
  }
  bool mayBranch() const override { return false; }
  // The form after the run, or (a first field that may start with "(") `parens` of the form.
  void children(std::vector<const ParserNode*>& out) const override {
    if (!absorbs()) return out.push_back(general_.get());
    for (const Child& f : fields_) out.push_back(f.given());
  }

 protected:
  unsigned computeFirst() const override { return kLexOpen; }
  bool computeSteps() const override {
    return general_->runsAsSteps() ||
           std::any_of(fields_.begin(), fields_.end(),
                       [](const Child& f) { return f->runsAsSteps(); });
  }

 private:
  // The form's parses inside a memo's run (x1 just after its first "(").
  Got inSession(ParenSession& s, View x1, Parse& one, Parses& many) const {
    auto [run, q] = s.chain(U'(', x1.data());
    RunMemo& memo = run->memoOf(*this);
    if (!memo.busy) return fromMemo(s, *run, memo, q + 1, one, many);
    return direct(s.view(run->pos[0]), q + 1, one, many);
  }
  // The form's parses after m "(" (inner is the text after the last of them).
  Got direct(View inner, std::size_t m, Parse& one, Parses& many) const {
    std::size_t n = form_->size();
    if (n == 2) {
      ParsedValue two[2];
      return direct(inner, m, two, one, many);
    }
    if (n <= FieldsParser::kFew) {
      ParsedValue few[FieldsParser::kFew];
      return direct(inner, m, few, one, many);
    }
    std::vector<ParsedValue> more(n);
    return direct(inner, m, more.data(), one, many);
  }
  Got direct(View inner, std::size_t m, ParsedValue* values, Parse& one, Parses& many) const {
    std::size_t base = many.size();
    Parse f;
    Got got = fields_[0].at().runOne(0, inner, f, many);
    if (got == Got::None) return got;
    if (got == Got::One) {
      View after = f.second;
      std::size_t c = skipRun(U')', after);
      if (c > m - 1) return Got::None;
      values[0] = std::move(f.first);
      return closeWith(others(after, values, one, many), m - 1 - c, base, one, many);
    }
    return firstMany(m, values, base, one, many);
  }
  // The form's parses after m "(" when its first field has several, appended to many from base
  // on.
  Got firstMany(std::size_t m, ParsedValue* values, std::size_t base, Parse& one,
                Parses& many) const {
    ScratchParses firsts;
    moveTail(many, base, *firsts);
    // By depth, shallowest first (the most ")" after the first field), each in f1's order.
    struct Start {
      std::size_t depth, index;
      View after;
    };
    std::vector<Start> starts;
    for (std::size_t i = 0; i < firsts->size(); ++i) {
      View after = (*firsts)[i].second;
      std::size_t c = skipRun(U')', after);
      if (c <= m - 1) starts.push_back({m - 1 - c, i, after});
    }
    stableSort(starts, [](const Start& a, const Start& b) { return a.depth < b.depth; });
    // The form goes on from each.
    BranchScope branch;
    if (starts.size() > 1) branch.open(starts.front().after, false);
    for (const Start& st : starts) {
      values[0] = std::move((*firsts)[st.index].first);
      std::size_t at = many.size();
      Parse f1;
      Got g = others(st.after, values, f1, many);
      if (g == Got::One) many.push_back(std::move(f1));
      if (g != Got::None) keepClosed(many, at, st.depth);
    }
    return settle(many, base, one);
  }

  // The same from the run's memo, made on the first call in the run: the form's parses with
  // the number of ")" that closed f1's parentheses.
  Got fromMemo(ParenSession& s, RunRecord& run, RunMemo& memo, std::size_t m, Parse& one,
               Parses& many) const {
    if (!memo.done) {
      RunMemo::Busy busy(memo.busy);
      std::size_t n = form_->size();
      std::vector<ParsedValue> values(n);
      Parses firsts, forms;
      first_->run(0, s.view(run.pos[0]), firsts);
      // Made apart and kept once complete: a later field may raise, and a reader that catches
      // it may read the same text again in this parse.
      std::vector<RunMemo::Entry> entries;
      BranchScope branch;
      if (firsts.size() > 1) branch.open(firsts.front().second, false);
      for (auto& [v, rest] : firsts) {
        CloseSpan c = closesAfter(s, rest);
        values[0] = std::move(v);
        forms.clear();
        Parse f1;
        if (others(afterCloses(s, c, rest, c.count), values.data(), f1, forms) == Got::One)
          forms.push_back(std::move(f1));
        for (auto& [w, rest2] : forms)
          entries.push_back({c.count, std::move(w), rest2, closesAfter(s, rest2)});
      }
      stableSort(entries,
                 [](const RunMemo::Entry& a, const RunMemo::Entry& b) { return a.lead > b.lead; });
      memo.entries = std::move(entries);
      memo.done = true;
    }
    std::size_t base = many.size();
    for (const RunMemo::Entry& e : memo.entries) {
      if (e.lead > m - 1) continue;
      std::size_t k = m - 1 - e.lead;
      if (e.closes.count >= k) many.emplace_back(e.value, afterCloses(s, e.closes, e.rest, k));
    }
    return settle(many, base, one);
  }

  // The form after its first field: "," f2 "," ... ")" from pos (values[0] read).
  Got others(View pos, ParsedValue* values, Parse& one, Parses& many) const {
    std::size_t n = fields_.size();
    for (std::size_t i = 1; i < n; ++i) {
      std::optional<View> r = takePunc(U',', pos);
      if (!r) return Got::None;
      std::size_t base = many.size();
      Got got = fields_[i].at().runOne(0, *r, one, many);
      if (got == Got::None) return got;
      if (got == Got::Many) {
        ScratchParses found;
        moveTail(many, base, *found);
        return form_->continueFrom(i, 0, *found, values, many);
      }
      values[i] = std::move(one.first);
      pos = one.second;
    }
    std::optional<View> close = takePunc(U')', pos);
    if (!close) return Got::None;
    one.first = form_->maker().make(values, n);
    one.second = *close;
    return Got::One;
  }

  bool absorbs() const {
    signed char a = absorbs_.load(std::memory_order_relaxed);
    if (a < 0) {
      a = first_->absorbsParens() ? 1 : 0;
      absorbs_.store(a, std::memory_order_relaxed);
    }
    return a != 0;
  }

  Parser first_;
  std::vector<Child> fields_;  // f1, f2, ...
  Ref<FieldsParser> form_;     // f1 "," f2 "," ... ")"
  Parser general_;
  mutable std::atomic<signed char> absorbs_{-1};  // first_->absorbsParens(), once known
};

}  // namespace

Parser failParser() {
  static const Parser* const p = new Parser(makeCounted<FailParser>());  // never destroyed
  return *p;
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
  std::vector<Parser> plain = fields;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    fields[i] = thenParser(puncParser(U','), std::move(fields[i]));
  }
  auto form = makeCounted<FieldsParser>(std::move(fields), std::move(make), U')');
  Parser general = parensParser(resetParser(thenParser(puncParser(U'('), form)));
  // One field or none: the ")" after the first field may be the form's own.
  if (form->size() < 2) return general;
  return makeCounted<TupleParser>(std::move(plain), std::move(form), std::move(general));
}

namespace {

// What a thread's working state keeps from one read to the next: when the outermost read ends,
// each of the loop's stacks gives back the capacity it has beyond this, and the free parse lists
// are cut down to it in all.
constexpr std::size_t kKeptBetweenReads = 256 * 1024;

// v (empty) with a capacity of at most `bytes`.
template <class T>
void shrinkTo(std::vector<T>& v, std::size_t bytes) noexcept {
  if (v.capacity() * sizeof(T) <= bytes) return;
  std::vector<T> kept;
  try {
    kept.reserve(bytes / sizeof(T));
  } catch (const std::bad_alloc&) {
  }
  v.swap(kept);
}

void trimBetweenReads(ReadState& st) noexcept {
  shrinkTo(st.frames, kKeptBetweenReads);
  shrinkTo(st.values, kKeptBetweenReads);
  // At most kKept lists (64): their capacity is summed here, not kept up to date as lists come
  // and go.
  std::size_t capacity = 0;
  for (const Parses& l : st.freeLists) capacity += l.capacity();
  while (capacity * sizeof(Parse) > kKeptBetweenReads) {
    capacity -= st.freeLists.back().capacity();
    st.freeLists.pop_back();
  }
}

// A read that turns its own overflow into no parse: the outermost read on the thread, and a read
// that starts while an exception unwinds part of it (a destructor's, say, which could not let an
// overflow leave it; every read it starts is such a read too). Its overflow is noted as it
// leaves each of the read's segments, while it is still the one this thread's check raised
// last: a destructor that runs as it unwinds may read and meet (and handle) an overflow of its
// own before the overflow reaches the read.
struct OverflowCatch {
  int unwinding;           // std::uncaught_exceptions() as the outermost read started
  bool refused = false;    // a read inside it that was such a read met the bound
  std::exception_ptr own;  // the read's own overflow, as it left a segment
  OverflowCatch* outer;    // the such read it is inside, if any
};
[[gnu::tls_model("initial-exec")]] constinit thread_local OverflowCatch* overflowCatch = nullptr;

// Runs p at d over in, appending its parses to out, as a read on this thread. A read inside
// another (of the same text, or of one of its own) is part of it: whatever it raises passes on,
// but for a read that an exception's unwinding runs, which has no parse when the bound is met
// inside it, and then so has every read it is inside, and every read started in them from then
// on has none at once (a destructor that reads while the bound unwinds a read that reads again
// through its own destructors would read again at every level it unwinds). The outermost one
// runs on the growing stack, gives no parse when the thread's stack segments run out anywhere
// inside it (every memo of the parse dies with it), and leaves the thread's working state as
// small as kKeptBetweenReads says.
void readOn(const Parser& p, int d, View in, Parses& out) {
  OverflowCatch* const outer = overflowCatch;
  if (outer && outer->refused) [[unlikely]]
    return;
  ThreadState st;
  struct Running {
    ReadState& st;
    explicit Running(ReadState& s) : st(s) { ++st.reads; }
    ~Running() {
      if (--st.reads == 0) trimBetweenReads(st);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(*st);
  // The run is written out in each case below: a function for it, in the frame of every read
  // inside a read, took a body nesting reads 10^6 deep past the bound.
  const int uncaught = std::uncaught_exceptions();
  if (outer && uncaught <= outer->unwinding) {
    ParseScope scope(in);
    p->run(d, in, out);
    return;
  }
  struct Catching {
    OverflowCatch self;
    explicit Catching(OverflowCatch* outer, int uncaught)
        : self{outer ? outer->unwinding : uncaught, false, nullptr, outer} {
      overflowCatch = &self;
    }
    ~Catching() { overflowCatch = self.outer; }
    Catching(const Catching&) = delete;
    Catching& operator=(const Catching&) = delete;
  } catching(outer, uncaught);
  OverflowCatch& self = catching.self;
  std::size_t base = out.size();
  try {
    if (!outer) {
      growStack([&] {
        ParseScope scope(in);
        p->run(d, in, out);
      });
    } else {
      ParseScope scope(in);
      p->run(d, in, out);
    }
  } catch (const Exception& e) {
    // The read's own overflow, not one another thread threw here nor one a reader caught.
    if (!isOwnStackOverflow(e) && !(self.own && std::current_exception() == self.own)) throw;
    for (OverflowCatch* o = &self; o; o = o->outer) o->refused = true;
  }
  if (self.refused) out.erase(out.begin() + static_cast<std::ptrdiff_t>(base), out.end());
}

}  // namespace

void noteReadSegmentFailure(const std::exception& e) noexcept {
  const auto* x = dynamic_cast<const Exception*>(&e);
  if (overflowCatch && x && isOwnStackOverflow(*x)) overflowCatch->own = std::current_exception();
}

void runParser(const Parser& p, int d, View in, Parses& out) { readOn(p, d, in, out); }

WholeParse parseWhole(const Parser& p, View s) {
  Parses found;
  readOn(p, 0, s, found);
  WholeParse w;
  for (auto& [v, rest] : found) {
    if (!skipWhite(rest).empty()) continue;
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
  void run(int d, View in, detail::Parses& out) const override {
    detail::Parse one;
    if (runOne(d, in, one, out) == detail::Got::One) out.push_back(std::move(one));
  }
  detail::Got runOne(int, View in, detail::Parse& one, detail::Parses&) const override {
    auto l = detail::lexOne(in);
    if (!l || l->first.kind != kind_) return detail::Got::None;
    one = detail::Parse(detail::ParsedValue::of<T>(make_(std::move(l->first.text))), l->second);
    return detail::Got::One;
  }
  bool mayBranch() const override { return false; }

 protected:
  unsigned computeFirst() const override {
    return kind_ == Lexeme::Kind::Char ? detail::kLexChar : detail::kLexString;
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

namespace {

// The platform's reader of floating-point numbers: number lexemes, "Infinity" and "NaN".
template <class F>
class FloatingReader : public detail::LexemeReader {
 public:
  FloatingReader() { lexemes = detail::kLexNumber | detail::kLexIdent; }
  bool read(const Lexeme& l, bool negative, detail::ParsedValue& out) const override {
    std::optional<F> v = convertFloating<F>(l, negative);
    if (!v) return false;
    out = detail::ParsedValue::of<F>(*v);
    return true;
  }
};

template <class F>
ReadPrec<F> floatingReadPrec() {
  return detail::typed<F>(
      detail::parensParser(detail::numberParser(makeCounted<FloatingReader<F>>())));
}

}  // namespace

ReadPrec<double> Read<double>::readPrec() { return floatingReadPrec<double>(); }

ReadPrec<float> Read<float>::readPrec() { return floatingReadPrec<float>(); }

}  // namespace foundry::platform
