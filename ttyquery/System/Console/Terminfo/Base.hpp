// System.Console.Terminfo.Base
//
// The door to the terminal capability database, through the system's terminal information
// library. `setupTerm` loads a terminal's description into a `Terminal`; a `Capability` is a
// look-up against a terminal (`tiGetFlag`, `tiGetNum`, `tiGetStr`, and the string capabilities
// as output: `tiGetOutput`, `tiGetOutput1`), combined with the usual interfaces and run with
// `getCapability`. `TermOutput` is terminal output built from commands and text, written with
// its padding by `runTermOutput`.
//
//   namespace tb = foundry::system_console_terminfo_base;
//   namespace platform = foundry::platform;
//   tb::Terminal t = tb::setupTerm(U"xterm-256color");
//   tb::getCapability(t, tb::tiGetNum(U"colors"));                   // Just 256
//   auto cup = tb::getCapability(t, tb::tiGetOutput1<std::function<platform::String(
//                                       platform::Int, platform::Int)>>(U"cup"));
//   (*cup)(5, 10);                                                  // U"\x1B[6;11H"
//   tb::runTermOutput(t, tb::termText(U"hello\n"));
//
// The library keeps one process-wide current terminal. Every operation that reaches it makes its
// terminal current for the span of one access (a look-up run, one expansion, one output run) and
// puts the previous one back afterwards, also when the access fails.
//
// Thread-safety: no lock guards the current terminal; accesses from several threads at once
// (set-up included) must be kept apart by the caller. A `Terminal` is immutable after set-up and
// may be used from any thread.
//
// The terminal information library's own header, <term.h>, defines a macro for every
// capability's name (`lines`, `columns`, `bell`, ...): the library includes it in one .cpp only,
// never beside its headers, and an application using this module need not include it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>
#include <platform/system/handle.hpp>

namespace foundry {
namespace system_console_terminfo_base {

using platform::Int;
using platform::String;

// ---- Terminals ------------------------------------------------------------------------------

// One loaded terminal description. Copies share it; the library's record is released when the
// last copy goes, never while an access that uses it runs. No equality, no display form.
class Terminal {
 public:
  // Not part of the interface: `setupTerm` makes terminals.
  explicit Terminal(platform::Ref<platform::Counted> record) noexcept : record_(std::move(record)) {}
  // The library's record (a `TERMINAL*`), for the library only.
  [[nodiscard]] void* record() const noexcept;

 private:
  platform::Ref<platform::Counted> record_;
};

// A description that could not be loaded. Shown as "setupTerm: " and the message.
class SetupTermError : public platform::Exception {
 public:
  explicit SetupTermError(String message) : message_(std::move(message)) {}
  [[nodiscard]] const String& message() const noexcept { return message_; }
  void showsPrec(int d, String& out) const override;

 private:
  String message_;
};

// Loads the description of the named terminal (through setupterm, on descriptor 1; the name in
// the locale encoding). The current terminal is the previous one afterwards. Failure:
// `SetupTermError` "Couldn't look up terminfo entry " and the name in double quotes (escaped as
// `show` writes strings); a name holding a NUL character is no entry. A name holding a character
// the locale encoding cannot write raises its coding error (`platform::localeEncodeName`).
[[nodiscard]] Terminal setupTerm(const String& name);
// `setupTerm` of the environment's TERM, "dumb" when it is unset or empty.
[[nodiscard]] Terminal setupTermFromEnv();

// ---- Capabilities ---------------------------------------------------------------------------

// A look-up against a terminal: yields the value when the terminal has everything it needs,
// nothing otherwise. Build one from the look-ups below and the interfaces (`platform::fmap`,
// `pure`, `bind`, `alt`, ...); run it with `getCapability`.
template <class A>
class Capability {
 public:
  using value_type = A;
  using Run = std::function<std::optional<A>(const Terminal&)>;
  explicit Capability(Run run) : run_(std::move(run)) {}
  // Runs the look-up against t, which must be current (`getCapability` makes it so).
  [[nodiscard]] std::optional<A> operator()(const Terminal& t) const { return run_(t); }

