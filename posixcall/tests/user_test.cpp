// The user and group databases of this machine against getent(1) and /usr/bin/python3's pwd and
// grp modules, a user added with useradd(8) in a child's own mount namespace (an overlay on /etc
// that vanishes with the child, so a failure midway leaves the machine as it was), the walks'
// locks, and the identities, changed only in forked children.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/User.hpp"
#include "System/Posix/User/ByteString.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::user_test {

namespace ub = system_posix_user_bytestring;
namespace uc = system_posix_user;
using platform::ByteString;
using platform::IOException;
using platform::String;
using posix_fixture::commandOutput;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;
using ub::GroupEntry;
using ub::UserEntry;

ByteString bytes(std::string_view s) { return ByteString::fromString(s); }
String chars(const ByteString& b) { return String(b.begin(), b.end()); }

// An entry as a line of the database's file, as getent prints it.
std::string passwdLine(const UserEntry& e) {
  return e.userName.toString() + ":" + e.userPassword.toString() + ":" + std::to_string(e.userID) + ":" +
         std::to_string(e.userGroupID) + ":" + e.userGecos.toString() + ":" + e.homeDirectory.toString() +
         ":" + e.userShell.toString();
}
std::string groupLine(const GroupEntry& g) {
  std::string line =
      g.groupName.toString() + ":" + g.groupPassword.toString() + ":" + std::to_string(g.groupID) + ":";
  for (std::size_t k = 0; k < g.groupMembers.size(); ++k) line += (k ? "," : "") + g.groupMembers[k].toString();
  return line;
}
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
template <class E>
std::vector<std::string> linesOf(const std::vector<E>& entries, std::string (*line)(const E&)) {
  std::vector<std::string> out;
  for (const E& e : entries) out.push_back(line(e));
  return out;
}

// /usr/bin/python3's pwd.getpwall() and grp.getgrall(), each field's bytes in hexadecimal.
struct PythonDatabases {
  std::vector<UserEntry> users;
  std::vector<GroupEntry> groups;
};
ByteString unhex(const std::string& h) {
  if (h == "-") return ByteString();
  std::string out;
  for (std::size_t k = 0; k + 1 < h.size(); k += 2) out.push_back(static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16)));
  return bytes(out);
}
PythonDatabases pythonDatabases() {
  auto text = commandOutput(
      "/usr/bin/python3 -c \"import pwd, grp, os\n"
      "h = lambda s: os.fsencode(s).hex() or '-'\n"
      "for p in pwd.getpwall(): print('P', h(p.pw_name), h(p.pw_passwd), p.pw_uid, p.pw_gid, h(p.pw_gecos), "
      "h(p.pw_dir), h(p.pw_shell))\n"
      "for g in grp.getgrall(): print('G', h(g.gr_name), h(g.gr_passwd), g.gr_gid, ','.join(h(m) for m in "
      "g.gr_mem) or '-')\"");
  PythonDatabases db;
  if (!text) {
    ADD_FAILURE() << "python3 failed";
    return db;
  }
  for (const std::string& l : lines(*text)) {
    std::vector<std::string> w = posix_fixture::words(l);
    if (w[0] == "P" && w.size() == 8) {
      db.users.emplace_back(unhex(w[1]), unhex(w[2]), std::stoul(w[3]), std::stoul(w[4]), unhex(w[5]),
                            unhex(w[6]), unhex(w[7]));
    } else if (w[0] == "G" && w.size() == 5) {
      std::vector<ByteString> members;
      if (w[4] != "-") {
        std::istringstream in(w[4]);
        for (std::string m; std::getline(in, m, ',');) members.push_back(unhex(m));
      }
      db.groups.emplace_back(unhex(w[1]), unhex(w[2]), std::stoul(w[3]), std::move(members));
    } else {
      ADD_FAILURE() << "python3 printed " << l;
    }
  }
  return db;
}

TEST(UserDatabase, WalksEqualGetentAndPython) {
  std::vector<UserEntry> users = ub::getAllUserEntries();
  std::vector<GroupEntry> groups = ub::getAllGroupEntries();
  ASSERT_FALSE(users.empty());
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(linesOf(users, &passwdLine), lines(commandOutput("getent passwd").value_or("")));
  EXPECT_EQ(linesOf(groups, &groupLine), lines(commandOutput("getent group").value_or("")));
  PythonDatabases py = pythonDatabases();
  EXPECT_EQ(users, py.users);
  EXPECT_EQ(groups, py.groups);
  // Both modules walk the same records.
  EXPECT_EQ(uc::getAllUserEntries(), users);
  EXPECT_EQ(uc::getAllGroupEntries(), groups);
}

