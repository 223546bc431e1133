// System.Posix.User.ByteString
//
// The user and group databases and the process's identities, with names as byte strings: the
// look-ups of one entry by id or by name (the reentrant calls, no lock), the walks of a whole
// database (one at a time per database, process-wide), the real and effective ids, the
// supplementary groups, the login name and the effective user's name. Everything of
// System.Posix.User.Common (the records with their byte-string fields) is here too.
// System.Posix.User is the same with character-string names.
//
//   namespace u = foundry::system_posix_user_bytestring;
//   namespace platform = foundry::platform;
//   u::UserEntry root = u::getUserEntryForID(0);
//   root.userName;                                      // "root"
//   u::getGroupEntryForName(platform::ByteString::fromString("no-such-group"));
//           // IOException "getGroupEntryForName: does not exist (no such group)"
//
// Failures are the platform's I/O error record, located at the operation's name, with no file
// name: the errno record for a failed call (a reentrant look-up's return code is its error
// number), kind does-not-exist with the description "no such user" ("no such group") and no
// errno for a missing entry. A name holding a NUL is refused with the errno record of EINVAL
// before any call. Nothing here retries an interrupted call.
//
// Thread-safety: every operation may run on any number of threads. Look-ups take no lock; walks
// of one database wait for each other (in both modules alike); the identity calls change the
// whole process.
#pragma once

#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

#include "System/Posix/User/Common.hpp"

namespace foundry::system_posix_user_bytestring {

using namespace system_posix_user_common;

// ---- Identities ---------------------------------------------------------------------------

// getuid, getgid, geteuid, getegid: never fail.
[[nodiscard]] UserID getRealUserID() noexcept;
[[nodiscard]] GroupID getRealGroupID() noexcept;
[[nodiscard]] UserID getEffectiveUserID() noexcept;
[[nodiscard]] GroupID getEffectiveGroupID() noexcept;
// setuid, seteuid, setgid, setegid. Locations "setUserID", "setEffectiveUserID", "setGroupID",
// "setEffectiveGroupID" (EPERM without the privilege, the ids left as they were).
void setUserID(UserID uid);
void setEffectiveUserID(UserID uid);
void setGroupID(GroupID gid);
void setEffectiveGroupID(GroupID gid);
// The supplementary groups, in the C library's order (getgroups, asked for the count first; a
// list that grew between the two calls fails with EINVAL). Location "getGroups".
[[nodiscard]] std::vector<GroupID> getGroups();
// Replaces the supplementary groups (setgroups; an empty list clears them). Location "setGroups".
void setGroups(const std::vector<GroupID>& groups);
// The login name of the process's session (getlogin_r), its bytes. Location "getLoginName"
// (with no controlling terminal or login record, the C library's error number for that).
[[nodiscard]] platform::ByteString getLoginName();
// The `userName` of the effective user's entry; raises what `getUserEntryForID` raises.
[[nodiscard]] platform::ByteString getEffectiveUserName();

// ---- Look-ups -----------------------------------------------------------------------------
// A fresh string buffer of `pwBufSize()` (`grBufSize()`) bytes, doubled while the C library
// answers ERANGE, up to 16 MiB: an entry needing more fails with the errno record of ERANGE.

// getpwuid_r, getpwnam_r. Locations "getUserEntryForID", "getUserEntryForName".
[[nodiscard]] UserEntry getUserEntryForID(UserID uid);
[[nodiscard]] UserEntry getUserEntryForName(const platform::ByteString& name);
// getgrgid_r, getgrnam_r. Locations "getGroupEntryForID", "getGroupEntryForName".
[[nodiscard]] GroupEntry getGroupEntryForID(GroupID gid);
[[nodiscard]] GroupEntry getGroupEntryForName(const platform::ByteString& name);

// ---- Walks --------------------------------------------------------------------------------
// Every entry in the order the C library gives them (setpwent, getpwent until it gives null,
// endpwent), under `pwlock()` (`grlock()`): setpwent and endpwent run masked, endpwent on every
// exit; the reads run in the caller's masking state. A read failing with errno set discards the
// entries read so far and raises located at "getAllUserEntries" ("getAllGroupEntries").

[[nodiscard]] std::vector<UserEntry> getAllUserEntries();
[[nodiscard]] std::vector<GroupEntry> getAllGroupEntries();

}  // namespace foundry::system_posix_user_bytestring
