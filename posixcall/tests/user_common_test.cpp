// The user and group records: display, parse, equality, the character face, the copies from the
// C library's records, and the single look-up's buffer growth over a call of the test's own.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <platform/core/read.hpp>

#include "System/Posix/User.hpp"
#include "System/Posix/User/Common.hpp"
#include "System/Posix/User/detail/lookup.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::user_common_test {

namespace c = system_posix_user_common;
namespace u = system_posix_user;
using c::GroupEntry;
using c::UserEntry;
using platform::ByteString;
using platform::String;
using posix_fixture::ioErrorOf;

// A plain literal is measured up to its first NUL, so bytes with a NUL inside have to come in as a
// std::string of known length.
ByteString bytes(std::string_view s) { return ByteString::fromString(s); }

// A fixed record, independent of the machine's user database. Each call builds a new one, so a
// test may change its copy.
UserEntry root() {
  return UserEntry(bytes("root"), bytes("x"), 0, 0, bytes("root"), bytes("/root"), bytes("/bin/bash"));
}

TEST(UserEntry, DisplaysInRecordSyntax) {
  EXPECT_EQ(platform::show(root()),
            U"UserEntry {userName = \"root\", userPassword = \"x\", userID = 0, userGroupID = 0, "
            U"userGecos = \"root\", homeDirectory = \"/root\", userShell = \"/bin/bash\"}");
  // Byte fields are string literals of one character a byte, escaped as strings are; the
  // password field is shown as the C library gave it; an empty gecos is "".
  UserEntry odd(bytes("a\"b\\"), bytes("$6$salt$hash"), 4294967295u, 7, ByteString(),
                bytes("/home/\xc3\xa9\x7f\n"), bytes("\x0eH\x01H"));
  // The shell field shows the one awkward escape: byte 0x0E is \SO, and an H right after it would
  // read as \SOH, byte 0x01, so \& separates them. After a real \SOH the H needs no separator.
  // Bytes above 127 are decimal, 0xC3 being \195.
  EXPECT_EQ(platform::show(odd),
            U"UserEntry {userName = \"a\\\"b\\\\\", userPassword = \"$6$salt$hash\", userID = 4294967295, "
            U"userGroupID = 7, userGecos = \"\", homeDirectory = \"/home/\\195\\169\\DEL\\n\", "
            U"userShell = \"\\SO\\&H\\SOHH\"}");
  String at11;
  // Precedence 11 is that of a constructor's argument, where the record is put in parentheses; at
  // 10, checked next, it stands bare.
  platform::showsPrec(11, root(), at11);
  EXPECT_EQ(at11, U"(" + platform::show(root()) + U")");
  String at10;
  platform::showsPrec(10, root(), at10);
  EXPECT_EQ(at10, platform::show(root()));
}

TEST(GroupEntry, DisplaysItsMembersAsAList) {
  GroupEntry none(bytes("nogroup"), bytes("x"), 65534, {});
  EXPECT_EQ(platform::show(none),
            U"GroupEntry {groupName = \"nogroup\", groupPassword = \"x\", groupID = 65534, groupMembers = []}");
  GroupEntry two(bytes("audio"), bytes(""), 29, {bytes("pulse"), bytes("\xff")});
  // Members are separated by a comma without a space, and 0xFF is one character, \255.
  EXPECT_EQ(platform::show(two), U"GroupEntry {groupName = \"audio\", groupPassword = \"\", groupID = 29, "
                                 U"groupMembers = [\"pulse\",\"\\255\"]}");
  EXPECT_EQ(platform::show(std::vector<GroupEntry>{none, none}),
            U"[" + platform::show(none) + U"," + platform::show(none) + U"]");
  String at11;
  platform::showsPrec(11, two, at11);
  EXPECT_EQ(at11, U"(" + platform::show(two) + U")");
}

