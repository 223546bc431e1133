// The one unit that includes the terminal information library's header: its macros (one per
// capability name: `lines`, `columns`, `bell`, ...) stay here.
#include "System/Console/Terminfo/Base.hpp"

#include <term.h>

#include <exception>
#include <string>

#include <platform/numeric/classes.hpp>
#include <platform/system/environment.hpp>

namespace foundry::system_console_terminfo_base {

namespace {

// A loaded description, released with del_curterm when the last `Terminal` goes.
struct TermRecord : platform::Counted {
  explicit TermRecord(TERMINAL* t) : term(t) {}
  ~TermRecord() override { ::del_curterm(term); }
  TERMINAL* term;
};

// The locale encoding of a text for the C library; nothing when it holds a NUL character,
// which the library would take for its end.
std::optional<std::string> cString(const String& s) {
  std::string bytes = platform::localeEncode(s);
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
}

// The same for a capability's name, and nothing too when it holds a character the encoding
// cannot write, which would become '?' and name another capability.
std::optional<std::string> capName(const String& s) {
  if (!platform::localeEncodable(s)) return std::nullopt;
  return cString(s);
}

}  // namespace

void* Terminal::record() const noexcept {
  return static_cast<const TermRecord&>(*record_).term;
}

void SetupTermError::showsPrec(int, String& out) const {
  out += U"setupTerm: ";
  out += message_;
}

Terminal setupTerm(const String& name) {
  auto failure = [&name] {
    String message = U"Couldn't look up terminfo entry ";
    platform::showsPrec(0, name, message);
    return SetupTermError(std::move(message));
  };
  // A character the locale encoding cannot write raises its coding error.
  const std::string bytes = platform::localeEncodeName(name);
  if (bytes.find('\0') != std::string::npos) throw failure();
  int err = 0;
  TERMINAL* previous = ::set_curterm(nullptr);
  ::setupterm(bytes.c_str(), 1, &err);
  TERMINAL* made = ::set_curterm(previous);
  if (err == 1) return Terminal(platform::makeCounted<TermRecord>(made));
  // A description loaded but refused (a generic type) is not kept.
  if (made != nullptr && made != previous) ::del_curterm(made);
  throw failure();
}

Terminal setupTermFromEnv() {
  String term = platform::lookupEnv(U"TERM").value_or(String());
  return setupTerm(term.empty() ? String(U"dumb") : term);
}

namespace detail {

CurrentTerminal::CurrentTerminal(const Terminal& t)
    : previous_(::set_curterm(static_cast<TERMINAL*>(t.record()))) {}

CurrentTerminal::~CurrentTerminal() { ::set_curterm(static_cast<TERMINAL*>(previous_)); }

int tigetflag(const String& name) {
  std::optional<std::string> c = capName(name);
  return c ? ::tigetflag(c->c_str()) : -1;
}

int tigetnum(const String& name) {
  std::optional<std::string> c = capName(name);
  return c ? ::tigetnum(c->c_str()) : -2;
}

std::optional<String> tigetstr(const String& name) {
  std::optional<std::string> c = capName(name);
  if (!c) return std::nullopt;
  const char* s = ::tigetstr(c->c_str());
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return platform::localeDecode(s);
}

}  // namespace detail

Capability<bool> tiGetFlag(const String& name) {
  return Capability<bool>([name](const Terminal&) { return std::optional<bool>(detail::tigetflag(name) > 0); });
}

Capability<platform::Unit> tiGuardFlag(const String& name) {
  return Capability<platform::Unit>([name](const Terminal&) -> std::optional<platform::Unit> {
    if (detail::tigetflag(name) > 0) return platform::Unit{};
    return std::nullopt;
  });
}

Capability<Int> tiGetNum(const String& name) {
  return Capability<Int>([name](const Terminal&) -> std::optional<Int> {
    int n = detail::tigetnum(name);
    if (n < 0) return std::nullopt;
    return static_cast<Int>(n);
  });
}

Capability<String> tiGetStr(const String& name) {
  return Capability<String>([name](const Terminal&) { return detail::tigetstr(name); });
}

// ---- Output ---------------------------------------------------------------------------------

namespace {

// A piece of output, or the append of two outputs.
struct OutputNode : platform::Counted {
  explicit OutputNode(TermOutputType p) : piece(std::move(p)) {}
  OutputNode(platform::Ref<platform::Counted> l, platform::Ref<platform::Counted> r)
      : left(std::move(l)), right(std::move(r)) {}
  std::optional<TermOutputType> piece;
  platform::Ref<platform::Counted> left, right;
};

const OutputNode* nodeOf(const platform::Ref<platform::Counted>& r) {
  return static_cast<const OutputNode*>(r.get());
}


}  // namespace

TermOutput::TermOutput(TermOutputType piece) : node_(platform::makeCounted<OutputNode>(std::move(piece))) {}

TermOutput operator+(const TermOutput& a, const TermOutput& b) {
  if (!a.node_) return b;
  if (!b.node_) return a;
  TermOutput out;
  out.node_ = platform::makeCounted<OutputNode>(a.node_, b.node_);
  return out;
}

void TermOutput::forEachPiece(const std::function<void(const TermOutputType&)>& f) const {
  if (!node_) return;
  if (nodeOf(node_)->piece) {  // a single piece, the common case
    f(*nodeOf(node_)->piece);
    return;
  }
  std::vector<const OutputNode*> stack{nodeOf(node_)};
  while (!stack.empty()) {
    const OutputNode* n = stack.back();
    stack.pop_back();
    if (n->piece) {
      f(*n->piece);
    } else {
      stack.push_back(nodeOf(n->right));
      stack.push_back(nodeOf(n->left));
    }
  }
}

std::vector<TermOutputType> TermOutput::pieces() const {
  std::vector<TermOutputType> out;
  forEachPiece([&out](const TermOutputType& p) { out.push_back(p); });
  return out;
}

TermOutput termText(const String& text) { return TermOutput(TOStr{text}); }

bool strHasPadding(const String& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == U'$' && text[i + 1] == U'<') return true;
  }
  return false;
}

