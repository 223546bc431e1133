#include "System/Process.hpp"

#include <emmintrin.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <platform/system/environment.hpp>
#include <platform/text/codec.hpp>

#include "System/Posix/Process/Common.hpp"
#include "cbits/runProcess.h"

namespace foundry::system_process {

using platform::ExitCode;
using platform::Handle;
using platform::String;
using system_process_common::ProcessHandle__;

// ---- Descriptions ------------------------------------------------------------------------------

namespace {
CreateProcess described(CmdSpec cmd) {
  return CreateProcess{std::move(cmd), std::nullopt, std::nullopt, Inherit,      Inherit,
                       Inherit,        false,        false,        false,        false,
                       false,          false,        std::nullopt, std::nullopt, false};
}
}  // namespace

CreateProcess proc(FilePath program, std::vector<String> args) {
  return described(CmdSpec::RawCommand(std::move(program), std::move(args)));
}

CreateProcess shell(String line) { return described(CmdSpec::ShellCommand(std::move(line))); }

// ---- Waiting and termination -------------------------------------------------------------------

namespace {

// Puts unit back into a lock cell on every exit (the cell is empty while held, so the put
// neither waits nor raises).
struct PutBack {
  const platform::MVar<platform::Unit>& lock;
  ~PutBack() { (void)platform::tryPutMVar(lock, platform::unit); }
};

// Waits until the child has ended (an interruptible point) and reaps it: its code.
int reap(platform::ProcessID pid) {
  bool waited = true;
  try {
    platform::threadWaitProcess(pid);
  } catch (const platform::IOException&) {
    // No descriptor for the child (one reaped elsewhere, or none to spare): the wait below
    // answers, interruptibly.
    waited = false;
  }
  for (;;) {
    int code = 0;
    long r = waited ? ::foundry_waitForProcess(pid, &code) : platform::interruptibleCall([&]() -> long {
      return ::foundry_waitForProcess(pid, &code);
    });
    if (r == 0) return code;
    int err = errno;
    if (err != EINTR) throw platform::errnoToIOError(U"waitForProcess", err);
  }
}

// Stores the code of a child this thread reaped, unless another wait stored one first; the code
// in force and whether this call closed the handle.
std::pair<ExitCode, bool> closeHandle(const ProcessHandle& ph, ExitCode e) {
  return system_process_common::modifyProcessHandle(
      ph,
      [&](const ProcessHandle__& state) -> std::pair<ProcessHandle__, std::pair<ExitCode, bool>> {
        switch (state.kind()) {
          case ProcessHandle__::Kind::ClosedHandle:
            return {state, {state.exitCode(), false}};
          case ProcessHandle__::Kind::OpenExtHandle:
            throw platform::userError(U"waitForProcess(OpenExtHandle): this cannot happen");
          case ProcessHandle__::Kind::OpenHandle:
            break;
        }
        return {ProcessHandle__::ClosedHandle(e), {e, true}};
      });
}

ProcessHandle__ readState(const ProcessHandle& ph) {
  return system_process_common::withProcessHandle(ph, [](const ProcessHandle__& s) { return s; });
}

}  // namespace

ExitCode waitForProcess(const ProcessHandle& ph) {
  return platform::mask([&](platform::Restore restore) {
    platform::takeMVar(ph.waitpidLock);
    PutBack put{ph.waitpidLock};
    return restore([&]() -> ExitCode {
      ProcessHandle__ state = readState(ph);
      if (state.kind() == ProcessHandle__::Kind::ClosedHandle) return state.exitCode();
      if (state.kind() == ProcessHandle__::Kind::OpenExtHandle) return platform::ExitFailure(-1);
      ExitCode e = detail::exitCodeOf(reap(state.phdlProcessHandle()));
      auto [result, closed] = closeHandle(ph, e);
      if (closed && ph.takeDelegation()) system_process_posix::endDelegateControlC(result);
      return result;
    });
  });
}

std::optional<ExitCode> getProcessExitCode(const ProcessHandle& ph) {
  return platform::mask([&](platform::Restore restore) -> std::optional<ExitCode> {
    if (!platform::tryTakeMVar(ph.waitpidLock)) return std::nullopt;
    PutBack put{ph.waitpidLock};
    return restore([&]() -> std::optional<ExitCode> {
      auto [result, closed] = system_process_common::modifyProcessHandle(
          ph,
          [](const ProcessHandle__& state)
              -> std::pair<ProcessHandle__, std::pair<std::optional<ExitCode>, bool>> {
            if (state.kind() == ProcessHandle__::Kind::ClosedHandle)
              return {state, {state.exitCode(), false}};
            for (;;) {
              int code = 0;
              int r = ::foundry_getProcessExitCode(state.phdlProcessHandle(), &code);
              if (r == 0) return {state, {std::nullopt, false}};
              if (r == 1) {
                ExitCode e = detail::exitCodeOf(code);
                return {ProcessHandle__::ClosedHandle(e), {e, true}};
              }
              int err = errno;
              if (err != EINTR) throw platform::errnoToIOError(U"getProcessExitCode", err);
            }
          });
      if (closed && ph.takeDelegation()) system_process_posix::endDelegateControlC(*result);
      return result;
    });
  });
}

void terminateProcess(const ProcessHandle& ph) {
  system_process_common::withProcessHandle(ph, [](const ProcessHandle__& state) {
    switch (state.kind()) {
      case ProcessHandle__::Kind::ClosedHandle:
        return;
      case ProcessHandle__::Kind::OpenExtHandle:
        throw platform::ErrorCall(
            U"terminateProcess with OpenExtHandle should not happen on POSIX.");
      case ProcessHandle__::Kind::OpenHandle:
        break;
    }
    while (::foundry_terminateProcess(state.phdlProcessHandle()) == 0) {
      int err = errno;
      if (err != EINTR) throw platform::errnoToIOError(U"terminateProcess", err);
    }
  });
}

std::optional<platform::ProcessID> getPid(const ProcessHandle& ph) {
  ProcessHandle__ state = platform::readMVar(ph.phandle);
  if (state.kind() != ProcessHandle__::Kind::OpenHandle) return std::nullopt;
  return state.phdlProcessHandle();
}

platform::ProcessID getCurrentPid() { return system_posix_process_common::getProcessID(); }

detail::HoldSigpipe::HoldSigpipe() noexcept {
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  wasBlocked_ = sigismember(&old, SIGPIPE) == 1;
}

detail::HoldSigpipe::~HoldSigpipe() {
  sigset_t pipe, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
    timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == -1 && errno == EINTR) {
    }
  }
  if (!wasBlocked_) pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

