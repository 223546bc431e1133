// Data.Pairmesh
//
// The plain alignment interfaces and their operations (module Data.Pairmesh.Internal holds them
// and every implementation; this module offers them by name).
//
//   namespace data_pairmesh = foundry::data_pairmesh;
//   std::vector<int> xs{1, 2};
//   auto a = data_pairmesh::align(xs, std::vector<char>{'x'});   // These 1 'x', This 2 (a view)
//   data_pairmesh::zip(std::optional(1), std::optional('y'));      // Just (1, 'y')
#pragma once

#include "Data/Pairmesh/Internal.hpp"

namespace foundry::data_pairmesh {
using data_pairmesh_internal::Align;
using data_pairmesh_internal::align;
using data_pairmesh_internal::alignVectorWith;
using data_pairmesh_internal::alignWith;
using data_pairmesh_internal::IsAlign;
using data_pairmesh_internal::IsHeldRepeat;
using data_pairmesh_internal::IsPairmesh;
using data_pairmesh_internal::IsRepeat;
using data_pairmesh_internal::IsUnalign;
using data_pairmesh_internal::IsUnzip;
using data_pairmesh_internal::IsZip;
using data_pairmesh_internal::lpadZip;
using data_pairmesh_internal::lpadZipWith;
using data_pairmesh_internal::nil;
using data_pairmesh_internal::padZip;
using data_pairmesh_internal::padZipWith;
using data_pairmesh_internal::Pairmesh;
using data_pairmesh_internal::Repeat;
using data_pairmesh_internal::repeat;
using data_pairmesh_internal::Repeated;
using data_pairmesh_internal::rpadZip;
using data_pairmesh_internal::rpadZipWith;
using data_pairmesh_internal::salign;
using data_pairmesh_internal::TagOf;
using data_pairmesh_internal::Unalign;
using data_pairmesh_internal::unalign;
using data_pairmesh_internal::unalignWith;
using data_pairmesh_internal::Unzip;
using data_pairmesh_internal::unzip;
using data_pairmesh_internal::unzipWith;
using data_pairmesh_internal::Zip;
using data_pairmesh_internal::zip;
using data_pairmesh_internal::zipWith;
}  // namespace foundry::data_pairmesh
