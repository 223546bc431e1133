/*
 * Casts an untyped record address to z_stream and frees zlib's state, not the record itself.
 */
#include "cbits/zlib_end.hpp"

#include <zlib.h>

namespace foundry {
extern "C" {

void foundry_squeezer_inflate_end(void* record) { (void)::inflateEnd(static_cast<z_stream*>(record)); }

void foundry_squeezer_deflate_end(void* record) { (void)::deflateEnd(static_cast<z_stream*>(record)); }
}
}  // namespace foundry
