// The value types and their interfaces, the error helpers and the handle helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <platform/core/read.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/system/handle.hpp>

#include "System/Directory/Internal/Common.hpp"
#include "folder_fixture.hpp"

namespace foundry::common_test {

namespace c = system_directory_internal_common;
using c::FileType;
using c::Permissions;
using c::XdgDirectory;
using c::XdgDirectoryList;
using folder_fixture::osp;
using platform::IOErrorType;
using platform::IOException;
using platform::String;

// The ErrorCall an action raises, or a test failure.
template <class F>
platform::ErrorCall errorCallOf(F&& f) {
  // Only ErrorCall is caught here. An exception of another type leaves this helper and fails the
  // calling test as uncaught.
  try {
    f();
  } catch (const platform::ErrorCall& e) {
    return e;
  }
  // ADD_FAILURE marks the test failed but does not stop it, so a placeholder with an empty message
  // still has to be returned. The caller's own expectations run against that placeholder.
  ADD_FAILURE() << "no ErrorCall";
  return platform::ErrorCall(U"");
}

// Only the type and the location vary. The description "text", the errno 2 and the file name "f"
// are fixed markers, which the tests below look for to prove that a helper left those fields
// alone, or replaced just the one it should.
IOException ioError(IOErrorType t, String location) {
  return IOException(std::nullopt, t, std::move(location), U"text", 2, U"f");
}

// The expectations rest on the ordinals File 0, SymbolicLink 1, Directory 2 and DirectoryLink 3.
// Inserting or reordering an enumerator changes most of the lists below.
TEST(FileType, EnumerationFollowsTheOrdinals) {
  using V = std::vector<FileType>;
  // The first two values fix the step: 0 then 2 gives a step of 2, and the next ordinal, 4, lies
  // past the last tag, so the list ends after two elements.
  EXPECT_EQ(platform::enumFromThen(c::File, c::Directory).toList(), (V{c::File, c::Directory}));
  // A negative step runs down to the first tag instead of up to the last: 3, 2, 1, 0.
  EXPECT_EQ(platform::enumFromThen(c::DirectoryLink, c::Directory).toList(),
            (V{c::DirectoryLink, c::Directory, c::SymbolicLink, c::File}));
  // With a step of 0 the limit still counts as an upper bound. The start 2 is already above the
  // limit 0, so the list is empty rather than endless.
  EXPECT_EQ(platform::enumFromThenTo(c::Directory, c::Directory, c::File).toList(), V{});
  EXPECT_EQ(platform::enumFromTo(c::Directory, c::SymbolicLink).toList(), V{});
  EXPECT_EQ(platform::enumFrom(c::SymbolicLink).toList(), (V{c::SymbolicLink, c::Directory, c::DirectoryLink}));
  EXPECT_EQ(platform::enumFromThenTo(c::File, c::Directory, c::DirectoryLink).toList(),
            (V{c::File, c::Directory}));
  // A step of 0 repeats its value for as long as it is read.
  std::vector<FileType> first;
  for (FileType t : platform::enumFromThen(c::Directory, c::Directory)) {
    first.push_back(t);
    // The sequence has no end, so the loop must leave by itself; calling toList() on it, as above,
    // would never return.
    if (first.size() == 5) break;
  }
  EXPECT_EQ(first, V(5, c::Directory));
  EXPECT_EQ(platform::succ(c::XdgData), c::XdgConfig);
  EXPECT_EQ(platform::pred(c::XdgConfigDirs), c::XdgDataDirs);
  EXPECT_EQ(platform::toEnum<FileType>(3), c::DirectoryLink);
  EXPECT_EQ(platform::fromEnum(c::XdgState), 3);
  EXPECT_EQ(platform::minBound<FileType>(), c::File);
  EXPECT_EQ(platform::maxBound<XdgDirectory>(), c::XdgState);
  EXPECT_EQ(platform::maxBound<XdgDirectoryList>(), c::XdgConfigDirs);
  EXPECT_LT(c::SymbolicLink, c::Directory);
}

// Each operation is tried just past the edge of its type: succ on the last tag, pred on the first,
// and toEnum on -1 or on the number of tags.
TEST(FileType, EnumerationFailuresNameTheTypeAndTheirCallSite) {
  struct Row {
    std::function<void()> op;
    const char32_t* message;
    // The position expected in the error's call stack. It is the same for succ, pred and toEnum of
    // one type, so it tells the types apart, not the operations. These are literal values carried
    // by the error and do not follow the lines of this test.
    int line, col;
  };
  const Row rows[] = {
      {[] { (void)platform::succ(c::DirectoryLink); },
       U"succ{FileType}: tried to take `succ' of last tag in enumeration", 222, 34},
      {[] { (void)platform::pred(c::File); },
       U"pred{FileType}: tried to take `pred' of first tag in enumeration", 222, 34},
      {[] { (void)platform::toEnum<FileType>(-1); },
       U"toEnum{FileType}: tag (-1) is outside of enumeration's range (0,3)", 222, 34},
      {[] { (void)platform::succ(c::XdgState); },
       U"succ{XdgDirectory}: tried to take `succ' of last tag in enumeration", 309, 22},
      {[] { (void)platform::pred(c::XdgData); },
       U"pred{XdgDirectory}: tried to take `pred' of first tag in enumeration", 309, 22},
      {[] { (void)platform::toEnum<XdgDirectory>(4); },
       U"toEnum{XdgDirectory}: tag (4) is outside of enumeration's range (0,3)", 309, 22},
      {[] { (void)platform::succ(c::XdgConfigDirs); },
       U"succ{XdgDirectoryList}: tried to take `succ' of last tag in enumeration", 335, 22},
      {[] { (void)platform::pred(c::XdgDataDirs); },
       U"pred{XdgDirectoryList}: tried to take `pred' of first tag in enumeration", 335, 22},
      {[] { (void)platform::toEnum<XdgDirectoryList>(2); },
       U"toEnum{XdgDirectoryList}: tag (2) is outside of enumeration's range (0,1)", 335, 22},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(platform::utf8(r.message));
    platform::ErrorCall e = errorCallOf(r.op);
    EXPECT_EQ(e.message(), r.message);
    // This has to be an ASSERT: it leaves the test before the [0] below could index an empty call
    // stack.
    ASSERT_EQ(e.callStack().size(), 1u);
    const platform::SrcLoc& l = e.callStack()[0].second;
    EXPECT_EQ(l.srcLocModule, "System.Directory.Internal.Common");
    EXPECT_EQ(l.srcLocFile, "System/Directory/Internal/Common");
    EXPECT_EQ(l.srcLocStartLine, r.line);
    EXPECT_EQ(l.srcLocStartCol, r.col);
  }
}

TEST(FileType, ShowsAndReadsTheConstructorNames) {
  EXPECT_EQ(platform::show(c::DirectoryLink), U"DirectoryLink");
  String at11;
  // showsPrec writes into the string it is given. A constructor without arguments gets no
  // parentheses even at precedence 11, unlike the record form of Permissions below.
  platform::showsPrec(11, c::Directory, at11);
  EXPECT_EQ(at11, U"Directory");
  EXPECT_EQ(platform::show(std::vector<FileType>{c::File, c::SymbolicLink}), U"[File,SymbolicLink]");
  // readsPrec gives each parse together with the unread rest. Blanks around the name and inside
  // the parentheses are skipped, but the one after ")" is left over and comes back as the rest.
  auto parses = platform::readsPrec<FileType>(11, U" (  Directory ) ");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].first, c::Directory);
  EXPECT_EQ(parses[0].second, U" ");
  EXPECT_EQ(platform::read<FileType>(U"DirectoryLink"), c::DirectoryLink);
  // Names are case-sensitive and must match a whole word: "DirectoryLinks" is not read as
  // DirectoryLink with an "s" left over.
  EXPECT_EQ(platform::readMaybe<FileType>(U"file"), std::nullopt);
  EXPECT_EQ(platform::readMaybe<FileType>(U"DirectoryLinks"), std::nullopt);
  EXPECT_EQ(platform::read<XdgDirectory>(U"((XdgCache))"), c::XdgCache);
  EXPECT_EQ(platform::read<std::vector<XdgDirectoryList>>(U"[XdgConfigDirs, XdgDataDirs]"),
            (std::vector<XdgDirectoryList>{c::XdgConfigDirs, c::XdgDataDirs}));
}

