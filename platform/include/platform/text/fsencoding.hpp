// platform/text/fsencoding.hpp
//
// The process-wide file-system encoding: the text encoding of file names. It starts as UTF-8
// escaping for round trip, so that every byte sequence decodes (an undecodable byte b to
// U+DC00 + b) and encodes back to the same bytes. Every path the platform hands to the system
// is encoded with it, and every name the system gives back is decoded with it, so that a name
// read from a directory opens.
//
//   namespace platform = foundry::platform;
//   platform::getFileSystemEncoding()->textEncodingName;     // U"UTF-8//ROUNDTRIP"
//   platform::encodeFilePath(U"caf" + platform::String(1, 0xDCE9));   // "caf\xE9"
//   platform::decodeFilePath("x\xC0\xAF");                    // U"x\uDCC0\uDCAF"
//   platform::setFileSystemEncoding(platform::utf8Encoding());   // strict from now on
//
// Thread-safety: reads and writes are atomic; a reader gets a snapshot that a later write does
// not change.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <platform/text/codec.hpp>

namespace foundry::platform {

// The current file-system encoding.
[[nodiscard]] std::shared_ptr<const TextEncoding> getFileSystemEncoding();
// Makes e the file-system encoding for every later read.
void setFileSystemEncoding(TextEncoding e);

// The bytes of path in the current file-system encoding, as the system is given them (a NUL
// character stays a NUL byte: the caller rejects it). Failure: the encoding's coding error.
[[nodiscard]] std::string encodeFilePath(std::u32string_view path);
// The bytes of a name decoded with the current file-system encoding. Failure: the encoding's
// coding error.
[[nodiscard]] String decodeFilePath(std::string_view bytes);

}  // namespace foundry::platform
