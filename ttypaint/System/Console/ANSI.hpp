// System.Console.ANSI
//
// ECMA-48 terminal control: every command of System.Console.ANSI.Codes as an action that writes
// its code to a handle (`hClearScreen(h)`) or to standard output (`clearScreen()`), without a
// line end and without flushing; the queries that ask the terminal where the cursor is, how
// large the screen is and what colour a layer has, reading the reply from standard input; and the
// tests of ANSI support.
//
//   namespace ansi = foundry::system_console_ansi;
//   namespace platform = foundry::platform;
//   if (ansi::hSupportsANSI(platform::stdout_())) {
//     ansi::setSGR({platform::SgrIntensity{platform::TextWeight::BoldWeight}});
//     platform::hPutStr(platform::stdout_(), U"bold");
//     ansi::setSGR({platform::SgrReset{}});
//     ansi::getCursorPosition();          // e.g. Just (0, 4), counted from 0
//   }
//
// The queries change standard input's buffering (to unbuffered) and echo (off) for their span
// and put both back afterwards, also on failure; they must not run concurrently with each other
// or with any other reader of standard input. The actions may be called from any thread; writes
// to one handle are kept apart as far as the handle keeps its own operations apart.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/colour.hpp>
#include <platform/core/read.hpp>
#include <platform/core/sgr.hpp>
#include <platform/system/handle.hpp>

#include "System/Console/ANSI/Codes.hpp"
#include "System/Console/ANSI/Internal.hpp"

namespace foundry::system_console_ansi {

using namespace system_console_ansi_codes;
using system_console_ansi_internal::getReportedCursorPosition;
using system_console_ansi_internal::getReportedLayerColor;
using system_console_ansi_internal::hNowSupportsANSI;
using system_console_ansi_internal::hSupportsANSI;
using system_console_ansi_internal::hSupportsANSIColor;

using platform::Handle;

// ---- Actions ------------------------------------------------------------------------------------
// Each writes its code (the builder with Code appended) to the handle, or to standard output.
// Failure: the handle's I/O error (a closed or read-only handle), also for an empty code.

void hCursorUp(const Handle& h, Int n);
void hCursorDown(const Handle& h, Int n);
void hCursorForward(const Handle& h, Int n);
void hCursorBackward(const Handle& h, Int n);
void hCursorDownLine(const Handle& h, Int n);
void hCursorUpLine(const Handle& h, Int n);
void hSetCursorColumn(const Handle& h, Int column);
void hSetCursorPosition(const Handle& h, Int row, Int column);
void hSaveCursor(const Handle& h);
void hRestoreCursor(const Handle& h);
void hReportCursorPosition(const Handle& h);
void hHideCursor(const Handle& h);
void hShowCursor(const Handle& h);
void hUseAlternateScreenBuffer(const Handle& h);
void hUseNormalScreenBuffer(const Handle& h);
void hClearFromCursorToScreenEnd(const Handle& h);
void hClearFromCursorToScreenBeginning(const Handle& h);
void hClearScreen(const Handle& h);
void hClearFromCursorToLineEnd(const Handle& h);
void hClearFromCursorToLineBeginning(const Handle& h);
void hClearLine(const Handle& h);
void hScrollPageUp(const Handle& h, Int n);
void hScrollPageDown(const Handle& h, Int n);
void hSetSGR(const Handle& h, const std::vector<platform::SGR>& commands);
void hSetTitle(const Handle& h, const String& title);
void hHyperlinkWithParams(const Handle& h, const std::vector<std::pair<String, String>>& params,
                          const String& uri, const String& text);
void hHyperlink(const Handle& h, const String& uri, const String& text);
void hHyperlinkWithId(const Handle& h, const String& id, const String& uri, const String& text);
void hReportLayerColor(const Handle& h, platform::ColorLayer layer);

void cursorUp(Int n);
void cursorDown(Int n);
void cursorForward(Int n);
void cursorBackward(Int n);
void cursorDownLine(Int n);
void cursorUpLine(Int n);
void setCursorColumn(Int column);
void setCursorPosition(Int row, Int column);
void saveCursor();
void restoreCursor();
void reportCursorPosition();
void hideCursor();
void showCursor();
void useAlternateScreenBuffer();
void useNormalScreenBuffer();
void clearFromCursorToScreenEnd();
void clearFromCursorToScreenBeginning();
void clearScreen();
void clearFromCursorToLineEnd();
void clearFromCursorToLineBeginning();
void clearLine();
void scrollPageUp(Int n);
void scrollPageDown(Int n);
void setSGR(const std::vector<platform::SGR>& commands);
void setTitle(const String& title);
void hyperlinkWithParams(const std::vector<std::pair<String, String>>& params, const String& uri,
                         const String& text);
void hyperlink(const String& uri, const String& text);
void hyperlinkWithId(const String& id, const String& uri, const String& text);
void reportLayerColor(platform::ColorLayer layer);

// ---- Queries ------------------------------------------------------------------------------------

// The reply parsers: "\ESC[" row ";" column "R" (decimal digits; the position as sent, from 1),
// and "\ESC]" "10" (foreground) or "11" (background) or nothing (underline) ";rgb:" then three
// hexadecimal fields of one length from 1 to 4 joined by "/", then "\BEL" or "\ESC\\"; each field
// is scaled to 16 bits by shifting its digits ("f" is 0xF000, "ffff" 0xFFFF). Each yields at
// most one parse, with the rest of its input.
[[nodiscard]] platform::ReadPrec<std::pair<Int, Int>> cursorPosition();
[[nodiscard]] platform::ReadPrec<platform::RGB<platform::Word16>> layerColor(platform::ColorLayer layer);

// Asks the terminal on h where the cursor is (the request goes to h, the reply comes from
// standard input): the row and column from 0, or nothing when no reply parses in half a second.
[[nodiscard]] std::optional<std::pair<Int, Int>> hGetCursorPosition(const Handle& h);
[[nodiscard]] std::optional<std::pair<Int, Int>> getCursorPosition();
// The screen's rows and columns, by moving the cursor as far as it goes (saved and restored).
[[nodiscard]] std::optional<std::pair<Int, Int>> hGetTerminalSize(const Handle& h);
[[nodiscard]] std::optional<std::pair<Int, Int>> getTerminalSize();
// The layer's colour as the terminal reports it. Failure: ErrorCall "getReportedLayerColor does
// not support underlining." for the underline layer (after standard input's settings are back).
[[nodiscard]] std::optional<platform::RGB<platform::Word16>> hGetLayerColor(
    const Handle& h, platform::ColorLayer layer);
[[nodiscard]] std::optional<platform::RGB<platform::Word16>> getLayerColor(platform::ColorLayer layer);

// Drops the characters waiting on standard input (while one is there without waiting).
void discardPendingInput();

// `hSupportsANSI`, always present (the older form).
[[nodiscard]] std::optional<bool> hSupportsANSIWithoutEmulation(const Handle& h);

}  // namespace foundry::system_console_ansi
