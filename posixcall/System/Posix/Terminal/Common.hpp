// System.Posix.Terminal.Common
//
// A terminal's settings as an immutable value, and the calls on an open terminal that need no
// name. `TerminalAttributes` holds its own copy of the C library's termios record: a query reads
// it in place, and each change (a mode, a control character, the read time-out and minimum, a
// speed, the character size) gives a new value holding a changed copy, the old one unchanged.
// The device calls read attributes from a terminal and apply them, control the line (break,
// drain, flush, flow) and its foreground process group, and test whether a descriptor is a
// terminal. System.Posix.Terminal, .ByteString and .PosixString offer all of it beside the
// terminal names and `openPseudoTerminal`.
//
//   namespace t = foundry::system_posix_terminal_common;
//   namespace platform = foundry::platform;
//   platform::Fd fd{0};                                 // standard input, a terminal
//   t::TerminalAttributes a = t::getTerminalAttributes(fd);
//   t::TerminalAttributes raw = t::withMinInput(t::withoutMode(t::withoutMode(a, t::ProcessInput),
//                                                              t::EnableEcho), 1);
//   t::setTerminalAttributes(fd, t::withInputSpeed(raw, t::B9600_), t::Immediately);
//   t::terminalMode(t::EnableEcho, raw);                // false (and still true of a)
//   platform::show(t::B9600_);                          // U"BaudRate 13"
//
// The flag masks, control-character slots and speed codes are Linux x86-64's, fixed here. The
// speed constants are <termios.h>'s names with `_` appended (`B9600_`): that header defines the
// plain names as macros, and may come before or after this one.
//
// Failures of the device calls are the platform's I/O error record for errno, located at the
// operation's name, with no file name; none retries an interrupted call. Values are immutable
// and may be read and derived from on any number of threads.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <optional>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>

namespace foundry {
namespace platform {
template <class T>
struct Enum;
template <class T>
struct Num;
template <class T>
struct Real;
template <class T>
class Enumeration;
class Integer;
template <class A>
class Ratio;
}  // namespace platform

namespace system_posix_terminal_common {

using platform::Fd;

// ---- Modes, control characters, speeds ------------------------------------------------------

// The terminal's modes, each a mask in one flag word (input: BRKINT ... PARMRK; output: OPOST
// ... TAB3; control: CLOCAL ... PARODD; local: ECHO ... TOSTOP). `TabDelayMask0` is the empty
// mask (never on, changing nothing); `TabDelayMask3` the whole tab-delay field.
enum class TerminalMode {
  InterruptOnBreak,
  MapCRtoLF,
  IgnoreBreak,
  IgnoreCR,
  IgnoreParityErrors,
  MapLFtoCR,
  CheckParity,
  StripHighBit,
  RestartOnAny,
  StartStopInput,
  StartStopOutput,
  MarkParityErrors,
  ProcessOutput,
  MapLFtoCRLF,
  OutputMapCRtoLF,
  NoCRAtColumnZero,
  ReturnMeansLF,
  TabDelayMask0,
  TabDelayMask3,
  LocalMode,
  ReadEnable,
  TwoStopBits,
  HangupOnClose,
  EnableParity,
  OddParity,
  EnableEcho,
  EchoErase,
  EchoKill,
  EchoLF,
  ProcessInput,
  ExtendedFunctions,
  KeyboardInterrupts,
  NoFlushOnInterrupt,
  BackgroundWriteInterrupt,
};
using enum TerminalMode;

// The special characters, each a slot of c_cc (VEOF 4, VEOL 11, VERASE 2, VINTR 0, VKILL 3,
// VQUIT 1, VSTART 8, VSTOP 9, VSUSP 10).
enum class ControlCharacter { EndOfFile, EndOfLine, Erase, Interrupt, Kill, Quit, Start, Stop, Suspend };
using enum ControlCharacter;

// A line speed: the C library's speed code (speed_t), any code at all. Equality, order,
// arithmetic, enumeration and `toRational` are the code's (so `B57600_` > `B38400_`: 4097 > 15).
// Shown "BaudRate 13", in parentheses at precedence 11 and above.
class BaudRate {
 public:
  constexpr BaudRate() noexcept = default;
  constexpr explicit BaudRate(platform::Word32 code) noexcept : code_(code) {}
  [[nodiscard]] constexpr platform::Word32 value() const noexcept { return code_; }

  friend constexpr bool operator==(BaudRate, BaudRate) = default;
  friend constexpr auto operator<=>(BaudRate, BaudRate) = default;
  // The code's wrapping arithmetic.
  friend constexpr BaudRate operator+(BaudRate a, BaudRate b) noexcept { return BaudRate(a.code_ + b.code_); }
  friend constexpr BaudRate operator-(BaudRate a, BaudRate b) noexcept { return BaudRate(a.code_ - b.code_); }
  friend constexpr BaudRate operator*(BaudRate a, BaudRate b) noexcept { return BaudRate(a.code_ * b.code_); }
  friend constexpr BaudRate operator-(BaudRate a) noexcept { return BaudRate(0u - a.code_); }

