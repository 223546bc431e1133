// The dynamic linker: libz.so.1 opened and its zlibVersion called (against python's zlib), the
// linker's texts against python's ctypes, symbols at the null address, the error text when there
// is none, closing by bracket or not, the module paths, the flags' and handles' forms.
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "System/Posix/DynamicLinker.hpp"
#include "System/Posix/DynamicLinker/ByteString.hpp"
#include "System/Posix/DynamicLinker/Module.hpp"
#include "System/Posix/DynamicLinker/Module/ByteString.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::dynamiclinker_test {

namespace dl = system_posix_dynamiclinker;
namespace dlb = system_posix_dynamiclinker_bytestring;
namespace dm = system_posix_dynamiclinker_module;
namespace dmb = system_posix_dynamiclinker_module_bytestring;
using platform::String;
using posix_fixture::commandOutput;

// The build passes this path in. It must hold a '/', because the withModule test splits it at the
// last one, and it must be spelled as /proc/self/maps lists it, or mapped() would never find it.
const char* const kFixture = POSIXCALL_NULL_SYMBOL_OBJECT;

// The script goes between the shell's double quotes, so it may not hold a double quote itself; the
// callers quote with single ones. Trailing newlines from print are dropped so the result compares
// with bare text.
std::string python(const std::string& script) {
  std::optional<std::string> out = commandOutput("/usr/bin/python3 -c \"" + script + "\"");
  if (!out) return "<failed>";
  while (!out->empty() && out->back() == '\n') out->pop_back();
  return *out;
}

// Whether the process has an object of this path mapped.
bool mapped(const std::string& path) {
  // The map list is read anew on each call, so the answer holds for that moment only. The match is
  // a plain substring search: a longer path containing this one counts too.
  std::ifstream f("/proc/self/maps");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return all.find(path) != std::string::npos;
}

// The description of the user error an action raises.
template <class F>
std::string userErrorOf(F f) {
  // A user error carries its whole message in the description, with the other fields empty. The
  // checks are EXPECTs, so the description still comes back for the caller to compare when one of
  // them fails.
  platform::IOException e = posix_fixture::ioErrorOf(f);
  EXPECT_EQ(e.ioe_type(), platform::IOErrorType::UserError);
  EXPECT_EQ(e.ioe_location(), U"");
  EXPECT_EQ(e.ioe_errno(), std::nullopt);
  EXPECT_EQ(e.ioe_filename(), std::nullopt);
  return platform::utf8(e.ioe_description());
}

// dlsym gives an untyped function pointer, which must be cast back to the function's real
// signature before the call. The returned characters live in the library, so they are copied into
// a std::string before the caller closes it.
std::string callVersion(platform::FunPtr<void()> f) {
  return reinterpret_cast<const char* (*)()>(f.get())();
}

TEST(DynamicLinker, OpensLibzAndCallsZlibVersion) {
  // ZLIB_RUNTIME_VERSION is what the loaded library reports, not the version python's module was
  // compiled against, so it can be compared with zlibVersion().
  std::string want = python("import zlib; print(zlib.ZLIB_RUNTIME_VERSION)");
  dl::DL h = dl::dlopen(U"libz.so.1", {dl::RTLD_NOW_});
  EXPECT_EQ(callVersion(dl::dlsym(h, U"zlibVersion")), want);
  dl::dlclose(h);
  // Only the path is a byte string in this flavour; the symbol name stays a character string.
  dlb::DL hb =
      dlb::dlopen(platform::ByteString::fromString("libz.so.1"), {dlb::RTLD_LAZY_, dlb::RTLD_LOCAL_});
  EXPECT_EQ(callVersion(dlb::dlsym(hb, U"zlibVersion")), want);
  dlb::dlclose(hb);
  // The action returns a std::string, not the library's pointer, so the result outlives the close
  // that withDL does on the way out.
  EXPECT_EQ(dl::withDL(U"libz.so.1", {dl::RTLD_NOW_, dl::RTLD_GLOBAL_},
                       [](const dl::DL& d) { return callVersion(dl::dlsym(d, U"zlibVersion")); }),
            want);
  dm::Module m = dm::moduleOpen(U"libz.so.1", {dm::RTLD_NOW_});
  EXPECT_EQ(callVersion(dm::moduleSymbol(m, U"zlibVersion")), want);
  dm::moduleClose(m);
  // This flavour differs only in how the module is opened: the result is the same Module type, so
  // look-up and closing go through dm.
  dm::Module mb = dmb::moduleOpen(platform::ByteString::fromString("libz.so.1"), {dm::RTLD_NOW_});
  EXPECT_EQ(callVersion(dm::moduleSymbol(mb, U"zlibVersion")), want);
  dm::moduleClose(mb);
}

