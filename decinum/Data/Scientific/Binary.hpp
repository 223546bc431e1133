// Data.Scientific: the binary form (a part of the module, in a header of its own so that the
// value's users do not pay for the wire form's headers).
//
// `Binary<Scientific>` writes the coefficient and then the exponent, each in the Integer form of
// the `Binary` interface (00 and 4 bytes big-endian between -2^31 and 2^31 - 1; otherwise 01, a
// sign byte, an 8-byte count and the magnitude's bytes, least significant first), exactly as
// stored: nothing is normalised on either side.
//
//   namespace dbc = foundry::data_binary_class;
//   namespace binary_put = foundry::data_binary_put;
//   namespace data_scientific = foundry::data_scientific;
//   binary_put::runPut(dbc::put(data_scientific::scientific(1234, -2)));
//   // 00 00 00 04 D2 00 FF FF FF FE
//
// The reader takes more than the writer makes, as the Integer form does: any tag but 00 is the
// large form, any sign byte but 01 negates, a count of 0 is zero, trailing zero bytes are
// allowed; an exponent beyond 64 bits is taken modulo 2^64. A count beyond the input, or a
// negative one (which reads to the end), fails with "not enough bytes" at the end of the input.
// A value lying in one chunk is read in place; any chunking gives the same value. The writer's
// groups (5 bytes for a small form, 10 for a large form's head, 8 for a list's count) never
// split between buffers; magnitude bytes go on in the next buffer.
#pragma once

#include <optional>
#include <vector>

#include <platform/core/base.hpp>

#include "Data/Binary/Class.hpp"
#include "Data/Scientific/detail/core.hpp"

namespace foundry::data_binary_class {

template <>
struct Binary<data_scientific::Scientific> {
  static constexpr Int minBytes = 10;
  static bool getInPlace(const Word8*& p, const Word8* end,
                         std::optional<data_scientific::Scientific>& out);
  static Put put(const data_scientific::Scientific& s);
  static Get<data_scientific::Scientific> get();
  static Put putList(const std::vector<data_scientific::Scientific>& xs);
};

}  // namespace foundry::data_binary_class
