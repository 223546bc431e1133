#include "Data/Orphans.hpp"

// The composite numbers of the common case, built once in the library.
namespace foundry::platform {
using IdentityInt = Compose<IdentityK, IdentityK, Int>;
using IdentityDouble = Compose<IdentityK, IdentityK, Double>;
template struct Num<IdentityInt>;
template struct Integral<IdentityInt>;
template struct Enum<IdentityInt>;
template struct Num<IdentityDouble>;
template struct Fractional<IdentityDouble>;
template struct Floating<IdentityDouble>;
template struct RealFloat<IdentityDouble>;
}  // namespace foundry::platform