TEST(DynamicLinker, MissingLibraryGivesTheLinkersText) {
  // The newlines are real ones inside the shell's quotes, since try and except need lines of their
  // own. ctypes raises OSError with the linker's own message, to which the bindings add "dlopen:
  // ".
  std::string text =
      python("import ctypes\ntry: ctypes.CDLL('/no/such.so')\nexcept OSError as e: print(e)");
  EXPECT_EQ(userErrorOf([] { (void)dl::dlopen(U"/no/such.so", {dl::RTLD_LAZY_}); }),
            "dlopen: " + text);
  EXPECT_EQ(userErrorOf([] {
              (void)dlb::dlopen(platform::ByteString::fromString("/no/such.so"), {dl::RTLD_NOW_});
            }),
            "dlopen: " + text);
  EXPECT_EQ(userErrorOf([] { (void)dm::moduleOpen(U"/no/such.so", {dl::RTLD_LAZY_}); }),
            "dlopen: " + text);
  EXPECT_EQ(userErrorOf([] {
              (void)dmb::moduleOpen(platform::ByteString::fromString("/no/such.so"),
                                    {dl::RTLD_LAZY_});
            }),
            "dlopen: " + text);
  // The linker refuses a mode with neither RTLD_LAZY_ nor RTLD_NOW_.
  EXPECT_NE(userErrorOf([] { (void)dl::dlopen(U"libz.so.1", {}); }).find("invalid mode"),
            std::string::npos);
  // A NUL in the path is refused before the linker sees a shorter path.
  using namespace std::string_view_literals;
  // The unary plus turns both lambdas into plain function pointers, giving the list one element
  // type. The sv suffix keeps all 11 characters, NUL and 'x' included. The empty flag list would
  // itself be refused by the linker, so the error checked below shows that the path is judged
  // first.
  for (auto f :
       {+[] { (void)dl::dlopen(String(U"libz.so.1\0x"sv), {}); },
        +[] { (void)dlb::dlopen(platform::ByteString::fromString("libz.so.1\0x"sv), {}); }}) {
    platform::IOException e = posix_fixture::ioErrorOf(f);
    EXPECT_EQ(e.ioe_location(), U"checkForInteriorNuls");
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
  }
}

TEST(DynamicLinker, SymbolsAreJudgedByTheLinkersTextAfterClearingIt) {
  // Default searches the objects already loaded in the process, so getpid is found without opening
  // anything, and there is nothing to close.
  dl::DL any = dl::Default{};
  auto pid = reinterpret_cast<pid_t (*)()>(dl::dlsym(any, U"getpid").get());
  EXPECT_EQ(pid(), ::getpid());
  std::string missing = userErrorOf([&] { (void)dl::dlsym(any, U"posixcall_no_such_symbol"); });
  // rfind with position 0 tests for a prefix. The symbol's text is searched for anywhere, because
  // the linker may put an object's name before it.
  EXPECT_EQ(missing.rfind("dlsym: ", 0), 0u) << missing;
  EXPECT_NE(missing.find("undefined symbol: posixcall_no_such_symbol"), std::string::npos)
      << missing;
  // Mended: a symbol at the null address is found, not a failure whose text the linker does not
  // have; and a text left by an earlier failure is not taken for the look-up's.
  dl::DL fixture = dl::dlopen(String(kFixture, kFixture + std::strlen(kFixture)), {dl::RTLD_NOW_});
  EXPECT_EQ(dl::c_dlopen("/no/such.so", 1), nullptr);  // its text stays unread
  EXPECT_EQ(dl::dlsym(fixture, U"foundry_posixcall_null_symbol"), platform::nullFunPtr<void()>());
  // An ordinary symbol in the same object still resolves, so the null result above is that
  // symbol's own address.
  EXPECT_EQ(reinterpret_cast<int (*)()>(dl::dlsym(fixture, U"foundry_posixcall_fixture_marker").get())(),
            7);
  dl::dlclose(fixture);
  // Names are bytes: NUL and characters above U+00FF are refused.
  using namespace std::string_view_literals;
  // U+0100 is the first character that does not fit in a byte; cut down to its low byte it would
  // be 0 and, like the NUL, shorten the name to "get".
  for (String bad : {String(U"get\0pid"sv), String(U"get\u0100pid")}) {
    platform::IOException e = posix_fixture::ioErrorOf([&] { (void)dl::dlsym(any, bad); });
    posix_fixture::expectErrnoRecord(e, EINVAL, U"dlsym", std::nullopt);
  }
}

