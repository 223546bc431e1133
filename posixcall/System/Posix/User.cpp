/*
 * Gives the byte-string user and group operations a character-string face, one character per byte.
 * Results pass through charsOf on the way out; names to look up pass through nameBytes on the way
 * in, and the byte-string module then does the actual lookup.
 */
#include "System/Posix/User.hpp"

#include "System/Posix/detail/names.hpp"

namespace foundry::system_posix_user {

namespace {
using platform::String;
using system_posix_user_common::detail::charsOf;

// The name's bytes, after the check of the character names.
platform::ByteString nameBytes(const String& name, std::u32string_view location) {
  posixcall::detail::CPath c;
  // The location is the calling operation's, so a refused name is reported under the function the
  // caller used.
  posixcall::detail::marshalName(name, location, std::nullopt, c);
  // The character count serves as the byte count because an accepted name has one byte per
  // character.
  return platform::ByteString::copy(c.get(), name.size());
}
}  // namespace

std::vector<String> groupMembers(const GroupEntry& g) {
  std::vector<String> out;
  out.reserve(g.groupMembers.size());
  for (const platform::ByteString& m : g.groupMembers) out.push_back(charsOf(m));
  return out;
}

std::tuple<String, String, UserID, GroupID, String, String, String> matchUserEntry(const UserEntry& e) {
  return {charsOf(e.userName),  charsOf(e.userPassword),  e.userID,          e.userGroupID,
          charsOf(e.userGecos), charsOf(e.homeDirectory), charsOf(e.userShell)};
}

std::tuple<String, String, GroupID, std::vector<String>> matchGroupEntry(const GroupEntry& g) {
  // Qualifying the call turns off argument-dependent lookup, which would also search the namespace
  // that defines GroupEntry.
  return {charsOf(g.groupName), charsOf(g.groupPassword), g.groupID, system_posix_user::groupMembers(g)};
}

String getLoginName() { return charsOf(system_posix_user_bytestring::getLoginName()); }

String getEffectiveUserName() { return charsOf(system_posix_user_bytestring::getEffectiveUserName()); }

UserEntry getUserEntryForName(const String& name) {
  return system_posix_user_bytestring::getUserEntryForName(nameBytes(name, U"getUserEntryForName"));
}

GroupEntry getGroupEntryForName(const String& name) {
  return system_posix_user_bytestring::getGroupEntryForName(nameBytes(name, U"getGroupEntryForName"));
}

}  // namespace foundry::system_posix_user
