// Text.Read.Lex.Compat
//
// The platform names that stand for Text.Read.Lex; no code of its own.
#pragma once

#include <platform/core/read.hpp>

namespace foundry::text_read_lex_compat {

using platform::expectP;
using platform::Lexeme;
using platform::lexP;

}  // namespace foundry::text_read_lex_compat
