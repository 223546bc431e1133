// The common start of the 16-bit string module's tests: the module as `w`, the string helpers,
// the platform's names they use, and the empty call-site stack of calls made from no site, in
// namespace word16_module, which each test file takes in with a using-directive of its own.
#pragma once

#include "System/OsPath/Data/ByteString/Short/Word16.hpp"
#include "word16_fixture.hpp"

namespace foundry::word16_module {

namespace w = system_ospath_data_bytestring_short_word16;
using locator_test::bytes;
using locator_test::hex;
using locator_test::units;
using platform::Int;
using platform::ShortByteString;
using platform::Word16;

namespace {
const platform::CallSiteStack kNoStack;
}  // namespace

}  // namespace foundry::word16_module
