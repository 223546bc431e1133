/*
 * Wraps output builders as encoder values whose result is the unit value, and turns a finished
 * encoder value into a lazy byte string. The writers only describe bytes: each passes its argument
 * to a builder function and wraps what comes back. Joining two values joins their builders, and
 * runPut is where the combined builder is handed over for conversion.
 */
#include "Data/Binary/Put.hpp"

namespace foundry::data_binary_put {

using platform::Builder;
using platform::ByteString;
using platform::Char;
using platform::Double;
using platform::Float;
using platform::Int;
using platform::Int16;
using platform::Int32;
using platform::Int64;
using platform::Int8;
using platform::LazyByteString;
using platform::ShortByteString;
using platform::String;
using platform::Unit;
using platform::Word;
using platform::Word16;
using platform::Word32;
using platform::Word64;
using platform::Word8;

LazyByteString runPut(const Put& m) { return platform::toLazyByteString(m.unPut.output); }

Put tell(const Builder& b) { return detail::put(b); }

Put putBuilder(const Builder& b) { return detail::put(b); }

Put mappendPrime(const Put& a, const Put& b) {
  // Both results are the unit value, so nothing is lost by keeping just the builders.
  return detail::put(platform::appendBuilders(a.unPut.output, b.unPut.output));
}

Put flush() {
  // One step that answers insert chunk with the empty byte string where it stands.
  static const Builder step = platform::byteStringInsert(ByteString());
  // Every call shares the one static builder, which is created on the first call.
  return detail::put(step);
}

Put putByteString(const ByteString& bs) {
  return detail::put(data_binary_builder::fromByteString(bs));
}

Put putLazyByteString(const LazyByteString& lbs) {
  return detail::put(data_binary_builder::fromLazyByteString(lbs));
}

Put putShortByteString(const ShortByteString& s) {
  return detail::put(data_binary_builder::fromShortByteString(s));
}

Put putStringUtf8(const String& s) { return detail::put(data_binary_builder::putStringUtf8(s)); }

}  // namespace foundry::data_binary_put