bool isBrokenPipe(const platform::IOException& e) noexcept {
  return e.ioe_type() == platform::IOErrorType::ResourceVanished && e.ioe_errno() == EPIPE;
}

void cleanupProcess(const Spawned& s) {
  const auto& [in, out, err, ph] = s;
  terminateProcess(ph);
  if (in) ignoringBrokenPipe([&] { platform::hClose(*in); });
  if (out) platform::hClose(*out);
  if (err) platform::hClose(*err);
  if (ph.takeDelegation()) system_process_posix::stopDelegateControlC();
  // The background wait ends no delegation and raises no user interrupt.
  ProcessHandle quiet = ph;
  quiet.mb_delegate_ctlc = false;
  platform::forkIO([quiet] { (void)waitForProcess(quiet); });
}

// ---- Runners ---------------------------------------------------------------------------------

namespace {

void maybeClose(const std::optional<Handle>& h) {
  if (h && *h != platform::stdin_() && *h != platform::stdout_() && *h != platform::stderr_())
    platform::hClose(*h);
}

void maybeCloseStd(const StdStream& s) {
  if (s.kind() == StdStream::Kind::UseHandle) maybeClose(s.handle());
}

CreateProcess delegating(CreateProcess cp) {
  cp.delegate_ctlc = true;
  return cp;
}

ProcessHandle spawnOnly(const String& name, const CreateProcess& cp) {
  return std::get<3>(system_process_internals::createProcess_(name, cp));
}

void callAndCheck(const String& name, const CreateProcess& cp, const String& command,
                  const std::vector<String>& args) {
  ExitCode e = detail::withNamedCreateProcess(
      name, cp, [](const auto&, const auto&, const auto&, const ProcessHandle& ph) {
        return waitForProcess(ph);
      });
  if (!e.isSuccess()) detail::raiseProcessFailure(name, command, args, e.code());
}

std::tuple<Handle, Handle, Handle, ProcessHandle> interactive(const String& name,
                                                              CreateProcess cp) {
  cp.std_in = CreatePipe;
  cp.std_out = CreatePipe;
  cp.std_err = CreatePipe;
  auto [in, out, err, ph] = system_process_internals::createProcess_(name, cp);
  return {*in, *out, *err, ph};
}

}  // namespace

