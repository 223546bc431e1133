// System.Posix.User.Common
//
// The records of one user-database entry (`UserEntry`, the C library's struct passwd) and one
// group-database entry (`GroupEntry`, struct group), with their byte-string fields as the C
// library stores them, the two copies from the C library's records (`unpackUserEntry`,
// `unpackGroupEntry`), and what the look-ups of System.Posix.User and System.Posix.User.ByteString
// share: the starting buffer sizes and the two process-wide locks that serialise whole walks of
// each database.
//
//   namespace c = foundry::system_posix_user_common;
//   namespace platform = foundry::platform;
//   c::UserEntry e(U"root", U"x", 0, 0, U"root", U"/root", U"/bin/sh");
//   platform::show(e);   // U"UserEntry {userName = \"root\", userPassword = \"x\", userID = 0, ...}"
//   c::withDatabaseLock(c::GETALL, c::pwlock(), [] { /* a walk of the user database */ });
//
// The records are immutable values: every field is the record's own copy (nothing refers to the
// C library's storage), shared freely between threads. Equality is field by field; there is no
// ordering. The display is record syntax with each byte-string field a string literal of one
// character a byte ("UserEntry {userName = \"root\", ...}", in parentheses at precedence 11 and
// above); the parse reads exactly that form back, each character's low 8 bits a byte and each id
// a signed integer literal reduced to its low 32 bits.
//
// `GETALL` and `GETONE` keep their spelling: <sys/sem.h> defines a `GETALL` macro, and it is not
// included here.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

namespace foundry {
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
}  // namespace platform

namespace system_posix_user_common {

using platform::GroupID;
using platform::UserID;

namespace detail {
// The character face's conversions: the low 8 bits of each character a byte, and each byte the
// character of its value.
[[nodiscard]] platform::ByteString lowBytes(const platform::String& s);
[[nodiscard]] platform::String charsOf(const platform::ByteString& b);
}  // namespace detail

// One user-database entry. Built from its seven fields in this order; the character face of
// System.Posix.User builds one from character strings (the low 8 bits of each character a byte).
// The fields are public, so a structured binding takes a record apart:
// `auto [name, password, uid, gid, gecos, home, shell] = e;`.
class UserEntry {
 public:
  UserEntry(platform::ByteString name, platform::ByteString password, UserID uid, GroupID gid,
            platform::ByteString gecos, platform::ByteString home, platform::ByteString shell)
      : userName(std::move(name)),
        userPassword(std::move(password)),
        userID(uid),
        userGroupID(gid),
        userGecos(std::move(gecos)),
        homeDirectory(std::move(home)),
        userShell(std::move(shell)) {}
  // The character face's builder: each string stored one byte a character, the byte being the
  // low 8 bits of the character's code (characters above U+00FF do not survive).
  UserEntry(const platform::String& name, const platform::String& password, UserID uid, GroupID gid,
            const platform::String& gecos, const platform::String& home,
            const platform::String& shell);

  platform::ByteString userName;      // pw_name
  platform::ByteString userPassword;  // pw_passwd, as the C library gives it
  UserID userID;                      // pw_uid
  GroupID userGroupID;                // pw_gid
  platform::ByteString userGecos;     // pw_gecos
  platform::ByteString homeDirectory; // pw_dir
  platform::ByteString userShell;     // pw_shell

  friend bool operator==(const UserEntry&, const UserEntry&) = default;
};

// One group-database entry: name, password, id and the member names in the C library's order.
// Taken apart by `auto [name, password, gid, members] = g;`.
class GroupEntry {
 public:
  GroupEntry(platform::ByteString name, platform::ByteString password, GroupID gid,
             std::vector<platform::ByteString> members)
      : groupName(std::move(name)),
        groupPassword(std::move(password)),
        groupID(gid),
        groupMembers(std::move(members)) {}
  // The character face's builder, converted as `UserEntry`'s, member by member.
  GroupEntry(const platform::String& name, const platform::String& password, GroupID gid,
             const std::vector<platform::String>& members);

  platform::ByteString groupName;                  // gr_name
  platform::ByteString groupPassword;              // gr_passwd
  GroupID groupID;                                 // gr_gid
  std::vector<platform::ByteString> groupMembers;  // gr_mem, in array order

