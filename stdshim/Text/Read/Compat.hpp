// Text.Read.Compat
//
// The platform names that stand for Text.Read; no code of its own.
#pragma once

#include <platform/core/read.hpp>

namespace foundry::text_read_compat {

using platform::choice;
using platform::lexP;
using platform::parens;
using platform::pfail;
using platform::prec;
using platform::Read;
using platform::read;
using platform::readEither;
using platform::readListPrec;
using platform::readMaybe;
using platform::ReadPrec;
using platform::readPrec;
using platform::reads;
using platform::readsPrec;
using platform::step;

}  // namespace foundry::text_read_compat