Spawned createProcess(const CreateProcess& cp) {
  Spawned s = system_process_internals::createProcess_(U"createProcess", cp);
  maybeCloseStd(cp.std_in);
  maybeCloseStd(cp.std_out);
  maybeCloseStd(cp.std_err);
  return s;
}

ProcessHandle spawnProcess(const FilePath& program, const std::vector<String>& args) {
  return spawnOnly(U"spawnProcess", proc(program, args));
}

ProcessHandle spawnCommand(const String& line) { return spawnOnly(U"spawnCommand", shell(line)); }

void callProcess(const FilePath& program, const std::vector<String>& args) {
  callAndCheck(U"callProcess", delegating(proc(program, args)), program, args);
}

void callCommand(const String& line) {
  callAndCheck(U"callCommand", delegating(shell(line)), line, {});
}

ExitCode system(const String& line) {
  if (line.empty()) {
    throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument, U"system",
                                U"null command", std::nullopt, std::nullopt);
  }
  return waitForProcess(spawnOnly(U"system", delegating(shell(line))));
}

ExitCode rawSystem(const FilePath& program, const std::vector<String>& args) {
  return waitForProcess(spawnOnly(U"rawSystem", delegating(proc(program, args))));
}

ProcessHandle runCommand(const String& line) { return spawnOnly(U"runCommand", shell(line)); }

ProcessHandle runProcess(const FilePath& program, const std::vector<String>& args,
                         const std::optional<FilePath>& cwd, const std::optional<Environment>& env,
                         const std::optional<Handle>& in, const std::optional<Handle>& out,
                         const std::optional<Handle>& err) {
  auto mbToStd = [](const std::optional<Handle>& h) { return h ? UseHandle(*h) : Inherit; };
  CreateProcess cp = proc(program, args);
  cp.cwd = cwd;
  cp.env = env;
  cp.std_in = mbToStd(in);
  cp.std_out = mbToStd(out);
  cp.std_err = mbToStd(err);
  ProcessHandle ph = spawnOnly(U"runProcess", cp);
  maybeClose(in);
  maybeClose(out);
  maybeClose(err);
  return ph;
}

std::tuple<Handle, Handle, Handle, ProcessHandle> runInteractiveProcess(
    const FilePath& program, const std::vector<String>& args, const std::optional<FilePath>& cwd,
    const std::optional<Environment>& env) {
  CreateProcess cp = proc(program, args);
  cp.cwd = cwd;
  cp.env = env;
  return interactive(U"runInteractiveProcess", std::move(cp));
}

std::tuple<Handle, Handle, Handle, ProcessHandle> runInteractiveCommand(const String& line) {
  return interactive(U"runInteractiveCommand", shell(line));
}

String showCommandForUser(const FilePath& program, const std::vector<String>& args) {
  String out = system_process_internals::translate(program);
  for (const String& a : args) {
    out.push_back(U' ');
    out += system_process_internals::translate(a);
  }
  return out;
}

void detail::raiseProcessFailure(const String& name, const String& command,
                                 const std::vector<String>& args, platform::Int n) {
  String location = name;
  location += U": ";
  location += command;
  for (const String& a : args) {
    location.push_back(U' ');
    platform::showsPrec(0, a, location);
  }
  location += U" (exit ";
  platform::showsPrec(0, n, location);
  location.push_back(U')');
  throw platform::IOException(std::nullopt, platform::IOErrorType::OtherError, std::move(location),
                              U"", std::nullopt, std::nullopt);
}

// ---- Capturing output ------------------------------------------------------------------------