TEST(DynamicLinker, ErrorTextIsEmptyWhenThereIsNone) {
  // Mended: the C library gives no text then, which must not be read.
  static_cast<void>(dl::dlerror());
  EXPECT_EQ(dl::dlerror(), U"");
  // No module has to be open to ask: the empty Module gives the same empty text as dlerror.
  EXPECT_EQ(dm::moduleError(dm::Module{}), U"");
  EXPECT_EQ(dl::c_dlopen("/no/such.so", 1), nullptr);
  EXPECT_NE(dl::dlerror().find(U"/no/such.so"), String::npos);
  EXPECT_EQ(dl::dlerror(), U"");  // reading cleared it
  // throwDLErrorIf raises with the linker's text, or with none.
  EXPECT_EQ(dl::c_dlopen("/no/such.so", 1), nullptr);
  // The action only returns null and never calls the linker, so the text raised is the one left
  // pending by c_dlopen above. Raising uses it up, which is why the next case gets "here: " with
  // nothing after it.
  std::string d = userErrorOf([] {
    dl::throwDLErrorIf(
        U"here", [](void* p) { return p == nullptr; }, [] { return static_cast<void*>(nullptr); });
  });
  EXPECT_EQ(d.rfind("here: /no/such.so", 0), 0u) << d;
  EXPECT_EQ(userErrorOf([] {
              dl::throwDLErrorIf(
                  U"here", [](int r) { return r != 0; }, [] { return 1; });
            }),
            "here: ");
  // When the predicate is false the action's result is passed through.
  EXPECT_EQ(dl::throwDLErrorIf(
                U"here", [](int r) { return r != 0; }, [] { return 0; }),
            0);
}

TEST(DynamicLinker, ClosingTheSpecialHandlesIsAProgramError) {
  // The handle's name follows "argument" with no space between, and the error is an ErrorCall, not
  // an IOException.
  EXPECT_THROW_TEXT(dl::dlclose(dl::Null{}), platform::ErrorCall, U"dlclose: invalid argumentNull");
  EXPECT_THROW_TEXT(dl::dlclose(dl::Next{}), platform::ErrorCall, U"dlclose: invalid argumentNext");
  EXPECT_THROW_TEXT(dl::dlclose(dl::Default{}), platform::ErrorCall,
                    U"dlclose: invalid argumentDefault");
}

TEST(DynamicLinker, WithDLClosesOnEveryExitWithModuleOnlyOnSuccess) {
  String fixture(kFixture, kFixture + std::strlen(kFixture));
  // The later checks mean something only if the object starts out unmapped, so a handle left open
  // by an earlier test in this process stops the test here.
  ASSERT_FALSE(mapped(kFixture));
  // The action's return type is written out because its body only throws, and void would be
  // deduced.
  EXPECT_THROW(dl::withDL(fixture, {dl::RTLD_NOW_},
                          [](const dl::DL&) -> int {
                            EXPECT_TRUE(mapped(kFixture));
                            throw platform::ErrorCall(U"inside");
                          }),
               platform::ErrorCall);
  EXPECT_FALSE(mapped(kFixture));
  // withDL_ drops the action's result; this pointer would dangle once the object is closed.
  dl::withDL_(fixture, {dl::RTLD_NOW_},
              [](const dl::DL& d) { return dl::dlsym(d, U"foundry_posixcall_fixture_marker"); });
  EXPECT_FALSE(mapped(kFixture));
  // withModule leaves the module open when its action raises.
  std::string dir = std::string(kFixture).substr(0, std::string(kFixture).rfind('/'));
  // For "/a/b/x.so" the directory is "/a/b" and the file "x.so"; the 1 skips the slash between
  // them.
  std::string file = std::string(kFixture).substr(dir.size() + 1);
  dm::Module kept{};
  EXPECT_THROW(dm::withModule(platform::fromUtf8(dir), platform::fromUtf8(file), {dm::RTLD_NOW_},
                              [&](const dm::Module& m) -> int {
                                // The handle is copied out because the exception is the only thing
                                // that leaves withModule; without the copy the test could not
                                // close the module. Closing the copy is enough to unmap the
                                // object.
                                kept = m;
                                throw platform::ErrorCall(U"inside");
                              }),
               platform::ErrorCall);
  EXPECT_TRUE(mapped(kFixture));
  dm::moduleClose(kept);
  EXPECT_FALSE(mapped(kFixture));
  // The marker is called inside the action, while the object is still mapped, and only its int
  // leaves.
  EXPECT_EQ(dm::withModule(platform::fromUtf8(dir + "/"), platform::fromUtf8(file), {dm::RTLD_LAZY_},
                           [](const dm::Module& m) {
                             return reinterpret_cast<int (*)()>(
                                 dm::moduleSymbol(m, U"foundry_posixcall_fixture_marker").get())();
                           }),
            7);
  EXPECT_FALSE(mapped(kFixture));
}