TEST(Permissions, ShowsInRecordSyntax) {
  Permissions p{true, false, false, true};
  const char32_t* text =
      U"Permissions {readable = True, writable = False, executable = False, searchable = True}";
  EXPECT_EQ(platform::show(p), text);
  // Precedence 11 is where showing starts to add parentheses; 10 is the highest level that still
  // gives the bare text.
  String at11;
  platform::showsPrec(11, p, at11);
  EXPECT_EQ(at11, String(U"(") + text + U")");
  String at10;
  platform::showsPrec(10, p, at10);
  EXPECT_EQ(at10, text);
}

// Reading is more lenient than showing: the bare record is accepted up to precedence 11, where
// show would already add parentheses. From 12 on it needs them, and inside them the precedence
// starts afresh. Blanks and extra parentheses round a value do not matter, while a changed field
// order, a missing field or positional arguments give no parse.
TEST(Permissions, ReadsOnlyTheFourFieldsInOrder) {
  Permissions p{false, true, true, false};
  struct Row {
    int prec;
    const char32_t* text;
    std::optional<Permissions> parsed;
  };
  const Row rows[] = {
      {0, U"Permissions {readable = False, writable = True, executable = True, searchable = False}", p},
      {0, U"Permissions{readable=False,writable=True,executable=True,searchable=False}", p},
      {0, U"Permissions {readable = (False), writable = ((True)), executable = True, searchable = False}", p},
      {11, U"Permissions {readable = False, writable = True, executable = True, searchable = False}", p},
      {12, U"Permissions {readable = False, writable = True, executable = True, searchable = False}", std::nullopt},
      {12, U"(Permissions {readable = False, writable = True, executable = True, searchable = False})", p},
      {0, U"Permissions {writable = True, readable = False, executable = True, searchable = False}", std::nullopt},
      {0, U"Permissions {readable = False, writable = True, executable = True}", std::nullopt},
      {0, U"Permissions False True True False", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(platform::utf8(r.text));
    auto parses = platform::readsPrec<Permissions>(r.prec, r.text);
    // An empty optional in the row means that the text must be rejected, which readsPrec reports
    // as an empty list and not as an exception.
    if (!r.parsed) {
      EXPECT_TRUE(parses.empty());
      continue;
    }
    ASSERT_EQ(parses.size(), 1u);
    EXPECT_EQ(parses[0].first, *r.parsed);
    EXPECT_EQ(parses[0].second, U"");
  }
  Permissions q{true, true, false, true};
  EXPECT_EQ(platform::read<Permissions>(platform::show(q)), q);
}

// The first field that differs decides, in the order readable, writable, executable, searchable.
// So {true, false, false, false} is greater than {false, true, true, true}, although it grants
// less.
TEST(Permissions, OrderedFieldByFieldFalseFirst) {
  EXPECT_LT(Permissions{}, (Permissions{false, false, false, true}));
  EXPECT_GT((Permissions{true, false, false, false}), (Permissions{false, true, true, true}));
  EXPECT_EQ(std::max(Permissions{false, true, false, false}, Permissions{false, false, true, true}),
            (Permissions{false, true, false, false}));
  EXPECT_NE((Permissions{true, true, true, true}), (Permissions{true, true, true, false}));
  // DirectoryLink is the one value here that counts both as a directory and as a link, so the two
  // predicates do not exclude each other.
  EXPECT_TRUE(c::fileTypeIsDirectory(c::DirectoryLink) && c::fileTypeIsLink(c::DirectoryLink));
  EXPECT_FALSE(c::fileTypeIsDirectory(c::SymbolicLink) || c::fileTypeIsLink(c::Directory));
}

TEST(IoeAddLocation, PutsTheNameInFrontOfTheLocation) {
  // An empty location is replaced by the name alone, without a colon; the colon only appears when
  // there is something to separate.
  EXPECT_EQ(c::ioeAddLocation(ioError(IOErrorType::NoSuchThing, U""), U"copyData").ioe_location(),
            U"copyData");
  IOException e = c::ioeAddLocation(ioError(IOErrorType::NoSuchThing, U"openFdAt"), U"copyData");
  EXPECT_EQ(e.ioe_location(), U"copyData:openFdAt");
  EXPECT_EQ(e.ioe_type(), IOErrorType::NoSuchThing);
  EXPECT_EQ(e.ioe_description(), U"text");
  EXPECT_EQ(e.ioe_errno(), 2);
  EXPECT_EQ(e.ioe_filename(), U"f");
  // Nested wrappings read outermost first.
  IOException nested = folder_fixture::ioErrorOf([] {
    // The error passes the inner wrapper first and becomes "copyData:rename", then the outer one
    // puts "renamePath" in front of that.
    c::detail::located(U"renamePath", [] {
      c::detail::located(U"copyData", [] { throw ioError(IOErrorType::PermissionDenied, U"rename"); });
    });
  });
  EXPECT_EQ(nested.ioe_location(), U"renamePath:copyData:rename");
}

TEST(IoeSetOsPath, DecodesForDisplayNeverFailing) {
  // The literal is split after \xff because a hex escape takes every hex digit that follows, and
  // the "b" would otherwise become part of it.
  IOException e = c::ioeSetOsPath(ioError(IOErrorType::NoSuchThing, U"x"), osp("/tmp/a\xff" "b\xc3\xa9"));
  EXPECT_EQ(e.ioe_filename(), String(U"/tmp/a\uFFFDb\u00E9"));
  EXPECT_EQ(e.ioe_location(), U"x");
  // The first two bytes of an unfinished three-byte sequence give one replacement character each,
  // not one for the pair.
  EXPECT_EQ(c::displayPath(osp("\xe2\x82")), U"\uFFFD\uFFFD");
}

TEST(SpecializeErrorString, ReplacesOnlyTheDescriptionOfMatchingErrors) {
  // Raises an error of the given type inside the wrapper and hands back what comes out, so a
  // matching and a non-matching type go through the same path.
  auto run = [](IOErrorType t) {
    return folder_fixture::ioErrorOf([&] {
      c::specializeErrorString(U"gone", c::detail::isDoesNotExistError,
                               [&] { throw ioError(t, U"getWorkingDirectory"); });
    });
  };
  IOException missing = run(IOErrorType::NoSuchThing);
  EXPECT_EQ(missing.ioe_description(), U"gone");
  EXPECT_EQ(missing.ioe_location(), U"getWorkingDirectory");
  EXPECT_EQ(missing.ioe_filename(), U"f");
  EXPECT_EQ(run(IOErrorType::PermissionDenied).ioe_description(), U"text");
  // Without an error the action's result is passed through unchanged.
  EXPECT_EQ(c::specializeErrorString(U"gone", c::detail::isDoesNotExistError, [] { return 7; }), 7);
}

// Three outcomes are covered: an error the predicate accepts becomes the left value, a normal
// result becomes the right value, and an error the predicate rejects is thrown on with its fields
// unchanged.
TEST(TryIOErrorType, GivesMatchingErrorsAsValues) {
  auto r = c::tryIOErrorType(c::detail::isAlreadyExistsError,
                             [] { throw ioError(IOErrorType::AlreadyExists, U"mkdir"); });
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(r.fromLeft().ioe_location(), U"mkdir");
  EXPECT_EQ(c::tryIOErrorType(c::detail::isAlreadyExistsError, [] { return 3; }).fromRight(), 3);
  IOException passed = folder_fixture::ioErrorOf([] {
    (void)c::tryIOErrorType([](const IOException&) { return false; },
                            [] { throw ioError(IOErrorType::PermissionDenied, U"p"); });
  });
  EXPECT_EQ(passed, ioError(IOErrorType::PermissionDenied, U"p"));
}

TEST(IgnoreIOExceptions, DropsIOErrorsOnly) {
  c::ignoreIOExceptions([] { throw ioError(IOErrorType::NoSuchThing, U""); });
  // An action that returns a value is accepted too; the value is dropped.
  c::ignoreIOExceptions([] { return 1; });
  EXPECT_THROW(c::ignoreIOExceptions([] { platform::error(U"boom"); }), platform::ErrorCall);
}

TEST(SequenceWithIOErrors, RunsEveryActionThenRaisesTheFirstError) {
  std::vector<int> ran;
  std::vector<std::function<void()>> actions{
      [&] {
        ran.push_back(1);
        throw ioError(IOErrorType::NoSuchThing, U"first");
      },
      [&] { ran.push_back(2); },
      [&] {
        ran.push_back(3);
        throw ioError(IOErrorType::PermissionDenied, U"third");
      },
  };
  // Both the first and the third action throw. The later error is lost, and the recorded order 1,
  // 2, 3 shows that the first one did not cut the run short.
  IOException e = folder_fixture::ioErrorOf([&] { c::sequenceWithIOErrors_(actions); });
  EXPECT_EQ(e.ioe_location(), U"first");
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  ran.clear();
  // Neither a list whose actions all succeed nor an empty list raises anything.
  c::sequenceWithIOErrors_(std::vector<std::function<void()>>{[&] { ran.push_back(1); }});
  c::sequenceWithIOErrors_(std::vector<std::function<void()>>{});
  EXPECT_EQ(ran, std::vector<int>{1});
  // Another exception leaves at once.
  ran.clear();
  std::vector<std::function<void()>> fatal{[&] { platform::error(U"stop"); }, [&] { ran.push_back(2); }};
  EXPECT_THROW(c::sequenceWithIOErrors_(fatal), platform::ErrorCall);
  EXPECT_TRUE(ran.empty());
}

// Unlike displayPath, which puts replacement characters for bad bytes, so raises an ErrorCall and
// not an IOException, so handlers for I/O errors do not see it.
TEST(So, DecodesStrictUtf8OrFailsFatally) {
  EXPECT_EQ(c::so(osp("")), U"");
  EXPECT_EQ(c::so(osp("caf\xc3\xa9")), U"caf\u00E9");
  EXPECT_EQ(c::os(U"caf\u00E9"), osp("caf\xc3\xa9"));
  platform::ErrorCall e = errorCallOf([] { (void)c::so(osp("a\xff")); });
  // Only the fixed 20-character beginning is compared; the rest of the message is left open.
  EXPECT_EQ(e.message().substr(0, 20), U"Cannot decode input:");
  ASSERT_EQ(e.callStack().size(), 1u);
  EXPECT_EQ(e.callStack()[0].second.srcLocStartLine, 110);
  EXPECT_EQ(e.callStack()[0].second.srcLocStartCol, 26);
  // A lone surrogate has no UTF-8 form, so os fails as well. Its message says "decode" even though
  // this direction encodes.
  platform::ErrorCall lone = errorCallOf([] { (void)c::os(U"\xD800"); });
  EXPECT_EQ(lone.message().substr(0, 20), U"Cannot decode input:");
}

TEST(AndM, RunsTheSecondOnlyAfterTrue) {
  int second = 0;
  // The second action counts its own calls and gives true, so the counter shows whether it ran at
  // all.
  EXPECT_FALSE(c::andM([] { return false; }, [&] { return ++second > 0; }));
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(c::andM([] { return true; }, [&] { return ++second > 0; }));
  EXPECT_EQ(second, 1);
}

TEST(CopyHandleData, CopiesEveryByteInBufferSizedChunks) {
  folder_fixture::TempDir dir;
  // The sizes sit round 131072: nothing, exactly one block, one byte more, and two full blocks
  // with a rest of 37857 bytes.
  for (std::size_t size : {std::size_t{0}, std::size_t{131072}, std::size_t{131073}, std::size_t{300001}}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    // i * 7 alone repeats every 256 bytes, which would make all blocks of 131072 bytes identical.
    // Adding the block number shifts each block, so byte 0 is 0 and byte 131072 is 1, and a
    // repeated or swapped block shows up.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 131072);
    folder_fixture::writeFile(dir / "src", data);
    platform::Handle from = platform::openBinaryFile(platform::fromUtf8(dir / "src"), platform::IOMode::ReadMode);
    platform::Handle to = platform::openBinaryFile(platform::fromUtf8(dir / "dst"), platform::IOMode::WriteMode);
    c::copyHandleData(from, to);
    // Neither handle is closed by the copy.
    EXPECT_TRUE(platform::hIsReadable(from));
    platform::hClose(from);
    // The target must be closed before it is read back, since written bytes may still wait in the
    // handle's buffer.
    platform::hClose(to);
    std::ifstream in(dir / "dst", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing inside EXPECT_TRUE keeps a failure from printing up to 300001 bytes of binary
    // data.
    EXPECT_TRUE(got == data);
  }
  // A failing write reaches the caller with "copyData" in front.
  folder_fixture::writeFile(dir / "src", "abc");
  platform::Handle from = platform::openBinaryFile(platform::fromUtf8(dir / "src"), platform::IOMode::ReadMode);
  // The target is opened for reading only, so the write is refused by the handle itself, hence
  // IllegalOperation and hPutBuf in the location.
  platform::Handle readOnly = platform::openBinaryFile(platform::fromUtf8(dir / "src"), platform::IOMode::ReadMode);
  IOException e = folder_fixture::ioErrorOf([&] { c::copyHandleData(from, readOnly); });
  EXPECT_EQ(e.ioe_location(), U"copyData:hPutBuf");
  EXPECT_EQ(e.ioe_type(), IOErrorType::IllegalOperation);
}

TEST(WithBinaryHandle, ClosesTheHandleOnEveryExit) {
  folder_fixture::TempDir dir;
  folder_fixture::writeFile(dir / "f", "xyz");
  auto open = [&] { return platform::openBinaryFile(platform::fromUtf8(dir / "f"), platform::IOMode::ReadMode); };
  // Keeps the handle beyond the call, so that its state can be asked for after withBinaryHandle
  // has returned or thrown.
  std::optional<platform::Handle> kept;
  char buf[4];
  platform::Int n = c::withBinaryHandle(open, [&](const platform::Handle& h) {
    kept = h;
    // Four bytes are asked for but the file holds three, so the count returned is 3; it also shows
    // that the body's result comes out of withBinaryHandle.
    return platform::hGetBuf(h, buf, 4);
  });
  EXPECT_EQ(n, 3);
  EXPECT_THROW((void)platform::hIsReadable(*kept), IOException);  // "handle is closed"
  kept.reset();
  // The second exit is by exception: the body's ErrorCall must reach the caller as it is, with the
  // handle closed on the way.
  EXPECT_THROW(c::withBinaryHandle(open,
                                   [&](const platform::Handle& h) {
                                     kept = h;
                                     platform::error(U"body");
                                   }),
               platform::ErrorCall);
  EXPECT_THROW((void)platform::hIsReadable(*kept), IOException);
}

}  // namespace foundry::common_test