namespace {

// Where the bytes [0, n) may be cut so that no UTF-8 sequence is split: before a lead byte among
// the last three whose sequence would need more bytes than follow it. A lead byte always starts a
// sequence, so decoding the two parts apart gives what decoding the whole gives.
std::size_t safeCut(const unsigned char* p, std::size_t n) {
  for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
    unsigned char b = p[n - k];
    if ((b & 0xC0) == 0x80) continue;
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return len > k ? n - k : n;
  }
  return n;
}

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The bytes of a handle read to its end, in memory mapped for them: grown by the kernel without
// copying (mremap), and given back a prefix at a time once decoded.
class ByteStore {
 public:
  ByteStore() = default;
  ByteStore(const ByteStore&) = delete;
  ByteStore& operator=(const ByteStore&) = delete;
  ~ByteStore() {
    if (p_ != nullptr) ::munmap(p_, cap_);
  }

  void readAll(const Handle& h) {
    for (;;) {
      if (size_ == cap_) grow();
      std::size_t room = std::min(cap_ - size_, kMaxRead);
      // The pages the read fills, faulted in at once once the input is large.
      if (size_ >= kMaxRead && size_ % kPage == 0)
        (void)::madvise(p_ + size_, room, MADV_POPULATE_WRITE);
      platform::Int n = platform::hGetBuf(h, p_ + size_, static_cast<platform::Int>(room));
      size_ += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < room) return;  // the end of the input
    }
  }
  [[nodiscard]] const unsigned char* data() const noexcept { return p_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  // Gives the (huge) pages wholly before `upTo` back to the system.
  void release(std::size_t upTo) noexcept {
    std::size_t end = upTo / kHugePage * kHugePage;
    if (end > released_) {
      (void)::madvise(p_ + released_, end - released_, MADV_DONTNEED);
      released_ = end;
    }
  }

 private:
  static constexpr std::size_t kFirst = std::size_t{256} << 10;
  static constexpr std::size_t kMaxRead = std::size_t{1} << 20;
  static constexpr std::size_t kLarge = std::size_t{8} << 20;
  void grow() {
    std::size_t cap = cap_ == 0 ? kFirst : cap_ * 2;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer follows mmap and munmap but not mremap: the addresses a mapping moved to
    // would keep what it knew of their earlier use. Under it the bytes are copied.
    void* q = ::mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (q != MAP_FAILED && p_ != nullptr) {
      std::memcpy(q, p_, size_);
      ::munmap(p_, cap_);
    }
#else
    void* q = cap_ == 0 ? ::mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                                 -1, 0)
                        : ::mremap(p_, cap_, cap, MREMAP_MAYMOVE);
#endif
    if (q == MAP_FAILED) throw std::bad_alloc();
    p_ = static_cast<unsigned char*>(q);
    cap_ = cap;
    if (cap >= kLarge) (void)::madvise(p_, cap_, MADV_HUGEPAGE);
  }
  unsigned char* p_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
  std::size_t released_ = 0;
};

// Faults in the pages of out's storage up to `upTo` characters at once (a sequence of page
// faults costs several times one call); `done` is how far that has happened.
void populate(String& out, std::size_t upTo, std::size_t& done) {
  if (upTo <= done) return;
  auto base = reinterpret_cast<std::uintptr_t>(out.data());
  std::uintptr_t begin = (base + done * sizeof(char32_t) + kPage - 1) / kPage * kPage;
  std::uintptr_t end = (base + upTo * sizeof(char32_t)) / kPage * kPage;
  if (end > begin)
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  done = upTo;
}

// Appends the decoding of the n bytes at p to out, whose capacity holds n more characters: ASCII
// sixteen bytes at a time, widened in registers; from the first group holding another byte on,
// the locale decoder (a cut before an ASCII byte splits no sequence).
void decodeAppend(const unsigned char* p, std::size_t n, String& out) {
  std::size_t o = out.size();
  out.resize(o + n);
  char32_t* d = out.data() + o;
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 16; i += 16) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(b) != 0) break;
    __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
    auto* w = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(w, _mm_unpacklo_epi16(lo, zero));
    _mm_storeu_si128(w + 1, _mm_unpackhi_epi16(lo, zero));
    _mm_storeu_si128(w + 2, _mm_unpacklo_epi16(hi, zero));
    _mm_storeu_si128(w + 3, _mm_unpackhi_epi16(hi, zero));
  }
  out.resize(o + i);
  if (i < n)
    platform::localeDecodeAppend(std::string_view(reinterpret_cast<const char*>(p) + i, n - i),
                                 out);
}

}  // namespace

