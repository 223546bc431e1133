/* spawnkit/cbits/runProcess_detail.h
 *
 * Test hooks of the native spawner, not part of its interface: a failure made to happen at one
 * step of the child, so that the report of a step that a sound system never fails reaches the
 * caller as it would. The failed calls are real system calls given a descriptor that is not open
 * (EBADF); the reports are the child's writes cut short.
 *
 *   runprocess_detail::injectFault(runprocess_detail::Fault::Dup2ChildEnd);
 *   // the next spawn with a pipe fails with "dup2(child_end)", errno EBADF
 *   runprocess_detail::injectFault(runprocess_detail::Fault::None);
 */
#ifndef FOUNDRY_SPAWNKIT_RUNPROCESS_DETAIL_H
#define FOUNDRY_SPAWNKIT_RUNPROCESS_DETAIL_H

namespace foundry::runprocess_detail {

enum class Fault {
  None,
  Dup2ChildEnd,    // installing a pipe end fails
  CloseChildEnd,   // closing the pipe end after installing it fails
  CloseParentEnd,  // closing the parent's end of a pipe fails
  ShortReport,     // the child's report breaks off inside the step's address (5 bytes)
  ShortErrno,      // the child's report breaks off inside the error number (8 + 2 bytes)
};

// Makes every later spawn fail so until `injectFault(Fault::None)`.
void injectFault(Fault f) noexcept;

}  // namespace foundry::runprocess_detail

#endif
