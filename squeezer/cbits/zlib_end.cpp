#include "cbits/zlib_end.hpp"

#include <zlib.h>

extern "C" {

void squeezer_inflate_end(void* record) { (void)::inflateEnd(static_cast<z_stream*>(record)); }

void squeezer_deflate_end(void* record) { (void)::deflateEnd(static_cast<z_stream*>(record)); }
}
