// Data.Binary
//
// The six whole-value calls: `encode` a value to its wire form, `decode` it back (`decodeOrFail`
// reports a failure as a value), and the same through a file (`encodeFile`, `decodeFile`,
// `decodeFileOrFail`). They add no byte of their own: a value's wire form is what its `Binary`
// implementation writes, and a file holds exactly those bytes.
//
//   namespace db = foundry::data_binary;
//   namespace platform = foundry::platform;
//   platform::LazyByteString bytes = db::encode(std::map<platform::Int, platform::String>{{1, U"a"}});
//   auto m = db::decode<std::map<platform::Int, platform::String>>(bytes);    // {{1, U"a"}}
//   db::encodeFile(U"/tmp/v.bin", std::vector<double>{1.5});
//   db::decodeFileOrFail<std::vector<double>>(U"/tmp/v.bin");                // Right {1.5}
//
// Thread-safety: every call is pure or acts only on its own file.
#pragma once

#include <any>
#include <tuple>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

#include "Data/Binary/Class.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"

namespace foundry::data_binary {

using data_binary_class::Binary;
using data_binary_class::get;
using data_binary_class::IsBinary;
using data_binary_class::put;
using data_binary_get::Get;
using data_binary_put::Put;

// The wire form of x, produced chunk by chunk as it is consumed.
template <data_binary_class::IsBinary T>
[[nodiscard]] platform::LazyByteString encode(const T& x) {
  return data_binary_put::runPut(data_binary_class::put(x));
}

// The value read from the start of s; bytes after it are ignored. Failure: a program error
// (ErrorCall) "Data.Binary.Get.runGet at position " offset ": " message.
template <data_binary_class::IsBinary T>
[[nodiscard]] T decode(const platform::LazyByteString& s) {
  return data_binary_get::runGet(data_binary_class::get<T>(), s);
}

// `Right` (unconsumed bytes, offset after the value, value) or `Left` (unconsumed bytes, offset
// of the failure, message).
template <data_binary_class::IsBinary T>
[[nodiscard]] platform::Either<
    std::tuple<platform::LazyByteString, platform::Int64, platform::String>,
    std::tuple<platform::LazyByteString, platform::Int64, T>>
decodeOrFail(const platform::LazyByteString& s) {
  return data_binary_get::runGetOrFail(data_binary_class::get<T>(), s);
}

namespace detail {
// Writes the chunks of s to the file at path, created or emptied first.
void writeFile(const platform::String& path, const platform::LazyByteString& s);
// A source of the file's chunks for the decoder: each call reads the next one (empty at its end).
class FileChunks {
 public:
  explicit FileChunks(const platform::String& path);
  FileChunks(const FileChunks&) = delete;
  FileChunks& operator=(const FileChunks&) = delete;
  ~FileChunks();
  [[nodiscard]] platform::ByteString next();

 private:
  struct State;
  State* s_;
};
[[noreturn]] void decodeFileFailed(const platform::String& message);

// The end of a file's decoding, the value boxed.
struct FileOutcome {
  bool ok = false;
  platform::Int64 offset = 0;
  platform::String message;
  data_binary_get_internal::Box value;
};
// Opens the file, then decodes it with the run that start begins (as `runGetIncremental` begins
// one), feeding the file's chunks only as far as the decoder asks: one driver for every type.
FileOutcome decodeFileBoxed(const platform::String& path,
                            data_binary_get_internal::Result (*start)());

template <class T>
data_binary_get_internal::Result startBoxed() {
  return data_binary_get_internal::runToDone(data_binary_class::get<T>());
}
}  // namespace detail

// Writes the wire form of x to the file at path, created if missing and emptied first. Failure:
// the platform's IOException of the open or the write; the file is closed on every exit.
template <data_binary_class::IsBinary T>
void encodeFile(const platform::String& path, const T& x) {
  detail::writeFile(path, encode(x));
}

// `Right` value, or `Left` (offset, message) of the decoder's failure. The file is read chunk by
// chunk only as far as the decoder asks, and closed before the call returns. Failure: the
// platform's IOException of the open or a read.
template <data_binary_class::IsBinary T>
[[nodiscard]] platform::Either<std::pair<platform::Int64, platform::String>, T> decodeFileOrFail(
    const platform::String& path) {
  detail::FileOutcome o = detail::decodeFileBoxed(path, &detail::startBoxed<T>);
  if (!o.ok) return platform::Left(std::pair{o.offset, std::move(o.message)});
  return platform::Right(std::any_cast<T>(std::move(o.value)));
}

// The value read from the file. Failure: a program error (ErrorCall) whose text is the decoder's
// message alone; the platform's IOException of the open or a read.
template <data_binary_class::IsBinary T>
[[nodiscard]] T decodeFile(const platform::String& path) {
  auto r = decodeFileOrFail<T>(path);
  if (r.isLeft()) detail::decodeFileFailed(r.fromLeft().second);
  return std::move(r.fromRight());
}

}  // namespace foundry::data_binary
