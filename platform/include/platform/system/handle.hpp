// platform/system/handle.hpp
//
// File handles. A `Handle` is an open file descriptor with a buffer of its own, in binary mode:
// bytes go in and out unchanged. Copies of a handle refer to the same open file; the file is
// closed by `hClose` or when the last copy goes away. Every operation takes the handle's lock, so
// a handle may be used from several threads. Failures raise `IOException` with the operation's
// name as location and the handle's name ("<stdout>", or the path it was opened with) as handle.
//
//   namespace platform = foundry::platform;
//   platform::Handle h = platform::openBinaryFile(U"/tmp/x", platform::IOMode::WriteMode);
//   platform::hPutBuf(h, "abc", 3);
//   platform::hClose(h);
//   char buf[8];
//   auto readUpTo8 = [&](const platform::Handle& r) { return platform::hGetBuf(r, buf, 8); };
//   platform::withBinaryFile(U"/tmp/x", platform::IOMode::ReadMode, readUpTo8);   // 3
//   platform::show(platform::stdout_());   // U"{handle: <stdout>}"
//
// Names: `stdin_`, `stdout_` and `stderr_` carry a `_` because the C library defines `stdin`,
// `stdout` and `stderr` as macros.
#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

// How a file is opened: `ReadMode` (must exist), `WriteMode` (created or truncated),
// `AppendMode` (created; every write goes to the end), `ReadWriteMode` (created, not truncated).
enum class IOMode { ReadMode, WriteMode, AppendMode, ReadWriteMode };

// Where `hSeek` counts from: the start, the current position, the end.
enum class SeekMode { AbsoluteSeek, RelativeSeek, SeekFromEnd };

class ShortByteString;

namespace detail {
struct HandleImpl;
}

// An open file. Copies share the open file, its position and its buffer; equality is identity.
//
// Thread-safety: every operation holds the handle's lock for its whole duration, blocking reads
// and writes included.
class Handle {
 public:
  // The name used in its display form and in its failures: the path it was opened with, or
  // "<stdin>", "<stdout>", "<stderr>".
  [[nodiscard]] const String& name() const noexcept;

  friend bool operator==(const Handle& a, const Handle& b) noexcept { return a.impl_ == b.impl_; }

  // Not part of the interface: the shared state, a counted node that the operations change under
  // its lock.
  explicit Handle(Ref<detail::HandleImpl> impl) noexcept;
  [[nodiscard]] detail::HandleImpl& impl() const noexcept;

 private:
  Ref<Counted> impl_;
};

// "{handle: " the name "}".
template <>
struct Show<Handle> {
  static void showsPrec(int, const Handle& h, String& out) {
    out += U"{handle: ";
    out += h.name();
    out += U'}';
  }
};

// Opens the file at path in binary mode, its descriptor close-on-exec (a handle is the runtime's
// own object; no child inherits it). The path's bytes are its file-system encoding
// (`text/fsencoding.hpp`), so a name read from a directory opens ("caf\uDCE9" opens the file
// whose name is the bytes "caf\xE9"). Opening is retried when a signal interrupts it.
// Failure: the system's error with location "openBinaryFile" and the path as file name; a
// directory gives kind inappropriate type, "is a directory"; a path holding a NUL character gives
// kind invalid argument, "path contains a NUL character".
[[nodiscard]] Handle openBinaryFile(const String& path, IOMode mode);

// Opens the file, runs f(handle) and closes the handle on every exit; yields f's result. When f
// throws, a failure of the close is dropped and f's exception goes on.
template <class F>
decltype(auto) withBinaryFile(const String& path, IOMode mode, F&& f);

// Creates and opens (ReadWriteMode, permissions 0600, close-on-exec) a new file in dir, named
// after the template with a unique part inserted before its extension ("t.bin" gives
// "t123456.bin"); yields the path and the handle. The directory and the template go through the
// file-system encoding, and the path yielded (the handle's name) is the new name's bytes decoded
// with it, so it opens again. Failure: location "openBinaryTempFile" and dir as file name; a
// template holding "/" gives kind invalid argument, "template must not contain a path separator";
// a character the file-system encoding cannot encode, its coding error.
[[nodiscard]] std::pair<String, Handle> openBinaryTempFile(const String& dir,
                                                           const String& templateName);
