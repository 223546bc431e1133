/* spawnkit/cbits/runProcess.h
 *
 * The native spawner: plain functions with C linkage that start a child process with chosen
 * standard streams, working directory, environment, session or group, user and group, and
 * report a failed start (the step that failed and its error number) instead of a child that
 * exits at once. Beside it, the three primitives over waitpid and kill that the waiting
 * operations use, and the cached descriptor limit.
 *
 *   char* argv[] = {(char*)"echo", (char*)"hi", 0};
 *   int out = -1;
 *   const char* failed = 0;
 *   int pid = foundry_runInteractiveProcess(argv, 0, 0, 0, -1, 2, 0, &out, 0, 0, 0, 0, &failed);
 *   // pid > 0: read "hi\n" from out; or -1 with failed ("exec", "chdir", ...) and errno set
 *   int code;
 *   foundry_waitForProcess(pid, &code);                 // 0, code 0
 *
 * Every pipe this layer makes is close-on-exec from its creation and sits above descriptor 2,
 * so no other exec in the process inherits an end and a parent with 0, 1 or 2 closed is wired
 * correctly. The child runs on a stack of its own in the parent's memory (the parent waits until
 * it has executed its program or failed) and makes only system calls, with every signal blocked
 * and every caught signal reset to its default until just before the exec.
 */
#ifndef FOUNDRY_SPAWNKIT_RUNPROCESS_H
#define FOUNDRY_SPAWNKIT_RUNPROCESS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the child does with one of its descriptors 0, 1 and 2. */
typedef struct {
  int behavior;  /* 0: close it; 1: install use_fd; 2: install the pipe's child_end */
  int use_fd;    /* behaviour 1: the descriptor to install; behaviour 2: the parent's end */
  int child_end; /* behaviour 2: the child's end of the pipe */
} foundry_std_handle;

/* Flags of foundry_runInteractiveProcess. */
enum {
  FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS = 1,
  FOUNDRY_RUN_PROCESS_IN_NEW_GROUP = 2,
  FOUNDRY_RUN_PROCESS_DETACHED = 4,
  FOUNDRY_RUN_PROCESS_NEW_SESSION = 8,
  FOUNDRY_RUN_PROCESS_NEW_CONSOLE = 16,
  FOUNDRY_RESET_INT_QUIT_HANDLERS = 32
};

/* Starts argv[0] (looked up along PATH when it holds no slash) with the arguments argv, in
 * workingDirectory (NULL: the parent's), with the environment (NULL: the parent's). Stream codes:
 * -1 makes a pipe whose other end is stored in *pfdStdInput (*pfdStdOutput, *pfdStdError), -2
 * closes the descriptor in the child, anything else installs that descriptor of the parent.
 * childGroup and childUser (NULL: unchanged) switch the child's identity; a user without a group
 * takes the user's primary group. Returns the child's id, or -1 with *failed_doing naming the
 * step ("exec", "chdir", "setuid", ...) and errno its error; every pipe is closed then and a
 * child that reported a failure has been reaped. */
int foundry_runInteractiveProcess(char* const args[], const char* workingDirectory,
                          char* const environment[], int fdStdIn, int fdStdOut, int fdStdErr,
                          int* pfdStdInput, int* pfdStdOutput, int* pfdStdError,
                          const gid_t* childGroup, const uid_t* childUser, int flags,
                          const char** failed_doing);

/* The two spawning strategies: a process id, -1 (failure, step stored) or -2 (the strategy cannot
 * serve the request; foundry_do_spawn_posix answers so for every request here). */
int foundry_do_spawn_posix(char* const args[], const char* workingDirectory, char* const environment[],
                   foundry_std_handle* stdInHdl, foundry_std_handle* stdOutHdl, foundry_std_handle* stdErrHdl,
                   const gid_t* childGroup, const uid_t* childUser, int flags,
                   const char** failed_doing);
int foundry_do_spawn_fork(char* const args[], const char* workingDirectory, char* const environment[],
                  foundry_std_handle* stdInHdl, foundry_std_handle* stdOutHdl, foundry_std_handle* stdErrHdl,
                  const gid_t* childGroup, const uid_t* childUser, int flags,
                  const char** failed_doing);

/* The number of descriptors a sweep considers: sysconf(_SC_OPEN_MAX), 256 when it gives none;
 * asked once per process. */
int foundry_get_max_fd(void);

/* Waits for the child (waitpid, no options): 0 with *pret the exit status, or minus the signal
 * that killed it; -1 on failure (errno set). */
int foundry_waitForProcess(pid_t pid, int* pret);
/* Polls the child (WNOHANG): 1 with *pExitCode as above when it has ended (and 1 with 0 when it
 * is no child of this process), 0 while it runs, -1 on failure. */
int foundry_getProcessExitCode(pid_t pid, int* pExitCode);
/* Sends SIGTERM: 1 when it was sent, 0 when kill failed (errno set). */
int foundry_terminateProcess(pid_t pid);

#ifdef __cplusplus
}
#endif

#endif
