// posixcall/System/Posix/Files/detail/ops.hpp
//
// Not to be included directly (the three Files modules include it): the path operations of
// System.Posix.Files over a path flavour, compiled once per flavour in ops.cpp. The flavour
// modules forward to them (rows.hpp).
#pragma once

#include <cstddef>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

#include "System/Posix/Files/Common.hpp"
#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct FileOps {
  using Path = typename Fl::Path;
  using FileStatus = system_posix_files_common::FileStatus;

  static FileStatus getFileStatus(const Path& path);
  static FileStatus getSymbolicLinkStatus(const Path& path);
  [[noreturn]] static system_posix_files_common::ExtendedFileStatus getExtendedFileStatus(
      platform::Maybe<platform::Fd> dir, const Path& path, system_posix_files_common::StatxFlags flags,
      system_posix_files_common::StatxMask mask);
  static bool fileAccess(const Path& path, bool read, bool write, bool execute);
  static bool fileExist(const Path& path);
  static void setFileMode(const Path& path, platform::FileMode mode);
  static void createNamedPipe(const Path& path, platform::FileMode mode);
  static void createDevice(const Path& path, platform::FileMode mode, platform::DeviceID device);
  static void createLink(const Path& existing, const Path& link);
  static void removeLink(const Path& path);
  static void createSymbolicLink(const Path& target, const Path& link);
  // The link's target, read into a buffer of `capacity` bytes that is doubled (and the call made
  // again) while the target fills it.
  static Path readLink(const Path& path, std::size_t capacity);
  static void rename(const Path& from, const Path& to);
  static void setOwnerAndGroup(const Path& path, platform::UserID owner, platform::GroupID group);
  static void setSymbolicLinkOwnerAndGroup(const Path& path, platform::UserID owner,
                                           platform::GroupID group);
  static void setFileTimes(const Path& path, platform::EpochTime access,
                           platform::EpochTime modification);
  static void touchFile(const Path& path);
  static void touchSymbolicLink(const Path& path);
  static void setFileTimesHiRes(const Path& path, platform::POSIXTime access,
                                platform::POSIXTime modification);
  static void setSymbolicLinkTimesHiRes(const Path& path, platform::POSIXTime access,
                                        platform::POSIXTime modification);
  static void setFileSize(const Path& path, platform::FileOffset size);
  static platform::Int64 getPathVar(const Path& path, system_posix_files_common::PathVar v);
};

extern template struct FileOps<CharFlavour>;
extern template struct FileOps<BytesFlavour>;
extern template struct FileOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
