// Data.Word.Compat
//
// The platform names that stand for Data.Word; no code of its own.
#pragma once

#include <platform/core/base.hpp>

namespace foundry::data_word_compat {

using platform::Word;
using platform::Word16;
using platform::Word32;
using platform::Word64;
using platform::Word8;

}  // namespace foundry::data_word_compat