  friend bool operator==(const GroupEntry&, const GroupEntry&) = default;
};

// The fields as selector functions.
[[nodiscard]] inline const platform::ByteString& userName(const UserEntry& e) noexcept {
  return e.userName;
}
[[nodiscard]] inline const platform::ByteString& userPassword(const UserEntry& e) noexcept {
  return e.userPassword;
}
[[nodiscard]] inline UserID userID(const UserEntry& e) noexcept { return e.userID; }
[[nodiscard]] inline GroupID userGroupID(const UserEntry& e) noexcept { return e.userGroupID; }
[[nodiscard]] inline const platform::ByteString& userGecos(const UserEntry& e) noexcept {
  return e.userGecos;
}
[[nodiscard]] inline const platform::ByteString& homeDirectory(const UserEntry& e) noexcept {
  return e.homeDirectory;
}
[[nodiscard]] inline const platform::ByteString& userShell(const UserEntry& e) noexcept {
  return e.userShell;
}
[[nodiscard]] inline const platform::ByteString& groupName(const GroupEntry& g) noexcept {
  return g.groupName;
}
[[nodiscard]] inline const platform::ByteString& groupPassword(const GroupEntry& g) noexcept {
  return g.groupPassword;
}
[[nodiscard]] inline GroupID groupID(const GroupEntry& g) noexcept { return g.groupID; }
[[nodiscard]] inline const std::vector<platform::ByteString>& groupMembers(const GroupEntry& g) noexcept {
  return g.groupMembers;
}

// Opaque tags of the C library's records: a `CPasswd` is a struct passwd, a `CGroup` a struct
// group.
struct CPasswd;
struct CGroup;

// Copies a struct passwd (every string up to its NUL, the ids as they are) into a new record;
// the C record may be reused or freed as soon as this returns. A null string reads as empty.
[[nodiscard]] UserEntry unpackUserEntry(const CPasswd* p);
// Copies a struct group, its members in array order up to the null entry.
[[nodiscard]] GroupEntry unpackGroupEntry(const CGroup* g);

// ---- What the look-ups share ---------------------------------------------------------------

// A single look-up or a walk of a whole database: only a walk takes the database's lock.
enum class LKUPTYPE { GETONE, GETALL };
using enum LKUPTYPE;

// The starting size in bytes of a look-up's string buffer: sysconf of _SC_GETPW_R_SIZE_MAX
// (_SC_GETGR_R_SIZE_MAX), or 1024 when it gives -1. Asked once per process.
[[nodiscard]] platform::Int pwBufSize();
[[nodiscard]] platform::Int grBufSize();

// The process-wide locks of the walks of the user and of the group database: blocking cells
// holding a unit while free, made on first use and never destroyed.
[[nodiscard]] const platform::MVar<platform::Unit>& pwlock();
[[nodiscard]] const platform::MVar<platform::Unit>& grlock();

// Runs act(). For `GETALL` it first takes the lock (masked, the wait interruptible unless the
// caller is masked uninterruptibly: interrupted, nothing is held), runs act in the caller's
// masking state, and puts the lock back (masked) on every exit; for `GETONE` it takes nothing.
template <class F>
decltype(auto) withDatabaseLock(LKUPTYPE kind, const platform::MVar<platform::Unit>& lock, F&& act) {
  if (kind == LKUPTYPE::GETONE) return std::forward<F>(act)();
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    platform::takeMVar(lock);
    struct PutBack {
      const platform::MVar<platform::Unit>& lock;
      // The lock is empty while held: this put neither waits nor raises.
      ~PutBack() { static_cast<void>(platform::tryPutMVar(lock, platform::Unit{})); }
    } putBack{lock};
    return restore(std::forward<F>(act));
  });
}

}  // namespace system_posix_user_common

namespace platform {
template <>
struct Show<system_posix_user_common::UserEntry> {
  static void showsPrec(int d, const system_posix_user_common::UserEntry& e, String& out);
};
template <>
struct Show<system_posix_user_common::GroupEntry> {
  static void showsPrec(int d, const system_posix_user_common::GroupEntry& g, String& out);
};
template <>
struct Read<system_posix_user_common::UserEntry> {
  static ReadPrec<system_posix_user_common::UserEntry> readPrec();
};
template <>
struct Read<system_posix_user_common::GroupEntry> {
  static ReadPrec<system_posix_user_common::GroupEntry> readPrec();
};
}  // namespace platform
}  // namespace foundry
