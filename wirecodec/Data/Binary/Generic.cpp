/*
 * Puts a sum's constructor code into bytes and reads it back. Both switches must agree on each
 * width, with 8 as the default.
 */
#include "Data/Binary/Generic.hpp"

#include <platform/core/exception.hpp>

namespace foundry::data_binary_generic::detail {

platform::Builder codeBuilder(Word64 code, int width) {
  switch (width) {
    case 1:
      // The narrowing loses nothing while code is below the count that gave width: of 300
      // constructors, the last code 299 becomes 01 2B.
      return data_binary_builder::singleton(static_cast<Word8>(code));
    case 2:
      return data_binary_builder::putWord16be(static_cast<platform::Word16>(code));
    case 4:
      return data_binary_builder::putWord32be(static_cast<platform::Word32>(code));
    default:
      return data_binary_builder::putWord64be(code);
  }
}

Get<Word64> codeGet(int width) {
  namespace gi = data_binary_get_internal;
  auto widen = [](auto c) { return static_cast<Word64>(c); };
  switch (width) {
    case 1:
      return gi::fmapG(widen, data_binary_get::getWord8());
    case 2:
      return gi::fmapG(widen, data_binary_get::getWord16be());
    case 4:
      return gi::fmapG(widen, data_binary_get::getWord32be());
    default:
      return data_binary_get::getWord64be();
  }
}

}  // namespace foundry::data_binary_generic::detail
