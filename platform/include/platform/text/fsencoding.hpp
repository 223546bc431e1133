// platform/text/fsencoding.hpp
//
// The process-wide file-system encoding: the text encoding of file names. It starts as UTF-8
// escaping for round trip, so that every byte sequence decodes (an undecodable byte b to
// U+DC00 + b) and encodes back to the same bytes.
//
//   namespace platform = foundry::platform;
//   platform::getFileSystemEncoding()->textEncodingName;     // U"UTF-8//ROUNDTRIP"
//   platform::setFileSystemEncoding(platform::utf8Encoding());   // strict from now on
//
// Thread-safety: reads and writes are atomic; a reader gets a snapshot that a later write does
// not change.
#pragma once

#include <memory>

#include <platform/text/codec.hpp>

namespace foundry::platform {

// The current file-system encoding.
[[nodiscard]] std::shared_ptr<const TextEncoding> getFileSystemEncoding();
// Makes e the file-system encoding for every later read.
void setFileSystemEncoding(TextEncoding e);

}  // namespace foundry::platform