TEST(UserEntry, ParsesItsDisplayBack) {
  // The awkward values for a round trip: empty fields, the largest 32-bit ids, a NUL kept by the
  // explicit length 3, bytes that are not valid UTF-8, a quote and a backslash, and the \SO\&H
  // case.
  const std::vector<UserEntry> users = {
      root(),
      UserEntry(ByteString(), ByteString(), 4294967295u, 4294967295u, ByteString(), ByteString(), ByteString()),
      UserEntry(bytes(std::string("\0\x80\xff", 3)), bytes("\\\""), 1, 2, bytes("\x7f\x1b"), bytes("\xc3\xa9"),
                bytes("\x0e" "H")),
  };
  for (const UserEntry& e : users) {
    String text = platform::show(e);
    SCOPED_TRACE(platform::utf8(text));
    EXPECT_EQ(platform::read<UserEntry>(text), e);
    // Extra parentheses, nested ones too, and spaces around the record are accepted.
    EXPECT_EQ(platform::read<UserEntry>(U" ((" + text + U")) "), e);
    // The bare record parses at precedence 11 as well, although showsPrec adds parentheses there.
    // A size of 1 also means that the text has a single reading.
    EXPECT_EQ(platform::readsPrec<UserEntry>(11, text).size(), 1u);
  }
  EXPECT_EQ(platform::read<std::vector<UserEntry>>(platform::show(users)), users);
  // Free white space; ids as signed literals of any size reduced to 32 bits; characters reduced
  // to their low 8 bits.
  EXPECT_EQ(platform::read<UserEntry>(U"UserEntry{userName=\"r\\259ot\",userPassword=\"x\",userID= -1,"
                                      U"userGroupID=0x100000002,userGecos=\"\",homeDirectory=\"/\",userShell=\"\"}"),
            UserEntry(bytes("r\x03ot"), bytes("x"), 4294967295u, 2, ByteString(), bytes("/"), ByteString()));
  // The user id is 2^64 + 5, too large for 64 bits, and its low 32 bits are 5; a parser that
  // stopped at 64 bits could not be relied on for this. The parenthesised negative group id,
  // -(2^32 + 1), has to parse too, though its value is not checked.
  EXPECT_EQ(platform::read<UserEntry>(U"UserEntry {userName = \"\", userPassword = \"\", userID = "
                                      U"18446744073709551621, userGroupID = (-4294967297), userGecos = \"\", "
                                      U"homeDirectory = \"\", userShell = \"\"}")
                .userID,
            5u);
}

TEST(GroupEntry, ParsesItsDisplayBack) {
  // The second group has an empty member between two others and a member ending in a quote, so
  // neither may disturb the list's separators.
  const std::vector<GroupEntry> groups = {
      GroupEntry(bytes("g"), bytes("x"), 0, {}),
      GroupEntry(bytes("wheel"), bytes("!"), 4294967295u, {bytes("a"), ByteString(), bytes("\xfe\"")}),
  };
  for (const GroupEntry& g : groups) {
    String text = platform::show(g);
    SCOPED_TRACE(platform::utf8(text));
    EXPECT_EQ(platform::read<GroupEntry>(text), g);
    EXPECT_EQ(platform::read<GroupEntry>(U"(" + text + U")"), g);
  }
  // Spaces are allowed around every token, inside the list as well, and -1 wraps to 4294967295 as
  // it does for a user's ids.
  EXPECT_EQ(platform::read<GroupEntry>(
                U"GroupEntry { groupName = \"g\" , groupPassword = \"\" , groupID = -1 , groupMembers = [ \"a\" , \"b\" ] }"),
            GroupEntry(bytes("g"), ByteString(), 4294967295u, {bytes("a"), bytes("b")}));
}