 private:
  platform::Word32 code_ = 0;
};

inline constexpr BaudRate B0_{0};
inline constexpr BaudRate B50_{1};
inline constexpr BaudRate B75_{2};
inline constexpr BaudRate B110_{3};
inline constexpr BaudRate B134_{4};
inline constexpr BaudRate B150_{5};
inline constexpr BaudRate B200_{6};
inline constexpr BaudRate B300_{7};
inline constexpr BaudRate B600_{8};
inline constexpr BaudRate B1200_{9};
inline constexpr BaudRate B1800_{10};
inline constexpr BaudRate B2400_{11};
inline constexpr BaudRate B4800_{12};
inline constexpr BaudRate B9600_{13};
inline constexpr BaudRate B19200_{14};
inline constexpr BaudRate B38400_{15};
inline constexpr BaudRate B57600_{0x1001};
inline constexpr BaudRate B115200_{0x1002};
inline constexpr BaudRate B230400_{0x1003};
inline constexpr BaudRate B460800_{0x1004};
inline constexpr BaudRate B576000_{0x1006};
inline constexpr BaudRate B921600_{0x1007};
inline constexpr BaudRate B1000000_{0x1008};
inline constexpr BaudRate B1152000_{0x1009};
inline constexpr BaudRate B1500000_{0x100a};
inline constexpr BaudRate B2000000_{0x100b};
inline constexpr BaudRate B2500000_{0x100c};
inline constexpr BaudRate B3000000_{0x100d};
inline constexpr BaudRate B3500000_{0x100e};
inline constexpr BaudRate B4000000_{0x100f};

// ---- TerminalAttributes -------------------------------------------------------------------

namespace detail {
// The 60-byte termios record of Linux x86-64 in a counted pool block, written only while its
// value is built.
struct TermiosBuffer : platform::Counted {
  // Left unwritten: a copy or the C library fills it.
  TermiosBuffer() noexcept {}
  alignas(4) unsigned char bytes[60];
};
struct AttributesAccess;
}  // namespace detail

// A terminal's settings: an immutable value that is its termios record, shared by every copy.
// No equality, ordering or display form.
class TerminalAttributes {
 public:
  // The record's bytes (c_iflag at offset 0, c_oflag 4, c_cflag 8, c_lflag 12, c_cc 17).
  [[nodiscard]] const unsigned char* termiosBytes() const noexcept { return buf_->bytes; }

