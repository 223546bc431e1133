// Text.Read.Lex.Compat.Repl
//
// The names of Text.Read.Lex.Compat, under a second module name.
#pragma once

#include "Text/Read/Lex/Compat.hpp"

namespace foundry::text_read_lex_compat_repl {

using text_read_lex_compat::expectP;
using text_read_lex_compat::Lexeme;
using text_read_lex_compat::lexP;

}  // namespace foundry::text_read_lex_compat_repl