namespace detail {

namespace {

// Whether a capability text holds an operator that takes a string parameter: %s (after any
// flags, width and precision) or %l. tparm would read such a parameter, given as a number, as a
// pointer. "%%" is a literal percent sign.
bool hasStringOperator(const std::string& s) {
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] != '%' || i + 1 >= n) continue;
    std::size_t j = i + 1;
    if (s[j] == '%') {
      i = j;
      continue;
    }
    if (s[j] == 'l' || s[j] == 's') return true;
    // A printf-style conversion: after ":" any flags, else only "#" and " " (a bare "-" or "+"
    // is the arithmetic operator), then width and precision.
    bool colon = s[j] == ':';
    if (colon) ++j;
    while (j < n && (s[j] == '#' || s[j] == ' ' || (colon && (s[j] == '-' || s[j] == '+')))) ++j;
    while (j < n && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
    if (j < n && s[j] == 's') return true;
    i = j - 1;
  }
  return false;
}

}  // namespace

Expansion::Expansion(const String& capability, const Terminal& t)
    : terminal_(t), text_(std::make_shared<const std::string>(platform::localeEncode(capability))) {
  refused_ = text_->find('\0') != std::string::npos || hasStringOperator(*text_);
}

String Expansion::operator()(std::span<const Int> params) const {
  if (refused_) return String();
  long p[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < params.size() && i < 9; ++i) p[i] = static_cast<long>(params[i]);
  CurrentTerminal current(terminal_);
  const char* r = ::tparm(text_->c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  return r == nullptr ? String() : platform::localeDecode(r);
}

}  // namespace detail

Capability<OutputFunction> tiGetOutput(const String& name) {
  return Capability<OutputFunction>([name](const Terminal& t) -> std::optional<OutputFunction> {
    std::optional<String> text = detail::tigetstr(name);
    if (!text) return std::nullopt;
    detail::Expansion e = detail::tParm(*text, t);
    return OutputFunction(
        [e](const std::vector<Int>& ps, Int la) { return TermOutput(TOCmd{la, e(ps)}); });
  });
}

namespace {

// The character writer of one output run: tputs passes it each byte of a padded command. A
// failure of the handle is kept, not thrown through the library's frames; the writer then drops
// the rest, and the run raises the failure once tputs has returned.
struct Writer {
  const platform::Handle* handle;
  std::exception_ptr failure;
};
thread_local Writer* currentWriter = nullptr;

int writeChar(int c) {
  Writer* w = currentWriter;
  if (w == nullptr || w->failure) return c;
  try {
    const auto byte = static_cast<platform::Word8>(c & 0xFF);
    platform::hPutBuf(*w->handle, &byte, 1);
    platform::hFlush(*w->handle);
  } catch (...) {
    w->failure = std::current_exception();
  }
  return c;
}

// Binds the writer to this thread for the span of one run, then releases it.
class WriterScope {
 public:
  explicit WriterScope(Writer* w) : saved_(std::exchange(currentWriter, w)) {}
  ~WriterScope() { currentWriter = saved_; }
  WriterScope(const WriterScope&) = delete;
  WriterScope& operator=(const WriterScope&) = delete;

 private:
  Writer* saved_;
};

}  // namespace

void hRunTermOutput(const platform::Handle& h, const Terminal& t, const TermOutput& o) {
  {
    Writer writer{&h, nullptr};
    WriterScope scope(&writer);
    detail::CurrentTerminal current(t);
    o.forEachPiece([&](const TermOutputType& piece) {
      if (const TOStr* s = std::get_if<TOStr>(&piece)) {
        platform::hPutStr(h, s->text);
        return;
      }
      const TOCmd& cmd = std::get<TOCmd>(piece);
      if (!strHasPadding(cmd.text)) {
        platform::hPutStr(h, cmd.text);
        return;
      }
      std::optional<std::string> c = cString(cmd.text);
      if (!c) platform::error(U"hRunTermOutput: a command holds a NUL character");
      const platform::Int32 la = platform::toEnum<platform::Int32>(cmd.linesAffected);
      ::tputs(c->c_str(), la, writeChar);
      if (writer.failure) std::rethrow_exception(writer.failure);
    });
  }
  platform::hFlush(h);
}

void runTermOutput(const Terminal& t, const TermOutput& o) { hRunTermOutput(platform::stdout_(), t, o); }

}  // namespace foundry::system_console_terminfo_base
