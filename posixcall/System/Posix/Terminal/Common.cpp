/*
 * Checks at compile time the termios layout and constants that Common.hpp fixes as plain numbers,
 * then carries out the operations that need the C library. A device call passes the descriptor
 * and, where settings are involved, the attribute record straight to the termios function, and
 * turns a result of -1 into an I/O error built from errno. Speed changes work on a fresh copy of
 * the record, so a value already handed out keeps its bytes. The numeric and enumeration
 * operations on BaudRate unwrap the code, use those of Word32 and wrap the result again.
 */
#include "System/Posix/Terminal/Common.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <platform/core/exception.hpp>
#include <platform/numeric/classes.hpp>

namespace foundry {
namespace system_posix_terminal_common {

// The record layout and constants are the C library's own.
static_assert(sizeof(struct termios) == sizeof(detail::TermiosBuffer::bytes));
// The inline accessors in Common.hpp read and write the record by these byte offsets, without
// seeing struct termios, so a different layout must stop the build here.
static_assert(offsetof(struct termios, c_iflag) == detail::kFlagWords[0] &&
              offsetof(struct termios, c_oflag) == detail::kFlagWords[1] &&
              offsetof(struct termios, c_cflag) == detail::kFlagWords[2] &&
              offsetof(struct termios, c_lflag) == detail::kFlagWords[3] &&
              offsetof(struct termios, c_cc) == detail::kControlChars);
// controlChar reports a slot holding 0 as disabled and withoutCC writes 0, which is right only
// while _POSIX_VDISABLE is 0.
static_assert(VTIME == detail::kVTime && VMIN == detail::kVMin && _POSIX_VDISABLE == 0);
// kSlots is indexed by the ControlCharacter enumerator, so the order here must follow that enum:
// Erase is enumerator 2 and kSlots[2] is VERASE.
static_assert(detail::kSlots[0] == VEOF && detail::kSlots[1] == VEOL && detail::kSlots[2] == VERASE &&
              detail::kSlots[3] == VINTR && detail::kSlots[4] == VKILL && detail::kSlots[5] == VQUIT &&
              detail::kSlots[6] == VSTART && detail::kSlots[7] == VSTOP && detail::kSlots[8] == VSUSP);
namespace {
// Here m is the position of a TerminalMode enumerator and word an index into kFlagWords.
// EnableEcho, for example, is enumerator 25, so entry 25 must be word 3 (local) with mask ECHO.
// Reordering the enum without kModes would make modes change the wrong bits.
constexpr bool modeIs(int m, int word, tcflag_t mask) {
  return detail::kModes[m].word == word && detail::kModes[m].mask == mask;
}
}  // namespace
static_assert(modeIs(0, 0, BRKINT) && modeIs(1, 0, ICRNL) && modeIs(2, 0, IGNBRK) && modeIs(3, 0, IGNCR) &&
              modeIs(4, 0, IGNPAR) && modeIs(5, 0, INLCR) && modeIs(6, 0, INPCK) && modeIs(7, 0, ISTRIP) &&
              modeIs(8, 0, IXANY) && modeIs(9, 0, IXOFF) && modeIs(10, 0, IXON) && modeIs(11, 0, PARMRK));
// TAB0 is an empty mask, and TAB3 must equal TABDLY so that withoutMode clears the whole tab-delay
// field.
static_assert(modeIs(12, 1, OPOST) && modeIs(13, 1, ONLCR) && modeIs(14, 1, OCRNL) && modeIs(15, 1, ONOCR) &&
              modeIs(16, 1, ONLRET) && modeIs(17, 1, TAB0) && modeIs(18, 1, TAB3) && TAB3 == TABDLY);
static_assert(modeIs(19, 2, CLOCAL) && modeIs(20, 2, CREAD) && modeIs(21, 2, CSTOPB) &&
              modeIs(22, 2, HUPCL) && modeIs(23, 2, PARENB) && modeIs(24, 2, PARODD));
static_assert(modeIs(25, 3, ECHO) && modeIs(26, 3, ECHOE) && modeIs(27, 3, ECHOK) && modeIs(28, 3, ECHONL) &&
              modeIs(29, 3, ICANON) && modeIs(30, 3, IEXTEN) && modeIs(31, 3, ISIG) &&
              modeIs(32, 3, NOFLSH) && modeIs(33, 3, TOSTOP));
// withBits stores (n - 5) << 4 and bitsPerByte reverses it: 7 bits gives 2 << 4 = 0x20, which is
// CS7.
static_assert(CSIZE == 0x30 && CS5 == 0 && CS6 == 0x10 && CS7 == 0x20 && CS8 == 0x30);
// TerminalState, QueueSelector and FlowAction are cast straight to int for the C library, so their
// enumerators must stay in this numeric order.
static_assert(TCSANOW == 0 && TCSADRAIN == 1 && TCSAFLUSH == 2);
static_assert(TCIFLUSH == 0 && TCOFLUSH == 1 && TCIOFLUSH == 2);
static_assert(TCOOFF == 0 && TCOON == 1 && TCIOFF == 2 && TCION == 3);
// The speed constants' codes (the names themselves are macros here).
static_assert(B0 == 0 && B9600 == 13 && B38400 == 15 && B57600 == 0x1001 && B576000 == 0x1006 &&
              B4000000 == 0x100f);

namespace {
// Views the value's bytes in place, with no copy; the pointer is good only while some value still
// shares the record.
const struct termios* record(const TerminalAttributes& a) noexcept {
  return reinterpret_cast<const struct termios*>(a.termiosBytes());
}

// errno is saved first, because building the location string may allocate and overwrite it.
[[noreturn]] void raise(std::u32string_view location) {
  int err = errno;
  throw platform::errnoToIOError(platform::String(location), err);
}
// Must directly follow the C call it judges, since raise reads errno afterwards.
void check(int r, std::u32string_view location) {
  if (r == -1) raise(location);
}

// The check in `withBits` (Common.hpp).
constexpr platform::SrcLoc withBitsLoc{"posixcall", "System.Posix.Terminal.Common",
                                       "System/Posix/Terminal/Common", 302, 23, 302, 52};
}  // namespace

namespace detail {
void withBitsOutOfRange() { platform::error(U"withBits bit value out of range [5..8]", withBitsLoc); }
}  // namespace detail

BaudRate inputSpeed(const TerminalAttributes& a) noexcept { return BaudRate(::cfgetispeed(record(a))); }

BaudRate outputSpeed(const TerminalAttributes& a) noexcept { return BaudRate(::cfgetospeed(record(a))); }

TerminalAttributes withInputSpeed(const TerminalAttributes& a, BaudRate r) {
  return detail::AttributesAccess::changed(a, [&](unsigned char* bytes) {
    static_cast<void>(::cfsetispeed(reinterpret_cast<struct termios*>(bytes), r.value()));
  });
}

TerminalAttributes withOutputSpeed(const TerminalAttributes& a, BaudRate r) {
  return detail::AttributesAccess::changed(a, [&](unsigned char* bytes) {
    static_cast<void>(::cfsetospeed(reinterpret_cast<struct termios*>(bytes), r.value()));
  });
}

// The fresh record has unwritten bytes until tcgetattr fills it. On failure the exception leaves
// before the return, so no caller sees such a value.
TerminalAttributes getTerminalAttributes(Fd fd) {
  TerminalAttributes a = detail::AttributesAccess::fresh();
  if (::tcgetattr(fd.value, static_cast<struct termios*>(detail::AttributesAccess::buffer(a))) == -1)
    raise(U"getTerminalAttributes");
  return a;
}

// tcsetattr reports success if it could make any of the requested changes, so a caller that needs
// them all must read the attributes back and compare.
void setTerminalAttributes(Fd fd, const TerminalAttributes& a, TerminalState when) {
  check(::tcsetattr(fd.value, static_cast<int>(when), record(a)), U"setTerminalAttributes");
}

void sendBreak(Fd fd, platform::Int duration) {
  check(::tcsendbreak(fd.value, static_cast<int>(duration)), U"sendBreak");
}

void drainOutput(Fd fd) { check(::tcdrain(fd.value), U"drainOutput"); }

void discardData(Fd fd, QueueSelector queue) {
  check(::tcflush(fd.value, static_cast<int>(queue)), U"discardData");
}

void controlFlow(Fd fd, FlowAction action) {
  check(::tcflow(fd.value, static_cast<int>(action)), U"controlFlow");
}

// The result is a process group ID rather than a status, so -1 alone is tested and any other value
// is returned as it is.
platform::Int32 getTerminalProcessGroupID(Fd fd) {
  pid_t pgid = ::tcgetpgrp(fd.value);
  if (pgid == -1) raise(U"getTerminalProcessGroupID");
  return pgid;
}

void setTerminalProcessGroupID(Fd fd, platform::Int32 pgid) {
  check(::tcsetpgrp(fd.value, pgid), U"setTerminalProcessGroupID");
}

// A closed descriptor and an open one that is not a terminal both give false; errno is not
// reported.
bool queryTerminal(Fd fd) noexcept { return ::isatty(fd.value) == 1; }

}  // namespace system_posix_terminal_common

namespace platform {

namespace {
using system_posix_terminal_common::BaudRate;
using Code = Enum<Word32>;

// Rewraps an enumeration of codes element by element, for the four enumFrom forms below.
Enumeration<BaudRate> rates(const Enumeration<Word32>& e) {
  return e.map([](Word32 v) { return BaudRate(v); });
}
}  // namespace

void Show<BaudRate>::showsPrec(int d, BaudRate r, String& out) {
  showParen(d >= 11, out, [&] {
    out += U"BaudRate ";
    platform::showsPrec(11, r.value(), out);
  });
}

// Steps by code, not by named speed: the successor of B38400_ (15) is code 16, which none of the
// constants names, while B57600_ is 4097.
BaudRate Enum<BaudRate>::succ(BaudRate x) { return BaudRate(Code::succ(x.value())); }
BaudRate Enum<BaudRate>::pred(BaudRate x) { return BaudRate(Code::pred(x.value())); }
BaudRate Enum<BaudRate>::toEnum(Int n) { return BaudRate(Code::toEnum(n)); }
Int Enum<BaudRate>::fromEnum(BaudRate x) { return Code::fromEnum(x.value()); }
Enumeration<BaudRate> Enum<BaudRate>::enumFrom(BaudRate x) { return rates(Code::enumFrom(x.value())); }
Enumeration<BaudRate> Enum<BaudRate>::enumFromThen(BaudRate x, BaudRate y) {
  return rates(Code::enumFromThen(x.value(), y.value()));
}
Enumeration<BaudRate> Enum<BaudRate>::enumFromTo(BaudRate x, BaudRate y) {
  return rates(Code::enumFromTo(x.value(), y.value()));
}
Enumeration<BaudRate> Enum<BaudRate>::enumFromThenTo(BaudRate x, BaudRate y, BaudRate z) {
  return rates(Code::enumFromThenTo(x.value(), y.value(), z.value()));
}

BaudRate Num<BaudRate>::fromInteger(const Integer& n) { return BaudRate(Num<Word32>::fromInteger(n)); }

Rational Real<BaudRate>::toRational(BaudRate x) { return Real<Word32>::toRational(x.value()); }

}  // namespace platform
}  // namespace foundry
