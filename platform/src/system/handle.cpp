#include <platform/system/handle.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/exception.hpp>
#include <platform/system/detail/locale_step.hpp>
#include <platform/system/detail/runtime.hpp>
#include <platform/system/environment.hpp>
#include <platform/system/thread.hpp>
#include <platform/text/fsencoding.hpp>

namespace foundry {
namespace platform {

namespace detail {

// How output waits in the buffer: written at once, up to each line feed, or when the buffer fills.
enum class Buffering { None, Line, Block };

struct HandleImpl : Counted {
  static constexpr std::size_t kBufferSize = 8192;

  HandleImpl(int fd_, String name_, bool readable_, bool writable_)
      : fd(fd_), name(std::move(name_)), readable(readable_), writable(writable_) {}
  ~HandleImpl() override;

  std::mutex lock;
  int fd;
  String name;
  bool readable;
  bool writable;
  bool open = true;
  bool binary = true;
  bool seekable = false;
  Buffering buffering = Buffering::Block;
  std::optional<Int> blockSize;  // the size a `BlockBuffering` mode asked for

  // Input read ahead: bytes [rstart, rend) of rbuf are still to be handed out.
  std::unique_ptr<Word8[]> rbuf;
  std::size_t rstart = 0, rend = 0;
  // Output not yet written: bytes [0, wlen) of wbuf.
  std::unique_ptr<Word8[]> wbuf;
  std::size_t wlen = 0;
};

}  // namespace detail

using detail::HandleImpl;

namespace {

[[noreturn]] void raiseIllegal(const HandleImpl& s, std::u32string_view location,
                               const char32_t* description) {
  throw IOException(s.name, IOErrorType::IllegalOperation, String(location), description,
                    std::nullopt, std::nullopt);
}

[[noreturn]] void raiseErrno(const HandleImpl& s, std::u32string_view location, int errnum) {
  throw errnoToIOError(String(location), errnum, s.name);
}

[[noreturn]] void raiseBufferSize(const HandleImpl& s, const char32_t* location, Int count) {
  String description = U"illegal buffer size ";
  showsPrec(11, count, description);
  throw IOException(s.name, IOErrorType::InvalidArgument, location, std::move(description),
                    std::nullopt, std::nullopt);
}

void checkOpen(const HandleImpl& s, std::u32string_view location) {
  if (!s.open) raiseIllegal(s, location, U"handle is closed");
}

void checkReadable(const HandleImpl& s, const char32_t* location) {
  checkOpen(s, location);
  if (!s.readable) raiseIllegal(s, location, U"handle is not open for reading");
}

void checkWritable(const HandleImpl& s, const char32_t* location) {
  checkOpen(s, location);
  if (!s.writable) raiseIllegal(s, location, U"handle is not open for writing");
}

// Waits until fd is ready for the direction; used when a descriptor in non-blocking mode has
// nothing to give or no room to take. The wait is the runtime's (an interruptible point), so an
// asynchronous exception reaches a thread waiting on a pipe that its peer neither reads nor
// writes.
int waitReady(int fd, short events) {
  if (events == POLLIN) {
    threadWaitRead(fd);
  } else {
    threadWaitWrite(fd);
  }
  return 0;
}

// One read of at most n bytes, retried on interruption; returns the count or -errno.
long readSome(int fd, Word8* p, std::size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, p, n);
    if (r >= 0) return static_cast<long>(r);
    int e = errno;
    if (e == EINTR) continue;
    if (e == EAGAIN || e == EWOULDBLOCK) {
      if (int w = waitReady(fd, POLLIN)) return -w;
      continue;
    }
    return -e;
  }
}

// Writes all n bytes, retried on interruption and partial writes; returns 0 or errno.
int writeAll(int fd, const Word8* p, std::size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r >= 0) {
      p += r;
      n -= static_cast<std::size_t>(r);
      continue;
    }
    int e = errno;
    if (e == EINTR) continue;
    if (e == EAGAIN || e == EWOULDBLOCK) {
      if (int w = waitReady(fd, POLLOUT)) return w;
      continue;
    }
    return e;
  }
  return 0;
}