TEST(UserEntry, TextsOtherThanTheDisplayHaveNoParse) {
  // After the field cases come ids that are not integer literals (1e3 is refused although its
  // value is whole), the constructor with bare arguments, the other record type and the empty
  // text.
  const std::vector<String> bad = {
      // fields out of order, one missing, misnamed, of the wrong kind
      U"UserEntry {userPassword = \"x\", userName = \"root\", userID = 0, userGroupID = 0, userGecos = \"\", "
      U"homeDirectory = \"\", userShell = \"\"}",
      U"UserEntry {userName = \"root\", userPassword = \"x\", userID = 0, userGroupID = 0, userGecos = \"\", "
      U"homeDirectory = \"\"}",
      U"UserEntry {userName = \"root\", userPassword = \"x\", uid = 0, userGroupID = 0, userGecos = \"\", "
      U"homeDirectory = \"\", userShell = \"\"}",
      U"UserEntry {userName = root, userPassword = \"x\", userID = 0, userGroupID = 0, userGecos = \"\", "
      U"homeDirectory = \"\", userShell = \"\"}",
      U"UserEntry {userName = \"root\", userPassword = \"x\", userID = 1.5, userGroupID = 0, userGecos = \"\", "
      U"homeDirectory = \"\", userShell = \"\"}",
      U"UserEntry {userName = \"root\", userPassword = \"x\", userID = 1e3, userGroupID = 0, userGecos = \"\", "
      U"homeDirectory = \"\", userShell = \"\"}",
      U"UserEntry \"root\" \"x\" 0 0 \"\" \"\" \"\"",
      U"GroupEntry {groupName = \"g\", groupPassword = \"\", groupID = 0, groupMembers = []}",
      U"",
  };
  // readMaybe reports a failed parse as nullopt, and the text is printed because the loop has no
  // other trace.
  for (const String& s : bad) EXPECT_EQ(platform::readMaybe<UserEntry>(s), std::nullopt) << platform::utf8(s);
  // The same rule for groups: the two last fields are swapped, and a list without its comma
  // follows.
  EXPECT_EQ(platform::readMaybe<GroupEntry>(
                U"GroupEntry {groupName = \"g\", groupPassword = \"\", groupMembers = [], groupID = 0}"),
            std::nullopt);
  EXPECT_EQ(platform::readMaybe<GroupEntry>(U"GroupEntry {groupName = \"g\", groupPassword = \"\", groupID = 0, "
                                            U"groupMembers = [\"a\" \"b\"]}"),
            std::nullopt);
}

TEST(UserEntry, EqualWhenEveryFieldIs) {
  EXPECT_EQ(root(), root());
  UserEntry other = root();
  other.userShell = bytes("/bin/sh");
  EXPECT_NE(other, root());
  // Starts again from a fresh record, so that the next inequality rests on the group id alone.
  other = root();
  other.userGroupID = 1;
  EXPECT_NE(other, root());
  GroupEntry g(bytes("g"), bytes("x"), 1, {bytes("a")});
  // Its members begin with all of g's, so equality has to look at the lengths and not only at the
  // common part.
  GroupEntry longer(bytes("g"), bytes("x"), 1, {bytes("a"), bytes("a")});
  EXPECT_NE(g, longer);
  EXPECT_EQ(g, GroupEntry(bytes("g"), bytes("x"), 1, {bytes("a")}));
}

TEST(UserEntry, TheCharacterFaceIsOneCharacterAByte) {
  // The builder keeps each character's low 8 bits: U+0103 becomes 0x03.
  UserEntry e(String(U"r\u0103t"), String(U"x"), 5, 6, String(U"G\u00e9"), String(U"/home/\u00c3\u00a9"),
              String(U"/bin/sh"));
  EXPECT_EQ(e.userName, bytes("r\x03t"));
  // Reading back gives U+0003, not the U+0103 that went in: the reduction to a byte loses the
  // rest.
  EXPECT_EQ(u::userName(e), String(U"r\u0003t"));
  EXPECT_EQ(e.userGecos, bytes("G\xe9"));
  // A home directory stored as UTF-8 comes back as its two bytes, not decoded.
  UserEntry utf8(bytes("a"), bytes("b"), 1, 2, bytes("c"), bytes("/home/\xc3\xa9"), bytes("/bin/sh"));
  EXPECT_EQ(u::homeDirectory(utf8), String(U"/home/\u00c3\u00a9"));
  // The bindings follow the order of the fields. Every field has a value of its own, so two that
  // were swapped would show.
  auto [name, password, uid, gid, gecos, home, shell] = u::matchUserEntry(utf8);
  EXPECT_EQ(name, U"a");
  EXPECT_EQ(password, U"b");
  EXPECT_EQ(uid, 1u);
  EXPECT_EQ(gid, 2u);
  EXPECT_EQ(gecos, U"c");
  EXPECT_EQ(home, U"/home/\u00c3\u00a9");
  EXPECT_EQ(shell, U"/bin/sh");
  EXPECT_EQ(u::userPassword(utf8), U"b");
  EXPECT_EQ(u::userGecos(utf8), U"c");
  EXPECT_EQ(u::userShell(utf8), U"/bin/sh");
  EXPECT_EQ(u::userID(utf8), 1u);
  EXPECT_EQ(u::userGroupID(utf8), 2u);
  // Bytes to characters and back is the identity.
  std::string all;
  // Starts with byte 0, which survives because bytes() receives a std::string with its length.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  UserEntry every(bytes(all), bytes(""), 0, 0, bytes(""), bytes(""), bytes(""));
  // The name goes out as 256 characters, U+0000 to U+00FF, and is built back from them. None
  // exceeds 8 bits, so nothing is lost.
  EXPECT_EQ(UserEntry(u::userName(every), String(), 0, 0, String(), String(), String()), every);

  GroupEntry g(String(U"wheel"), String(U"!"), 10, {String(U"a\u0141"), String(U"\u00ff")});
  // U+0141 keeps its low byte 0x41, the letter A, while U+00FF fits and stays 0xFF.
  EXPECT_EQ(g.groupMembers, (std::vector<ByteString>{bytes("aA"), bytes("\xff")}));
  auto [gname, gpassword, gid2, members] = u::matchGroupEntry(g);
  EXPECT_EQ(gname, U"wheel");
  EXPECT_EQ(gpassword, U"!");
  EXPECT_EQ(gid2, 10u);
  EXPECT_EQ(members, (std::vector<String>{U"aA", U"\u00ff"}));
  EXPECT_EQ(u::groupMembers(g), members);
  EXPECT_EQ(u::groupName(g), U"wheel");
  EXPECT_EQ(u::groupPassword(g), U"!");
  EXPECT_EQ(u::groupID(g), 10u);
}