TEST(UserDatabase, EveryEntryIsFoundByIdAndByName) {
  std::vector<UserEntry> users = ub::getAllUserEntries();
  std::vector<GroupEntry> groups = ub::getAllGroupEntries();
  // A look-up finds the first entry of its key.
  for (const UserEntry& e : users) {
    SCOPED_TRACE(passwdLine(e));
    auto byName = std::find_if(users.begin(), users.end(), [&](const UserEntry& x) { return x.userName == e.userName; });
    auto byId = std::find_if(users.begin(), users.end(), [&](const UserEntry& x) { return x.userID == e.userID; });
    EXPECT_EQ(ub::getUserEntryForName(e.userName), *byName);
    EXPECT_EQ(uc::getUserEntryForName(chars(e.userName)), *byName);
    EXPECT_EQ(ub::getUserEntryForID(e.userID), *byId);
    EXPECT_EQ(uc::getUserEntryForID(e.userID), *byId);
  }
  for (const GroupEntry& g : groups) {
    SCOPED_TRACE(groupLine(g));
    auto byName = std::find_if(groups.begin(), groups.end(), [&](const GroupEntry& x) { return x.groupName == g.groupName; });
    auto byId = std::find_if(groups.begin(), groups.end(), [&](const GroupEntry& x) { return x.groupID == g.groupID; });
    EXPECT_EQ(ub::getGroupEntryForName(g.groupName), *byName);
    EXPECT_EQ(uc::getGroupEntryForName(chars(g.groupName)), *byName);
    EXPECT_EQ(ub::getGroupEntryForID(g.groupID), *byId);
  }
  EXPECT_EQ(lines(commandOutput("getent passwd 0").value_or("")),
            std::vector<std::string>{passwdLine(ub::getUserEntryForID(0))});
}

// An id no entry of the database has.
template <class E, class Id>
platform::Word32 unusedId(const std::vector<E>& entries, Id id) {
  for (platform::Word32 candidate = 4000000000u;; ++candidate)
    if (std::none_of(entries.begin(), entries.end(), [&](const E& e) { return id(e) == candidate; }))
      return candidate;
}

TEST(UserDatabase, AMissingEntryIsNoSuchThing) {
  auto missing = [](std::u32string_view location, std::u32string_view description) {
    return IOException(std::nullopt, platform::IOErrorType::NoSuchThing, String(location), String(description),
                       std::nullopt, std::nullopt);
  };
  platform::Word32 uid = unusedId(ub::getAllUserEntries(), [](const UserEntry& e) { return e.userID; });
  platform::Word32 gid = unusedId(ub::getAllGroupEntries(), [](const GroupEntry& g) { return g.groupID; });
  EXPECT_EQ(ioErrorOf([&] { static_cast<void>(ub::getUserEntryForID(uid)); }),
            missing(U"getUserEntryForID", U"no such user"));
  EXPECT_EQ(ioErrorOf([&] { static_cast<void>(uc::getUserEntryForName(U"no-such-user.x")); }),
            missing(U"getUserEntryForName", U"no such user"));
  EXPECT_EQ(ioErrorOf([&] { static_cast<void>(ub::getGroupEntryForID(gid)); }),
            missing(U"getGroupEntryForID", U"no such group"));
  EXPECT_EQ(ioErrorOf([&] { static_cast<void>(ub::getGroupEntryForName(bytes("no-such-group.x"))); }),
            missing(U"getGroupEntryForName", U"no such group"));
  EXPECT_THROW_TEXT(uc::getGroupEntryForName(U"no-such-group.x"), IOException,
                    U"getGroupEntryForName: does not exist (no such group)");
}

// Cut to their low bytes, these names would be "root": they are refused instead, as are names
// holding a NUL (which the C library would read cut short, as "root").
TEST(UserDatabase, NamesWithNulOrCharactersAboveFFAreRefused) {
  const std::vector<String> charNames = {String(U"\u0172oot"), String(U"root\U0001F600"), String(U"root\0x", 6)};
  for (const String& name : charNames) {
    SCOPED_TRACE(platform::utf8(platform::show(name)));
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(uc::getUserEntryForName(name)); }), EINVAL,
                      U"getUserEntryForName", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(uc::getGroupEntryForName(name)); }), EINVAL,
                      U"getGroupEntryForName", std::nullopt);
  }
  ByteString withNul = ByteString::copy("root\0x", 6);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(ub::getUserEntryForName(withNul)); }), EINVAL,
                    U"getUserEntryForName", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(ub::getGroupEntryForName(withNul)); }), EINVAL,
                    U"getGroupEntryForName", std::nullopt);
  // Characters up to U+00FF are one byte each: "root" spelt in them is found.
  EXPECT_EQ(uc::getUserEntryForName(U"root").userID, 0u);
}