 private:
  Run run_;
};

namespace detail {
// Makes t the library's current terminal until the end of the scope, then puts the previous one
// back. The caller's t keeps the record alive meanwhile.
class CurrentTerminal {
 public:
  explicit CurrentTerminal(const Terminal& t);
  ~CurrentTerminal();
  CurrentTerminal(const CurrentTerminal&) = delete;
  CurrentTerminal& operator=(const CurrentTerminal&) = delete;

 private:
  void* previous_;
};
}  // namespace detail

// Runs c against t, with t current for the span of the run.
template <class A>
[[nodiscard]] std::optional<A> getCapability(const Terminal& t, const Capability<A>& c) {
  detail::CurrentTerminal current(t);
  return c(t);
}

// The boolean capability: present on every terminal, true exactly when the flag is set (a name
// that is no boolean capability reads as false).
[[nodiscard]] Capability<bool> tiGetFlag(const String& name);
// Present exactly when the flag is set.
[[nodiscard]] Capability<platform::Unit> tiGuardFlag(const String& name);
// The numeric capability; absent when missing, cancelled or not numeric.
[[nodiscard]] Capability<Int> tiGetNum(const String& name);
// The string capability as the database holds it (bytes that are no UTF-8 read as U+DC80 to
// U+DCFF); absent when missing or cancelled.
[[nodiscard]] Capability<String> tiGetStr(const String& name);

namespace detail {
// The C bindings of the look-ups: tigetflag and tigetnum as the library answers them (a name
// holding a NUL character, or a character the locale encoding cannot write, answers as no
// capability: -1, and -2 for tigetnum), tigetstr decoded or nothing.
[[nodiscard]] int tigetflag(const String& name);
[[nodiscard]] int tigetnum(const String& name);
[[nodiscard]] std::optional<String> tigetstr(const String& name);
}  // namespace detail

// ---- Output ---------------------------------------------------------------------------------

// A capability command: its text and the number of lines it affects (for proportional padding).
struct TOCmd {
  Int linesAffected;
  String text;
  friend bool operator==(const TOCmd&, const TOCmd&) = default;
};
// Plain text, written as it is.
struct TOStr {
  String text;
  friend bool operator==(const TOStr&, const TOStr&) = default;
};
// One piece of terminal output.
struct TermOutputType : std::variant<TOCmd, TOStr> {
  using variant::variant;
};

// Terminal output: a sequence of pieces. Appending is constant time (the pieces are walked once,
// when the output is run or listed); outputs are immutable and may be run any number of times.
class TermOutput {
 public:
  TermOutput() = default;  // no pieces
  // Not part of the interface: the output of one piece (`termText`, and the look-ups for
  // commands).
  explicit TermOutput(TermOutputType piece);
  // The pieces in order. Takes constant stack for an output built by any number of appends.
  [[nodiscard]] std::vector<TermOutputType> pieces() const;
  // Calls f(piece) for each piece in order.
  void forEachPiece(const std::function<void(const TermOutputType&)>& f) const;
  friend TermOutput operator+(const TermOutput& a, const TermOutput& b);

 private:
  platform::Ref<platform::Counted> node_;  // a piece, or the append of two outputs
};

// The text as output (one `TOStr` piece).
[[nodiscard]] TermOutput termText(const String& text);
// True exactly when some "$" is followed by "<": the text holds padding.
[[nodiscard]] bool strHasPadding(const String& text);

// `<#>`: the append of any monoid (for `TermOutput`: the left output, then the right).
template <platform::IsMonoid M>
[[nodiscard]] M termAppend(const M& a, const M& b) {
  return platform::mappend(a, b);
}

namespace detail {
// The expansion of one capability text through tparm against a terminal (`tParm`): applied to
// parameters, it makes the terminal current, passes the first nine (missing ones 0) and yields
// the expanded text, empty when tparm fails. A text with a string operator (%s, %l), which
// tparm would read a number as a pointer for, expands to the empty text.
class Expansion {
 public:
  Expansion(const String& capability, const Terminal& t);
  [[nodiscard]] String operator()(std::span<const Int> params) const;

