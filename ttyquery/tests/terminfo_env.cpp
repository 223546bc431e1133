#include "terminfo_env.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

// The two calls of the terminal information library that the probe needs, declared here so that
// its header (and its macros) stay out of the tests.
extern "C" {
extern char** environ;
struct term;
term* set_curterm(term*);
int setupterm(const char*, int, int*);
char* tigetstr(const char*);
int tputs(const char*, int, int (*)(int));
}

namespace foundry::terminfo_env {

namespace {

// Entries for the edge cases, beside the real ones.
constexpr const char* kTestEntries = R"(
t-both|cursor steps and counts; colours; attributes,
	am, cols#80, lines#24, colors#8, xmc#0,
	cr=\r, ind=\n, cud1=\n, cud=\E[%p1%dB, cuf1=\E[C, cuf=\E[%p1%dC,
	cuu1=\E[A, cuu=\E[%p1%dA, cub1=^H, cub=\E[%p1%dD,
	cup=\E[%i%p1%d;%p2%dH, hpa=\E[%i%p1%dG, vpa=\E[%i%p1%dd, home=\E[H,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm, op=\E[39;49m,
	smso=\E[7m, rmso=\E[27m, smul=\E[4m, rmul=\E[24m, bold=\E[1m, dim=\E[2m,
	rev=\E[7m, blink=\E[5m, invis=\E[8m, sgr0=\E[m,
	sgr=\E[0%?%p1%t;7%;%?%p2%t;4%;%?%p3%t;7%;%?%p4%t;5%;%?%p5%t;2%;%?%p6%t;1%;%?%p7%t;8%;%?%p9%t;9%;m,
	clear=\E[H\E[2J$<2*>, ed=\E[J, el=\E[K$<3>, el1=\E[1K,
	flash=\E[?5h$<100/>\E[?5l, bel=^G,
	kcuu1=\EOA, kbs=^?, kf0=\EOy, kf1=\EOP, kf12=\E[24~, kdch1=\E[3~$<1>,
	smkx=\E[?1h, rmkx=\E[?1l,
	hi8=\E\377\200$<1>, str=\E%p1%s, len=%p1%l%d, wide=%p1%:-5s, pct=100%%s, sum=%p1%p2%+%d,
	kent@, it@,
t-single|single steps only,
	cr=\r, cud1=\E[B$<2>, cuf1=\E[C, cuu1=\E[A, sgr0=\E[0m,
	setaf=\E[3%p1%dm$<1>, setf=\E[1%p1%dm, setb=\E[4%p1%dm,
	bold=\E[1m, dim=\E[2m, smul=\E[4m, smso=\E[7m,
t-counted|counted moves only,
	cud1=\n, cuf=\E[%p1%dC, cuu=\E[%p1%dA, ind=\n,
	setaf=\E[3%p1%dm, smul=\E[4m, rmul=\E[24m, bold=\E[1m,
t-newline|newline by cr and cud1,
	cr=\r, cud1=\E[B, cols#0, sgr=\E[%?%p1%t7%;m$<2>, bold=\E[1m$<1>, smul=\E[4m, sgr0=\E[m,
t-bare|no commands at all,
	cols#80,
t-index|newline by cr and ind; cud1 another command,
	cr=\r, ind=\ED, cud1=\E[B,
t-pause|pads by pausing; no pad character,
	npc, cr=\r, flash=\E[?5h$<1500/>\E[?5l,
)";

// Entries for the names a look-up encodes: one whose name holds '?', which a character the
// locale encoding cannot write would become; one named in UTF-8; one whose name holds a byte
// that is no UTF-8; and one with a string capability that tic names "kQQ", renamed "k?Q" in the
// compiled file (tic refuses '?' in a capability's name, the file format does not).
constexpr const char* kNameEntries =
    "fs?term|a name holding a question mark,\n\tcr=q,\n"
    "fs-\xC3\xA9-term|a name in UTF-8,\n\tcr=e,\n"
    "fs\xE9term|a name holding a byte that is no UTF-8,\n\tcr=b,\n"
    "t-capq|a capability named with a question mark,\n\tkQQ=\\EOq,\n";

// Renames the capability kQQ of t-capq to k?Q in the compiled database.
void renameQuestionCapability(const std::string& dir) {
  for (const char* sub : {"/t/", "/74/"}) {
    const std::string file = dir + sub + "t-capq";
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = bytes.find(std::string("kQQ\0", 4));
    if (at == std::string::npos) break;
    bytes[at + 1] = '?';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return;
  }
  std::fprintf(stderr, "t-capq has no capability kQQ to rename\n");
  std::abort();
}

std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

struct Database {
  std::string dir;
  bool owned = true;
  Database() {
    // A helper this process started for a test uses the database it inherited.
    if (std::getenv("TTYQUERY_RUN_CAP") != nullptr && std::getenv("TERMINFO") != nullptr) {
      dir = std::getenv("TERMINFO");
      owned = false;
      return;
    }
    // The test program after its restart: the database is made, and this process owns it.
    if (const char* made = std::getenv("TTYQUERY_TEST_DB")) {
      dir = made;
      return;
    }
    std::string tmpl = ::testing::TempDir() + "ttyquery_terminfo.XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    // The real entries, as the system's database holds them (no other database in the way).
    std::string entries;
    for (const char* name : {"xterm-256color", "vt100", "linux", "screen", "dumb"}) {
      Output real = run(std::string("env -u TERMINFO -u TERMINFO_DIRS infocmp -1 -x ") + name);
      if (real.status != 0) {
        std::fprintf(stderr, "infocmp (ncurses-bin) %s failed: status %d\n", name, real.status);
        std::abort();
      }
      entries += real.out;
    }
    std::string src = dir + "/entries.src";
    std::ofstream(src) << entries << kTestEntries << kNameEntries;
    Output tic = run("tic -x -o " + shellQuote(dir) + " " + shellQuote(src) + " 2>&1");
    if (tic.status != 0) {
      std::fprintf(stderr, "tic failed: %s\n", tic.out.c_str());
      std::abort();
    }
    renameQuestionCapability(dir);
    restartWith(dir);
  }
  // The program starts again with this database only and nothing that overrides it, so that no
  // look-up ever sees another, and the environment is set by exec, never changed in a process.
  [[noreturn]] static void restartWith(const std::string& db) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry(*e);
      std::string_view name = entry.substr(0, entry.find('='));
      if (name == "TERMINFO" || name == "TERMINFO_DIRS" || name == "LINES" || name == "COLUMNS" ||
          name == "NCURSES_NO_PADDING" || name == "TTYQUERY_TEST_DB") {
        continue;
      }
      env.emplace_back(entry);
    }
    env.push_back("TERMINFO=" + db);
    env.push_back("TTYQUERY_TEST_DB=" + db);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    ::execve("/proc/self/exe", argv.data(), envp.data());
    std::fprintf(stderr, "restarting the test program failed\n");
    std::abort();
  }
  ~Database() {
    if (owned) run("rm -rf " + shellQuote(dir));
  }
};

Database& database() {
  static Database db;
  return db;
}

// Set up before the first test, so that no look-up precedes it.
const bool kReady = (static_cast<void>(database()), true);

int octal(const std::string& s, std::size_t& i) {
  int v = 0, n = 0;
  while (n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7') v = v * 8 + (s[i++] - '0'), ++n;
  return v;
}

// The bytes of a string capability as infocmp writes it.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i++];
    if (c == '^' && i < s.size()) {
      char x = s[i++];
      out += x == '?' ? '\x7F' : static_cast<char>(x & 0x1F);
    } else if (c == '\\' && i < s.size()) {
      char x = s[i];
      if (x >= '0' && x <= '7') {
        int v = octal(s, i);
        out += static_cast<char>(v == 0 ? 0x80 : v);  // the database stores NUL as \200
        continue;
      }
      ++i;
      switch (x) {
        case 'E': case 'e': out += '\x1B'; break;
        case 'n': case 'l': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 's': out += ' '; break;
        case 'a': out += '\a'; break;
        default: out += x; break;  // \\ \, \: \^
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

const std::string& databaseDir() {
  static_cast<void>(kReady);
  return database().dir;
}

Output run(const std::string& command) {
  Output o{{}, -1};
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return o;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
  int st = ::pclose(p);
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}

std::map<std::string, Cap> infocmpCaps(const std::string& entry) {
  static_cast<void>(databaseDir());
  Output o = run("infocmp -1 -x " + shellQuote(entry));
  std::map<std::string, Cap> caps;
  std::size_t pos = 0;
  bool first = true;
  while (pos < o.out.size()) {
    std::size_t end = o.out.find('\n', pos);
    if (end == std::string::npos) end = o.out.size();
    std::string line = o.out.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (first) {  // the names line
      first = false;
      continue;
    }
    if (line[0] != '\t' || line.back() != ',') continue;
    line = line.substr(1, line.size() - 2);
    std::size_t op = line.find_first_of("=#@");
    Cap c{Cap::Kind::Flag};
    std::string name = line.substr(0, op);
    if (op != std::string::npos && line[op] == '=') {
      c = Cap{Cap::Kind::String, 0, unescape(line.substr(op + 1))};
    } else if (op != std::string::npos && line[op] == '#') {
      c = Cap{Cap::Kind::Number, std::strtol(line.c_str() + op + 1, nullptr, 0), {}};
    } else if (op != std::string::npos) {
      c = Cap{Cap::Kind::Cancelled};
    }
    caps[name] = c;
  }
  return caps;
}


namespace {
// In a forked child: the environment entries added, argv run (exit status 127 when it cannot be).
[[noreturn]] void execWith(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}
}  // namespace
std::string ptyOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
  termios t;
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(slave, 1);
    ::close(master);
    ::close(slave);
    execWith(argv, env);
  }
  ::close(slave);
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the child has closed its side
  }
  ::close(master);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return out;
}

std::vector<std::string> pipeChunks(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {"pipe failed"};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], 1);
    execWith(argv, env);
  }
  ::close(ends[1]);
  std::vector<std::string> chunks;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(ends[0], buf, sizeof buf);
    if (n > 0) chunks.emplace_back(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  ::close(ends[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return chunks;
}

system_console_terminfo_base::Terminal setupQuietly(const char* name) {
  static_cast<void>(databaseDir());
  std::fflush(stdout);
  int saved = ::dup(1);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::close(null);
  struct Restore {
    int saved;
    ~Restore() {
      ::dup2(saved, 1);
      ::close(saved);
    }
  } restore{saved};
  return system_console_terminfo_base::setupTerm(platform::fromUtf8(name));
}

bool rawTputs(const char* entry, const char* cap, int linesAffected) {
  int err = 0;
  if (::setupterm(entry, 1, &err) != 0 || err != 1) return false;
  const char* s = ::tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return false;
  ::tputs(s, linesAffected, [](int c) { return std::putchar(c); });
  std::fflush(stdout);
  return true;
}

void* currentTerminal() {
  ::term* c = ::set_curterm(nullptr);
  ::set_curterm(c);
  return c;
}

system_console_terminfo_base::Terminal term(const char* name) {
  static_cast<void>(databaseDir());
  static std::mutex lock;
  static std::map<std::string, system_console_terminfo_base::Terminal>* loaded =
      new std::map<std::string, system_console_terminfo_base::Terminal>();
  std::lock_guard<std::mutex> g(lock);
  auto it = loaded->find(name);
  if (it == loaded->end()) {
    it = loaded->emplace(name, setupQuietly(name)).first;
  }
  return it->second;
}

}  // namespace foundry::terminfo_env