// Writes out the output buffer. The buffer is emptied even on failure: what the descriptor did
// not take cannot be retried meaningfully, and keeping it would repeat the failure at close.
void flushWrite(HandleImpl& s, std::u32string_view location) {
  if (s.wlen == 0) return;
  std::size_t n = s.wlen;
  s.wlen = 0;
  if (int e = writeAll(s.fd, s.wbuf.get(), n)) raiseErrno(s, location, e);
}

// Drops read-ahead input, moving the descriptor back so that its position is the caller's.
void dropReadAhead(HandleImpl& s, std::u32string_view location) {
  std::size_t unread = s.rend - s.rstart;
  s.rstart = s.rend = 0;
  if (unread == 0 || !s.seekable) return;
  if (::lseek(s.fd, -static_cast<off_t>(unread), SEEK_CUR) < 0) raiseErrno(s, location, errno);
}

// Fills the empty input buffer with one read; returns the count (0 at the end of the input).
std::size_t fillRead(HandleImpl& s, const char32_t* location) {
  if (!s.rbuf) s.rbuf = std::make_unique<Word8[]>(HandleImpl::kBufferSize);
  long r = readSome(s.fd, s.rbuf.get(),
                    s.buffering == detail::Buffering::None ? 1 : HandleImpl::kBufferSize);
  if (r < 0) raiseErrno(s, location, static_cast<int>(-r));
  s.rstart = 0;
  s.rend = static_cast<std::size_t>(r);
  return s.rend;
}

// Gets the handle ready to read: pending output goes out first.
void beginRead(HandleImpl& s, const char32_t* location) {
  checkReadable(s, location);
  flushWrite(s, location);
}

// Gets the handle ready to write: on a seekable file, read-ahead input is given back first so
// that the write lands at the caller's position.
void beginWrite(HandleImpl& s, const char32_t* location) {
  checkWritable(s, location);
  if (s.seekable) dropReadAhead(s, location);
}

bool isSeekable(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

void closeImpl(HandleImpl& s, const char32_t* location) {
  if (!s.open) return;
  s.open = false;
  int flushErr = 0;
  if (s.wlen > 0) {
    flushErr = writeAll(s.fd, s.wbuf.get(), s.wlen);
    s.wlen = 0;
  }
  s.rbuf.reset();
  s.wbuf.reset();
  s.rstart = s.rend = 0;
  // The descriptor is released by close even when it reports EINTR; never retry.
  int closeErr = ::close(s.fd) == 0 || errno == EINTR ? 0 : errno;
  if (flushErr) raiseErrno(s, location, flushErr);
  if (closeErr) raiseErrno(s, location, closeErr);
}

Ref<HandleImpl> makeImpl(int fd, String name, bool readable, bool writable) {
  Ref<HandleImpl> s = makeCounted<HandleImpl>(fd, std::move(name), readable, writable);
  const_cast<HandleImpl&>(*s).seekable = isSeekable(fd);
  return s;
}

}  // namespace

HandleImpl::~HandleImpl() {
  if (!open) return;
  try {
    closeImpl(*this, U"hClose");
  } catch (...) {
    // Nobody is left to receive the failure.
  }
}

Handle::Handle(Ref<HandleImpl> impl) noexcept : impl_(std::move(impl)) {}

// The node is not const: `Ref` hands every node out as const, and the operations change this one
// under its lock.
HandleImpl& Handle::impl() const noexcept {
  return const_cast<HandleImpl&>(static_cast<const HandleImpl&>(*impl_));
}

const String& Handle::name() const noexcept { return impl().name; }

