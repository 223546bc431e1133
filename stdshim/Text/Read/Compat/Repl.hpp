// Text.Read.Compat.Repl
//
// The names of Text.Read.Compat, under a second module name.
#pragma once

#include "Text/Read/Compat.hpp"

namespace foundry::text_read_compat_repl {

using text_read_compat::choice;
using text_read_compat::lexP;
using text_read_compat::parens;
using text_read_compat::pfail;
using text_read_compat::prec;
using text_read_compat::Read;
using text_read_compat::read;
using text_read_compat::readEither;
using text_read_compat::readListPrec;
using text_read_compat::readMaybe;
using text_read_compat::ReadPrec;
using text_read_compat::readPrec;
using text_read_compat::reads;
using text_read_compat::readsPrec;
using text_read_compat::step;

}  // namespace foundry::text_read_compat_repl
