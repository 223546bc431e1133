/*
 * Copies the C library's passwd and group records into self-contained values, and gives those
 * values a printed form and its parse. Unpacking measures a record's strings, copies them into one
 * shared block and hands out views of it. Printing widens bytes to characters, and parsing narrows
 * them again through the character constructors, so a printed record reads back equal. The buffer
 * sizes and walk locks are function-local statics, set up on first call and shared by the whole
 * process.
 */
#include "System/Posix/User/Common.hpp"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include <platform/core/read.hpp>

namespace foundry {
namespace system_posix_user_common {

// The ids pass between the two types without a range check, so a difference in width would
// silently truncate them.
static_assert(sizeof(uid_t) == sizeof(UserID) && sizeof(gid_t) == sizeof(GroupID));

namespace {
using platform::ByteString;
using platform::String;

// The n C strings copied into one new block, out[k] a view of string k's part of it: one
// allocation for a whole record. A null string is empty.
void copyStrings(const char* const* strings, std::size_t n, ByteString* out) {
  // The lengths are summed first because the block cannot grow once views point into it. "root",
  // "x", "root", "/root" and "/bin/sh" need 4+1+4+5+7 = 21 bytes; no terminators are stored.
  std::size_t total = 0;
  for (std::size_t k = 0; k < n; ++k) total += strings[k] == nullptr ? 0 : std::strlen(strings[k]);
  // With nothing to copy, the outputs keep their default empty value. For n = 0 neither array is
  // touched, so both pointers may be null.
  if (total == 0) return;
  std::shared_ptr<platform::Word8> block = ByteString::allocate(total);
  // The writable pointer is taken before the block is moved into a pointer to const, which could
  // not be written through.
  platform::Word8* at = block.get();
  std::shared_ptr<const platform::Word8> storage = std::move(block);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t len = strings[k] == nullptr ? 0 : std::strlen(strings[k]);
    if (len == 0) continue;
    std::memcpy(at, strings[k], len);
    // Each view shares ownership of the block, so keeping a copy of one short field keeps the
    // whole record's bytes alive.
    out[k] = ByteString(storage, at, len);
    at += len;
  }
}
}  // namespace

namespace detail {
ByteString lowBytes(const String& s) {
  return ByteString::create(s.size(), [&](platform::Word8* p) {
    for (std::size_t k = 0; k < s.size(); ++k) p[k] = static_cast<platform::Word8>(s[k]);
  });
}
String charsOf(const ByteString& b) { return String(b.begin(), b.end()); }
}  // namespace detail

using detail::lowBytes;

// The converted arguments are byte strings, so this delegates to the byte-string constructor and
// not back to itself.
UserEntry::UserEntry(const String& name, const String& password, UserID uid, GroupID gid,
                     const String& gecos, const String& home, const String& shell)
    : UserEntry(lowBytes(name), lowBytes(password), uid, gid, lowBytes(gecos), lowBytes(home),
                lowBytes(shell)) {}

GroupEntry::GroupEntry(const String& name, const String& password, GroupID gid,
                       const std::vector<String>& members)
    : GroupEntry(lowBytes(name), lowBytes(password), gid, {}) {
  // The delegated constructor got an empty member list, so the members are appended here in their
  // given order.
  groupMembers.reserve(members.size());
  for (const String& m : members) groupMembers.push_back(lowBytes(m));
}

UserEntry unpackUserEntry(const CPasswd* p) {
  const auto* pw = reinterpret_cast<const struct passwd*>(p);
  // The order here fixes the indices used below: 0 name, 1 password, 2 gecos, 3 home, 4 shell.
  const char* strings[] = {pw->pw_name, pw->pw_passwd, pw->pw_gecos, pw->pw_dir, pw->pw_shell};
  ByteString f[5];
  copyStrings(strings, 5, f);
  return UserEntry(std::move(f[0]), std::move(f[1]), pw->pw_uid, pw->pw_gid, std::move(f[2]),
                   std::move(f[3]), std::move(f[4]));
}

GroupEntry unpackGroupEntry(const CGroup* g) {
  const auto* gr = reinterpret_cast<const struct group*>(g);
  const char* strings[] = {gr->gr_name, gr->gr_passwd};
  ByteString f[2];
  copyStrings(strings, 2, f);
  // A null member array counts as no members; n stays 0 and the copy below never reads the array.
  std::size_t n = 0;
  if (gr->gr_mem != nullptr)
    while (gr->gr_mem[n] != nullptr) ++n;
  // The elements must exist beforehand, since the copy assigns into them. Members get a block of
  // their own, apart from the name and password.
  std::vector<ByteString> members(n);
  copyStrings(gr->gr_mem, n, members.data());
  return GroupEntry(std::move(f[0]), std::move(f[1]), gr->gr_gid, std::move(members));
}

platform::Int pwBufSize() {
  // The language makes this initialisation run once even when several threads arrive together.
  static const platform::Int size = [] {
    long n = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return n == -1 ? platform::Int{1024} : static_cast<platform::Int>(n);
  }();
  return size;
}

platform::Int grBufSize() {
  static const platform::Int size = [] {
    long n = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    return n == -1 ? platform::Int{1024} : static_cast<platform::Int>(n);
  }();
  return size;
}
// Stops the build on a C library that numbers these two names differently.
static_assert(_SC_GETPW_R_SIZE_MAX == 70 && _SC_GETGR_R_SIZE_MAX == 69);

// Never destroyed: a walk may run during static destruction.
const platform::MVar<platform::Unit>& pwlock() {
  static const auto* lock = new platform::MVar<platform::Unit>(platform::newMVar(platform::Unit{}));
  return *lock;
}

// Separate from the user database's lock, so a walk of one database does not hold up a walk of the
// other.
const platform::MVar<platform::Unit>& grlock() {
  static const auto* lock = new platform::MVar<platform::Unit>(platform::newMVar(platform::Unit{}));
  return *lock;
}

}  // namespace system_posix_user_common

