// Terminal attribute values: modes, control characters, the read time-out and minimum, the
// character size and speeds, each change a new value leaving its argument as it was; and the
// speed codes' type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/numeric/classes.hpp>

#include "System/Posix/Terminal/Common.hpp"
#include "expect_throw.hpp"
#include "tty_fixture.hpp"

namespace foundry::terminal_common_test {

namespace t = system_posix_terminal_common;
using t::TerminalAttributes;
using t::TerminalMode;
using tty_fixture::Pty;

// The mode test casts each number from 0 to 33 to a mode, so this count has to follow the
// enumeration: too small leaves modes untested, too large casts numbers that name none.
constexpr int kModes = 34;
TerminalMode mode(int k) { return static_cast<TerminalMode>(k); }
// Copies the 60 bytes of the C library's termios: four 4-byte flag words, then 44 bytes of line
// discipline, control characters, padding and speeds. Because the vector owns its bytes, a
// snapshot taken early still shows the old state if the value is changed later.
std::vector<unsigned char> bytesOf(const TerminalAttributes& a) {
  return {a.termiosBytes(), a.termiosBytes() + 60};
}

TEST(TerminalMode, OnAfterWithModeOffAfterWithoutMode) {
  Pty pty;
  const TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  const std::vector<unsigned char> original = bytesOf(a);
  for (int k = 0; k < kModes; ++k) {
    SCOPED_TRACE(k);
    bool before = t::terminalMode(mode(k), a);
    TerminalAttributes on = t::withMode(a, mode(k));
    TerminalAttributes off = t::withoutMode(a, mode(k));
    // TabDelayMask0 is the exception: it has no bits to set, so it reads as off even after
    // withMode. For the other modes the right-hand side is true.
    EXPECT_EQ(t::terminalMode(mode(k), on), mode(k) != t::TabDelayMask0);
    EXPECT_FALSE(t::terminalMode(mode(k), off));
    // Clearing from `on` makes the check bite: a mode that was already off in `a` would pass the
    // line above even if withoutMode did nothing.
    EXPECT_FALSE(t::terminalMode(mode(k), t::withoutMode(on, mode(k))));
    // The argument is as it was.
    EXPECT_EQ(t::terminalMode(mode(k), a), before);
    EXPECT_EQ(bytesOf(a), original);
    // Only the mode's own bits change: at most one flag word differs.
    int words = 0;
    // Offsets 0, 4, 8 and 12 are the input, output, control and local flag words. A word counts
    // once even when both `on` and `off` differ from `a` in it, as can happen with a mode of
    // several bits.
    for (int w = 0; w < 4; ++w)
      words += std::memcmp(on.termiosBytes() + 4 * w, a.termiosBytes() + 4 * w, 4) != 0 ||
               std::memcmp(off.termiosBytes() + 4 * w, a.termiosBytes() + 4 * w, 4) != 0;
    // Zero has to be allowed, since TabDelayMask0 changes no word.
    EXPECT_LE(words, 1);
    EXPECT_EQ(std::memcmp(on.termiosBytes() + 16, a.termiosBytes() + 16, 44), 0);
  }
  // TabDelayMask0 changes nothing; NOFLSH is set and cleared like every mode.
  EXPECT_EQ(bytesOf(t::withMode(a, t::TabDelayMask0)), original);
  EXPECT_EQ(bytesOf(t::withoutMode(a, t::TabDelayMask0)), original);
  EXPECT_TRUE(t::terminalMode(t::NoFlushOnInterrupt, t::withMode(a, t::NoFlushOnInterrupt)));
}

TEST(TerminalMode, TabDelayMask3IsAnyTabDelayBit) {
  Pty pty;
  // stty sets the field's values; the whole field is the mode's mask.
  for (const char* tab : {"tab1", "tab2", "tab3"}) {
    SCOPED_TRACE(tab);
    // stty opens the same terminal by name, so its change is visible through pty.slave. Without
    // that change the expectations below would test nothing, hence the assertion.
    ASSERT_TRUE(posix_fixture::commandOutput("stty -F " + pty.slaveName + " " + tab).has_value());
    TerminalAttributes a = t::getTerminalAttributes(pty.slave);
    // tab1 and tab2 each set just one of the field's two bits, so comparing the masked field with
    // the whole mask would fail here; a nonzero result is what counts.
    EXPECT_TRUE(t::terminalMode(t::TabDelayMask3, a));
    EXPECT_FALSE(t::terminalMode(t::TabDelayMask0, a));
    EXPECT_FALSE(t::terminalMode(t::TabDelayMask3, t::withoutMode(a, t::TabDelayMask3)));
  }
  ASSERT_TRUE(posix_fixture::commandOutput("stty -F " + pty.slaveName + " tab0").has_value());
  TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  EXPECT_FALSE(t::terminalMode(t::TabDelayMask3, a));
  // withMode sets both bits of the field, which is the value stty calls tab3.
  t::setTerminalAttributes(pty.slave, t::withMode(a, t::TabDelayMask3), t::Immediately);
  EXPECT_EQ(tty_fixture::sttySettings(pty.slaveName)["tab3"], "on");
}

TEST(ControlChar, SetDisabledAndReadBack) {
  Pty pty;
  const TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  const t::ControlCharacter all[] = {t::EndOfFile, t::EndOfLine, t::Erase, t::Interrupt, t::Kill,
                                     t::Quit,      t::Start,     t::Stop,  t::Suspend};
  for (t::ControlCharacter c : all) {
    SCOPED_TRACE(static_cast<int>(c));
    TerminalAttributes x = t::withCC(a, {c, U'\x07'});
    EXPECT_EQ(t::controlChar(x, c), platform::Maybe<platform::Char>(U'\x07'));
    // Starts from `x`, whose slot is known to hold U+0007, so an empty result can only come from
    // withoutCC.
    EXPECT_EQ(t::controlChar(t::withoutCC(x, c), c), std::nullopt);
    // The other slots keep their characters.
    for (t::ControlCharacter d : all) {
      if (d != c) {
        EXPECT_EQ(t::controlChar(x, d), t::controlChar(a, d));
      }
    }
  }
  // The low 8 bits of the code: U+0103 is 0x03, U+0000 disables the slot.
  EXPECT_EQ(t::controlChar(t::withCC(a, {t::Erase, U'\u0103'}), t::Erase), platform::Maybe<platform::Char>(U'\x03'));
  EXPECT_EQ(t::controlChar(t::withCC(a, {t::Erase, U'\0'}), t::Erase), std::nullopt);
  // The top of the byte range is still a character: 0xFF must come back as U+00FF, neither
  // sign-extended nor taken for a disabled slot.
  EXPECT_EQ(t::controlChar(t::withCC(a, {t::Erase, U'\u00ff'}), t::Erase), platform::Maybe<platform::Char>(U'\u00ff'));
}

TEST(InputTime, TimeAndMinimumAreModulo256) {
  Pty pty;
  const TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  struct Row {
    platform::Int given, stored;
  };
  // Each value is stored in one byte: 1000 - 3 * 256 = 232, -1 becomes 255, and both 256 and -256
  // become 0. Nothing is clamped or refused.
  for (Row r : {Row{0, 0}, Row{5, 5}, Row{255, 255}, Row{256, 0}, Row{-1, 255}, Row{-256, 0}, Row{1000, 232}}) {
    SCOPED_TRACE(r.given);
    EXPECT_EQ(t::inputTime(t::withTime(a, r.given)), r.stored);
    EXPECT_EQ(t::minInput(t::withMinInput(a, r.given)), r.stored);
    // The time-out and the minimum have slots of their own, so setting one must not disturb the
    // other.
    EXPECT_EQ(t::minInput(t::withTime(a, r.given)), t::minInput(a));
  }
}

TEST(BitsPerByte, FiveToEightAndNothingElse) {
  Pty pty;
  const TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  for (platform::Int n = 5; n <= 8; ++n) {
    TerminalAttributes x = t::withBits(a, n);
    EXPECT_EQ(t::bitsPerByte(x), n);
    // Character size and parity share the control flag word, so withBits must replace the size
    // field alone.
    EXPECT_EQ(t::terminalMode(t::EnableParity, x), t::terminalMode(t::EnableParity, a));
  }
  for (platform::Int n : {platform::Int{4}, platform::Int{9}, platform::Int{0}, platform::Int{-8}}) {
    try {
      static_cast<void>(t::withBits(a, n));
      ADD_FAILURE() << "no failure for " << n;
    } catch (const platform::ErrorCall& e) {
      EXPECT_EQ(e.message(), U"withBits bit value out of range [5..8]");
      // Asserted rather than expected, because the next lines index the first frame.
      ASSERT_EQ(e.callStack().size(), 1u);
      // The frame names the library's module, not this test's source file.
      EXPECT_EQ(e.callStack()[0].second.srcLocFile, "System/Posix/Terminal/Common");
      EXPECT_EQ(e.callStack()[0].second.srcLocModule, "System.Posix.Terminal.Common");
    }
  }
}

TEST(Speeds, SetOnTheCopyAndReadBack) {
  Pty pty;
  const TerminalAttributes a = t::getTerminalAttributes(pty.slave);
  // Both speeds are saved before any change, to show below that `a` kept them.
  t::BaudRate in = t::inputSpeed(a), out = t::outputSpeed(a);
  EXPECT_EQ(t::inputSpeed(t::withInputSpeed(a, t::B1200_)), t::B1200_);
  TerminalAttributes x = t::withOutputSpeed(a, t::B115200_);
  EXPECT_EQ(t::outputSpeed(x), t::B115200_);
  EXPECT_EQ(t::inputSpeed(a), in);
  EXPECT_EQ(t::outputSpeed(a), out);
  // This C library keeps one line speed (the input speed reads the output speed's bits), so
  // the later change is the one that holds.
  TerminalAttributes both = t::withOutputSpeed(t::withInputSpeed(a, t::B1200_), t::B115200_);
  EXPECT_EQ(t::outputSpeed(both), t::B115200_);
  EXPECT_EQ(t::inputSpeed(both), t::B115200_);
  // A code the C library refuses leaves the copy as it was, and nothing is raised.
  TerminalAttributes refused = t::withOutputSpeed(x, t::BaudRate(12345));
  EXPECT_EQ(t::outputSpeed(refused), t::B115200_);
  // Comparing all the bytes also rules out a partial change that outputSpeed would not show.
  EXPECT_EQ(bytesOf(refused), bytesOf(x));
}

TEST(BaudRate, DisplaysItsCode) {
  EXPECT_EQ(platform::show(t::B0_), U"BaudRate 0");
  // The number shown is the code, not the line rate: 9600 baud has code 13.
  EXPECT_EQ(platform::show(t::B9600_), U"BaudRate 13");
  EXPECT_EQ(platform::show(t::B4000000_), U"BaudRate 4111");
  EXPECT_EQ(platform::show(t::BaudRate(4096)), U"BaudRate 4096");
  platform::String at11;
  // Precedence 11 is that of a constructor's argument, which is where the parentheses become
  // necessary.
  platform::showsPrec(11, t::B9600_, at11);
  EXPECT_EQ(at11, U"(BaudRate 13)");
  EXPECT_EQ(platform::show(std::vector<t::BaudRate>{t::B50_, t::B75_}), U"[BaudRate 1,BaudRate 2]");
}

TEST(BaudRate, TheCodesOperations) {
  // The constants are the C library's codes.
  const std::vector<std::pair<t::BaudRate, platform::Word32>> codes = {
      {t::B0_, 0},          {t::B50_, 1},         {t::B75_, 2},         {t::B110_, 3},        {t::B134_, 4},
      {t::B150_, 5},        {t::B200_, 6},        {t::B300_, 7},        {t::B600_, 8},        {t::B1200_, 9},
      {t::B1800_, 10},      {t::B2400_, 11},      {t::B4800_, 12},      {t::B9600_, 13},      {t::B19200_, 14},
      {t::B38400_, 15},     {t::B57600_, 4097},   {t::B115200_, 4098},  {t::B230400_, 4099},  {t::B460800_, 4100},
      {t::B576000_, 4102},  {t::B921600_, 4103},  {t::B1000000_, 4104}, {t::B1152000_, 4105}, {t::B1500000_, 4106},
      {t::B2000000_, 4107}, {t::B2500000_, 4108}, {t::B3000000_, 4109}, {t::B3500000_, 4110}, {t::B4000000_, 4111},
  };
  for (auto [rate, code] : codes) {
    EXPECT_EQ(rate.value(), code);
    EXPECT_EQ(rate, t::BaudRate(code));
  }
  // A code outside the table matches no constant.
  for (auto [rate, code] : codes) EXPECT_NE(t::BaudRate(4096), rate);
  // Order and arithmetic are the code's.
  EXPECT_GT(t::B57600_, t::B38400_);
  // Adds codes, not rates: 13 + 1 = 14, the code of 19200 baud.
  EXPECT_EQ(t::B9600_ + t::B50_, t::B19200_);
  // Subtraction wraps in 32 bits: 0 - 1 gives 4294967295.
  EXPECT_EQ(t::B0_ - t::B50_, t::BaudRate(4294967295u));
  EXPECT_EQ(platform::succ(t::B9600_), t::B19200_);
  // Steps by one code, not to the previous constant: 4097 - 1 = 4096, which no constant has,
  // rather than B38400_ with 15.
  EXPECT_EQ(platform::pred(t::B57600_), t::BaudRate(4096));
  EXPECT_EQ(platform::fromEnum(t::B38400_), 15);
  EXPECT_EQ(platform::toEnum<t::BaudRate>(13), t::B9600_);
  EXPECT_EQ(platform::enumFromTo(t::B50_, t::B134_).toList(), (std::vector<t::BaudRate>{t::B50_, t::B75_, t::B110_, t::B134_}));
  EXPECT_EQ(platform::toRational(t::B57600_), platform::Rational(platform::Integer(4097)));
  // fromInteger reduces modulo 2^32: 4294967297 - 4294967296 = 1, the code of B50_.
  EXPECT_EQ(platform::fromInteger<t::BaudRate>(platform::Integer(4294967297)), t::B50_);
  // Unlike the subtraction above, pred does not wrap at 0 but raises, and the message names the
  // underlying Word32.
  EXPECT_THROW_TEXT(platform::pred(t::B0_), platform::ErrorCall,
                    U"Enum.pred{Word32}: tried to take `pred' of minBound");
  // toEnum checks its range where fromInteger wraps, so -1 raises instead of becoming 4294967295.
  EXPECT_THROW_TEXT(platform::toEnum<t::BaudRate>(-1), platform::ErrorCall,
                    U"Enum.toEnum{Word32}: tag (-1) is outside of bounds (0,4294967295)");
}

}  // namespace foundry::terminal_common_test
