// System.Console.ANSI.Internal
//
// The reply reader of the terminal queries (`getReport`) and its two uses, and the tests of ANSI
// support: whether a handle will understand control sequences, from whether it is writable and a
// terminal and from the environment's TERM and INSIDE_EMACS (each read once per process, on first
// use).
//
//   namespace ai = foundry::system_console_ansi_internal;
//   namespace platform = foundry::platform;
//   ai::hSupportsANSI(platform::stdout_());        // a writable terminal, and TERM not "dumb"
//   ai::getReport(U"\x1B[", {U"R"});                // the reply on standard input, or U""
#pragma once

#include <functional>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/sgr.hpp>
#include <platform/system/handle.hpp>

namespace foundry::system_console_ansi_internal {

using platform::String;

// Reads a reply from standard input, one character at a time, for at most half a second: the
// prefix (stopping at the first character that differs, which is kept), then characters up to
// and including one of the terminating sequences (the first of them that starts with the
// character read; a character that breaks a sequence off is not taken as a new start). Yields the
// characters read, or the empty string when the time ran out first. Failure: ErrorCall
// "getReport requires a list of terminating sequences." for an empty list; standard input's I/O
// errors (end of file) pass on.
[[nodiscard]] String getReport(const String& prefix, const std::vector<String>& terminators);
// `getReport` with "\ESC[" and "R".
[[nodiscard]] String getReportedCursorPosition();
// `getReport` with "\ESC]10;rgb:" (foreground) or "\ESC]11;rgb:" (background) and "\BEL" or
// "\ESC\\". Failure: ErrorCall "getReportedLayerColor does not support underlining." for the
// underline layer, which reads nothing.
[[nodiscard]] String getReportedLayerColor(platform::ColorLayer layer);

// Whether the handle is writable, a terminal, and TERM is not "dumb" (asked in this order;
// TERM only when the first two hold). Failure: the handle's I/O error (a closed handle).
[[nodiscard]] bool hSupportsANSI(const platform::Handle& h);
// The same test.
[[nodiscard]] bool hNowSupportsANSI(const platform::Handle& h);
// `hSupportsANSI`, or INSIDE_EMACS set with TERM "dumb" (then for every handle).
[[nodiscard]] bool hSupportsANSIColor(const platform::Handle& h);
// False exactly when TERM is set to "dumb"; read once per process.
[[nodiscard]] bool isNotDumb();
// True when INSIDE_EMACS is set, to anything; read once per process.
[[nodiscard]] bool insideEmacs();

namespace detail {
// The reader of `getReport` over any source of characters (next() gives the next one, or throws
// to end the read), without the time limit.
[[nodiscard]] String readReport(const String& prefix, const std::vector<String>& terminators,
                                const std::function<platform::Char()>& next);
}  // namespace detail

}  // namespace foundry::system_console_ansi_internal
