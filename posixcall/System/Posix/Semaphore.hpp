// System.Posix.Semaphore
//
// Named POSIX semaphores, shared with other processes by name: open (or create) one, wait on it
// in three ways, try it, post it, read its value, and remove its name. A `Semaphore` closes
// itself (sem_close) when its last copy goes; the name stays until `semUnlink`.
//
//   namespace s = foundry::system_posix_semaphore;
//   s::Semaphore sem = s::semOpen(U"/jobs", s::OpenSemFlags{true, false}, 0600, 0);
//   s::semPost(sem);
//   s::semGetValue(sem);                                // 1
//   s::semTryWait(sem);                                 // true
//   s::semTryWait(sem);                                 // false
//   s::semUnlink(U"/jobs");
//
// Names are character strings of one byte a character; one holding a NUL or a character above
// U+00FF is refused with the errno record of EINVAL before any call (not cut to its low bytes).
// Failures are the platform's I/O error record for errno, located at the operation's name; those
// of `semOpen` and `semUnlink` carry the name as file name, those of an open semaphore none.
//
// Thread-safety: a `Semaphore` may be used from any number of threads and processes at once.
#pragma once

#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::system_posix_semaphore {

using platform::FileMode;

// How `semOpen` opens: `semCreate` creates a missing semaphore (O_CREAT), `semExclusive` fails
// when it exists (O_EXCL).
struct OpenSemFlags {
  bool semCreate;
  bool semExclusive;
};
[[nodiscard]] constexpr bool semCreate(const OpenSemFlags& f) noexcept { return f.semCreate; }
[[nodiscard]] constexpr bool semExclusive(const OpenSemFlags& f) noexcept { return f.semExclusive; }

namespace detail {
// An open semaphore (its sem_t*) and its name; closed when the last handle goes.
struct SemNode : platform::Counted {
  SemNode(void* s, platform::String n) noexcept : sem(s), name(std::move(n)) {}
  ~SemNode() override;
  void* sem;
  platform::String name;
};
struct SemAccess;
}  // namespace detail

// An open named semaphore: a shared handle, copies name the same one. No equality, ordering or
// display form.
class Semaphore {
 private:
  friend struct detail::SemAccess;
  explicit Semaphore(platform::Ref<detail::SemNode> n) noexcept : node_(std::move(n)) {}
  platform::Ref<detail::SemNode> node_;
};

// Opens the named semaphore (sem_open), creating it with the mode and the initial value as the
// flags say. The value must lie in 0 to 4294967295: another raises ErrorCall
// "Enum.toEnum{Word32}: tag (-1) is outside of bounds (0,4294967295)" before any call. Location
// "semOpen", the name as file name. When the last copy goes, sem_close runs on the thread
// releasing it; a failure of that close is reported on standard error, never raised.
[[nodiscard]] Semaphore semOpen(const platform::String& name, OpenSemFlags flags, FileMode mode,
                                platform::Int value);
// Removes the name (sem_unlink). Location "semUnlink", the name as file name.
void semUnlink(const platform::String& name);
// Waits until the value is positive and decrements it (sem_wait, made again when a signal
// interrupts it). Not an interruptible point. Location "semWait".
void semWait(const Semaphore& s);
// One sem_wait as an interruptible point: true when it decremented the value; false when a
// signal interrupted it; an asynchronous exception thrown to the thread meanwhile breaks the
// wait and is raised. Location "semWaitInterrruptible" (three r).
[[nodiscard]] bool semWaitInterruptible(const Semaphore& s);
// Decrements the value if it is positive (sem_trywait, made again when interrupted): false when
// it is 0. Location "semTrywait".
[[nodiscard]] bool semTryWait(const Semaphore& s);
// `semWait`: every thread of this runtime is an operating-system thread, so the blocking wait
// holds up no other thread.
void semThreadWait(const Semaphore& s);
// Increments the value (sem_post, made again when interrupted). Location "semPost".
void semPost(const Semaphore& s);
// The value (sem_getvalue, made again when interrupted). Location "semGetValue".
[[nodiscard]] platform::Int semGetValue(const Semaphore& s);

}  // namespace foundry::system_posix_semaphore
