// The test process's terminal database: a directory of entries compiled with tic from sources the
// tests write (the real xterm-256color, vt100, linux and screen entries, dumped from the system's
// database with infocmp, and small entries for the edge cases), made the only database of this
// process before any look-up (TERMINFO set; TERMINFO_DIRS, LINES, COLUMNS and NCURSES_NO_PADDING
// unset). The helpers run the system's tools against it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "System/Console/Terminfo/Base.hpp"

namespace foundry::terminfo_env {

// The compiled database (set up once per process).
const std::string& databaseDir();

// The standard output of a shell command (run with this process's environment), and its status.
struct Output {
  std::string out;
  int status;
};
Output run(const std::string& command);

// One capability as `infocmp -1 -x` lists it: a flag, a number, a string (unescaped to its
// bytes) or cancelled.
struct Cap {
  enum class Kind { Flag, Number, String, Cancelled };
  Kind kind;
  long number = 0;
  std::string bytes;
};
// Every capability of the entry, by name.
std::map<std::string, Cap> infocmpCaps(const std::string& entry);

// The bytes a command writes to a pseudo-terminal in raw mode (its standard output), read until
// it exits; env holds "NAME=value" settings made in the child before it starts the command.
std::string ptyOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// What a command writes to its standard output, a pipe, in the pieces that each read of the
// pipe returns (a write that reaches the pipe while the reader waits is one piece), read until
// it exits; env as for ptyOutput.
std::vector<std::string> pipeChunks(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env = {});

// Writes the capability of the entry to standard output straight through the C library's
// setupterm, tigetstr and tputs (its character writer putchar), then flushes; false when the
// entry or the capability is missing.
bool rawTputs(const char* entry, const char* cap, int linesAffected);

// The library's current terminal, looked at without changing it.
void* currentTerminal();

// Loads the entry with descriptor 1 on /dev/null, so that neither the speed nor the size of a
// terminal on the test's own standard output enters the description.
system_console_terminfo_base::Terminal setupQuietly(const char* name);
// The same, loaded once per name.
system_console_terminfo_base::Terminal term(const char* name);

}  // namespace foundry::terminfo_env
