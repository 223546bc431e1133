// Data.Word.Compat.Repl
//
// The names of Data.Word.Compat, under a second module name.
#pragma once

#include "Data/Word/Compat.hpp"

namespace foundry::data_word_compat_repl {

using data_word_compat::Word;
using data_word_compat::Word16;
using data_word_compat::Word32;
using data_word_compat::Word64;
using data_word_compat::Word8;

}  // namespace foundry::data_word_compat_repl