String detail::drainText(const Handle& h) {
  // The bytes first, then one pass decoding them into a result of the size they allow (as many
  // characters as bytes at most), so the text is never copied; the bytes already decoded are
  // given back as it goes, so the memory held stays near the result's own.
  ByteStore bytes;
  bytes.readAll(h);
  const unsigned char* p = bytes.data();
  const std::size_t n = bytes.size();
  String out;
  out.reserve(n);
  if (n * sizeof(char32_t) >= 4 * kHugePage) {
    // Huge pages for a large result: a fault per 2 MiB, and as much less to give back.
    auto base = reinterpret_cast<std::uintptr_t>(out.data());
    std::uintptr_t begin = (base + kHugePage - 1) / kHugePage * kHugePage;
    std::uintptr_t end = (base + n * sizeof(char32_t)) / kHugePage * kHugePage;
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
  constexpr std::size_t kBlock = 64 * 1024;  // characters zero-filled and then written, in cache
  constexpr std::size_t kAhead = std::size_t{1} << 20;
  std::size_t populated = 0;
  std::size_t released = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t len = n - i <= kBlock ? n - i : safeCut(p + i, kBlock);
    if (n >= kAhead) populate(out, std::min(out.size() + len + kAhead, n), populated);
    decodeAppend(p + i, len, out);
    i += len;
    if (i - released >= 4 * kAhead) bytes.release(released = i);
  }
  // A text of wide characters leaves room it does not use: no more than a string grown by its
  // appends would keep.
  if (out.capacity() > 2 * out.size() + 16) out.shrink_to_fit();
  return out;
}

namespace {

// The command and the arguments of a description, as a failure names them.
std::pair<String, std::vector<String>> commandOf(const CmdSpec& c) {
  if (c.kind() == CmdSpec::Kind::ShellCommand) return {c.command(), {}};
  return {c.command(), c.arguments()};
}

// Whether the locale encoding cannot write c: a surrogate other than the escapes of undecodable
// bytes (U+DC80 to U+DCFF), or a value above U+10FFFF.
constexpr bool unencodable(char32_t c) noexcept {
  return (c - 0xD800 < 0x800 && c - 0xDC80 >= 0x80) || c > 0x10FFFF;
}

// The bits of 16 characters or'ed together, in four lanes.
inline __m128i orOf16(const char32_t* p) noexcept {
  const auto* v = reinterpret_cast<const __m128i*>(p);
  return _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                      _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
}

// Whether every lane of v is below 2^bits.
inline bool below(__m128i v, int bits) noexcept {
  __m128i high = _mm_and_si128(v, _mm_set1_epi32(static_cast<int>(~((1U << bits) - 1))));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) == 0xFFFF;
}

// The first character of s that the locale encoding cannot write, or s's size. Sixteen
// characters below U+8000 at a time.
std::size_t firstUnencodable(const String& s) noexcept {
  const char32_t* p = s.data();
  const std::size_t n = s.size();
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    if (below(orOf16(p + i), 15)) continue;
    for (int k = 0; k < 16; ++k)
      if (unencodable(p[i + k])) return i + static_cast<std::size_t>(k);
  }
  for (; i < n; ++i)
    if (unencodable(p[i])) return i;
  return n;
}