// The same in a directory given by the bytes of its name, which need not be UTF-8 (a name as
// the system stores it), the template through the file-system encoding: yields the bytes of the
// new file's path and the handle. The handle's name and a failure's file name are those bytes
// read as UTF-8, U+FFFD for a byte that does not decode. A directory holding a NUL byte gives
// kind invalid argument, "path contains a NUL character".
[[nodiscard]] std::pair<ShortByteString, Handle> openBinaryTempFileBytes(const ShortByteString& dir,
                                                                         const String& templateName);

// A handle over an open descriptor, which it owns from then on (closed by `hClose` or when the
// last copy goes away), named "<file descriptor: N>", open for reading, writing or both as the
// descriptor's access mode says, its output buffered by lines on a terminal and by blocks
// otherwise. Failure: a descriptor that is not open raises the system's error (EBADF) located at
// "fdToHandle", with no file name.
[[nodiscard]] Handle fdToHandle(Fd fd);

// A handle over an open descriptor, which it owns from then on, named `name` and open for the
// directions of mode (`ReadMode`: reading; `WriteMode`, `AppendMode`: writing; `ReadWriteMode`:
// both), its output buffered by blocks (by lines on a terminal).
[[nodiscard]] Handle fdToHandleNamed(Fd fd, String name, IOMode mode);

// Runs f(fd) with the handle's descriptor under the handle's lock; the handle keeps the
// descriptor (f must not close it). Failure: a closed handle raises "handle is closed" (illegal
// operation) at location, with the handle.
template <class F>
void withHandleFd(const Handle& h, std::u32string_view location, F&& f);
void withHandleFdCall(const Handle& h, std::u32string_view location, void (*f)(Fd, void*),
                      void* arg);

// Takes the descriptor out of the handle and gives it to the caller, who owns it from then on.
// Under the handle's lock: buffered output is written out, read-ahead input is given back (on a
// seekable file by moving the descriptor back over it; from a pipe, socket or terminal those
// bytes have left the descriptor and are lost), and the handle is marked closed without closing
// the descriptor, so later operations on it raise "handle is closed" and `hClose` does nothing.
// Failure, at `location` with the handle: a closed handle raises "handle is closed" (illegal
// operation); a failed write or move raises the system's error and leaves the handle open.
[[nodiscard]] Fd hDetachFd(const Handle& h, std::u32string_view location);

// Writes out buffered output and closes the file. Closing a closed handle does nothing. The
// descriptor is released even when writing out the buffer fails; that failure is then raised.
void hClose(const Handle& h);

// Writes out buffered output. Failure: "handle is not open for writing" (illegal operation) for
// a handle opened for reading only.
void hFlush(const Handle& h);

// Reads up to count bytes into buf, waiting until count bytes have come or the input has ended;
// yields how many were read: count, fewer only at the end of the input, 0 at its end. A count of
// 0 yields 0 without looking at the handle. Requests of at least a buffer's size go straight to
// the descriptor once the buffered bytes are used up. Failure: a negative count gives kind invalid
// argument, "illegal buffer size (-1)"; "handle is not open for reading" (illegal operation).
[[nodiscard]] Int hGetBuf(const Handle& h, void* buf, Int count);

// Writes count bytes from buf; returns once all are handed to the handle (buffered output is
// written out when the buffer fills, on `hFlush` and on `hClose`). A count of 0 does nothing.
// Requests of at least a buffer's size are written straight to the descriptor. Failure: a
// negative count gives kind invalid argument, "illegal buffer size (-1)"; "handle is not open for
// writing" (illegal operation).
void hPutBuf(const Handle& h, const void* buf, Int count);

// Moves the position (buffered output is written out, buffered input dropped). Failure: the
// system's error, e.g. kind unsupported operation for a pipe.
void hSeek(const Handle& h, SeekMode mode, Int offset);
// The position, in bytes from the start, as the caller sees it (buffering accounted for).
[[nodiscard]] Int hTell(const Handle& h);
// The size of the file in bytes, buffered output included. Failure: kind inappropriate type, "not a
// regular file", for anything but a regular file.
[[nodiscard]] Int hFileSize(const Handle& h);
// True when no byte is left to read; may wait for input. Failure: "handle is not open for
// reading" (illegal operation).
[[nodiscard]] bool hIsEOF(const Handle& h);
// Handles always transfer bytes unchanged; this records the mode and checks that the handle is
// open.
void hSetBinaryMode(const Handle& h, bool binary);

// ---- Buffering, terminals and characters ----------------------------------------------------

