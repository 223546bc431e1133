#include "System/Posix/IO/Common.hpp"

#include <fcntl.h>

#include <platform/core/read.hpp>

namespace system_posix_io_common {

static_assert(O_RDONLY == 0 && O_WRONLY == 1 && O_RDWR == 2 && AT_FDCWD == -100);
static_assert(O_APPEND == 0x400 && O_EXCL == 0x80 && O_NOCTTY == 0x100 && O_NONBLOCK == 0x800);
static_assert(O_TRUNC == 0x200 && O_NOFOLLOW == 0x20000 && O_CREAT == 0x40);
static_assert(O_CLOEXEC == 0x80000 && O_DIRECTORY == 0x10000 && O_SYNC == 0x101000);

int openat_(platform::Maybe<Fd> dir, const char* path, OpenMode mode, const OpenFileFlags& flags) {
  return ::openat(dir ? dir->value : AT_FDCWD, path, detail::openFlags(mode, flags),
                  static_cast<mode_t>(flags.creat.value_or(0)));
}

}  // namespace system_posix_io_common

namespace platform {

namespace {
using system_posix_io_common::OpenFileFlags;
using system_posix_io_common::OpenMode;
}  // namespace

void Show<OpenMode>::showsPrec(int, OpenMode m, String& out) {
  switch (m) {
    case OpenMode::ReadOnly:
      out += U"ReadOnly";
      return;
    case OpenMode::WriteOnly:
      out += U"WriteOnly";
      return;
    case OpenMode::ReadWrite:
      out += U"ReadWrite";
      return;
  }
}

void Show<OpenFileFlags>::showsPrec(int d, const OpenFileFlags& f, String& out) {
  showParen(d > 10, out, [&] {
    auto field = [&](std::u32string_view label, bool v) {
      out += label;
      out += v ? U"True" : U"False";
    };
    field(U"OpenFileFlags {append = ", f.append);
    field(U", exclusive = ", f.exclusive);
    field(U", noctty = ", f.noctty);
    field(U", nonBlock = ", f.nonBlock);
    field(U", trunc = ", f.trunc);
    field(U", nofollow = ", f.nofollow);
    out += U", creat = ";
    platform::showsPrec(0, f.creat, out);
    field(U", cloexec = ", f.cloexec);
    field(U", directory = ", f.directory);
    field(U", sync = ", f.sync);
    out += U'}';
  });
}

ReadPrec<OpenMode> Read<OpenMode>::readPrec() {
  return parens(choice(readConstructor<OpenMode>(U"ReadOnly", [] { return OpenMode::ReadOnly; }),
                       readConstructor<OpenMode>(U"WriteOnly", [] { return OpenMode::WriteOnly; }),
                       readConstructor<OpenMode>(U"ReadWrite", [] { return OpenMode::ReadWrite; })));
}

ReadPrec<OpenFileFlags> Read<OpenFileFlags>::readPrec() {
  return parens(readRecord<OpenFileFlags, bool, bool, bool, bool, bool, bool, Maybe<Word32>, bool,
                           bool, bool>(
      U"OpenFileFlags",
      {U"append", U"exclusive", U"noctty", U"nonBlock", U"trunc", U"nofollow", U"creat", U"cloexec",
       U"directory", U"sync"},
      [](bool append, bool exclusive, bool noctty, bool nonBlock, bool trunc, bool nofollow,
         Maybe<Word32> creat, bool cloexec, bool directory, bool sync) {
        return OpenFileFlags{append, exclusive, noctty, nonBlock, trunc, nofollow, creat, cloexec,
                             directory, sync};
      }));
}

}  // namespace platform
