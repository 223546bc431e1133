// Data.Idstamp
//
// UUIDs for applications: the value, its field record, its byte, word and text forms, version
// and variant building. Its interfaces (display and parse, binary and memory forms, hashing,
// random generation) come with the type. The definitions are in Data.Idstamp.Internal.
//
//   namespace id = foundry::data_idstamp;
//   namespace platform = foundry::platform;
//   auto u = id::fromText(platform::Text::pack(U"6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
//   id::toWords(*u);                               // {0x6ba7b810, 0x9dad11d1, 0x80b400c0, 0x4fd430c8}
//   id::toString(id::buildFromWords(4, 1, 2, 3, 4));   // "00000001-0000-4002-8000-000300000004"
//   platform::random<id::UUID>(platform::initStdGen()).first;   // a random version-4 UUID
#pragma once

#include "Data/Idstamp/Internal.hpp"

namespace foundry::data_idstamp {

using data_idstamp_internal::UnpackedUUID;
using data_idstamp_internal::UUID;

using data_idstamp_internal::buildFromBytes;
using data_idstamp_internal::buildFromWords;
using data_idstamp_internal::fromASCIIBytes;
using data_idstamp_internal::fromByteString;
using data_idstamp_internal::fromLazyASCIIBytes;
using data_idstamp_internal::fromString;
using data_idstamp_internal::fromText;
using data_idstamp_internal::fromWords;
using data_idstamp_internal::fromWords64;
using data_idstamp_internal::nil;
using data_idstamp_internal::null;
using data_idstamp_internal::pack;
using data_idstamp_internal::toASCIIBytes;
using data_idstamp_internal::toByteString;
using data_idstamp_internal::toLazyASCIIBytes;
using data_idstamp_internal::toList;
using data_idstamp_internal::toString;
using data_idstamp_internal::toText;
using data_idstamp_internal::toWords;
using data_idstamp_internal::toWords64;
using data_idstamp_internal::unpack;
using data_idstamp_internal::uuidType;

}  // namespace foundry::data_idstamp