// Encodes the n characters at p (all encodable) with the locale encoding into out, which has
// room for four bytes each; the byte count.
std::size_t encodeChunk(const char32_t* p, std::size_t n, char* out) noexcept {
  char* q = out;
  std::size_t i = 0;
  while (i < n) {
    // Sixteen ASCII characters narrowed in registers.
    if (n - i >= 16 && below(orOf16(p + i), 7)) {
      const auto* v = reinterpret_cast<const __m128i*>(p + i);
      __m128i lo = _mm_packs_epi32(_mm_loadu_si128(v), _mm_loadu_si128(v + 1));
      __m128i hi = _mm_packs_epi32(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(lo, hi));
      i += 16;
      q += 16;
      continue;
    }
    const char32_t c = p[i++];
    if (c < 0x80) {
      *q++ = static_cast<char>(c);
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      *q++ = static_cast<char>(c - 0xDC00);
    } else if (c < 0x800) {
      *q++ = static_cast<char>(0xC0 | (c >> 6));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *q++ = static_cast<char>(0xE0 | (c >> 12));
      *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *q++ = static_cast<char>(0xF0 | (c >> 18));
      *q++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<std::size_t>(q - out);
}

// Writes the input in the locale encoding. A character it cannot write raises the platform's
// encoding error for it, naming the handle, before anything is written.
void writeInput(const Handle& in, const String& input) {
  std::size_t bad = firstUnencodable(input);
  if (bad < input.size()) {
    try {
      platform::encodingError(
          platform::mkUTF8(platform::CodingFailureMode::RoundtripFailure).textEncodingName,
          input[bad]);
    } catch (const platform::IOException& e) {
      throw e.withHandle(in.name());
    }
  }
  constexpr std::size_t kChunk = 64 * 1024;
  std::unique_ptr<char[]> buf(new char[4 * kChunk]);
  for (std::size_t i = 0; i < input.size(); i += kChunk) {
    std::size_t len = std::min(kChunk, input.size() - i);
    std::size_t bytes = encodeChunk(input.data() + i, len, buf.get());
    platform::hPutBuf(in, buf.get(), static_cast<platform::Int>(bytes));
  }
}

// Writes the input and closes the handle, a broken pipe ignored.
void feed(const Handle& in, const String& input) {
  if (!input.empty()) ignoringBrokenPipe([&] { writeInput(in, input); });
  ignoringBrokenPipe([&] { platform::hClose(in); });
}

}  // namespace

String readCreateProcess(const CreateProcess& cp, const String& input) {
  CreateProcess c = cp;
  c.std_in = CreatePipe;
  c.std_out = CreatePipe;
  auto [code, output] = detail::withNamedCreateProcess(
      U"readCreateProcess", c,
      [&](const std::optional<Handle>& in, const std::optional<Handle>& out, const auto&,
          const ProcessHandle& ph) {
        auto text = std::make_shared<String>();
        Handle o = *out;
        detail::forkAndAwait([o, text] { *text = detail::drainText(o); },
                             [&](const auto& await) {
                               feed(*in, input);
                               await();
                               platform::hClose(o);
                             });
        ExitCode e = waitForProcess(ph);
        return std::pair<ExitCode, String>(e, std::move(*text));
      });
  if (!code.isSuccess()) {
    auto [command, args] = commandOf(cp.cmdspec);
    detail::raiseProcessFailure(U"readCreateProcess", command, args, code.code());
  }
  return std::move(output);
}

String readProcess(const FilePath& program, const std::vector<String>& args, const String& input) {
  return readCreateProcess(proc(program, args), input);
}

std::tuple<ExitCode, String, String> readCreateProcessWithExitCode(const CreateProcess& cp,
                                                                   const String& input) {
  CreateProcess c = cp;
  c.std_in = CreatePipe;
  c.std_out = CreatePipe;
  c.std_err = CreatePipe;
  return detail::withNamedCreateProcess(
      U"readCreateProcessWithExitCode", c,
      [&](const std::optional<Handle>& in, const std::optional<Handle>& out,
          const std::optional<Handle>& err, const ProcessHandle& ph) {
        auto outText = std::make_shared<String>();
        auto errText = std::make_shared<String>();
        Handle o = *out;
        Handle r = *err;
        detail::forkAndAwait([o, outText] { *outText = detail::drainText(o); },
                             [&](const auto& awaitOut) {
                               detail::forkAndAwait(
                                   [r, errText] { *errText = detail::drainText(r); },
                                   [&](const auto& awaitErr) {
                                     feed(*in, input);
                                     awaitOut();
                                     awaitErr();
                                     platform::hClose(o);
                                     platform::hClose(r);
                                   });
                             });
        ExitCode e = waitForProcess(ph);
        return std::tuple<ExitCode, String, String>(e, std::move(*outText), std::move(*errText));
      });
}

std::tuple<ExitCode, String, String> readProcessWithExitCode(const FilePath& program,
                                                             const std::vector<String>& args,
                                                             const String& input) {
  return readCreateProcessWithExitCode(proc(program, args), input);
}

}  // namespace foundry::system_process