Handle openBinaryFile(const String& path, IOMode mode) {
  constexpr const char32_t* here = U"openBinaryFile";
  if (path.find(U'\0') != String::npos) {
    throw IOException(std::nullopt, IOErrorType::InvalidArgument, here,
                      U"path contains a NUL character", std::nullopt, path);
  }
  // The handle is the runtime's own object: no child inherits its descriptor.
  int flags = O_NOCTTY | O_CLOEXEC;
  bool readable = false, writable = false;
  switch (mode) {
    case IOMode::ReadMode:
      flags |= O_RDONLY, readable = true;
      break;
    case IOMode::WriteMode:
      flags |= O_WRONLY | O_CREAT | O_TRUNC, writable = true;
      break;
    case IOMode::AppendMode:
      flags |= O_WRONLY | O_CREAT | O_APPEND, writable = true;
      break;
    case IOMode::ReadWriteMode:
      flags |= O_RDWR | O_CREAT, readable = writable = true;
      break;
  }
  std::string bytes = encodeFilePath(path);
  int fd;
  do {
    fd = ::open(bytes.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwErrno(here, path);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw IOException(std::nullopt, IOErrorType::InappropriateType, here, U"is a directory",
                      std::nullopt, path);
  }
  return Handle(makeImpl(fd, path, readable, writable));
}

namespace {
// Creates the temporary file in the directory of these bytes (mkostemps, close-on-exec,
// permissions 0600): the path's bytes and the handle, named by nameOf(bytes). `display` is the
// directory as a failure names it. The template's characters go through the file-system encoding.
std::pair<std::string, Handle> makeTempFile(std::string_view dir, const String& display,
                                            const String& templateName,
                                            String (*nameOf)(std::string_view)) {
  constexpr const char32_t* here = U"openBinaryTempFile";
  if (templateName.find(U'/') != String::npos) {
    throw IOException(std::nullopt, IOErrorType::InvalidArgument, here,
                      U"template must not contain a path separator", std::nullopt, display);
  }
  if (dir.find('\0') != std::string_view::npos || templateName.find(U'\0') != String::npos) {
    throw IOException(std::nullopt, IOErrorType::InvalidArgument, here,
                      U"path contains a NUL character", std::nullopt, display);
  }
  std::size_t dot = templateName.rfind(U'.');
  std::u32string_view name = templateName;
  std::u32string_view prefix = dot == String::npos ? name : name.substr(0, dot);
  std::u32string_view suffix = dot == String::npos ? std::u32string_view() : name.substr(dot);
  std::string bytes(dir);
  if (!bytes.empty() && bytes.back() != '/') bytes += '/';
  bytes += encodeFilePath(prefix);
  bytes += "XXXXXX";
  std::string suffixBytes = encodeFilePath(suffix);
  bytes += suffixBytes;
  int fd;
  do {
    fd = ::mkostemps(bytes.data(), static_cast<int>(suffixBytes.size()), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwErrno(here, display);
  Handle h(makeImpl(fd, nameOf(bytes), true, true));
  return {std::move(bytes), std::move(h)};
}
}  // namespace

std::pair<String, Handle> openBinaryTempFile(const String& dir, const String& templateName) {
  auto [bytes, h] = makeTempFile(encodeFilePath(dir), dir, templateName, decodeFilePath);
  return {h.name(), std::move(h)};
}

std::pair<ShortByteString, Handle> openBinaryTempFileBytes(const ShortByteString& dir,
                                                           const String& templateName) {
  std::string_view d(reinterpret_cast<const char*>(dir.data()), dir.size());
  auto [bytes, h] = makeTempFile(d, fromUtf8(d), templateName, fromUtf8);
  return {ShortByteString(reinterpret_cast<const Word8*>(bytes.data()), bytes.size()), std::move(h)};
}

void hClose(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  closeImpl(s, U"hClose");
}

void hFlush(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkWritable(s, U"hFlush");
  flushWrite(s, U"hFlush");
}

Int hGetBuf(const Handle& h, void* buf, Int count) {
  constexpr const char32_t* here = U"hGetBuf";
  HandleImpl& s = h.impl();
  if (count == 0) return 0;
  std::lock_guard<std::mutex> g(s.lock);
  if (count < 0) raiseBufferSize(s, here, count);
  beginRead(s, here);
  auto* out = static_cast<Word8*>(buf);
  auto want = static_cast<std::size_t>(count);
  std::size_t got = 0;
  while (got < want) {
    if (s.rstart < s.rend) {
      std::size_t n = std::min(want - got, s.rend - s.rstart);
      std::memcpy(out + got, s.rbuf.get() + s.rstart, n);
      s.rstart += n;
      got += n;
    } else if (want - got >= HandleImpl::kBufferSize) {
      long r = readSome(s.fd, out + got, want - got);
      if (r < 0) raiseErrno(s, here, static_cast<int>(-r));
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    } else if (fillRead(s, here) == 0) {
      break;
    }
  }
  return static_cast<Int>(got);
}

namespace {

// Hands n bytes to the writable handle s, whose lock the caller holds.
void putBytes(HandleImpl& s, const char32_t* here, const Word8* in, std::size_t n) {
  if (s.buffering == detail::Buffering::None) {
    flushWrite(s, here);
    if (int e = writeAll(s.fd, in, n)) raiseErrno(s, here, e);
    return;
  }
  if (s.wlen + n > HandleImpl::kBufferSize) flushWrite(s, here);
  if (n >= HandleImpl::kBufferSize) {
    if (int e = writeAll(s.fd, in, n)) raiseErrno(s, here, e);
  } else {
    if (!s.wbuf) s.wbuf = std::make_unique<Word8[]>(HandleImpl::kBufferSize);
    std::memcpy(s.wbuf.get() + s.wlen, in, n);
    s.wlen += n;
    if (s.wlen == HandleImpl::kBufferSize ||
        (s.buffering == detail::Buffering::Line && std::memchr(in, '\n', n) != nullptr)) {
      flushWrite(s, here);
    }
  }
}

}  // namespace

void hPutBuf(const Handle& h, const void* buf, Int count) {
  constexpr const char32_t* here = U"hPutBuf";
  HandleImpl& s = h.impl();
  if (count == 0) return;
  std::lock_guard<std::mutex> g(s.lock);
  if (count < 0) raiseBufferSize(s, here, count);
  beginWrite(s, here);
  putBytes(s, here, static_cast<const Word8*>(buf), static_cast<std::size_t>(count));
}

void hSeek(const Handle& h, SeekMode mode, Int offset) {
  constexpr const char32_t* here = U"hSeek";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, here);
  flushWrite(s, here);
  int whence = mode == SeekMode::AbsoluteSeek   ? SEEK_SET
               : mode == SeekMode::RelativeSeek ? SEEK_CUR
                                                : SEEK_END;
  if (mode == SeekMode::RelativeSeek) {
    // The descriptor is ahead of the caller by the unread input.
    auto unread = static_cast<Int>(s.rend - s.rstart);
    if (offset < std::numeric_limits<Int>::min() + unread) raiseErrno(s, here, EINVAL);
    offset -= unread;
  }
  // The read-ahead input is dropped only once the move has succeeded.
  if (::lseek(s.fd, static_cast<off_t>(offset), whence) < 0) raiseErrno(s, here, errno);
  s.rstart = s.rend = 0;
}

Int hTell(const Handle& h) {
  constexpr const char32_t* here = U"hTell";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, here);
  off_t pos = ::lseek(s.fd, 0, SEEK_CUR);
  if (pos < 0) raiseErrno(s, here, errno);
  return static_cast<Int>(pos) - static_cast<Int>(s.rend - s.rstart) + static_cast<Int>(s.wlen);
}

Int hFileSize(const Handle& h) {
  constexpr const char32_t* here = U"hFileSize";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, here);
  flushWrite(s, here);
  struct stat st;
  if (::fstat(s.fd, &st) != 0) raiseErrno(s, here, errno);
  if (!S_ISREG(st.st_mode)) {
    throw IOException(s.name, IOErrorType::InappropriateType, here, U"not a regular file",
                      std::nullopt, std::nullopt);
  }
  return static_cast<Int>(st.st_size);
}

