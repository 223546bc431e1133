// System.Posix.User
//
// The user and group databases and the process's identities, with names as character strings
// of one character a byte (the character's code is the byte: no file-system encoding), over the
// records of System.Posix.User.Common. Besides the operations, which are those of
// System.Posix.User.ByteString, it offers the records' character face: the builders (the
// records' character-string constructors), `matchUserEntry`/`matchGroupEntry`, which take a
// record apart with its text fields as character strings, and accessors of the same names as
// the fields giving character strings.
//
//   namespace u = foundry::system_posix_user;
//   u::UserEntry root = u::getUserEntryForName(U"root");
//   u::homeDirectory(root);                             // U"/root"
//   auto [name, password, uid, gid, gecos, home, shell] = u::matchUserEntry(root);
//   u::getUserEntryForName(U"r\u0100ot");
//           // IOException "getUserEntryForName: invalid argument (Invalid argument)"
//
// A name holding a NUL or a character above U+00FF is refused with the errno record of EINVAL
// before any call (it would otherwise reach the C library cut short, or as a different name made
// of the characters' low bytes). Failures and thread-safety are System.Posix.User.ByteString's.
#pragma once

#include <tuple>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Posix/User/ByteString.hpp"
#include "System/Posix/User/Common.hpp"

namespace foundry::system_posix_user {

using platform::GroupID;
using platform::UserID;
using system_posix_user_common::GroupEntry;
using system_posix_user_common::UserEntry;

// ---- The records' character face ----------------------------------------------------------
// Each byte is the character of its value (0 to 255); the ids are unchanged.

[[nodiscard]] inline platform::String userName(const UserEntry& e) {
  return system_posix_user_common::detail::charsOf(e.userName);
}
[[nodiscard]] inline platform::String userPassword(const UserEntry& e) {
  return system_posix_user_common::detail::charsOf(e.userPassword);
}
using system_posix_user_common::userGroupID;
using system_posix_user_common::userID;
[[nodiscard]] inline platform::String userGecos(const UserEntry& e) {
  return system_posix_user_common::detail::charsOf(e.userGecos);
}
// The bytes of pw_dir one character a byte, not decoded: a UTF-8 home directory comes back as
// its bytes.
[[nodiscard]] inline platform::String homeDirectory(const UserEntry& e) {
  return system_posix_user_common::detail::charsOf(e.homeDirectory);
}
[[nodiscard]] inline platform::String userShell(const UserEntry& e) {
  return system_posix_user_common::detail::charsOf(e.userShell);
}
[[nodiscard]] inline platform::String groupName(const GroupEntry& g) {
  return system_posix_user_common::detail::charsOf(g.groupName);
}
[[nodiscard]] inline platform::String groupPassword(const GroupEntry& g) {
  return system_posix_user_common::detail::charsOf(g.groupPassword);
}
using system_posix_user_common::groupID;
[[nodiscard]] std::vector<platform::String> groupMembers(const GroupEntry& g);

// The record's seven (four) values in field order, the text fields as character strings.
[[nodiscard]] std::tuple<platform::String, platform::String, UserID, GroupID, platform::String,
                         platform::String, platform::String>
matchUserEntry(const UserEntry& e);
[[nodiscard]] std::tuple<platform::String, platform::String, GroupID, std::vector<platform::String>>
matchGroupEntry(const GroupEntry& g);

// ---- Operations ---------------------------------------------------------------------------

using system_posix_user_bytestring::getAllGroupEntries;
using system_posix_user_bytestring::getAllUserEntries;
using system_posix_user_bytestring::getEffectiveGroupID;
using system_posix_user_bytestring::getEffectiveUserID;
using system_posix_user_bytestring::getGroupEntryForID;
using system_posix_user_bytestring::getGroups;
using system_posix_user_bytestring::getRealGroupID;
using system_posix_user_bytestring::getRealUserID;
using system_posix_user_bytestring::getUserEntryForID;
using system_posix_user_bytestring::setEffectiveGroupID;
using system_posix_user_bytestring::setEffectiveUserID;
using system_posix_user_bytestring::setGroupID;
using system_posix_user_bytestring::setGroups;
using system_posix_user_bytestring::setUserID;

// The login name, one character a byte. Location "getLoginName".
[[nodiscard]] platform::String getLoginName();
// The effective user's name, one character a byte; raises what `getUserEntryForID` raises.
[[nodiscard]] platform::String getEffectiveUserName();
// getpwnam_r and getgrnam_r of the name's bytes. Locations "getUserEntryForName",
// "getGroupEntryForName".
[[nodiscard]] UserEntry getUserEntryForName(const platform::String& name);
[[nodiscard]] GroupEntry getGroupEntryForName(const platform::String& name);

}  // namespace foundry::system_posix_user