namespace platform {

namespace {
using system_posix_user_common::GroupEntry;
using system_posix_user_common::UserEntry;

// A byte-string field as a string literal of one character a byte.
void showBytes(const ByteString& b, String& out) {
  showStringLiteral(system_posix_user_common::detail::charsOf(b), out);
}

// An id as the record's parse reads it: a signed integer literal of any size, reduced to its low
// 32 bits (so "-1" is the largest id).
struct Id32 {
  // A type of its own, so that the Read specialisation below applies to these id fields alone.
  Word32 value;
};
std::optional<Id32> id32(const Lexeme& l, bool negative) {
  // Numbers written like "1.0" or "1e3" are refused even when their value is whole.
  if (l.kind != Lexeme::Kind::Number || l.num.fraction || l.num.exponent) return std::nullopt;
  Word32 v = 0;
  for (char c : l.num.digits) {
    // Setting bit 0x20 lowers a letter's case, so 'F' and 'f' both give 15.
    Word32 digit = c <= '9' ? static_cast<Word32>(c - '0') : static_cast<Word32>((c | 0x20) - 'a' + 10);
    // Unsigned arithmetic drops the high bits at each step, so digits of any length are accepted:
    // 4294967297 ends as 1.
    v = v * static_cast<Word32>(l.num.base) + digit;
  }
  return Id32{negative ? Word32{0} - v : v};
}

}  // namespace

// Must stand before the record parsers below, whose use of Id32 would otherwise instantiate the
// general template.
template <>
struct Read<Id32> {
  static ReadPrec<Id32> readPrec() { return readNumber<Id32>(&id32); }
};

void Show<UserEntry>::showsPrec(int d, const UserEntry& e, String& out) {
  showParen(d >= 11, out, [&] {
    out += U"UserEntry {userName = ";
    showBytes(e.userName, out);
    out += U", userPassword = ";
    showBytes(e.userPassword, out);
    out += U", userID = ";
    // Qualified because the plain name would find this struct's own member and hide the
    // namespace's function.
    platform::showsPrec(0, e.userID, out);
    out += U", userGroupID = ";
    platform::showsPrec(0, e.userGroupID, out);
    out += U", userGecos = ";
    showBytes(e.userGecos, out);
    out += U", homeDirectory = ";
    showBytes(e.homeDirectory, out);
    out += U", userShell = ";
    showBytes(e.userShell, out);
    out += U'}';
  });
}

void Show<GroupEntry>::showsPrec(int d, const GroupEntry& g, String& out) {
  showParen(d >= 11, out, [&] {
    out += U"GroupEntry {groupName = ";
    showBytes(g.groupName, out);
    out += U", groupPassword = ";
    showBytes(g.groupPassword, out);
    out += U", groupID = ";
    platform::showsPrec(0, g.groupID, out);
    out += U", groupMembers = [";
    for (std::size_t k = 0; k < g.groupMembers.size(); ++k) {
      if (k != 0) out += U',';
      showBytes(g.groupMembers[k], out);
    }
    out += U"]}";
  });
}

// Field names, their order and their types must match what showsPrec writes above; change one side
// only and printed records no longer parse.
ReadPrec<UserEntry> Read<UserEntry>::readPrec() {
  return parens(readRecord<UserEntry, String, String, Id32, Id32, String, String, String>(
      U"UserEntry",
      {U"userName", U"userPassword", U"userID", U"userGroupID", U"userGecos", U"homeDirectory",
       U"userShell"},
      [](const String& name, const String& password, Id32 uid, Id32 gid, const String& gecos,
         const String& home, const String& shell) {
        // The character builder: each character's low 8 bits a byte.
        return UserEntry(name, password, uid.value, gid.value, gecos, home, shell);
      }));
}

ReadPrec<GroupEntry> Read<GroupEntry>::readPrec() {
  return parens(readRecord<GroupEntry, String, String, Id32, std::vector<String>>(
      U"GroupEntry", {U"groupName", U"groupPassword", U"groupID", U"groupMembers"},
      [](const String& name, const String& password, Id32 gid, const std::vector<String>& members) {
        // The character constructor narrows the members too, one by one.
        return GroupEntry(name, password, gid.value, members);
      }));
}

}  // namespace platform
}  // namespace foundry
