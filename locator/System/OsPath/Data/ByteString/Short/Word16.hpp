// System.OsPath.Data.ByteString.Short.Word16
//
// List-like operations over short byte strings read as little-endian 16-bit units; no code of
// its own (the definitions are in System.OsPath.Data.ByteString.Short.Word16.Hidden, whose
// header documents them).
//
//   namespace w = foundry::system_ospath_data_bytestring_short_word16;
//   namespace platform = foundry::platform;
//   w::reverse(w::pack({0x0102, 0x0304}));        // bytes 04 03 02 01
//   w::take(1, platform::ShortByteString::pack({1, 2, 3}));   // ErrorCall "Uneven number of
//                                                 //   bytes: 3. This is not a Word16 bytestream."
#pragma once

#include "System/OsPath/Data/ByteString/Short/Word16/Hidden.hpp"

namespace foundry::system_ospath_data_bytestring_short_word16 {
using system_ospath_data_bytestring_short_word16_hidden::all;
using system_ospath_data_bytestring_short_word16_hidden::any;
using system_ospath_data_bytestring_short_word16_hidden::atMaybe;
using system_ospath_data_bytestring_short_word16_hidden::break_;
using system_ospath_data_bytestring_short_word16_hidden::breakEnd;
using system_ospath_data_bytestring_short_word16_hidden::breakSubstring;
using system_ospath_data_bytestring_short_word16_hidden::cons;
using system_ospath_data_bytestring_short_word16_hidden::count;
using system_ospath_data_bytestring_short_word16_hidden::drop;
using system_ospath_data_bytestring_short_word16_hidden::dropEnd;
using system_ospath_data_bytestring_short_word16_hidden::dropWhile;
using system_ospath_data_bytestring_short_word16_hidden::dropWhileEnd;
using system_ospath_data_bytestring_short_word16_hidden::elem;
using system_ospath_data_bytestring_short_word16_hidden::elemIndex;
using system_ospath_data_bytestring_short_word16_hidden::elemIndices;
using system_ospath_data_bytestring_short_word16_hidden::filter;
using system_ospath_data_bytestring_short_word16_hidden::find;
using system_ospath_data_bytestring_short_word16_hidden::findIndex;
using system_ospath_data_bytestring_short_word16_hidden::findIndices;
using system_ospath_data_bytestring_short_word16_hidden::foldl;
using system_ospath_data_bytestring_short_word16_hidden::foldl1;
using system_ospath_data_bytestring_short_word16_hidden::foldl1Prime;
using system_ospath_data_bytestring_short_word16_hidden::foldlPrime;
using system_ospath_data_bytestring_short_word16_hidden::foldr;
using system_ospath_data_bytestring_short_word16_hidden::foldr1;
using system_ospath_data_bytestring_short_word16_hidden::foldr1Prime;
using system_ospath_data_bytestring_short_word16_hidden::foldrPrime;
using system_ospath_data_bytestring_short_word16_hidden::head;
using system_ospath_data_bytestring_short_word16_hidden::index;
using system_ospath_data_bytestring_short_word16_hidden::indexMaybe;
using system_ospath_data_bytestring_short_word16_hidden::init;
using system_ospath_data_bytestring_short_word16_hidden::isInfixOf;
using system_ospath_data_bytestring_short_word16_hidden::last;
using system_ospath_data_bytestring_short_word16_hidden::map;
using system_ospath_data_bytestring_short_word16_hidden::numWord16;
using system_ospath_data_bytestring_short_word16_hidden::pack;
using system_ospath_data_bytestring_short_word16_hidden::partition;
using system_ospath_data_bytestring_short_word16_hidden::replicate;
using system_ospath_data_bytestring_short_word16_hidden::reverse;
using system_ospath_data_bytestring_short_word16_hidden::singleton;
using system_ospath_data_bytestring_short_word16_hidden::snoc;
using system_ospath_data_bytestring_short_word16_hidden::span;
using system_ospath_data_bytestring_short_word16_hidden::spanEnd;
using system_ospath_data_bytestring_short_word16_hidden::split;
using system_ospath_data_bytestring_short_word16_hidden::splitAt;
using system_ospath_data_bytestring_short_word16_hidden::splitWith;
using system_ospath_data_bytestring_short_word16_hidden::tail;
using system_ospath_data_bytestring_short_word16_hidden::take;
using system_ospath_data_bytestring_short_word16_hidden::takeEnd;
using system_ospath_data_bytestring_short_word16_hidden::takeWhile;
using system_ospath_data_bytestring_short_word16_hidden::takeWhileEnd;
using system_ospath_data_bytestring_short_word16_hidden::uncons;
using system_ospath_data_bytestring_short_word16_hidden::uncons2;
using system_ospath_data_bytestring_short_word16_hidden::unfoldr;
using system_ospath_data_bytestring_short_word16_hidden::unfoldrN;
using system_ospath_data_bytestring_short_word16_hidden::unpack;
using system_ospath_data_bytestring_short_word16_hidden::unsnoc;
}  // namespace foundry::system_ospath_data_bytestring_short_word16
