// The two native end routines that serve as a stream record's finalizers: each ends zlib's
// inflate or deflate state behind the record at the address it is given and discards zlib's
// result. Not a module; included by Codec/Compression/Zlib/Stream.cpp only.
#pragma once

extern "C" {
void foundry_squeezer_inflate_end(void* record);
void foundry_squeezer_deflate_end(void* record);
}