TEST(DynamicLinker, ModulePaths) {
  // Opening x.so is expected to fail, so the empty action does not run and the error text shows
  // the path that was built.
  auto opened = [](std::optional<String> dir) {
    return userErrorOf(
        [&] { dm::withModule_(dir, U"x.so", {dm::RTLD_LAZY_}, [](const dm::Module&) {}); });
  };
  // A slash is put between directory and file only when the directory does not end in one; with no
  // directory the bare name goes to the linker.
  EXPECT_NE(opened(U"/usr/lib").find("/usr/lib/x.so"), std::string::npos);
  EXPECT_NE(opened(U"/usr/lib/").find("/usr/lib/x.so"), std::string::npos);
  EXPECT_EQ(opened(U"/usr/lib/").find("/usr/lib//"), std::string::npos);
  EXPECT_EQ(opened(std::nullopt).rfind("dlopen: x.so", 0), 0u);
  // An empty directory is not the same as none: it raises an ErrorCall before the linker could
  // complain about the empty flag list.
  EXPECT_THROW_TEXT(
      dm::withModule_(String(), U"x.so", {}, [](const dm::Module&) {}), platform::ErrorCall,
      U"System.Posix.DynamicLinker.Module.withModule: directory should not be Just \"\", "
      U"pass Nothing instead");
}

TEST(DynamicLinkerPrim, FlagsAndHandlesInTheirForms) {
  namespace dp = system_posix_dynamiclinker_prim;
  // The flags are or-ed together: 2 | 256 is 258. RTLD_LOCAL_ adds no bit, so with RTLD_LAZY_ the
  // result is 1, and no flags give 0, the mode that dlopen refuses above.
  EXPECT_EQ(dp::packRTLDFlags(std::vector{dp::RTLD_NOW_, dp::RTLD_GLOBAL_}), 258);
  EXPECT_EQ(dp::packRTLDFlags(std::vector{dp::RTLD_LAZY_, dp::RTLD_LOCAL_}), 1);
  EXPECT_EQ(dp::packRTLDFlags(std::vector<dp::RTLDFlags>{}), 0);
  // Null and Default pack to the same pointer, so they can be told apart only before packing.
  EXPECT_EQ(dp::packDL(dp::Null{}), nullptr);
  EXPECT_EQ(dp::packDL(dp::Default{}), nullptr);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(dp::packDL(dp::Next{})), -1);
  int x = 0;
  EXPECT_EQ(dp::packDL(dp::DLHandle{platform::Ptr<void>(&x)}), &x);
  // The names read and shown have no trailing underscore, unlike the constants, and each must read
  // back to the flag it came from.
  for (auto [f, name] : {std::pair{dp::RTLD_LAZY_, "RTLD_LAZY"},
                         {dp::RTLD_NOW_, "RTLD_NOW"},
                         {dp::RTLD_GLOBAL_, "RTLD_GLOBAL"},
                         {dp::RTLD_LOCAL_, "RTLD_LOCAL"}}) {
    EXPECT_EQ(platform::utf8(platform::show(f)), name);
    EXPECT_EQ(platform::readMaybe<dp::RTLDFlags>(platform::fromUtf8(name)), std::optional(f));
  }
  EXPECT_EQ(platform::readMaybe<dp::RTLDFlags>(U" ( (RTLD_NOW) ) "), std::optional(dp::RTLD_NOW_));
  EXPECT_EQ(platform::readMaybe<std::vector<dp::RTLDFlags>>(U"[RTLD_NOW,(RTLD_GLOBAL)]"),
            std::optional(std::vector{dp::RTLD_NOW_, dp::RTLD_GLOBAL_}));
  // The name must match as a whole token; RTLD_NOW with something left over is no parse.
  EXPECT_EQ(platform::readMaybe<dp::RTLDFlags>(U"RTLD_NOWX"), std::nullopt);
  auto shown = [](const dp::DL& d, int p) {
    String out;
    platform::showsPrec(p, d, out);
    return platform::utf8(out);
  };
  // Names without an argument need no parentheses, even at the highest precedence.
  for (int p : {0, 11}) {
    EXPECT_EQ(shown(dp::Null{}, p), "Null");
    EXPECT_EQ(shown(dp::Next{}, p), "Next");
    EXPECT_EQ(shown(dp::Default{}, p), "Default");
  }
  dp::DL h = dp::DLHandle{platform::Ptr<void>(reinterpret_cast<void*>(0x1234))};
  // Applying DLHandle to its pointer has precedence 10, so parentheses appear only from 11 up. The
  // address is padded to 16 hex digits and is never followed.
  EXPECT_EQ(shown(h, 10), "DLHandle 0x0000000000001234");
  EXPECT_EQ(shown(h, 11), "(DLHandle 0x0000000000001234)");
}

}  // namespace foundry::dynamiclinker_test