 private:
  friend struct detail::AttributesAccess;
  explicit TerminalAttributes(platform::Ref<detail::TermiosBuffer> b) noexcept : buf_(std::move(b)) {}
  platform::Ref<detail::TermiosBuffer> buf_;
};

namespace detail {
inline constexpr std::size_t kFlagWords[] = {0, 4, 8, 12};  // input, output, control, local
inline constexpr std::size_t kControlChars = 17;            // offset of c_cc
inline constexpr std::size_t kVTime = 5, kVMin = 6;

// Each mode's flag word (an index into kFlagWords) and mask.
struct ModeBits {
  unsigned char word;
  platform::Word32 mask;
};
inline constexpr ModeBits kModes[] = {
    {0, 0x2},    {0, 0x100},  {0, 0x1},   {0, 0x80},   {0, 0x4},   {0, 0x40},   {0, 0x10},
    {0, 0x20},   {0, 0x800},  {0, 0x1000}, {0, 0x400}, {0, 0x8},   {1, 0x1},    {1, 0x4},
    {1, 0x8},    {1, 0x10},   {1, 0x20},  {1, 0x0},    {1, 0x1800}, {2, 0x800}, {2, 0x80},
    {2, 0x40},   {2, 0x400},  {2, 0x100}, {2, 0x200},  {3, 0x8},   {3, 0x10},   {3, 0x20},
    {3, 0x40},   {3, 0x2},    {3, 0x8000}, {3, 0x1},   {3, 0x80},  {3, 0x100},
};
static_assert(sizeof kModes / sizeof kModes[0] == 34);
inline constexpr unsigned char kSlots[] = {4, 11, 2, 0, 3, 1, 8, 9, 10};

[[nodiscard]] constexpr ModeBits modeBits(TerminalMode m) noexcept { return kModes[static_cast<int>(m)]; }
[[nodiscard]] constexpr std::size_t slot(ControlCharacter c) noexcept {
  return kControlChars + kSlots[static_cast<int>(c)];
}
inline platform::Word32 word(const TerminalAttributes& a, std::size_t offset) noexcept {
  platform::Word32 w;
  std::memcpy(&w, a.termiosBytes() + offset, sizeof w);
  return w;
}

struct AttributesAccess {
  // A value whose record the C library is about to fill.
  static TerminalAttributes fresh() { return TerminalAttributes(platform::makeCounted<TermiosBuffer>()); }
  static void* buffer(const TerminalAttributes& a) noexcept { return const_cast<unsigned char*>(a.buf_->bytes); }
  // A copy of a's record changed by change(bytes): the one allocation and copy of a modifier.
  template <class F>
  static TerminalAttributes changed(const TerminalAttributes& a, F&& change) {
    platform::Ref<TermiosBuffer> b = platform::makeCounted<TermiosBuffer>();
    auto* bytes = const_cast<unsigned char*>(b->bytes);
    std::memcpy(bytes, a.buf_->bytes, sizeof b->bytes);
    change(bytes);
    return TerminalAttributes(std::move(b));
  }
};
template <class F>
TerminalAttributes withWord(const TerminalAttributes& a, std::size_t offset, F&& f) {
  return AttributesAccess::changed(a, [&](unsigned char* bytes) {
    platform::Word32 w;
    std::memcpy(&w, bytes + offset, sizeof w);
    w = f(w);
    std::memcpy(bytes + offset, &w, sizeof w);
  });
}
inline TerminalAttributes withByte(const TerminalAttributes& a, std::size_t offset, unsigned char v) {
  return AttributesAccess::changed(a, [&](unsigned char* bytes) { bytes[offset] = v; });
}
// Raises ErrorCall "withBits bit value out of range [5..8]" with its call site.
[[noreturn]] void withBitsOutOfRange();
}  // namespace detail

// Whether the mode is on: its mask meets its flag word (`TabDelayMask0` never; `TabDelayMask3`
// when either tab-delay bit is set). The mode comes first.
[[nodiscard]] inline bool terminalMode(TerminalMode m, const TerminalAttributes& a) noexcept {
  detail::ModeBits b = detail::modeBits(m);
  return (detail::word(a, detail::kFlagWords[b.word]) & b.mask) != 0;
}
// New attributes with the mode's mask set (cleared) in its flag word.
[[nodiscard]] inline TerminalAttributes withMode(const TerminalAttributes& a, TerminalMode m) {
  detail::ModeBits b = detail::modeBits(m);
  return detail::withWord(a, detail::kFlagWords[b.word], [&](platform::Word32 w) { return w | b.mask; });
}
[[nodiscard]] inline TerminalAttributes withoutMode(const TerminalAttributes& a, TerminalMode m) {
  detail::ModeBits b = detail::modeBits(m);
  return detail::withWord(a, detail::kFlagWords[b.word], [&](platform::Word32 w) { return w & ~b.mask; });
}
// The character in the slot, nothing when the slot holds 0 (disabled).
[[nodiscard]] inline platform::Maybe<platform::Char> controlChar(const TerminalAttributes& a,
                                                                 ControlCharacter c) noexcept {
  unsigned char v = a.termiosBytes()[detail::slot(c)];
  if (v == 0) return std::nullopt;
  return static_cast<platform::Char>(v);
}
// New attributes with the slot holding the low 8 bits of the character's code (U+0000 disables
// it, as `withoutCC` does).
[[nodiscard]] inline TerminalAttributes withCC(const TerminalAttributes& a,
                                               std::pair<ControlCharacter, platform::Char> cc) {
  return detail::withByte(a, detail::slot(cc.first), static_cast<unsigned char>(cc.second));
}
[[nodiscard]] inline TerminalAttributes withoutCC(const TerminalAttributes& a, ControlCharacter c) {
  return detail::withByte(a, detail::slot(c), 0);
}
// The read time-out in tenths of a second (c_cc[VTIME]) and the least byte count of a
// non-canonical read (c_cc[VMIN]), 0 to 255; the changes store n modulo 256.
[[nodiscard]] inline platform::Int inputTime(const TerminalAttributes& a) noexcept {
  return a.termiosBytes()[detail::kControlChars + detail::kVTime];
}
[[nodiscard]] inline TerminalAttributes withTime(const TerminalAttributes& a, platform::Int n) {
  return detail::withByte(a, detail::kControlChars + detail::kVTime, static_cast<unsigned char>(n));
}
[[nodiscard]] inline platform::Int minInput(const TerminalAttributes& a) noexcept {
  return a.termiosBytes()[detail::kControlChars + detail::kVMin];
}
[[nodiscard]] inline TerminalAttributes withMinInput(const TerminalAttributes& a, platform::Int n) {
  return detail::withByte(a, detail::kControlChars + detail::kVMin, static_cast<unsigned char>(n));
}
// The speeds as cfgetispeed and cfgetospeed read them, any code as it is; the changes call
// cfsetispeed and cfsetospeed on the copy and ignore their result (a refused code leaves the
// copy as the C library left it).
[[nodiscard]] BaudRate inputSpeed(const TerminalAttributes& a) noexcept;
[[nodiscard]] BaudRate outputSpeed(const TerminalAttributes& a) noexcept;
[[nodiscard]] TerminalAttributes withInputSpeed(const TerminalAttributes& a, BaudRate r);
[[nodiscard]] TerminalAttributes withOutputSpeed(const TerminalAttributes& a, BaudRate r);
// The character size, 5 to 8 bits (c_cflag's CSIZE field).
[[nodiscard]] inline platform::Int bitsPerByte(const TerminalAttributes& a) noexcept {
  return 5 + ((detail::word(a, detail::kFlagWords[2]) & 0x30) >> 4);
}
// New attributes with the character size n. Failure: ErrorCall "withBits bit value out of range
// [5..8]" (with its call site) for any other n.
[[nodiscard]] inline TerminalAttributes withBits(const TerminalAttributes& a, platform::Int n) {
  if (n < 5 || n > 8) detail::withBitsOutOfRange();
  auto size = static_cast<platform::Word32>(n - 5) << 4;
  return detail::withWord(a, detail::kFlagWords[2], [&](platform::Word32 w) { return (w & ~0x30u) | size; });
}

// ---- Device calls -------------------------------------------------------------------------

// When `setTerminalAttributes` takes effect: TCSANOW, TCSADRAIN, TCSAFLUSH.
enum class TerminalState { Immediately, WhenDrained, WhenFlushed };
using enum TerminalState;
// The queue `discardData` empties: TCIFLUSH, TCOFLUSH, TCIOFLUSH.
enum class QueueSelector { InputQueue, OutputQueue, BothQueues };
using enum QueueSelector;
// What `controlFlow` does: TCOOFF, TCOON, TCIOFF, TCION.
enum class FlowAction { SuspendOutput, RestartOutput, TransmitStop, TransmitStart };
using enum FlowAction;

// tcgetattr into a new value. Location "getTerminalAttributes".
[[nodiscard]] TerminalAttributes getTerminalAttributes(Fd fd);
// tcsetattr with the value's own record. Location "setTerminalAttributes".
void setTerminalAttributes(Fd fd, const TerminalAttributes& a, TerminalState when);
// tcsendbreak with the duration's low 32 bits. Location "sendBreak".
void sendBreak(Fd fd, platform::Int duration);
// tcdrain: waits until the output is sent; not an interruptible point (an asynchronous
// exception arrives after it returns). Location "drainOutput".
void drainOutput(Fd fd);
// tcflush, tcflow. Locations "discardData", "controlFlow".
void discardData(Fd fd, QueueSelector queue);
void controlFlow(Fd fd, FlowAction action);
// tcgetpgrp, tcsetpgrp. Locations "getTerminalProcessGroupID", "setTerminalProcessGroupID".
[[nodiscard]] platform::Int32 getTerminalProcessGroupID(Fd fd);
void setTerminalProcessGroupID(Fd fd, platform::Int32 pgid);
// Whether the descriptor is open on a terminal (isatty); never fails.
[[nodiscard]] bool queryTerminal(Fd fd) noexcept;

}  // namespace system_posix_terminal_common

namespace platform {
template <>
struct Show<system_posix_terminal_common::BaudRate> {
  static void showsPrec(int d, system_posix_terminal_common::BaudRate r, String& out);
};
// The code's operations (platform/numeric/classes.hpp gives the front doors).
template <>
struct Enum<system_posix_terminal_common::BaudRate> {
  using B = system_posix_terminal_common::BaudRate;
  static B succ(B x);
  static B pred(B x);
  static B toEnum(Int n);
  static Int fromEnum(B x);
  static Enumeration<B> enumFrom(B x);
  static Enumeration<B> enumFromThen(B x, B y);
  static Enumeration<B> enumFromTo(B x, B y);
  static Enumeration<B> enumFromThenTo(B x, B y, B z);
};
template <>
struct Num<system_posix_terminal_common::BaudRate> {
  using B = system_posix_terminal_common::BaudRate;
  static B plus(B a, B b) { return a + b; }
  static B minus(B a, B b) { return a - b; }
  static B times(B a, B b) { return a * b; }
  static B negate(B a) { return -a; }
  static B abs(B a) { return a; }
  static B signum(B a) { return B(a.value() != 0 ? 1u : 0u); }
  static B fromInteger(const Integer& n);
};
template <>
struct Real<system_posix_terminal_common::BaudRate> {
  static Ratio<Integer> toRational(system_posix_terminal_common::BaudRate x);
};
}  // namespace platform
}  // namespace foundry