TEST(UnpackUserEntry, CopiesEveryField) {
  // Writable arrays rather than literals, because the C record holds plain char pointers and the
  // test overwrites the text later.
  char name[] = "alice", password[] = "x", gecos[] = "", dir[] = "/home/alice", shell[] = "/bin/zsh";
  struct passwd pw {};
  pw.pw_name = name;
  pw.pw_passwd = password;
  // Above the largest signed 32-bit value, so a detour through int would turn it negative.
  pw.pw_uid = 4294967294u;
  pw.pw_gid = 100;
  pw.pw_gecos = gecos;
  pw.pw_dir = dir;
  pw.pw_shell = shell;
  UserEntry e = c::unpackUserEntry(reinterpret_cast<const c::CPasswd*>(&pw));
  // The record is a copy: the C strings may change at once.
  std::memset(name, 'z', 5);
  // Overwrites "/home" in place. An entry that had kept the pointer would now differ from the
  // expected one.
  std::memset(dir, 'z', 5);
  EXPECT_EQ(e, UserEntry(bytes("alice"), bytes("x"), 4294967294u, 100, ByteString(), bytes("/home/alice"),
                         bytes("/bin/zsh")));
  // A null text field reads as empty.
  pw.pw_gecos = nullptr;
  pw.pw_passwd = nullptr;
  // Only the gecos is compared, since the name and directory buffers now hold the overwritten
  // text. The null password goes through the same call and must not break it.
  EXPECT_EQ(c::unpackUserEntry(reinterpret_cast<const c::CPasswd*>(&pw)).userGecos, ByteString());
}

TEST(UnpackGroupEntry, CopiesTheMembersInOrder) {
  char name[] = "staff", password[] = "*", a[] = "ann", empty[] = "", b[] = "bob";
  // The null pointer ends the list; the empty string in the middle is a member like the others and
  // must not end it.
  char* members[] = {a, empty, b, nullptr};
  struct group gr {};
  gr.gr_name = name;
  gr.gr_passwd = password;
  gr.gr_gid = 50;
  gr.gr_mem = members;
  GroupEntry g = c::unpackGroupEntry(reinterpret_cast<const c::CGroup*>(&gr));
  std::memset(a, 'x', 3);
  EXPECT_EQ(g, GroupEntry(bytes("staff"), bytes("*"), 50, {bytes("ann"), ByteString(), bytes("bob")}));
  // A group without members is normally a list holding just the terminator. A null list pointer,
  // tried next, has to give the same result without being read.
  char* none[] = {nullptr};
  gr.gr_mem = none;
  EXPECT_TRUE(c::unpackGroupEntry(reinterpret_cast<const c::CGroup*>(&gr)).groupMembers.empty());
  gr.gr_mem = nullptr;
  EXPECT_TRUE(c::unpackGroupEntry(reinterpret_cast<const c::CGroup*>(&gr)).groupMembers.empty());
}

// ---- The single look-up, over a call of the test's own ---------------------------------------

struct FakeRecord {
  // Carries the buffer size of the successful call out through unpackSize, so the look-up's result
  // tells which attempt succeeded.
  std::size_t size;
};