// The tests' threads are std::threads, joined before the test ends: a child forked later (which
// calls the thread runtime) must not find the runtime's lock held by a thread that was ending.

TEST(UserDatabase, WalksWaitForTheLockAndLookUpsDoNot) {
  const std::vector<UserEntry> reference = ub::getAllUserEntries();
  platform::takeMVar(ub::pwlock());
  auto done = platform::newEmptyMVar<bool>();
  std::thread walker([done, &reference] { platform::putMVar(done, uc::getAllUserEntries() == reference); });
  // A single look-up and a walk of the other database pass; the walk waits.
  EXPECT_EQ(ub::getUserEntryForID(0).userName, bytes("root"));
  EXPECT_FALSE(ub::getAllGroupEntries().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(platform::isEmptyMVar(done));
  platform::putMVar(ub::pwlock(), platform::Unit{});
  EXPECT_TRUE(platform::takeMVar(done));
  walker.join();
}

TEST(UserDatabase, WalksOfBothModulesAtOnceEachGetEveryEntryOnce) {
  const std::vector<UserEntry> users = ub::getAllUserEntries();
  const std::vector<GroupEntry> groups = ub::getAllGroupEntries();
  std::atomic<int> wrong{0};
  auto walks = [&](auto module) {
    return [&, module] {
      for (int k = 0; k < 30; ++k) {
        if (module.users() != users) ++wrong;
        if (module.groups() != groups) ++wrong;
      }
    };
  };
  struct Bytes {
    std::vector<UserEntry> users() const { return ub::getAllUserEntries(); }
    std::vector<GroupEntry> groups() const { return ub::getAllGroupEntries(); }
  };
  struct Chars {
    std::vector<UserEntry> users() const { return uc::getAllUserEntries(); }
    std::vector<GroupEntry> groups() const { return uc::getAllGroupEntries(); }
  };
  std::thread a(walks(Bytes{})), b(walks(Chars{})), c(walks(Bytes{}));
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(wrong, 0);
}

TEST(WithDatabaseLock, EveryExitPutsTheLockBack) {
  // A thread killed while it waits for the lock holds nothing.
  platform::takeMVar(ub::grlock());
  // The thread's id comes back through a promise: waiting for it in an MVar before the thread
  // has called into the runtime would be a deadlock in the runtime's eyes (it counts only the
  // threads it has seen).
  std::promise<platform::ThreadId> started;
  std::future<platform::ThreadId> startedId = started.get_future();
  auto outcome = platform::newEmptyMVar<int>();
  std::thread waiter([&started, outcome] {
    try {
      started.set_value(platform::myThreadId());
      static_cast<void>(ub::getAllGroupEntries());
      platform::putMVar(outcome, 0);
    } catch (const platform::AsyncException&) {
      platform::putMVar(outcome, 1);
    }
  });
  platform::ThreadId t = startedId.get();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  platform::killThread(t);
  EXPECT_EQ(platform::takeMVar(outcome), 1);
  waiter.join();
  EXPECT_TRUE(platform::isEmptyMVar(ub::grlock()));  // still ours
  platform::putMVar(ub::grlock(), platform::Unit{});
  // An action that raises leaves it free; the next walk starts from the first entry.
  const std::vector<GroupEntry> reference = ub::getAllGroupEntries();
  EXPECT_THROW(ub::withDatabaseLock(ub::GETALL, ub::grlock(), [] { throw std::runtime_error("walk failed"); }),
               std::runtime_error);
  EXPECT_FALSE(platform::isEmptyMVar(ub::grlock()));
  EXPECT_EQ(ub::getAllGroupEntries(), reference);
  // The action runs in the caller's masking state; GETONE takes no lock.
  platform::mask_([] {
    ub::withDatabaseLock(ub::GETALL, ub::pwlock(), [] {
      EXPECT_EQ(platform::getMaskingState(), platform::MaskingState::MaskedInterruptible);
      EXPECT_TRUE(platform::isEmptyMVar(ub::pwlock()));
    });
  });
  ub::withDatabaseLock(ub::GETALL, ub::pwlock(),
                       [] { EXPECT_EQ(platform::getMaskingState(), platform::MaskingState::Unmasked); });
  platform::takeMVar(ub::pwlock());
  EXPECT_EQ(ub::withDatabaseLock(ub::GETONE, ub::pwlock(), [] { return 7; }), 7);
  platform::putMVar(ub::pwlock(), platform::Unit{});
}

TEST(UserDatabase, BufferSizesAreTheCLibrarysHint) {
  long pw = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  long gr = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  EXPECT_EQ(ub::pwBufSize(), pw == -1 ? 1024 : pw);
  EXPECT_EQ(ub::grBufSize(), gr == -1 ? 1024 : gr);
}

// Runs body in a forked child; the child's failures are printed there and make its status 1.
// A status of 77 is the child's way to skip.
int checkedChild(const std::function<int()>& body) {
  return posix_fixture::inChild([&] {
    int code = 0;
    try {
      code = body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception in the child: " << e.what();
    }
    std::fflush(nullptr);
    return code != 0 ? code : ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// In a child whose /etc is an overlay of its own: useradd adds a user whose gecos outgrows the
// look-up buffer, gpasswd gives the user's group a member list of some 20 KiB, and the
// look-ups, the walks and getent agree; userdel removes the user again.
TEST(UserDatabase, AUserAddedWithALongMemberList) {
  posix_fixture::TempDir dir;
  const std::vector<UserEntry> before = ub::getAllUserEntries();
  const std::string name = "foundry-test";
  const std::string gecos(3000, 'g');
  std::string members;
  for (int k = 0; k < 2000; ++k)
    members += (k ? "," : "") + before[static_cast<std::size_t>(k) % before.size()].userName.toString();
  int code = checkedChild([&] {
    std::string upper = dir / "upper", work = dir / "work";
    if (::mkdir(upper.c_str(), 0700) != 0 || ::mkdir(work.c_str(), 0700) != 0) return 2;
    std::string options = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("overlay", "/etc", "overlay", 0, options.c_str()) != 0)
      return 77;
    if (std::system(("useradd -M -U -d /nonexistent -s /usr/sbin/nologin -c " + gecos + " " + name).c_str()) != 0 ||
        std::system(("gpasswd -M " + members + " " + name + " >/dev/null").c_str()) != 0)
      return 3;
    UserEntry e = ub::getUserEntryForName(bytes(name));
    EXPECT_EQ(e.userGecos, bytes(gecos));
    EXPECT_GT(e.userGecos.size(), static_cast<std::size_t>(ub::pwBufSize()));
    EXPECT_EQ(uc::getUserEntryForID(e.userID), e);
    EXPECT_EQ(lines(commandOutput("getent passwd " + name).value_or("")), std::vector<std::string>{passwdLine(e)});
    GroupEntry g = uc::getGroupEntryForName(String(name.begin(), name.end()));
    EXPECT_EQ(g.groupMembers.size(), 2000u);
    EXPECT_EQ(groupLine(g), name + ":x:" + std::to_string(g.groupID) + ":" + members);
    EXPECT_EQ(ub::getGroupEntryForID(g.groupID), g);
    EXPECT_EQ(g.groupID, e.userGroupID);
    EXPECT_EQ(lines(commandOutput("getent group " + name).value_or("")), std::vector<std::string>{groupLine(g)});
    EXPECT_EQ(linesOf(ub::getAllUserEntries(), &passwdLine), lines(commandOutput("getent passwd").value_or("")));
    EXPECT_EQ(linesOf(uc::getAllGroupEntries(), &groupLine), lines(commandOutput("getent group").value_or("")));
    // userdel keeps a group that has other members; groupdel removes it.
    if (std::system(("userdel " + name + " 2>/dev/null; ! getent group " + name + " >/dev/null || groupdel " + name)
                        .c_str()) != 0)
      return 4;
    EXPECT_EQ(ioErrorOf([&] { static_cast<void>(ub::getUserEntryForID(e.userID)); }).ioe_type(),
              platform::IOErrorType::NoSuchThing);
    EXPECT_EQ(ioErrorOf([&] { static_cast<void>(ub::getGroupEntryForName(bytes(name))); }).ioe_description(),
              U"no such group");
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no mount namespace with an overlay on /etc here";
  EXPECT_EQ(code, 0);
  // The machine's own database never saw the user.
  EXPECT_EQ(ub::getAllUserEntries(), before);
}

// ---- Identities ---------------------------------------------------------------------------

TEST(Identities, TheProcessIdsAndGroupsAreTheCLibrarys) {
  EXPECT_EQ(ub::getRealUserID(), ::getuid());
  EXPECT_EQ(ub::getEffectiveUserID(), ::geteuid());
  EXPECT_EQ(uc::getRealGroupID(), ::getgid());
  EXPECT_EQ(uc::getEffectiveGroupID(), ::getegid());
  auto py = commandOutput("/usr/bin/python3 -c \"import os; print(*os.getgroups())\"");
  ASSERT_TRUE(py.has_value());
  std::vector<std::string> expected = posix_fixture::words(*py);
  std::vector<std::string> got;
  for (platform::GroupID g : ub::getGroups()) got.push_back(std::to_string(g));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(ub::getEffectiveUserName(), ub::getUserEntryForID(::geteuid()).userName);
  EXPECT_EQ(uc::getEffectiveUserName(), chars(ub::getUserEntryForID(::geteuid()).userName));
}

TEST(Identities, DroppedInAForkedChildAndReadBack) {
  const ByteString nobody = ub::getUserEntryForID(65534).userName;
  int code = checkedChild([&] {
    ub::setGroups({4, 24, 65534});
    EXPECT_EQ(ub::getGroups(), (std::vector<platform::GroupID>{4, 24, 65534}));
    ub::setGroups({});
    EXPECT_TRUE(ub::getGroups().empty());
    ub::setEffectiveGroupID(65534);
    ub::setEffectiveUserID(65534);
    EXPECT_EQ(ub::getRealUserID(), 0u);
    EXPECT_EQ(ub::getEffectiveUserID(), 65534u);
    EXPECT_EQ(ub::getEffectiveGroupID(), 65534u);
    EXPECT_EQ(ub::getEffectiveUserName(), nobody);
    // The real id is still root's, so the effective one comes back.
    ub::setEffectiveUserID(0);
    EXPECT_EQ(ub::getEffectiveUserID(), 0u);
    ub::setGroupID(65534);
    ub::setUserID(65534);
    EXPECT_EQ(uc::getRealUserID(), 65534u);
    EXPECT_EQ(uc::getRealGroupID(), 65534u);
    EXPECT_EQ(uc::getEffectiveUserName(), chars(nobody));
    // Without the privilege: EPERM, the ids unchanged.
    expectErrnoRecord(ioErrorOf([] { ub::setUserID(0); }), EPERM, U"setUserID", std::nullopt);
    expectErrnoRecord(ioErrorOf([] { ub::setEffectiveUserID(0); }), EPERM, U"setEffectiveUserID", std::nullopt);
    expectErrnoRecord(ioErrorOf([] { ub::setGroupID(0); }), EPERM, U"setGroupID", std::nullopt);
    expectErrnoRecord(ioErrorOf([] { ub::setEffectiveGroupID(0); }), EPERM, U"setEffectiveGroupID", std::nullopt);
    expectErrnoRecord(ioErrorOf([] { ub::setGroups({}); }), EPERM, U"setGroups", std::nullopt);
    EXPECT_EQ(ub::getRealUserID(), 65534u);
    EXPECT_EQ(ub::getEffectiveUserID(), 65534u);
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(Identities, AnEffectiveUserWithoutAnEntry) {
  platform::Word32 uid = unusedId(ub::getAllUserEntries(), [](const UserEntry& e) { return e.userID; });
  int code = checkedChild([&] {
    ub::setEffectiveUserID(uid);
    IOException e = ioErrorOf([] { static_cast<void>(uc::getEffectiveUserName()); });
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::NoSuchThing);
    EXPECT_EQ(e.ioe_location(), U"getUserEntryForID");
    EXPECT_EQ(e.ioe_description(), U"no such user");
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// The login name against python3's os.getlogin, in a child whose login uid is root's (where the
// system lets it be set), and in this process, which may have none.
TEST(Identities, LoginNameAsPythonSeesIt) {
  auto pythonLogin = [] {
    return commandOutput("/usr/bin/python3 -c \"import os\ntry: print(os.getlogin())\n"
                         "except OSError as e: print('errno', e.errno)\"")
        .value_or("?");
  };
  auto ours = []() -> std::string {
    try {
      return ub::getLoginName().toString() + "\n";
    } catch (const IOException& e) {
      EXPECT_EQ(e.ioe_location(), U"getLoginName");
      return "errno " + std::to_string(e.ioe_errno().value_or(-1)) + "\n";
    }
  };
  EXPECT_EQ(ours(), pythonLogin());
  int code = checkedChild([&] {
    std::FILE* f = std::fopen("/proc/self/loginuid", "w");
    if (f == nullptr) return 77;
    bool set = std::fputs("0", f) >= 0;
    set = std::fclose(f) == 0 && set;
    if (!set) return 77;
    EXPECT_EQ(ours(), pythonLogin());
    EXPECT_EQ(ub::getLoginName(), bytes("root"));
    EXPECT_EQ(uc::getLoginName(), U"root");
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "the login uid cannot be set here";
  EXPECT_EQ(code, 0);
}

}  // namespace foundry::user_test