bool hIsEOF(const Handle& h) {
  constexpr const char32_t* here = U"hIsEOF";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  beginRead(s, here);
  if (s.rstart < s.rend) return false;
  return fillRead(s, here) == 0;
}

void hSetBinaryMode(const Handle& h, bool binary) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, U"hSetBinaryMode");
  s.binary = binary;
}

// ---- Buffering, terminals and characters ----------------------------------------------------

void Show<BufferMode>::showsPrec(int d, const BufferMode& m, String& out) {
  switch (m.kind) {
    case BufferMode::Kind::NoBuffering:
      out += U"NoBuffering";
      return;
    case BufferMode::Kind::LineBuffering:
      out += U"LineBuffering";
      return;
    case BufferMode::Kind::BlockBuffering:
      if (d > 10) out += U'(';
      out += U"BlockBuffering ";
      platform::showsPrec(11, m.blockSize, out);
      if (d > 10) out += U')';
      return;
  }
}

namespace {

// The terminal settings of a handle's descriptor, or nothing when it is no terminal.
std::optional<termios> terminalSettings(const HandleImpl& s) {
  termios t;
  if (::tcgetattr(s.fd, &t) != 0) return std::nullopt;
  return t;
}

void setTerminal(const HandleImpl& s, const char32_t* here, const termios& t) {
  int r;
  do {
    r = ::tcsetattr(s.fd, TCSANOW, &t);
  } while (r != 0 && errno == EINTR);
  if (r != 0) raiseErrno(s, here, errno);
}

// Reads once more onto the end of the input buffer (moving what is left to its start); the
// count read, 0 at the end of the input.
std::size_t readMore(HandleImpl& s, const char32_t* here) {
  if (!s.rbuf) s.rbuf = std::make_unique<Word8[]>(HandleImpl::kBufferSize);
  if (s.rstart > 0) {
    std::memmove(s.rbuf.get(), s.rbuf.get() + s.rstart, s.rend - s.rstart);
    s.rend -= s.rstart;
    s.rstart = 0;
  }
  std::size_t room = s.buffering == detail::Buffering::None ? 1 : HandleImpl::kBufferSize - s.rend;
  long r = readSome(s.fd, s.rbuf.get() + s.rend, room);
  if (r < 0) raiseErrno(s, here, static_cast<int>(-r));
  s.rend += static_cast<std::size_t>(r);
  return static_cast<std::size_t>(r);
}

// Makes sure bytes [rstart, rstart + n) are in the input buffer, reading more (after waiting at
// an interruptible point) as needed; false when the input ends first.
bool haveBytes(HandleImpl& s, const char32_t* here, std::size_t n) {
  while (s.rend - s.rstart < n) {
    threadWaitRead(s.fd);
    if (readMore(s, here) == 0) return false;
  }
  return true;
}

// Whether the buffered bytes decide a whole character: a complete one, or a start that no more
// bytes can complete.
bool haveCharacter(const HandleImpl& s) {
  if (s.rstart == s.rend) return false;
  char32_t c;
  return detail::localeDecodeStep(s.rbuf.get() + s.rstart, s.rend - s.rstart, true, c) != 0;
}

[[noreturn]] void raiseEOF(const HandleImpl& s, const char32_t* here) {
  throw IOException(s.name, IOErrorType::EOF_, here, U"", std::nullopt, std::nullopt);
}

}  // namespace

