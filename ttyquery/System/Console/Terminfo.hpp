// System.Console.Terminfo
//
// The terminal capability database in one module: the names of System.Console.Terminfo.Base,
// .Cursor, .Color, .Edit, .Effects and .Keys together.
//
//   namespace ti = foundry::system_console_terminfo;
//   ti::Terminal t = ti::setupTermFromEnv();
//   auto bold = ti::getCapability(t, ti::withBold<ti::TermOutput>());
//   if (bold) ti::runTermOutput(t, (*bold)(ti::termText(U"done\n")));
//
// The terminal information library's own header, <term.h>, defines a macro for every
// capability's name (`lines`, `columns`, `bell`, ...): the library includes it in one .cpp only,
// never beside its headers, and an application using this module need not include it.
#pragma once

#include "System/Console/Terminfo/Base.hpp"
#include "System/Console/Terminfo/Color.hpp"
#include "System/Console/Terminfo/Cursor.hpp"
#include "System/Console/Terminfo/Edit.hpp"
#include "System/Console/Terminfo/Effects.hpp"
#include "System/Console/Terminfo/Keys.hpp"

namespace foundry::system_console_terminfo {

using system_console_terminfo_base::Capability;
using system_console_terminfo_base::getCapability;
using system_console_terminfo_base::hRunTermOutput;
using system_console_terminfo_base::IsOutputCap;
using system_console_terminfo_base::OutputCap;
using system_console_terminfo_base::OutputFunction;
using system_console_terminfo_base::runTermOutput;
using system_console_terminfo_base::setupTerm;
using system_console_terminfo_base::setupTermFromEnv;
using system_console_terminfo_base::SetupTermError;
using system_console_terminfo_base::strHasPadding;
using system_console_terminfo_base::Terminal;
using system_console_terminfo_base::termAppend;
using system_console_terminfo_base::TermOutput;
using system_console_terminfo_base::TermOutputType;
using system_console_terminfo_base::TermStr;
using system_console_terminfo_base::termText;
using system_console_terminfo_base::tiGetFlag;
using system_console_terminfo_base::tiGetNum;
using system_console_terminfo_base::tiGetOutput;
using system_console_terminfo_base::tiGetOutput1;
using system_console_terminfo_base::tiGetStr;
using system_console_terminfo_base::tiGuardFlag;
using system_console_terminfo_base::TOCmd;
using system_console_terminfo_base::TOStr;

using system_console_terminfo_cursor::autoLeftMargin;
using system_console_terminfo_cursor::autoRightMargin;
using system_console_terminfo_cursor::carriageReturn;
using system_console_terminfo_cursor::columnAddress;
using system_console_terminfo_cursor::cursorAddress;
using system_console_terminfo_cursor::cursorDown;
using system_console_terminfo_cursor::cursorDown1;
using system_console_terminfo_cursor::cursorHome;
using system_console_terminfo_cursor::cursorLeft;
using system_console_terminfo_cursor::cursorLeft1;
using system_console_terminfo_cursor::cursorRight;
using system_console_terminfo_cursor::cursorRight1;
using system_console_terminfo_cursor::cursorToLL;
using system_console_terminfo_cursor::cursorUp;
using system_console_terminfo_cursor::cursorUp1;
using system_console_terminfo_cursor::moveDown;
using system_console_terminfo_cursor::moveLeft;
using system_console_terminfo_cursor::moveRight;
using system_console_terminfo_cursor::moveUp;
using system_console_terminfo_cursor::newline;
using system_console_terminfo_cursor::Point;
using system_console_terminfo_cursor::rowAddress;
using system_console_terminfo_cursor::scrollForward;
using system_console_terminfo_cursor::scrollReverse;
using system_console_terminfo_cursor::termColumns;
using system_console_terminfo_cursor::termLines;
using system_console_terminfo_cursor::wraparoundGlitch;

using system_console_terminfo_color::Black;
using system_console_terminfo_color::Blue;
using system_console_terminfo_color::Color;
using system_console_terminfo_color::colorInt;
using system_console_terminfo_color::colorIntA;
using system_console_terminfo_color::ColorNumber;
using system_console_terminfo_color::Cyan;
using system_console_terminfo_color::Green;
using system_console_terminfo_color::Magenta;
using system_console_terminfo_color::Red;
using system_console_terminfo_color::restoreDefaultColors;
using system_console_terminfo_color::setBackgroundColor;
using system_console_terminfo_color::setForegroundColor;
using system_console_terminfo_color::termColors;
using system_console_terminfo_color::White;
using system_console_terminfo_color::withBackgroundColor;
using system_console_terminfo_color::withForegroundColor;
using system_console_terminfo_color::Yellow;

using system_console_terminfo_edit::clearBOL;
using system_console_terminfo_edit::clearEOL;
using system_console_terminfo_edit::clearEOS;
using system_console_terminfo_edit::clearScreen;

using system_console_terminfo_effects::allAttributesOff;
using system_console_terminfo_effects::Attributes;
using system_console_terminfo_effects::bell;
using system_console_terminfo_effects::blinkOn;
using system_console_terminfo_effects::boldOn;
using system_console_terminfo_effects::defaultAttributes;
using system_console_terminfo_effects::dimOn;
using system_console_terminfo_effects::enterStandoutMode;
using system_console_terminfo_effects::enterUnderlineMode;
using system_console_terminfo_effects::exitStandoutMode;
using system_console_terminfo_effects::exitUnderlineMode;
using system_console_terminfo_effects::invisibleOn;
using system_console_terminfo_effects::protectedOn;
using system_console_terminfo_effects::reverseOn;
using system_console_terminfo_effects::setAttributes;
using system_console_terminfo_effects::visualBell;
using system_console_terminfo_effects::withAttributes;
using system_console_terminfo_effects::withBold;
using system_console_terminfo_effects::withStandout;
using system_console_terminfo_effects::withUnderline;

using system_console_terminfo_keys::functionKey;
using system_console_terminfo_keys::keyBackspace;
using system_console_terminfo_keys::keyDeleteChar;
using system_console_terminfo_keys::keyDown;
using system_console_terminfo_keys::keyEnd;
using system_console_terminfo_keys::keyEnter;
using system_console_terminfo_keys::keyHome;
using system_console_terminfo_keys::keyLeft;
using system_console_terminfo_keys::keypadOff;
using system_console_terminfo_keys::keypadOn;
using system_console_terminfo_keys::keyPageDown;
using system_console_terminfo_keys::keyPageUp;
using system_console_terminfo_keys::keyRight;
using system_console_terminfo_keys::keyUp;

}  // namespace foundry::system_console_terminfo
