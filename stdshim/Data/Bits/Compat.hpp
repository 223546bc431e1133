// Data.Bits.Compat
//
// Stands for Data.Bits, which the platform does not offer yet: no names.
#pragma once

namespace foundry {
namespace data_bits_compat {}  // namespace data_bits_compat
}  // namespace foundry