BufferMode hGetBuffering(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, U"hGetBuffering");
  switch (s.buffering) {
    case detail::Buffering::None:
      return NoBuffering;
    case detail::Buffering::Line:
      return LineBuffering;
    case detail::Buffering::Block:
      break;
  }
  return BlockBuffering(s.blockSize);
}

void hSetBuffering(const Handle& h, BufferMode mode) {
  constexpr const char32_t* here = U"hSetBuffering";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, here);
  if (mode.kind == BufferMode::Kind::BlockBuffering && mode.blockSize && *mode.blockSize <= 0) {
    raiseBufferSize(s, here, *mode.blockSize);
  }
  if (s.readable) {
    if (std::optional<termios> t = terminalSettings(s)) {
      termios want = *t;
      if (mode.kind == BufferMode::Kind::NoBuffering) {
        want.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        want.c_cc[VMIN] = 1;
        want.c_cc[VTIME] = 0;
      } else {
        want.c_lflag |= ICANON;
      }
      setTerminal(s, here, want);
    }
  }
  if (s.writable) flushWrite(s, here);
  s.buffering = mode.kind == BufferMode::Kind::NoBuffering     ? detail::Buffering::None
                : mode.kind == BufferMode::Kind::LineBuffering ? detail::Buffering::Line
                                                               : detail::Buffering::Block;
  s.blockSize = mode.kind == BufferMode::Kind::BlockBuffering ? mode.blockSize : std::nullopt;
}

