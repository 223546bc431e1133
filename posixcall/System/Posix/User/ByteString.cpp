/*
 * Reads and sets the process's user and group ids and queries the user and group databases.
 * Single-entry queries hand lookupEntry a small lambda around the reentrant C call, while full
 * listings go through walk, which holds a database lock because the C library keeps one read
 * position per process. Failures leave as IOExceptions carrying the operation's name.
 */
#include "System/Posix/User/ByteString.hpp"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>

#include <platform/core/exception.hpp>

#include "System/Posix/User/detail/lookup.hpp"
#include "System/Posix/detail/names.hpp"

namespace foundry {
namespace posixcall::detail {

// Takes the error number as an argument because calls such as getpwnam_r return it instead of
// promising to set errno.
void throwLookupErrno(int err, std::u32string_view location) {
  throw platform::errnoToIOError(platform::String(location), err);
}

// Built by hand because an absent entry has no errno of its own: getpwnam_r reports it as success
// with a null result. A subject of "user" gives the description "no such user".
void throwNoSuch(std::u32string_view location, std::u32string_view subject) {
  platform::String description = U"no such ";
  description += subject;
  throw platform::IOException(std::nullopt, platform::IOErrorType::NoSuchThing,
                              platform::String(location), std::move(description), std::nullopt,
                              std::nullopt);
}

}  // namespace posixcall::detail

namespace system_posix_user_bytestring {

namespace {
using platform::ByteString;
using posixcall::detail::lookupEntry;

[[noreturn]] void raise(std::u32string_view location) {
  // Saved first, since building the location string may allocate and change errno.
  int err = errno;
  throw platform::errnoToIOError(platform::String(location), err);
}

UserEntry unpackUser(const struct passwd* p) {
  return unpackUserEntry(reinterpret_cast<const CPasswd*>(p));
}
GroupEntry unpackGroup(const struct group* g) {
  return unpackGroupEntry(reinterpret_cast<const CGroup*>(g));
}

// Zero or a negative size becomes 1; casting -1 directly would ask for the largest size_t.
std::size_t startSize(platform::Int n) { return n > 0 ? static_cast<std::size_t>(n) : 1; }

// A walk: open (masked), read every entry in the caller's masking state, close (masked) on every
// exit, all under the database's lock.
template <class Entry, class Record>
std::vector<Entry> walk(const platform::MVar<platform::Unit>& lock, std::u32string_view location,
                        void (*open)(), Record* (*next)(), void (*close)(),
                        Entry (*unpack)(const Record*)) {
  // The lock covers the walk from open to close: two interleaved walks would each receive only
  // part of the entries.
  return withDatabaseLock(GETALL, lock, [&] {
    // Masked so that an asynchronous exception cannot arrive between open and the construction of
    // closer, which would leave the database open.
    return platform::mask([&](platform::Restore restore) {
      open();
      struct Close {
        void (*close)();
        ~Close() { close(); }
      } closer{close};
      // Only the reading loop runs in the caller's masking state, so a long listing stays as
      // interruptible as the caller allows. closer lives outside it and therefore runs masked
      // again, after a return or a throw alike.
      return restore([&] {
        std::vector<Entry> entries;
        for (;;) {
          // A null record means either the end or an error, and only errno tells them apart. It is
          // cleared on every pass because unpacking or growing the vector may have set it.
          errno = 0;
          Record* r = next();
          if (r == nullptr) {
            int err = errno;
            if (err != 0) throw platform::errnoToIOError(platform::String(location), err);
            return entries;
          }
          // Unpacked before the next call, which may overwrite the C library's static record.
          entries.push_back(unpack(r));
        }
      });
    });
  });
}
}  // namespace

UserID getRealUserID() noexcept { return ::getuid(); }
GroupID getRealGroupID() noexcept { return ::getgid(); }
UserID getEffectiveUserID() noexcept { return ::geteuid(); }
GroupID getEffectiveGroupID() noexcept { return ::getegid(); }

// In a privileged process setuid replaces the real, effective and saved ids together, so the old
// identity cannot be regained; seteuid changes the effective id alone.
void setUserID(UserID uid) {
  if (::setuid(uid) == -1) raise(U"setUserID");
}
void setEffectiveUserID(UserID uid) {
  if (::seteuid(uid) == -1) raise(U"setEffectiveUserID");
}
void setGroupID(GroupID gid) {
  if (::setgid(gid) == -1) raise(U"setGroupID");
}
void setEffectiveGroupID(GroupID gid) {
  if (::setegid(gid) == -1) raise(U"setEffectiveGroupID");
}

std::vector<GroupID> getGroups() {
  // A size of 0 asks for the count without writing anything.
  int n = ::getgroups(0, nullptr);
  if (n == -1) raise(U"getGroups");
  std::vector<gid_t> ids(static_cast<std::size_t>(n));
  int got = ::getgroups(n, ids.data());
  if (got == -1) raise(U"getGroups");
  // The set may change between the two calls. Shrinking from 5 to 3 trims the vector to 3; growing
  // from 0 to 3 makes the second call another count query returning 3, and the minimum keeps the
  // result empty instead of adding three zero ids.
  ids.resize(std::min(static_cast<std::size_t>(got), ids.size()));
  return std::vector<GroupID>(ids.begin(), ids.end());
}

// An empty vector passes a count of 0, which drops all supplementary groups.
void setGroups(const std::vector<GroupID>& groups) {
  std::vector<gid_t> ids(groups.begin(), groups.end());
  if (::setgroups(ids.size(), ids.data()) == -1) raise(U"setGroups");
}

// The reentrant form into a buffer of our own: getlogin's static storage is shared by every
// thread of the process. A login name has at most LOGIN_NAME_MAX bytes with its NUL.
ByteString getLoginName() {
  char buf[LOGIN_NAME_MAX + 1];
  // getlogin_r returns its error number, so rc is used rather than errno.
  int rc = ::getlogin_r(buf, sizeof buf);
  if (rc != 0) throw platform::errnoToIOError(U"getLoginName", rc);
  return ByteString::copy(buf, ::strnlen(buf, sizeof buf));
}

// A failed lookup is reported under "getUserEntryForID", not under this function's name.
ByteString getEffectiveUserName() { return getUserEntryForID(::geteuid()).userName; }

UserEntry getUserEntryForID(UserID uid) {
  // lookupEntry supplies the record, the buffer and its size; the lambda adds only the key.
  return lookupEntry<struct passwd>(
      U"getUserEntryForID", U"user", startSize(pwBufSize()), &unpackUser,
      [&](struct passwd* r, char* b, std::size_t n, struct passwd** res) {
        return ::getpwuid_r(uid, r, b, n, res);
      });
}

UserEntry getUserEntryForName(const ByteString& name) {
  // Declared outside the lambda, which captures it by reference, so the pointer passed to
  // getpwnam_r stays valid throughout the lookup.
  posixcall::detail::CPath key;
  posixcall::detail::marshalName(name, U"getUserEntryForName", key);
  return lookupEntry<struct passwd>(
      U"getUserEntryForName", U"user", startSize(pwBufSize()), &unpackUser,
      [&](struct passwd* r, char* b, std::size_t n, struct passwd** res) {
        return ::getpwnam_r(key.get(), r, b, n, res);
      });
}

GroupEntry getGroupEntryForID(GroupID gid) {
  return lookupEntry<struct group>(
      U"getGroupEntryForID", U"group", startSize(grBufSize()), &unpackGroup,
      [&](struct group* r, char* b, std::size_t n, struct group** res) {
        return ::getgrgid_r(gid, r, b, n, res);
      });
}

GroupEntry getGroupEntryForName(const ByteString& name) {
  posixcall::detail::CPath key;
  posixcall::detail::marshalName(name, U"getGroupEntryForName", key);
  return lookupEntry<struct group>(
      U"getGroupEntryForName", U"group", startSize(grBufSize()), &unpackGroup,
      [&](struct group* r, char* b, std::size_t n, struct group** res) {
        return ::getgrnam_r(key.get(), r, b, n, res);
      });
}

// Entries keep the order in which getpwent yields them, duplicates included. An error part-way
// discards those already read, so the caller gets a complete walk or an exception.
std::vector<UserEntry> getAllUserEntries() {
  return walk<UserEntry, struct passwd>(pwlock(), U"getAllUserEntries", &::setpwent, &::getpwent,
                                        &::endpwent, &unpackUser);
}

std::vector<GroupEntry> getAllGroupEntries() {
  return walk<GroupEntry, struct group>(grlock(), U"getAllGroupEntries", &::setgrent, &::getgrent,
                                        &::endgrent, &unpackGroup);
}

}  // namespace system_posix_user_bytestring
}  // namespace foundry