// Answers ERANGE until the buffer holds `needed` bytes, then fills the record with the size it
// was given; records every size it saw.
struct GrowingCall {
  std::size_t needed;
  // A pointer to the test's own vector, so copies of this object still record into one place. The
  // vector has to outlive the look-up.
  std::vector<std::size_t>* sizes;
  // Takes the record, buffer, length and result in the order of the C library's getpwnam_r and
  // getgrgid_r after their key, and like them returns the error code instead of setting errno.
  int operator()(FakeRecord* r, char* buf, std::size_t n, FakeRecord** result) const {
    sizes->push_back(n);
    // The size has been noted by now, so failed attempts appear in the list as well.
    if (n < needed) return ERANGE;
    std::memset(buf, 'x', needed);  // the whole buffer is there to write
    r->size = n;
    *result = r;
    return 0;
  }
};

// Stands in for unpackUserEntry and unpackGroupEntry: the look-up hands back whatever this makes
// of the filled record.
std::size_t unpackSize(const FakeRecord* r) { return r->size; }

TEST(LookupEntry, DoublesTheBufferWhileTheCallAnswersERANGE) {
  std::vector<std::size_t> sizes;
  // With 7000 bytes needed, the sizes 1000, 2000 and 4000 are refused and 8000 is the first that
  // is enough.
  std::size_t got = posixcall::detail::lookupEntry<FakeRecord>(U"getGroupEntryForID", U"group", 1000,
                                                               &unpackSize, GrowingCall{7000, &sizes});
  EXPECT_EQ(got, 8000u);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 2000, 4000, 8000}));
}

TEST(LookupEntry, StopsGrowingAt16MiBWithERANGE) {
  std::vector<std::size_t> sizes;
  platform::IOException e = ioErrorOf([&] {
    // 2^40 bytes are far above the cap, so every attempt gets ERANGE and GrowingCall does not
    // reach its memset.
    static_cast<void>(posixcall::detail::lookupEntry<FakeRecord>(
        U"getUserEntryForName", U"user", 1000, &unpackSize, GrowingCall{std::size_t{1} << 40, &sizes}));
  });
  posix_fixture::expectErrnoRecord(e, ERANGE, U"getUserEntryForName", std::nullopt);
  ASSERT_FALSE(sizes.empty());
  // 1000 doubled up to 16384000, then the cap itself once.
  EXPECT_EQ(sizes.size(), 16u);
  // Index 14 is 1000 * 2^14. Another doubling would give 32768000, above the cap of 16777216, so
  // the cap takes its place as the sixteenth and last size.
  EXPECT_EQ(sizes[14], 16384000u);
  EXPECT_EQ(sizes.back(), posixcall::detail::kLookupBufferCap);
  EXPECT_EQ(posixcall::detail::kLookupBufferCap, std::size_t{16} << 20);
}

TEST(LookupEntry, OtherCodesAndMissingEntries) {
  // Makes a call that fills in no record and answers with the given code. The inner lambda holds
  // the code by value, since it is used after this one has returned.
  auto failing = [](int code) {
    return [code](FakeRecord*, char*, std::size_t, FakeRecord** result) {
      *result = nullptr;
      return code;
    };
  };
  // EIO is not a matter of buffer size, so it comes out as the error itself, under the name of the
  // look-up that was asked for.
  posix_fixture::expectErrnoRecord(ioErrorOf([&] {
                                     static_cast<void>(posixcall::detail::lookupEntry<FakeRecord>(
                                         U"getUserEntryForID", U"user", 1024, &unpackSize, failing(EIO)));
                                   }),
                                   EIO, U"getUserEntryForID", std::nullopt);
  // 0 with no result: the entry is missing.
  platform::IOException missing = ioErrorOf([&] {
    // The C library's reentrant look-ups report an unknown name this way: success as the code, and
    // a null result.
    static_cast<void>(posixcall::detail::lookupEntry<FakeRecord>(U"getGroupEntryForName", U"group", 1024,
                                                                 &unpackSize, failing(0)));
  });
  // There is no errno in this record, as no call failed. The text is made from the kind of entry
  // passed in, here "group".
  EXPECT_EQ(missing, platform::IOException(std::nullopt, platform::IOErrorType::NoSuchThing,
                                           U"getGroupEntryForName", U"no such group", std::nullopt,
                                           std::nullopt));
  EXPECT_EQ(platform::show(missing), U"getGroupEntryForName: does not exist (no such group)");
}

}  // namespace foundry::user_common_test