bool hGetEcho(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, U"hGetEcho");
  std::optional<termios> t = terminalSettings(s);
  return t && (t->c_lflag & ECHO) != 0;
}

void hSetEcho(const Handle& h, bool on) {
  constexpr const char32_t* here = U"hSetEcho";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, here);
  std::optional<termios> t = terminalSettings(s);
  if (!t) return;
  termios want = *t;
  if (on) {
    want.c_lflag |= ECHO;
  } else {
    want.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  }
  setTerminal(s, here, want);
}

bool hIsWritable(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, U"hIsWritable");
  return s.writable;
}

bool hIsReadable(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, U"hIsReadable");
  return s.readable;
}

bool hIsTerminalDevice(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, U"hIsTerminalDevice");
  return ::isatty(s.fd) == 1;
}

bool hWaitForInput(const Handle& h, Int ms) {
  constexpr const char32_t* here = U"hWaitForInput";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  beginRead(s, here);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  for (;;) {
    if (haveCharacter(s)) return true;
    int wait = -1;
    if (ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() <= 0 ? 0
             : left.count() > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                               : static_cast<int>(left.count());
    }
    pollfd p{s.fd, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, wait);
    } while (r < 0 && errno == EINTR);
    if (r < 0) raiseErrno(s, here, errno);
    if (r == 0) return false;
    if (readMore(s, here) == 0) {
      // The end of the input: bytes left over stand alone as characters.
      if (s.rstart < s.rend) return true;
      raiseEOF(s, here);
    }
  }
}

Char hGetChar(const Handle& h) {
  constexpr const char32_t* here = U"hGetChar";
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  beginRead(s, here);
  if (!haveBytes(s, here, 1)) raiseEOF(s, here);
  for (;;) {
    char32_t c = 0;
    const std::size_t avail = s.rend - s.rstart;
    std::size_t used = detail::localeDecodeStep(s.rbuf.get() + s.rstart, avail, true, c);
    if (used == 0) {
      if (haveBytes(s, here, avail + 1)) continue;
      // The input ended inside a sequence: its first byte stands alone.
      used = detail::localeDecodeStep(s.rbuf.get() + s.rstart, s.rend - s.rstart, false, c);
    }
    s.rstart += used;
    return c;
  }
}

void hPutStr(const Handle& h, const String& str) {
  constexpr const char32_t* here = U"hPutStr";
  HandleImpl& s = h.impl();
  std::string bytes = localeEncode(str);
  std::lock_guard<std::mutex> g(s.lock);
  beginWrite(s, here);
  if (!bytes.empty()) putBytes(s, here, reinterpret_cast<const Word8*>(bytes.data()), bytes.size());
}

