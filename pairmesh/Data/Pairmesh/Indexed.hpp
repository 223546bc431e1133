// Data.Pairmesh.Indexed
//
// The indexed alignment interfaces and their operations (module Data.Pairmesh.Internal holds
// them and every implementation; this module offers them by name).
//
//   namespace platform = foundry::platform;
//   namespace pairmesh_indexed = foundry::data_pairmesh_indexed;
//   auto m = platform::Map<int, char>::fromList({{1, 'a'}});
//   pairmesh_indexed::izipWith([](int k, char a, char b) { return k + (a == b); }, m, m);        // {1: 2}
#pragma once

#include "Data/Pairmesh/Internal.hpp"

namespace foundry::data_pairmesh_indexed {
using data_pairmesh_internal::ialignWith;
using data_pairmesh_internal::ialignWithDefault;
using data_pairmesh_internal::Index_t;
using data_pairmesh_internal::irepeat;
using data_pairmesh_internal::irepeatDefault;
using data_pairmesh_internal::IsPairmeshWithIndex;
using data_pairmesh_internal::IsRepeatWithIndex;
using data_pairmesh_internal::IsZipWithIndex;
using data_pairmesh_internal::izipWith;
using data_pairmesh_internal::izipWithDefault;
using data_pairmesh_internal::PairmeshWithIndex;
using data_pairmesh_internal::RepeatWithIndex;
using data_pairmesh_internal::ZipWithIndex;
}  // namespace foundry::data_pairmesh_indexed