// How a handle holds data back: not at all, up to each line end, or until its buffer fills (the
// size asked for is recorded; the buffer itself keeps its fixed size).
struct BufferMode {
  enum class Kind { NoBuffering, LineBuffering, BlockBuffering };
  Kind kind;
  std::optional<Int> blockSize;  // for `BlockBuffering` only
  friend bool operator==(const BufferMode&, const BufferMode&) = default;
};
inline constexpr BufferMode NoBuffering{BufferMode::Kind::NoBuffering, std::nullopt};
inline constexpr BufferMode LineBuffering{BufferMode::Kind::LineBuffering, std::nullopt};
inline constexpr BufferMode BlockBuffering(std::optional<Int> size = std::nullopt) {
  return {BufferMode::Kind::BlockBuffering, size};
}
// "NoBuffering", "LineBuffering", "BlockBuffering Nothing", "BlockBuffering (Just 512)".
template <>
struct Show<BufferMode> {
  static void showsPrec(int d, const BufferMode& m, String& out);
};

// The handle's buffering mode. Failure: "handle is closed".
[[nodiscard]] BufferMode hGetBuffering(const Handle& h);
// Sets the buffering mode; pending output is written out first. On a readable terminal it also
// sets the line discipline: `NoBuffering` delivers each byte as it is typed (canonical mode off,
// reads return after one byte), the other modes hold input until a line end. Unbuffered input
// is read from the descriptor one byte at a time, so what follows stays with the system.
// Failure: a block size of 0 or less gives kind invalid argument, "illegal buffer size (-1)";
// the terminal's error; "handle is closed".
void hSetBuffering(const Handle& h, BufferMode mode);

// Whether a terminal echoes what is typed; false for a handle that is not a terminal.
[[nodiscard]] bool hGetEcho(const Handle& h);
// Turns the terminal's echo on or off; does nothing for a handle that is not a terminal.
void hSetEcho(const Handle& h, bool on);

// Whether the handle is open for writing (reading), and whether its descriptor is a terminal.
// Failure: "handle is closed".
[[nodiscard]] bool hIsWritable(const Handle& h);
[[nodiscard]] bool hIsReadable(const Handle& h);
[[nodiscard]] bool hIsTerminalDevice(const Handle& h);

// True as soon as a whole character can be read without waiting (for `hGetChar`: bytes that
// complete one, or that no further byte could complete), false when none is there within ms
// milliseconds (0: only a look; a negative count waits for as long as it takes). Not an
// interruptible point. Failure: kind end of file at the end of the input; "handle is not open
// for reading".
[[nodiscard]] bool hWaitForInput(const Handle& h, Int ms);
// Reads one character in the locale encoding (system/environment.hpp): a byte that does not
// start a well-formed UTF-8 sequence reads as U+DC00 plus the byte, and the bytes after it are
// read afresh. Waits for its bytes at the runtime's interruptible points (`threadWaitRead`), so
// an asynchronous exception (`timeout_`) ends the wait; bytes read by then stay in the buffer.
// Failure: kind end of file at the end of the input; "handle is not open for reading".
[[nodiscard]] Char hGetChar(const Handle& h);
// Writes the characters in the locale encoding, without a line end (as `hPutBuf` writes bytes).
// The handle's checks apply also to an empty string.
void hPutStr(const Handle& h, const String& s);

// The standard handles, over descriptors 0, 1 and 2. Output to standard error is not buffered;
// output to standard output is written out at each line feed when it is a terminal and at exit.
// Closing one closes its descriptor.
[[nodiscard]] const Handle& stdin_();
[[nodiscard]] const Handle& stdout_();
[[nodiscard]] const Handle& stderr_();

// ---------------------------------------------------------------------------------------------

template <class F>
decltype(auto) withBinaryFile(const String& path, IOMode mode, F&& f) {
  Handle h = openBinaryFile(path, mode);
  struct Closer {
    const Handle& h;
    int uncaught = std::uncaught_exceptions();
    ~Closer() noexcept(false) {
      if (std::uncaught_exceptions() > uncaught) {
        try {
          hClose(h);
        } catch (...) {
        }
      } else {
        hClose(h);
      }
    }
  } closer{h};
  return std::forward<F>(f)(static_cast<const Handle&>(h));
}

template <class F>
void withHandleFd(const Handle& h, std::u32string_view location, F&& f) {
  auto call = [](Fd fd, void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(fd); };
  withHandleFdCall(h, location, call, &f);
}

}  // namespace foundry::platform