Handle fdToHandle(Fd fd) {
  int flags = ::fcntl(fd.value, F_GETFL);
  if (flags < 0) throwErrno(U"fdToHandle");
  int access = flags & O_ACCMODE;
  String name = U"<file descriptor: ";
  showsPrec(0, fd.value, name);
  name += U'>';
  Ref<HandleImpl> s = makeImpl(fd.value, std::move(name), access != O_WRONLY, access != O_RDONLY);
  if (::isatty(fd.value)) const_cast<HandleImpl&>(*s).buffering = detail::Buffering::Line;
  return Handle(std::move(s));
}

Handle fdToHandleNamed(Fd fd, String name, IOMode mode) {
  bool readable = mode == IOMode::ReadMode || mode == IOMode::ReadWriteMode;
  bool writable = mode != IOMode::ReadMode;
  Ref<HandleImpl> s = makeImpl(fd.value, std::move(name), readable, writable);
  if (::isatty(fd.value)) const_cast<HandleImpl&>(*s).buffering = detail::Buffering::Line;
  return Handle(std::move(s));
}

void withHandleFdCall(const Handle& h, std::u32string_view location, void (*f)(Fd, void*),
                      void* arg) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, location);
  f(Fd{s.fd}, arg);
}

Fd hDetachFd(const Handle& h, std::u32string_view location) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  checkOpen(s, location);
  flushWrite(s, location);
  dropReadAhead(s, location);
  s.open = false;
  s.rbuf.reset();
  s.wbuf.reset();
  return Fd{s.fd};
}

namespace {

// The standard handles made so far (a fork's child resets only those).
constinit std::atomic<const Handle*> standardMade[3] = {nullptr, nullptr, nullptr};

// A standard handle lives for the whole process (it is never destroyed, so late users at exit
// still find it); its pending output is written out at exit.
Handle* makeStandard(int fd, const char32_t* name, bool readable, bool writable,
                     detail::Buffering buffering) {
  Handle* h = new Handle(makeImpl(fd, name, readable, writable));
  h->impl().buffering = buffering;
  standardMade[fd].store(h, std::memory_order_release);
  return h;
}

void flushAtExit(const Handle& h) {
  HandleImpl& s = h.impl();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.open && s.wlen > 0) (void)writeAll(s.fd, s.wbuf.get(), s.wlen);
  s.wlen = 0;
}

}  // namespace

const Handle& stdin_() {
  static Handle* h = makeStandard(0, U"<stdin>", true, false, detail::Buffering::Block);
  return *h;
}

const Handle& stdout_() {
  static Handle* h = [] {
    Handle* p = makeStandard(1, U"<stdout>", false, true,
                             ::isatty(1) ? detail::Buffering::Line : detail::Buffering::Block);
    std::atexit([] { flushAtExit(stdout_()); });
    return p;
  }();
  return *h;
}

const Handle& stderr_() {
  static Handle* h = makeStandard(2, U"<stderr>", false, true, detail::Buffering::None);
  return *h;
}

}  // namespace platform

namespace platform::detail::forking {
// The standard handles' locks are made anew in the child: a thread that held one (a reader
// waiting on standard input holds its lock for as long as it waits) is gone there. The fork does
// not wait for them, so a handle's buffer is as that thread left it, but output held back is the
// parent's to write and is dropped. Handles not made yet stay unmade.
void resetHandlesInChild() {
  for (auto& made : standardMade) {
    const Handle* h = made.load(std::memory_order_acquire);
    if (h == nullptr) continue;
    HandleImpl& s = h->impl();
    ::new (&s.lock) std::mutex;
    if (s.writable) s.wlen = 0;
  }
}
void flushStandardOutput() noexcept {
  const Handle* h = standardMade[1].load(std::memory_order_acquire);
  if (h == nullptr) return;
  try {
    hFlush(*h);
  } catch (...) {
  }
}
}  // namespace platform::detail::forking
}  // namespace foundry