 private:
  Terminal terminal_;
  std::shared_ptr<const std::string> text_;  // the capability in the locale encoding
  bool refused_;
};
[[nodiscard]] inline Expansion tParm(const String& capability, const Terminal& t) {
  return Expansion(capability, t);
}
}  // namespace detail

// The types a string capability can be delivered as: `TermOutput`, `String`, and functions of
// enumerable parameters (integers, characters, enumerations) to such a type, which gather their
// arguments and expand the capability with them in order. `hasOkPadding(text)` tells whether
// the capability may be delivered so (a `String` loses padding, so not when the text has some);
// `outputCap(f, ps)` delivers it, given the expansion and the parameters gathered so far, oldest
// first.
template <class R>
struct OutputCap;
template <class R>
concept IsOutputCap = requires { sizeof(OutputCap<R>); };

template <>
struct OutputCap<TermOutput> {
  static bool hasOkPadding(const String&) { return true; }
  static TermOutput outputCap(const detail::Expansion& f, const std::vector<Int>& ps) {
    return TermOutput(TOCmd{1, f(ps)});
  }
};
template <>
struct OutputCap<String> {
  static bool hasOkPadding(const String& text) { return !strHasPadding(text); }
  static String outputCap(const detail::Expansion& f, const std::vector<Int>& ps) { return f(ps); }
};

namespace detail {
// The enumeration index of a capability parameter.
template <class P>
concept CapParam = std::is_integral_v<P> || std::is_enum_v<P>;
template <CapParam P>
Int capParamIndex(P p) {
  return static_cast<Int>(p);
}
}  // namespace detail

template <IsOutputCap R, detail::CapParam... P>
struct OutputCap<std::function<R(P...)>> {
  static bool hasOkPadding(const String& text) { return OutputCap<R>::hasOkPadding(text); }
  static std::function<R(P...)> outputCap(const detail::Expansion& f, const std::vector<Int>& ps) {
    return [f, ps](P... p) {
      std::vector<Int> qs = ps;
      (qs.push_back(detail::capParamIndex(p)), ...);
      return OutputCap<R>::outputCap(f, qs);
    };
  }
};

// The result types of the capability tables: a monoid that is an `OutputCap` (`TermOutput` and
// `String`).
template <class S>
concept TermStr = platform::IsMonoid<S> && IsOutputCap<S>;

// The string capability as a function of parameters and lines affected to one command; no
// padding test (the command keeps its padding).
using OutputFunction = std::function<TermOutput(const std::vector<Int>&, Int)>;
[[nodiscard]] Capability<OutputFunction> tiGetOutput(const String& name);

// The string capability delivered as R; absent when missing or when R cannot carry its padding.
template <IsOutputCap R>
[[nodiscard]] Capability<R> tiGetOutput1(const String& name) {
  return Capability<R>([name](const Terminal& t) -> std::optional<R> {
    std::optional<String> text = detail::tigetstr(name);
    if (!text || !OutputCap<R>::hasOkPadding(*text)) return std::nullopt;
    return OutputCap<R>::outputCap(detail::tParm(*text, t), {});
  });
}

// Writes the output to h: commands whose text has padding through tputs (byte by byte, each
// flushed, so the library's delays arrive in place), every other piece as it is, through h's
// buffer; then flushes h. Failure: h's I/O error, raised after the current terminal is put back
// (the pieces before it stay written); a lines-affected count outside 32 bits on a padded command
// raises `platform::ErrorCall` "Enum.toEnum{Int32}: tag (...) is outside of bounds (...)".
void hRunTermOutput(const platform::Handle& h, const Terminal& t, const TermOutput& o);
// `hRunTermOutput` on standard output.
void runTermOutput(const Terminal& t, const TermOutput& o);

}  // namespace system_console_terminfo_base

// ---- Interfaces -----------------------------------------------------------------------------

namespace platform {

template <>
struct Semigroup<system_console_terminfo_base::TermOutput> {
  using T = system_console_terminfo_base::TermOutput;
  static T append(const T& a, const T& b) { return a + b; }
};
template <>
struct Monoid<system_console_terminfo_base::TermOutput> {
  using T = system_console_terminfo_base::TermOutput;
  static T mempty() { return T(); }
};

struct CapabilityK {
  template <class A>
  using of = system_console_terminfo_base::Capability<A>;
};
template <class A>
struct KindOf<system_console_terminfo_base::Capability<A>> {
  using type = CapabilityK;
  using value = A;
};

// Each combination runs its parts against one terminal in order and stops at the first absent.
template <>
struct Functor<CapabilityK> {
  template <class F, class A>
  static auto fmap(F f, const system_console_terminfo_base::Capability<A>& c) {
    using B = ResultOf<F, A>;
    return system_console_terminfo_base::Capability<B>(
        [f, c](const system_console_terminfo_base::Terminal& t) -> std::optional<B> {
          std::optional<A> a = c(t);
          if (!a) return std::nullopt;
          return f(*a);
        });
  }
};
template <>
struct Applicative<CapabilityK> {
  // Present without any look-up.
  template <class A>
  static auto pure(A&& a) {
    using V = std::decay_t<A>;
    return system_console_terminfo_base::Capability<V>(
        [v = V(std::forward<A>(a))](const system_console_terminfo_base::Terminal&) {
          return std::optional<V>(v);
        });
  }
};
template <>
struct Monad<CapabilityK> {
  template <class A, class F>
  static auto bind(const system_console_terminfo_base::Capability<A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = typename MB::value_type;
    return system_console_terminfo_base::Capability<B>(
        [m, k](const system_console_terminfo_base::Terminal& t) -> std::optional<B> {
          std::optional<A> a = m(t);
          if (!a) return std::nullopt;
          return k(*a)(t);
        });
  }
};
template <>
struct Alternative<CapabilityK> {
  // Absent without any look-up.
  template <class A>
  static system_console_terminfo_base::Capability<A> empty() {
    return system_console_terminfo_base::Capability<A>(
        [](const system_console_terminfo_base::Terminal&) { return std::optional<A>(); });
  }
  // The first, or, only when it is absent, the second.
  template <class A>
  static system_console_terminfo_base::Capability<A> alt(
      const system_console_terminfo_base::Capability<A>& a,
      const system_console_terminfo_base::Capability<A>& b) {
    return system_console_terminfo_base::Capability<A>(
        [a, b](const system_console_terminfo_base::Terminal& t) {
          std::optional<A> x = a(t);
          return x ? x : b(t);
        });
  }
  // The values of running v again and again until it is absent; absent when the first run is.
  // A capability that is present on every run never ends.
  template <class A>
  static system_console_terminfo_base::Capability<std::vector<A>> some(
      const system_console_terminfo_base::Capability<A>& v) {
    return system_console_terminfo_base::Capability<std::vector<A>>(
        [v](const system_console_terminfo_base::Terminal& t) -> std::optional<std::vector<A>> {
          std::vector<A> out;
          while (std::optional<A> x = v(t)) out.push_back(*std::move(x));
          if (out.empty()) return std::nullopt;
          return out;
        });
  }
  // As `some`, but the empty list when the first run is absent.
  template <class A>
  static system_console_terminfo_base::Capability<std::vector<A>> many(
      const system_console_terminfo_base::Capability<A>& v) {
    return system_console_terminfo_base::Capability<std::vector<A>>(
        [v](const system_console_terminfo_base::Terminal& t) {
          std::vector<A> out;
          while (std::optional<A> x = v(t)) out.push_back(*std::move(x));
          return std::optional<std::vector<A>>(std::move(out));
        });
  }
};
template <>
struct MonadPlus<CapabilityK> {};

}  // namespace platform
}  // namespace foundry
