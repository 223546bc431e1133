/*
 * Hashes a big integer by folding its magnitude into the salt, eight bytes at a time.
 */
#include <platform/numeric/hashable.hpp>

#include <vector>

namespace foundry::platform {

Int Hashable<Integer>::hashBig(Int salt, const Integer& x) {
  std::vector<Word8> bytes = x.magnitudeLE();
  Int s = salt;
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    Word64 w = 0;
    for (std::size_t j = 0; j < 8 && i + j < bytes.size(); ++j)
      w |= static_cast<Word64>(bytes[i + j]) << (8 * j);
    s = Hashable<Int>::hashWithSalt(s, static_cast<Int>(w));
  }
  // The bytes carry no sign, so without this a number and its negative would collide.
  return Hashable<Int>::hashWithSalt(s, x.sign());
}

}  // namespace foundry::platform
